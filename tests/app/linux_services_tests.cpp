/*
 * Checks the Linux services: a per-user instance lock kept as a ".lock" file under
 * XDG_RUNTIME_DIR, the saver binary quitting when that lock is already held, an INI-backed
 * registry and where its file is found, and the password, library and clock services. The fixture
 * points XDG_RUNTIME_DIR at a fresh temporary folder in SetUp and puts the old value back in
 * TearDown, so every lock a test takes lands in that folder.
 */
#include "platform/linux/linux_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "config/ini_registry.h"
#include "tests/config/temp_folder.h"

namespace {

using namespace platform::linux_impl;

// Each test gets its own runtime folder, so the product's real lock is never touched.
class LinuxServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset variable leaves saved empty, which TearDown reads as "unset it again".
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved = old;
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (saved.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
    TempFolder runtime;
    std::string saved;
};

TEST_F(LinuxServices, TheLockExcludesASecondHolderUntilTheFirstGoes)
{
    EXPECT_EQ(FlockInstanceLock::LockFilePath("quendalscreensaverimage"),
              runtime.Path() + "/quendalscreensaverimage.lock");
    // Held through a pointer so that reset below can destroy it mid-test and release every name it
    // holds.
    auto first = std::make_unique<FlockInstanceLock>();
    FlockInstanceLock second;
    EXPECT_TRUE(first->Acquire("quendalscreensaverimage"));
    // Refused even though the holder is in this same process: exclusion holds between lock
    // objects, name by name.
    EXPECT_FALSE(second.Acquire("quendalscreensaverimage"));
    EXPECT_TRUE(second.Acquire("another"));
    // One process holds several names, each excluding the others' holders by itself.
    EXPECT_TRUE(first->Acquire("quendalscreensaverimage-music"));
    EXPECT_FALSE(second.Acquire("quendalscreensaverimage-music"));
    first.reset();
    FlockInstanceLock third;
    EXPECT_TRUE(third.Acquire("quendalscreensaverimage"));
}

// The run-time started while another saver holds the lock ends at once, silently, with 0.
TEST_F(LinuxServices, SecondProgramEndsAtOnce)
{
    FlockInstanceLock held;
    ASSERT_TRUE(held.Acquire("quendalscreensaverimage"));
    // Single quotes keep a build folder with spaces as one shell word, and 2>&1 sends stderr into
    // the pipe too, so the message is caught on either stream.
    const std::string command = std::string("'") + TEST_BINARY_DIR + "/imagesaver' /s 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[256];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    // pclose returns the child's wait status, which the W macros below take apart.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Said, not left to guessing: it once ended without a word.
    EXPECT_EQ(out, "imagesaver: another saver of this program runs for this user (a show, a preview or a settings "
                   "dialog, on any display): this one ends\n");
}

TEST_F(LinuxServices, RegistryStoreReadsItsIniFile)
{
    TempFolder folder;
    const std::string file = folder.Write("registry.ini",
                                          "[Software\\Quendal\\Sunset Saver]\n"
                                          "@=/opt/builder\n"
                                          "Named=value\n"
                                          "[Control Panel\\desktop]\n"
                                          "ScreenSaveUsePassword=1\n");
    // Lookups ignore case and a leading backslash, and an empty value name reads the "@" line.
    config::IniRegistry registry(file);
    EXPECT_EQ(registry.ReadString("Software\\Quendal\\Sunset Saver", ""), "/opt/builder");
    EXPECT_EQ(registry.ReadString("\\software\\quendal\\sunset saver", "named"), "value");
    EXPECT_EQ(registry.ReadString("Control Panel\\desktop", "ScreenSaveUsePassword"), "1");
    EXPECT_EQ(registry.ReadString("Software\\Quendal\\PelmoPro", ""), std::nullopt);
    EXPECT_TRUE(registry.KeyExists("\\Control Panel\\desktop"));
    EXPECT_FALSE(registry.KeyExists("Software\\Quendal\\PelmoPro"));
    // A missing file reads as empty rather than failing.
    EXPECT_EQ(config::IniRegistry(folder.Path() + "absent.ini").ReadString("Software\\Quendal\\Sunset Saver", ""),
              std::nullopt);

    // The fixture restores only XDG_RUNTIME_DIR, so these variables are unset again here.
    // IMAGESAVER_REGISTRY names the file outright, and without it the file sits under
    // XDG_CONFIG_HOME.
    setenv("IMAGESAVER_REGISTRY", file.c_str(), 1);
    EXPECT_EQ(config::IniRegistry::DefaultFileName(), file);
    unsetenv("IMAGESAVER_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(config::IniRegistry::DefaultFileName(), "/cfg/quendal/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(LinuxServices, PasswordsLibrariesAndClock)
{
    NoPasswordProvider passwords;
    EXPECT_EQ(passwords.ChangePassword(5), -1);
    EXPECT_TRUE(passwords.VerifyPassword(5));

    DlopenLibraryLoader loader;
    auto libm = loader.Load("libm.so.6");
    ASSERT_NE(libm, nullptr);
    EXPECT_NE(libm->Symbol("cos"), nullptr);
    EXPECT_EQ(libm->Symbol("no_such_export"), nullptr);
    EXPECT_EQ(loader.Load("/no/such/library.so"), nullptr);
    EXPECT_EQ(loader.Load(""), nullptr);

    SteadyClock clock;
    const uint32_t before = clock.TickCount();
    clock.Sleep(20);
    // Unsigned subtraction gives the elapsed ticks even if the 32-bit count wraps between the two
    // reads.
    EXPECT_GE(clock.TickCount() - before, 20u);
}

}  // namespace
