/*
 * Opens the settings dialog on a settings file written by each test, then checks what it shows,
 * what clicks on it open and what OK or Cancel leaves in the file. The fixture points the program
 * file name into a TempFolder and registers an install folder through the test platform. Open
 * reloads the global settings from the written file and builds the form with hooks that record
 * opened addresses and error texts instead of acting on them. One QApplication serves the whole
 * suite, and results are read back through config::IniFile or the raw file text.
 */
#include "dialog/distribute_config_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/settings.h"
#include "config/utils.h"
#include "dialog/address_policy.h"
#include "dialog/color_combo_box.h"
#include "dialog/flat_style.h"
#include "platform/testing/test_platform.h"
#include "tests/config/temp_folder.h"

namespace {

// A saver "Sunset Saver" in a fresh folder with its install folder beside it; the
// dialog opens on the settings written by each test and records what it would open or say.
class DialogTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before any widget exists. argc and argv are static because
    // QApplication keeps referring to them for its whole lifetime.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "dialog_tests";
        static char* argv[] = {name, nullptr};
        // If another suite in the process already made an application, it is reused; app then
        // stays null and TearDownTestSuite deletes nothing.
        if (!QApplication::instance())
            app = new QApplication(argc, argv);
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    static inline QApplication* app = nullptr;

    void SetUp() override
    {
        // The settings are globals, so each test starts from defaults and an empty ini object.
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        // LoadSaverSettings finds the .002 file beside this program name, which is why the
        // settings go to SettingsPath().
        SetProgramFileName(folder.Path() + "Sunset Saver.scr");
        install = folder.MakeFolder("install");
        platform.SetRegistry("Software\\Quendal\\Sunset Saver", "", folder.Path() + "install");
    }
    void TearDown() override
    {
        // The form is destroyed while the QApplication still exists.
        form.reset();
        SetProgramFileName("");
    }

    std::string SettingsPath() const { return folder.Path() + "Sunset Saver.002"; }

    // Writes the settings file, loads it as the entry does and opens the dialog.
    TDistributeConfigForm& Open(const std::string& settings)
    {
        // Each call rewrites the file and reloads it from scratch, so one test can open the dialog
        // several times on different settings.
        folder.Write("Sunset Saver.002", settings);
        SaverSetting = TSaverSetting();
        SettingsIni = config::IniFile();
        LoadSaverSettings();
        DialogHooks hooks;
        // The hooks stand in for opening a browser and showing a message box, so no window blocks
        // the run and tests inspect opened and messages.
        hooks.openUrl = [this](const QUrl& url) { opened.push_back(url.toString()); };
        hooks.showError = [this](QWidget*, const QString&, const QString& text) { messages.push_back(text); };
        // Assigning a new form destroys the previous dialog.
        form = std::make_unique<TDistributeConfigForm>(hooks);
        form->show();
        // Processing events after show() settles geometry, visibility and size hints before the
        // checks.
        QApplication::processEvents();
        return *form;
    }

