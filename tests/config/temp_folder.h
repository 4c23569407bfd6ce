/*
 * Gives each test its own folder under the system temporary directory and deletes it, with
 * everything inside, when the object is destroyed. The name joins a steady-clock count XORed with
 * the process id to a per-process counter, which keeps folders from two objects or two test
 * processes apart. Write, Read and MakeFolder take paths relative to the folder and create any
 * parent folders they need. Copying is deleted, so only one object ever removes a given folder.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        // Static, so every TempFolder in the process draws from one counter; being atomic, each
        // increment gives a distinct value even across threads.
        static std::atomic<int> counter{0};
        namespace fs = std::filesystem;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() ^ static_cast<long long>(::getpid());
        m_path = fs::temp_directory_path() /
                 ("imagesaver-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        fs::create_directories(m_path);
    }
    ~TempFolder()
    {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as a path ending in "/".
    std::string Path() const { return m_path.string() + "/"; }

    // Writes a file (creating its folders) and returns its full path.
    std::string Write(const std::string& relative, const std::string& bytes = "x") const
    {
        std::filesystem::path p = m_path / relative;
        std::filesystem::create_directories(p.parent_path());
        // A temporary stream is flushed and closed at the end of this statement, so a Read that
        // follows sees the bytes.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Read(const std::string& relative) const
    {
        // A missing file leaves the stream unopened, and the iterators below then give an empty
        // string.
        std::ifstream in(m_path / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string MakeFolder(const std::string& relative) const
    {
        std::filesystem::create_directories(m_path / relative);
        return (m_path / relative).string() + "/";
    }

private:
    std::filesystem::path m_path;
};
