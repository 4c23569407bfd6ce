#include "dialog/distribute_config_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <cerrno>

#include "config/media_sources.h"
#include "config/settings.h"
#include "config/utils.h"
#include "dialog/address_policy.h"
#include "dialog/caption_page.h"
#include "dialog/color_combo_box.h"
#include "dialog/flat_style.h"
#include "dialog/plain_hint.h"
#include "dialog/readme_text.h"
#include "dialog/save_failure.h"
#include "imaging/format_registry.h"
#include "platform/qt/bitmap_image.h"

namespace {

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Radio buttons of one group normally keep one checked; the settings may name none.
void UncheckAll(std::initializer_list<QRadioButton*> buttons)
{
    for (QRadioButton* b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

// The header labels size themselves to their captions.
void SetCaption(QLabel* label, const QString& caption)
{
    label->setText(caption);
    label->adjustSize();
}

// The decoded banner over the dialog's own colour (for transparent parts).
QPixmap BannerPixmap(const std::string& file, QColor background)
{
    const imaging::Picture picture = imaging::LoadPicture(file);
    const Bitmap flat = picture.Flatten(RGB(static_cast<uint8_t>(background.red()), static_cast<uint8_t>(background.green()),
                                            static_cast<uint8_t>(background.blue())));
    return QPixmap::fromImage(platform::qt::WrapBitmap(flat).copy());
}

// The exit conditions: one check box for each switch of the settings record.
struct ExitConditionBox {
    QCheckBox* TDistributeConfigForm::*box;
    bool TSaverSetting::*setting;
};
constexpr ExitConditionBox kExitConditionBoxes[] = {
    {&TDistributeConfigForm::MouseMoveCheck, &TSaverSetting::MouseMove},
    {&TDistributeConfigForm::MousePressCheck, &TSaverSetting::MousePress},
    {&TDistributeConfigForm::KeyboardCheck, &TSaverSetting::KeyboardPress},
    {&TDistributeConfigForm::ShowCursorCheck, &TSaverSetting::ShowCursor},
    {&TDistributeConfigForm::EscKeyCheck, &TSaverSetting::OnlyEscKeyExit},
};

constexpr int kHeaderRight = 476;
constexpr int kHintDelayMs = 100;

}  // namespace

TDistributeConfigForm::TDistributeConfigForm(DialogHooks hooks, QWidget* parent) : QDialog(parent)
{
    const DialogHooks desktop = DesktopDialogHooks();
    m_hooks.openUrl = hooks.openUrl ? std::move(hooks.openUrl) : desktop.openUrl;
    m_hooks.showError = hooks.showError ? std::move(hooks.showError) : desktop.showError;

    InstallHintDelayStyle();
    CreateComponents();

    OnClick(WebsiteLabel, [this] { _TextWebsiteClick(WebsiteLabel); });
    OnClick(_TextWebsite, [this] { _TextWebsiteClick(_TextWebsite); });
    OnClick(BannerImage, [this] { BannerImageClick(); });
    for (QCheckBox* box : {MouseMoveCheck, MousePressCheck, KeyboardCheck, ShowCursorCheck, EscKeyCheck})
        connect(box, &QCheckBox::toggled, this, [this] { ShowCursorCheckClick(); });
    connect(_BtnOK, &QPushButton::clicked, this, [this] { _BtnOKClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

TDistributeConfigForm::~TDistributeConfigForm() = default;

void TDistributeConfigForm::OnClick(QWidget* component, std::function<void()> handler)
{
    m_clickHandlers[component] = std::move(handler);
    component->installEventFilter(this);
}

bool TDistributeConfigForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        auto handler = m_clickHandlers.find(watched);
        if (handler != m_clickHandlers.end() && widget && mouse->button() == Qt::LeftButton &&
            widget->rect().contains(mouse->position().toPoint())) {
            handler->second();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDistributeConfigForm::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TDistributeConfigForm::FormShow()
{
    TSaverSetting& s = SaverSetting;

    // The first page, the header's captions and the readme.
    PageControl1->setCurrentIndex(0);
    SetCaption(AuthorLabel, Text(s.Author));
    SetCaption(WebsiteLabel, Text(s.Website));
    SetCaption(title_label, Text(s.ScrName));
    const std::string readme = InstallFolder + "readme.txt";
    if (FileExists(readme))
        memo1->setPlainText(ReadReadmeText(Text(readme)));
    memo1->setFont(font());

    // Picture size, order, background colour, interval and speed.
    UncheckAll({OptimizationRadio, OriginalRadio, StretchRadio});
    QRadioButton* const sizeButtons[] = {OptimizationRadio, OriginalRadio, StretchRadio};
    if (s.ImageSize < 3)
        sizeButtons[s.ImageSize]->setChecked(true);
    UncheckAll({NormalizeRadio, RandomizeRadio, IntelliRadio});
    QRadioButton* const sequenceButtons[] = {NormalizeRadio, RandomizeRadio, IntelliRadio};
    if (s.ImageSequence < 3)
        sequenceButtons[s.ImageSequence]->setChecked(true);
    BackcolorCb->SetColor(s.BackgroundColor);
    IntervalEdit->setValue(s.ImageInterval);  // spin edits keep their values in range
    SpeedEdit->setValue(s.EffectSpeed2);

    // The music box, enabled only when there is something to play.
    PlayMusicCheck->setEnabled(!s.MusicList.empty());
    // The caption box is always offered: a saver without a place for captions takes the
    // one the page "Captions" shows when the box is turned on, and stays without captions
    // while it is off.
    if (s.CaptionPosition == 0 && !s.Captions.Empty())
        s.CaptionPosition = 4;  // captions configured without a place: top of the screen
    CaptionCheck->setEnabled(true);
    CaptionCheck->setChecked(s.CaptionPosition != 0 && !s.CaptionForceHide);
    CaptionSheet->Load(s);
    if (PlayMusicCheck->isEnabled())
        PlayMusicCheck->setChecked(s.PlayMusic);

    for (const ExitConditionBox& b : kExitConditionBoxes)
        (this->*b.box)->setChecked(s.*b.setting);
    ShowCursorCheckClick();

    // The maker's line; a builder may lock the option pages, leaving the readme.
    _TextWebsite->setVisible(!s.HideOrvaneText);
    _TextOrvane->setVisible(!s.HideOrvaneText);
    if (s.NoUserSetting) {
        const int readme = PageControl1->indexOf(ReadmeSheet);
        PageControl1->setCurrentIndex(readme);
        for (QWidget* page : {static_cast<QWidget*>(OptionsSheet), static_cast<QWidget*>(CaptionSheet), ExitSheet})
            PageControl1->setTabVisible(PageControl1->indexOf(page), false);
        if (memo1->document()->isEmpty())
            PageControl1->setTabVisible(readme, false);
        PageControl1->setCurrentIndex(readme);
        // Qt hides the page of a hidden tab; the readme page stays the one shown.
        PageControl1->currentWidget()->setVisible(true);
    }
    SetApplicationHintDelay(kHintDelayMs);

    // The address line shows a web address without its scheme; the hint keeps it.
    const QString website = WebsiteLabel->text();
    SetPlainHint(WebsiteLabel, website);
    if (PosNoCase("http://", website.toStdString()) == 1)
        SetCaption(WebsiteLabel, website.mid(7, 100));

    // An e-mail address goes on the author's line, or on the address line when there is no web address.
    if (!s.ScrEmail.empty() && !s.Website.empty()) {
        AuthorLabel->setFont(WebsiteLabel->font());
        AuthorLabel->setStyleSheet(WebsiteLabel->styleSheet());
        AuthorLabel->setCursor(WebsiteLabel->cursor());
        SetPlainHint(AuthorLabel, "mailto:" + Text(s.ScrEmail));
        AuthorLabel->adjustSize();
        OnClick(AuthorLabel, [this] { _TextWebsiteClick(AuthorLabel); });
    } else if (!s.ScrEmail.empty()) {
        SetPlainHint(WebsiteLabel, "mailto:" + Text(s.ScrEmail));
        SetCaption(WebsiteLabel, Text(s.ScrEmail));
    } else if (s.Website.empty()) {
        AuthorLabel->move(AuthorLabel->x(), WebsiteLabel->y());
    }

    // The banner, when its picture can be found and decoded.
    std::string banner = s.Build_BannerImage;
    if (ResolveMediaEntry(banner)) {
        BannerImage->hide();
        if (s.Build_UseBanner) {
            try {
                BannerImage->setPixmap(BannerPixmap(banner, palette().color(QPalette::Window)));
                if (s.Build_HideTitle)
                    BannerImage->raise();
                else
                    BannerImage->stackUnder(title_label);
                SetPlainHint(BannerImage, Text(s.Build_BannerTips));
                BannerImage->show();
                if (!s.Build_BannerURL.empty())
                    BannerImage->setCursor(Qt::PointingHandCursor);
            } catch (const std::exception&) {
                BannerImage->hide();  // an unreadable banner leaves the title labels
            }
        }
    }

    // The two header lines end at the same right edge.
    WebsiteLabel->move(kHeaderRight - WebsiteLabel->width(), WebsiteLabel->y());
    AuthorLabel->move(kHeaderRight - AuthorLabel->width(), AuthorLabel->y());
}

void TDistributeConfigForm::ShowCursorCheckClick()
{
    // Ignoring the mouse or exiting on Escape only makes the event conditions moot; their
    // marks stay as they are and are saved as they are.
    const bool events = !ShowCursorCheck->isChecked() && !EscKeyCheck->isChecked();
    for (QCheckBox* box : {MouseMoveCheck, MousePressCheck, KeyboardCheck})
        box->setEnabled(events);
}

void TDistributeConfigForm::_BtnOKClick()
{
    TSaverSetting& s = SaverSetting;
    IntervalEdit->interpretText();
    SpeedEdit->interpretText();

    for (const ExitConditionBox& b : kExitConditionBoxes)
        s.*b.setting = (this->*b.box)->isChecked();
    s.BackgroundColor = BackcolorCb->Color();
    s.ImageInterval = IntervalEdit->value();
    if (OptimizationRadio->isChecked())
        s.ImageSize = 0;
    if (OriginalRadio->isChecked())
        s.ImageSize = 1;
    if (StretchRadio->isChecked())
        s.ImageSize = 2;
    s.ImageSequence = NormalizeRadio->isChecked() ? 0 : RandomizeRadio->isChecked() ? 1 : 2;
    s.EffectSpeed2 = SpeedEdit->value();
    s.PlayMusic = PlayMusicCheck->isChecked();
    s.CaptionForceHide = !CaptionCheck->isChecked();
    if (CaptionCheck->isChecked() || s.CaptionPosition != 0)
        s.CaptionPosition = CaptionSheet->Position();
    CaptionSheet->StoreLook(s);
    CaptionSheet->StorePhotoKeys(s);

    errno = 0;
    if (!WriteSettings()) {
        // The file is left as it was; say so and let the user try again or cancel.
        const int error = errno;
        m_hooks.showError(this, windowTitle(), SaveFailureMessage(SettingsIni.FileName(), error));
        return;
    }
    accept();
}

void TDistributeConfigForm::Button1Click()
{
    reject();
}

void TDistributeConfigForm::_TextWebsiteClick(QLabel* sender)
{
    const QString address = AddressToOpen(HintOf(sender));
    if (!address.isEmpty())
        m_hooks.openUrl(QUrl(address));
}

void TDistributeConfigForm::BannerImageClick()
{
    const QString address = AddressToOpen(Text(SaverSetting.Build_BannerURL));
    if (!address.isEmpty())
        m_hooks.openUrl(QUrl(address));
}