    template <class W>
    W* Find(const char* name) const
    {
        W* w = form->findChild<W*>(name);
        // EXPECT rather than ASSERT, because ASSERT only compiles in functions returning void.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::string FileText() const { return folder.Read("Sunset Saver.002"); }
    // Reads one key with the program's own IniFile parser, so tests compare values rather than
    // spacing; a missing key reads as "<missing>".
    std::string Value(const char* section, const char* key) const
    {
        config::IniFile ini;
        ini.Load(SettingsPath());
        return ini.ReadValue(section, key).value_or("<missing>");
    }

    platform::testing::TestPlatform platform;
    TempFolder folder;
    std::string install;
    std::unique_ptr<TDistributeConfigForm> form;
    std::vector<QString> opened;
    std::vector<QString> messages;
};

TEST_F(DialogTest, ControlsHaveTheirNamesCaptionsAndPlaces)
{
    TDistributeConfigForm& f = Open("[Set]\nAuthor=Ann\nWebsite=www.a.example\n");
    EXPECT_EQ(f.size(), QSize(503, 350));
    EXPECT_EQ(f.windowTitle(), "Image Saver Setting");
    // Equal minimum and maximum sizes keep the 503 by 350 dialog from being resized.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());

    struct Captioned {
        const char* name;
        const char* caption;
    };
    // Captions use Qt mnemonics: "&&" shows a single '&', and "&OK" marks O as the shortcut
    // letter.
    const Captioned buttons[] = {
        {"OptimizationRadio", "Optimization"}, {"OriginalRadio", "Original Size"},
        {"StretchRadio", "Stretch to Screen"}, {"NormalizeRadio", "In Order"},
        {"RandomizeRadio", "Shuffle"},         {"IntelliRadio", "Intelligent Random"},
        {"PlayMusicCheck", "Play background music"}, {"CaptionCheck", "Show Image Caption"},
        {"MouseMoveCheck", "Mouse Move Event"}, {"MousePressCheck", "Mouse Button Press"},
        {"KeyboardCheck", "Keyboard Button Press"},
        {"ShowCursorCheck", "Show mouse cursor && Ignore mouse events"},
        {"EscKeyCheck", "Exit only when press ESC key "},
        {"_BtnOK", "&OK"}, {"Button1", "&Cancel"},
    };
    for (const Captioned& c : buttons)
        EXPECT_EQ(Find<QAbstractButton>(c.name)->text(), c.caption) << c.name;
    EXPECT_EQ(Find<QRadioButton>("IntelliRadio")->toolTip(), "Show all images in random order");
    // As the default button, OK is pressed by Enter.
    EXPECT_TRUE(Find<QPushButton>("_BtnOK")->isDefault());

    struct Placed {
        const char* name;
        QRect bounds;  // an empty size checks the position only
    };
    const Placed places[] = {
        {"Shape1", {18, 14, 468, 60}},     {"BannerImage", {18, 14, 468, 60}},
        {"title_label", {28, 24, 0, 0}},   {"PageControl1", {17, 85, 468, 220}},
        {"_BtnOK", {319, 315, 0, 0}},      {"Button1", {401, 315, 0, 0}},
        {"_TextOrvane", {30, 322, 0, 0}},  {"_TextWebsite", {95, 322, 0, 0}},
    };
    for (const Placed& p : places) {
        const QRect g = Find<QWidget>(p.name)->geometry();
        EXPECT_EQ(g.topLeft(), p.bounds.topLeft()) << p.name;
        // A QRect with width or height 0, such as {28, 24, 0, 0}, has an empty size, so only its
        // corner is compared.
        if (!p.bounds.size().isEmpty()) {
            EXPECT_EQ(g.size(), p.bounds.size()) << p.name;
        }
    }
    // The author line is at 36 because a website is set; EmailAddressFormsOfTheHeader shows it at
    // 51 when neither a website nor an e-mail address is set.
    EXPECT_EQ(Find<QLabel>("AuthorLabel")->y(), 36);
    EXPECT_EQ(Find<QLabel>("WebsiteLabel")->y(), 51);
    EXPECT_EQ(Find<QLabel>("_TextOrvane")->text(), "- Powered by");
    EXPECT_EQ(Find<QLabel>("_TextWebsite")->text(), MakerWebsiteCaption());

    auto* pages = Find<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), "Options");
    EXPECT_EQ(pages->tabText(1), "Exit Conditions");
    EXPECT_EQ(pages->tabText(2), "Readme");
    EXPECT_EQ(pages->tabText(3), "Captions");
    EXPECT_EQ(pages->currentIndex(), 0);

    EXPECT_EQ(Find<QSpinBox>("IntervalEdit")->minimum(), 1);
    EXPECT_EQ(Find<QSpinBox>("IntervalEdit")->maximum(), 1000);
    EXPECT_EQ(Find<QSpinBox>("SpeedEdit")->minimum(), 1);
    EXPECT_EQ(Find<QSpinBox>("SpeedEdit")->maximum(), 5);
    EXPECT_EQ(Find<QLabel>("title_label")->font().pixelSize(), 19);
    EXPECT_EQ(Find<QLabel>("title_label")->font().family(), "Comic Sans MS");
    EXPECT_EQ(f.font().family(), "MS Sans Serif");
    EXPECT_EQ(ApplicationHintDelay(), 100);  // hints come quickly while the dialog is up
}

// The dialog's style sheet must neither cut a caption nor cover the colours of the
// header's link and the grey "Powered by" line.
TEST_F(DialogTest, CaptionsFitTheirControlsAndKeepTheirColours)
{
    TDistributeConfigForm& f = Open("[Set]\nScrName=Sunset Saver\nAuthor=Ann Lee\nWebsite=www.sunset.example\n");
    // Every button or label with a caption must be at least as large as its size hint, so no text
    // is cut. Only the title may use a font other than the dialog's.
    for (QWidget* w : f.findChildren<QWidget*>()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        const QString caption = button ? button->text() : label ? label->text() : QString();
        if (caption.isEmpty())
            continue;
        EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
        EXPECT_LE(w->sizeHint().height(), w->height()) << w->objectName().toStdString();
        if (w != f.title_label) {
            EXPECT_EQ(w->font().family(), "MS Sans Serif") << w->objectName().toStdString();
        }
    }

    // The link's underline is drawn in its exact colour; the grey text, smoothed, is
    // nowhere darker than its grey.
    const QImage link = f.WebsiteLabel->grab().toImage();
    bool linkColour = false;
    for (int y = 0; y < link.height(); ++y)
        for (int x = 0; x < link.width(); ++x)
            linkColour = linkColour || link.pixelColor(x, y) == QColor(0x37, 0x37, 0xFF);  // TColor 16725815
    EXPECT_TRUE(linkColour);
    const QImage grey = f._TextOrvane->grab().toImage();
    // Starting at 255 means a label with no dark pixel at all reads 255 and fails the upper bound,
    // so the range checks both that the text is drawn and that it is grey.
    int darkest = 255;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            darkest = std::min(darkest, qGray(grey.pixel(x, y)));
    EXPECT_GE(darkest, 0x70);
    EXPECT_LE(darkest, 0x90);
}

TEST_F(DialogTest, ControlsShowTheSettingsAndOkWritesThemBack)
{
    // The interval 5000 lies outside the spin box's range, and BackgroundColor is a colour number
    // the combo box shows by name.
    Open("[Set]\nImageSize=2\nImageSequence=0\nBackgroundColor=32768\nImageInterval=5000\nEffectSpeed2=4\n"
         "MouseMove=1\nMousePress=0\nKeyboardPress=1\n");
    EXPECT_TRUE(Find<QRadioButton>("StretchRadio")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("NormalizeRadio")->isChecked());
    EXPECT_EQ(Find<TFlatColorComboBox>("BackcolorCb")->currentText(), "Green");
    EXPECT_EQ(Find<QSpinBox>("IntervalEdit")->value(), 1000);  // held inside its range
    EXPECT_EQ(Find<QSpinBox>("SpeedEdit")->value(), 4);

    Find<QRadioButton>("OriginalRadio")->setChecked(true);
    Find<QRadioButton>("IntelliRadio")->setChecked(true);
    Find<TFlatColorComboBox>("BackcolorCb")->setCurrentText("Navy");
    Find<QSpinBox>("SpeedEdit")->setValue(1);
    Find<QCheckBox>("MousePressCheck")->setChecked(true);
    // A real mouse click, so the button's signal connection is tested along with the slot.
    QTest::mouseClick(Find<QPushButton>("_BtnOK"), Qt::LeftButton);

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    // Original writes ImageSize 1 and Intelligent Random writes ImageSequence 2. Navy writes
    // 8388608, and the interval comes back as the clamped 1000, not 5000.
    const std::pair<const char*, const char*> expected[] = {
        {"ImageSize", "1"}, {"ImageSequence", "2"}, {"BackgroundColor", "8388608"},
        {"ImageInterval", "1000"}, {"EffectSpeed2", "1"}, {"MouseMove", "1"}, {"MousePress", "1"},
    };
    // Values are read again from disk, which shows that OK wrote the file itself.
    for (auto [key, value] : expected)
        EXPECT_EQ(Value("Set", key), value) << key;
}

TEST_F(DialogTest, ValuesNoControlShowsSurviveOk)
{
    // A size with no button and a colour outside the list are kept as they were.
    Open("[Set]\nImageSize=7\nBackgroundColor=1193046\n");
    // ImageSize 7 has no button, so none of the three is checked.
    for (const char* name : {"OptimizationRadio", "OriginalRadio", "StretchRadio"})
        EXPECT_FALSE(Find<QRadioButton>(name)->isChecked()) << name;
    // The colour is not among the combo box's named entries, yet Color() still returns it.
    EXPECT_EQ(Find<TFlatColorComboBox>("BackcolorCb")->Color(), 1193046u);
    // Calling the slot directly saves without a mouse event.
    form->_BtnOKClick();
    // Values no control can show are written back unchanged rather than replaced by a default.
    EXPECT_EQ(Value("Set", "ImageSize"), "7");
    EXPECT_EQ(Value("Set", "BackgroundColor"), "1193046");
}

TEST_F(DialogTest, IgnoredMouseOrEscapeOnlyDisablesTheEventBoxesButKeepsTheirMarks)
{
    struct Case {
        const char* settings;
        bool enabled;
    };
    // ShowCursor and OnlyEscKeyExit each disable the three event boxes on their own; with neither
    // set, the boxes stay enabled.
    const Case cases[] = {
        {"[Set]\nShowCursor=1\nMouseMove=1\nMousePress=0\nKeyboardPress=1\n", false},
        {"[Set]\nOnlyEscKeyExit=1\nMouseMove=1\nMousePress=0\nKeyboardPress=1\n", false},
        {"[Set]\nMouseMove=1\nMousePress=0\nKeyboardPress=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Open(c.settings);
        auto* move = Find<QCheckBox>("MouseMoveCheck");
        auto* press = Find<QCheckBox>("MousePressCheck");
        auto* keyboard = Find<QCheckBox>("KeyboardCheck");
        for (QCheckBox* box : {move, press, keyboard})
            EXPECT_EQ(box->isEnabled(), c.enabled) << box->objectName().toStdString();
        // Disabled boxes keep their marks, and OK writes those marks back unchanged.
        EXPECT_TRUE(move->isChecked());
        EXPECT_FALSE(press->isChecked());
        EXPECT_TRUE(keyboard->isChecked());
        form->_BtnOKClick();
        EXPECT_EQ(Value("Set", "MouseMove"), "1");
        EXPECT_EQ(Value("Set", "MousePress"), "0");
        EXPECT_EQ(Value("Set", "KeyboardPress"), "1");
    }

    // Clearing both boxes gives the event conditions back.
    Open("[Set]\nShowCursor=1\nOnlyEscKeyExit=1\n");
    Find<QCheckBox>("ShowCursorCheck")->click();
    EXPECT_FALSE(Find<QCheckBox>("MouseMoveCheck")->isEnabled());
    Find<QCheckBox>("EscKeyCheck")->click();
    EXPECT_TRUE(Find<QCheckBox>("MouseMoveCheck")->isEnabled());
}

TEST_F(DialogTest, CaptionAndMusicBoxesFollowWhatIsConfigured)
{
    // No captions and no music: the music box disabled and unchecked, the caption box
    // offered but unchecked, and OK writes them so: still no caption.
    Open("[Set]\nPlayMusic=1\n[Caption]\nPosition=0\nForceHide=0\n");
    EXPECT_TRUE(Find<QCheckBox>("CaptionCheck")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("CaptionCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("PlayMusicCheck")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("PlayMusicCheck")->isChecked());
    form->_BtnOKClick();
    EXPECT_EQ(Value("Caption", "ForceHide"), "1");
    EXPECT_EQ(Value("Caption", "Position"), "0");
    EXPECT_EQ(Value("Set", "PlayMusic"), "0");

    // Captions without a place: the box is enabled and the captions go to the top.
    const std::string song = folder.Write("song.mp3");
    // The song exists on disk, so the music list has a real file, and one [captions] entry with
    // Position 0 is enough to check the caption box.
    Open("[Set]\nPlayMusic=1\n[Caption]\nPosition=0\n[captions]\na.jpg=Sunset\n[Music]\n" + song + "=1\n");
    EXPECT_TRUE(Find<QCheckBox>("CaptionCheck")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>("CaptionCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("PlayMusicCheck")->isChecked());
    form->_BtnOKClick();
    // Position 0 is replaced on OK by 4, the top place named in the comment above.
    EXPECT_EQ(Value("Caption", "Position"), "4");
    EXPECT_EQ(Value("Caption", "ForceHide"), "0");
    EXPECT_EQ(Value("Set", "PlayMusic"), "1");

    // A place set but hidden by force: enabled, unchecked.
    Open("[Caption]\nPosition=2\nForceHide=1\n");
    EXPECT_TRUE(Find<QCheckBox>("CaptionCheck")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("CaptionCheck")->isChecked());

    // Turned on where no place was set: the place the page offers, the bottom of the screen.
    Open("[Caption]\nPosition=0\nForceHide=1\n");
    // Position 0 has no entry in the list, so the page offers index 2. Ticking the box then stores
    // index + 1, which is 3, as CaptionPageEditsSourceStyleAndSize also shows.
    EXPECT_EQ(Find<QComboBox>("CaptionPositionCb")->currentIndex(), 2);
    Find<QCheckBox>("CaptionCheck")->click();
    form->_BtnOKClick();
    EXPECT_EQ(Value("Caption", "Position"), "3");
    EXPECT_EQ(Value("Caption", "ForceHide"), "0");
}

// The page "Captions" shows the keys beyond the classic set and writes them only when they
// are changed: a file without them keeps none after OK.
TEST_F(DialogTest, CaptionPageEditsSourceStyleAndSize)
{
    Open("[Caption]\nPosition=1\n");
    auto* source = Find<QComboBox>("CaptionSourceCb");
    auto* style = Find<QComboBox>("CaptionStyleCb");
    auto* size = Find<QSpinBox>("CaptionSizeEdit");
    // The position list is shifted by one from the stored number: Position 1 shows as index 0.
    EXPECT_EQ(Find<QComboBox>("CaptionPositionCb")->currentIndex(), 0);
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_EQ(style->currentIndex(), 0);
    EXPECT_EQ(size->value(), 0);
    // OK writes none of Source, Style or ScreenSize because none of their controls changed.
    form->_BtnOKClick();
    for (const char* key : {"Source", "Style", "ScreenSize"})
        EXPECT_EQ(Value("Caption", key), "<missing>") << key;
    EXPECT_EQ(Value("Caption", "Position"), "1");

    Open("[Caption]\nPosition=3\nSource=3\nStyle=1\nScreenSize=30\n");
    source = Find<QComboBox>("CaptionSourceCb");
    style = Find<QComboBox>("CaptionStyleCb");
    size = Find<QSpinBox>("CaptionSizeEdit");
    EXPECT_EQ(source->currentIndex(), 3);
    EXPECT_EQ(style->currentIndex(), 1);
    EXPECT_EQ(size->value(), 30);
    source->setCurrentIndex(1);
    style->setCurrentIndex(3);
    size->setValue(45);
    // Index 3 is stored as Position 4, one above the index.
    Find<QComboBox>("CaptionPositionCb")->setCurrentIndex(3);
    form->_BtnOKClick();
    EXPECT_EQ(Value("Caption", "Source"), "1");
    EXPECT_EQ(Value("Caption", "Style"), "3");
    EXPECT_EQ(Value("Caption", "ScreenSize"), "45");
    EXPECT_EQ(Value("Caption", "Position"), "4");

    // A number the page does not list is kept while its choice is left alone.
    Open("[Caption]\nPosition=3\nStyle=9\n");
    // Style 9 has no entry, so the list shows index 0. Left untouched, it does not overwrite the 9
    // on OK.
    EXPECT_EQ(Find<QComboBox>("CaptionStyleCb")->currentIndex(), 0);
    form->_BtnOKClick();
    EXPECT_EQ(Value("Caption", "Style"), "9");
}

// The photo keys' boxes show the file's values and write a key only when its box changed.
TEST_F(DialogTest, PhotoBoxesWriteTheirKeysOnlyWhenChanged)
{
    const struct {
        const char* box;
        const char* key;
    } kBoxes[] = {{"BlurFillCheck", "BlurFill"}, {"PairPortraitsCheck", "PairPortraits"},
                  {"EveryMonitorCheck", "EveryMonitor"}, {"MotionCheck", "Motion"}};
    // With the keys absent every box is clear, and OK adds none of the keys.
    Open("[Set]\nImageInterval=4\n");
    for (const auto& b : kBoxes)
        EXPECT_FALSE(Find<QCheckBox>(b.box)->isChecked()) << b.box;
    form->_BtnOKClick();
    for (const auto& b : kBoxes)
        EXPECT_EQ(Value("Set", b.key), "<missing>") << b.key;

    // One pass per box: clicking only that box must write 0 for its key while the other keys still
    // read 1.
    for (const auto& changed : kBoxes) {
        Open("[Set]\nBlurFill=1\nPairPortraits=1\nEveryMonitor=1\nMotion=1\n");
        for (const auto& b : kBoxes)
            EXPECT_TRUE(Find<QCheckBox>(b.box)->isChecked()) << b.box;
        Find<QCheckBox>(changed.box)->click();
        form->_BtnOKClick();
        for (const auto& b : kBoxes)
            EXPECT_EQ(Value("Set", b.key), b.key == changed.key ? "0" : "1") << changed.box << " " << b.key;
    }
}

TEST_F(DialogTest, HeaderShowsAddressesAndOpensOnlyWebAndMailAddresses)
{
    TDistributeConfigForm& f = Open("[Set]\nScrName=Sunset\nAuthor=Ann Lee\nWebsite=HTTP://www.sunset.example/saver\n");
    auto* website = Find<QLabel>("WebsiteLabel");
    EXPECT_EQ(Find<QLabel>("title_label")->text(), "Sunset");
    // The caption drops the scheme and keeps host and path; the hint is the full address with its
    // case kept.
    EXPECT_EQ(website->text(), "www.sunset.example/saver");
    EXPECT_EQ(website->toolTip(), "HTTP://www.sunset.example/saver");
    // right() + 1 because QRect's right edge is inclusive; both header lines end at x = 476.
    EXPECT_EQ(website->geometry().right() + 1, 476);
    EXPECT_EQ(Find<QLabel>("AuthorLabel")->geometry().right() + 1, 476);
    QTest::mouseClick(website, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    // toLower lets the scheme be opened in either case.
    EXPECT_EQ(opened[0].toLower(), "http://www.sunset.example/saver");

    // The author's name is no link while no e-mail address is set.
    opened.clear();
    QTest::mouseClick(Find<QLabel>("AuthorLabel"), Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    (void)f;

    // The maker's line opens the address the build chose.
    QTest::mouseClick(Find<QLabel>("_TextWebsite"), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QString>{MakerWebsiteUrl()});
    opened.clear();

    // Anything but a web page or a new mail stays closed, whatever the file says.
    for (const char* address : {"/usr/bin/xterm", "file:///etc/passwd", "xterm -e sh", "javascript:alert(1)",
                                "smb://host/share", "http:relative", "www.a.example -e sh", "wwwx.example"}) {
        EXPECT_EQ(AddressToOpen(address), "") << address;
        // The same address goes into both Website and Build_BannerURL, and both click handlers are
        // called directly.
        Open(std::string("[Set]\nWebsite=") + address + "\nBuild_BannerURL=" + address + "\n");
        form->_TextWebsiteClick(Find<QLabel>("WebsiteLabel"));
        form->BannerImageClick();
        EXPECT_TRUE(opened.empty()) << address;
    }
    // A leading space, or "mailto:" with no address after it, is refused too.
    EXPECT_FALSE(IsOpenableAddress(" http://x.example"));
    EXPECT_FALSE(IsOpenableAddress("mailto:"));
    const std::pair<const char*, const char*> openable[] = {
        {"http://a.example", "http://a.example"},
        {"https://a.example/x?y=1", "https://a.example/x?y=1"},
        {"mailto:ann@a.example", "mailto:ann@a.example"},
        {"WWW.a.example/saver", "http://WWW.a.example/saver"},  // as the desktop shell takes it
    };
    for (auto [address, opens] : openable)
        EXPECT_EQ(AddressToOpen(address), opens) << address;
}

// What the user sees of a label's caption or a hint, as Qt would render it.
QString Shown(const QString& text, Qt::TextFormat format)
{
    // Plain text, and auto text that Qt would not take as rich text, is shown verbatim. Anything
    // else is parsed as HTML and its plain text returned, so markup shown as formatting would drop
    // out of the result and fail the comparisons.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

TEST_F(DialogTest, TextsFromTheFileAreShownAsTheyStand)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.Path() + "banner.png")));
    // Every field holds markup, an ampersand or doubled spaces, and each must be shown literally.
    Open("[Set]\nScrName=<h1>Sunset</h1> <img src=\"/etc/hostname\">\nAuthor=<i>Ann</i> & Bob\n"
         "Website=https://a.example/?q=<b>x</b>\nScrEmail=<u>ann</u>@a.example\n"
         "Build_UseBanner=1\nBuild_BannerImage=banner.png\nBuild_BannerTips=<b>Visit</b>  us\n");
    struct Case {
        const char* label;
        QString caption;
        QString hint;
    } const cases[] = {
        {"title_label", "<h1>Sunset</h1> <img src=\"/etc/hostname\">", ""},
        {"AuthorLabel", "<i>Ann</i> & Bob", "mailto:<u>ann</u>@a.example"},
        {"WebsiteLabel", "https://a.example/?q=<b>x</b>", "https://a.example/?q=<b>x</b>"},
        {"BannerImage", "", "<b>Visit</b>  us"},
    };
    for (const Case& c : cases) {
        auto* label = Find<QLabel>(c.label);
        // The label's own text format is passed, so a label set to PlainText counts as showing its
        // text verbatim.
        EXPECT_EQ(Shown(label->text(), label->textFormat()), c.caption) << c.label;
        EXPECT_EQ(Shown(label->toolTip(), Qt::AutoText), c.hint) << c.label;
    }
}

TEST_F(DialogTest, EmailAddressFormsOfTheHeader)
{
    struct Case {
        const char* settings;
        const char* websiteCaption;
        const char* websiteHint;
        const char* authorHint;
        int authorTop;
        const char* clickAuthorOpens;   // nullptr: the author's name opens nothing
        const char* clickWebsiteOpens;
    };
    // With a website, the e-mail address goes to the author's hint and makes the author a link.
    // With only an e-mail, the website line shows the address and opens it as mailto:. With
    // neither, the website line is empty and the author moves down from 36 to 51.
    const Case cases[] = {
        {"Author=Ann\nWebsite=www.a.example\nScrEmail=ann@a.example\n", "www.a.example", "www.a.example",
         "mailto:ann@a.example", 36, "mailto:ann@a.example", "http://www.a.example"},
        {"Author=Ann\nScrEmail=ann@a.example\n", "ann@a.example", "mailto:ann@a.example", "", 36, nullptr,
         "mailto:ann@a.example"},
        {"Author=Ann\n", "", "", "", 51, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Open(std::string("[Set]\n") + c.settings);
        auto* author = Find<QLabel>("AuthorLabel");
        auto* website = Find<QLabel>("WebsiteLabel");
        EXPECT_EQ(website->text(), c.websiteCaption);
        EXPECT_EQ(website->toolTip(), c.websiteHint);
        EXPECT_EQ(author->toolTip(), c.authorHint);
        EXPECT_EQ(author->y(), c.authorTop);
        // The author is underlined exactly when clicking it opens something.
        EXPECT_EQ(author->font().underline(), c.clickAuthorOpens != nullptr);

        opened.clear();
        QTest::mouseClick(author, Qt::LeftButton);
        EXPECT_EQ(opened.size(), c.clickAuthorOpens ? 1u : 0u);
        // The guard keeps opened[0] from being read when the size check above has already failed.
        if (c.clickAuthorOpens && !opened.empty()) {
            EXPECT_EQ(opened[0], c.clickAuthorOpens);
        }
        opened.clear();
        form->_TextWebsiteClick(website);
        EXPECT_EQ(opened.size(), c.clickWebsiteOpens ? 1u : 0u);
        if (c.clickWebsiteOpens && !opened.empty()) {
            EXPECT_EQ(opened[0], c.clickWebsiteOpens);
        }
    }
}

TEST_F(DialogTest, ReadmePageAndLockedSettings)
{
    // No user settings and no readme: every tab is hidden, the readme page is the one shown.
    Open("[Set]\nNoUserSetting=1\nHideOrvaneText=1\n");
    auto* pages = Find<QTabWidget>("PageControl1");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(pages->isTabVisible(i)) << i;
    // Even with every tab hidden, the readme page is the current widget and stays visible; with
    // the hide key set, both maker labels are hidden.
    EXPECT_EQ(pages->currentWidget(), form->ReadmeSheet);
    EXPECT_TRUE(form->ReadmeSheet->isVisible());
    EXPECT_FALSE(Find<QLabel>("_TextWebsite")->isVisible());
    EXPECT_FALSE(Find<QLabel>("_TextOrvane")->isVisible());

    // With a readme (Windows-1252 here) its tab stays and shows the text.
    std::ofstream(install + "readme.txt", std::ios::binary) << "Caf\xE9 pictures\r\nLine two\r\n";
    // Without the hide key, the maker's line shows again.
    Open("[Set]\nNoUserSetting=1\n");
    pages = Find<QTabWidget>("PageControl1");
    EXPECT_FALSE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_TRUE(pages->isTabVisible(2));
    EXPECT_FALSE(pages->isTabVisible(3));
    EXPECT_EQ(pages->currentWidget(), form->ReadmeSheet);
    // CRLF line ends read as newlines, and the single-byte text is converted, as the expected
    // UTF-8 string shows.
    EXPECT_TRUE(Find<QPlainTextEdit>("memo1")->toPlainText().startsWith(QString::fromUtf8("Café pictures\nLine two")));
    EXPECT_TRUE(Find<QLabel>("_TextWebsite")->isVisible());

    // A user who may edit sees all four pages, the first one active.
    Open("");
    pages = Find<QTabWidget>("PageControl1");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages->isTabVisible(i)) << i;
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(DialogTest, BannerShowsTheDecodedPictureOrStaysHidden)
{
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.Path() + "banner.png")));
    folder.Write("broken.png", "not a picture");

    Open("[Set]\nBuild_UseBanner=1\nBuild_HideTitle=1\nBuild_BannerImage=banner.png\nBuild_BannerTips=Visit us\n"
         "Build_BannerURL=https://banner.example/\n");
    auto* banner = Find<QLabel>("BannerImage");
    EXPECT_TRUE(banner->isVisible());
    // Pixel (5, 5) must be the saved green, so the picture really was decoded.
    EXPECT_EQ(banner->pixmap().toImage().pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(banner->toolTip(), "Visit us");
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    // Covering the title: the banner is the top-most child under the title's place.
    EXPECT_EQ(form->childAt(30, 26), banner);
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QString>{"https://banner.example/"});

    // An unreadable picture, the banner switched off and a missing file each keep the banner
    // hidden and the title shown.
    const char* hidden[] = {
        "[Set]\nBuild_UseBanner=1\nBuild_BannerImage=broken.png\n",
        "[Set]\nBuild_UseBanner=0\nBuild_BannerImage=banner.png\n",
        "[Set]\nBuild_UseBanner=1\nBuild_BannerImage=missing.png\n",
    };
    for (const char* settings : hidden) {
        Open(settings);
        EXPECT_FALSE(Find<QLabel>("BannerImage")->isVisible()) << settings;
        EXPECT_TRUE(Find<QLabel>("title_label")->isVisible()) << settings;
    }
}

TEST_F(DialogTest, CancelLeavesTheFileAndOkRewritesIt)
{
    // Comments, odd spacing and CRLF line ends, as a builder may leave them.
    const std::string stored = "; built by hand\r\n[Set]\r\n  ImageInterval = 9 \r\nUnknown=keep\r\n";
    Open(stored);
    Find<QSpinBox>("IntervalEdit")->setValue(20);
    // Button1 is Cancel: the file keeps its comments, spacing and CRLF ends byte for byte,
    // although the spin box was changed.
    QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(FileText(), stored);

    // OK writes even when nothing changed: a new file replaces the old one.
    auto inode = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(SettingsPath().c_str(), &st), 0);
        return st.st_ino;
    };
    Open(stored);
    // A new inode number after OK means a different file now has the name; the EXPECT inside the
    // lambda records a failed stat.
    auto before = inode();
    Find<QSpinBox>("IntervalEdit")->setValue(20);
    form->_BtnOKClick();
    EXPECT_NE(inode(), before);
    const std::string once = FileText();
    // The rewrite keeps the comment and the unknown key, writes "ImageInterval=20" without the
    // spaces around '=' and keeps CRLF line ends.
    EXPECT_NE(once.find("Unknown=keep\r\n"), std::string::npos);
    EXPECT_NE(once.find("; built by hand\r\n"), std::string::npos);
    EXPECT_NE(once.find("ImageInterval=20\r\n"), std::string::npos) << once;

    Open(once);
    before = inode();
    form->_BtnOKClick();
    EXPECT_NE(inode(), before);
    // Saving text the dialog wrote itself reproduces it exactly, so repeated saves do not drift.
    EXPECT_EQ(FileText(), once);  // same values, same bytes
}

TEST_F(DialogTest, FailedSaveIsToldAndLeavesTheFileAndTheDialog)
{
    const std::string stored = "[Set]\nImageInterval=9\n";
    struct Case {
        const char* name;
        // Makes the settings path unwritable; false when it could not.
        std::function<bool(const TempFolder&)> block;
        std::function<void(const TempFolder&)> unblock;
        const char* reason;  // a word the message gives as the reason
    };
    const Case cases[] = {
        {"read-only folder",
         [](const TempFolder& t) {
             ::chmod(t.Path().c_str(), 0555);
             // Root writes into any folder: it saves as an ordinary user instead, for
             // whom the folder is closed as it is for its owner.
             return ::geteuid() != 0 || ::seteuid(65534) == 0;
         },
         [](const TempFolder& t) {
             // This checks the real uid, which seteuid left as root, and returns to root after the
             // block lambda dropped to an ordinary user.
             if (::getuid() == 0) {
                 EXPECT_EQ(::seteuid(0), 0);
             }
             ::chmod(t.Path().c_str(), 0755);
         },
         "ermission"},
        {"no room for the temporary file's name",
         [](const TempFolder& t) {
             // The new text goes to a file beside the old one under a longer name; a
             // settings file whose name nearly fills the limit leaves no room for it,
             // and the file system refuses that to every user, root included.
             const std::string longName = std::string(246, 'L') + ".002";
             // 246 'L's plus ".002" make a 250-byte name, and the settings object is pointed at it
             // so the save's longer temporary name cannot be created.
             t.Write(longName, "[Set]\nImageInterval=9\n");
             SettingsIni.SetFileName(t.Path() + longName);
             return true;
         },
         [](const TempFolder&) {}, "too long"},
        {"folder replaced by a file",
         [](const TempFolder& t) {
             t.Write("gone", "a file, not a folder");
             // "gone" is a file, so a path that uses it as a folder cannot be written.
             SettingsIni.SetFileName(t.Path() + "gone/Sunset Saver.002");
             return true;
         },
         [](const TempFolder&) {}, "not a folder"},
        {"read-only file",
         [](const TempFolder& t) { return ::chmod((t.Path() + "Sunset Saver.002").c_str(), 0444) == 0; },
         [](const TempFolder& t) { ::chmod((t.Path() + "Sunset Saver.002").c_str(), 0644); }, "read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // messages collects across Opens, so it is cleared for each case.
        messages.clear();
        Open(stored);
        Find<QSpinBox>("IntervalEdit")->setValue(20);
        const bool blocked = c.block(folder);
        if (blocked)
            QTest::mouseClick(Find<QPushButton>("_BtnOK"), Qt::LeftButton);
        // unblock runs before the ASSERTs, so a failing case still reopens the folder and restores
        // root before the next case.
        c.unblock(folder);
        ASSERT_TRUE(blocked) << "the save could not be made to fail";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains("could not be saved")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.reason)) << messages[0].toStdString();
        // A failed save keeps the dialog open and the original file as it was.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(FileText(), stored);
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();  // nothing left behind
        // Where a case pointed SettingsIni at another file, that file too must be unchanged if it
        // exists; for the long name it still holds the text it was written with.
        if (std::filesystem::exists(SettingsIni.FileName())) {
            EXPECT_EQ(folder.Read(std::filesystem::path(SettingsIni.FileName()).filename()), stored);
        }
    }
}

}  // namespace
