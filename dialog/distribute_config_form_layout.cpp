// The designer's part of the settings dialog: every control with its name, caption,
// range and place. Positions are client coordinates of the 503 x 350 dialog, and of
// their page or group inside it.
#include "dialog/distribute_config_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialog/address_policy.h"
#include "dialog/caption_page.h"
#include "dialog/color_combo_box.h"
#include "dialog/flat_style.h"
#include "dialog/plain_hint.h"

namespace {

// TColor 0x00BBGGRR as a Qt colour.
QColor FromTColor(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

constexpr uint32_t kShapePen = 8421440;        // the header frame
constexpr uint32_t kWebsiteColor = 16725815;   // the header's address line
constexpr uint32_t kGrayText = 0x808080;       // the "Powered by" line

template <class W>
W* Make(QWidget* parent, const char* name, QRect bounds)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(bounds);
    return w;
}

template <class W>
W* MakeCaptioned(QWidget* parent, const char* name, const QString& caption, QRect bounds)
{
    W* w = Make<W>(parent, name, bounds);
    w->setText(caption);
    return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Captions come from the settings file too; none of them is markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->move(at);
    label->adjustSize();  // labels size themselves to their caption
    return label;
}

// A palette colour would lose against the dialog's style sheet, so the colour goes into
// the label's own sheet.
void SetTextColor(QWidget* w, QColor color)
{
    w->setStyleSheet(QString("color: %1;").arg(color.name()));
}

}  // namespace

void TDistributeConfigForm::CreateComponents()
{
    setObjectName("DistributeConfigForm");
    setWindowTitle("Image Saver Setting");
    // A fixed dialog border with the system menu's close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    QFont formFont("MS Sans Serif");  // fontconfig picks the closest installed family
    formFont.setPointSize(8);
    setFont(formFont);

    // Header.
    Shape1 = Make<QFrame>(this, "Shape1", QRect(18, 14, 468, 60));
    Shape1->setFrameShape(QFrame::NoFrame);
    Shape1->setStyleSheet(QString("QFrame#Shape1 { border: 1px solid %1; background: transparent; }")
                              .arg(FromTColor(kShapePen).name()));

    title_label = MakeLabel(this, "title_label", QString(), QPoint(28, 24));
    QFont titleFont("Comic Sans MS");
    titleFont.setPixelSize(19);
    title_label->setFont(titleFont);

    AuthorLabel = MakeLabel(this, "AuthorLabel", QString(), QPoint(476, 36));
    AuthorLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    WebsiteLabel = MakeLabel(this, "WebsiteLabel", QString(), QPoint(476, 51));
    WebsiteLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont linkFont = formFont;
    linkFont.setUnderline(true);
    WebsiteLabel->setFont(linkFont);
    SetTextColor(WebsiteLabel, FromTColor(kWebsiteColor));
    WebsiteLabel->setCursor(Qt::PointingHandCursor);

    BannerImage = Make<QLabel>(this, "BannerImage", Shape1->geometry());
    BannerImage->setScaledContents(true);
    BannerImage->hide();

    // Pages.
    PageControl1 = Make<QTabWidget>(this, "PageControl1", QRect(17, 85, 468, 220));
    OptionsSheet = new QWidget;
    OptionsSheet->setObjectName("OptionsSheet");
    ExitSheet = new QWidget;
    ExitSheet->setObjectName("ExitSheet");
    ReadmeSheet = new QWidget;
    ReadmeSheet->setObjectName("ReadmeSheet");
    PageControl1->addTab(OptionsSheet, "Options");
    PageControl1->addTab(ExitSheet, "Exit Conditions");
    PageControl1->addTab(ReadmeSheet, "Readme");
    // The photo keys come after the classic pages, which keep their places.
    CaptionSheet = new TCaptionPage;
    PageControl1->addTab(CaptionSheet, "Captions");

    // Page "Options".
    auto* sizeGroup = Make<QGroupBox>(OptionsSheet, "ImageSizeGroup", QRect(8, 6, 150, 88));
    sizeGroup->setTitle("Image Size");
    OptimizationRadio = MakeCaptioned<QRadioButton>(sizeGroup, "OptimizationRadio", "Optimization", QRect(12, 18, 134, 20));
    OriginalRadio = MakeCaptioned<QRadioButton>(sizeGroup, "OriginalRadio", "Original Size", QRect(12, 40, 134, 20));
    StretchRadio = MakeCaptioned<QRadioButton>(sizeGroup, "StretchRadio", "Stretch to Screen", QRect(12, 62, 134, 20));

    auto* sequenceGroup = Make<QGroupBox>(OptionsSheet, "ImageSequenceGroup", QRect(8, 100, 150, 88));
    sequenceGroup->setTitle("Image Sequence");
    NormalizeRadio = MakeCaptioned<QRadioButton>(sequenceGroup, "NormalizeRadio", "In Order", QRect(12, 18, 134, 20));
    RandomizeRadio = MakeCaptioned<QRadioButton>(sequenceGroup, "RandomizeRadio", "Shuffle", QRect(12, 40, 134, 20));
    IntelliRadio = MakeCaptioned<QRadioButton>(sequenceGroup, "IntelliRadio", "Intelligent Random", QRect(12, 62, 134, 20));
    IntelliRadio->setToolTip("Show all images in random order");

    auto* transitionGroup = Make<QGroupBox>(OptionsSheet, "TransitionGroup", QRect(166, 6, 288, 118));
    transitionGroup->setTitle("Transition Setting");
    MakeLabel(transitionGroup, "BackcolorLabel", "Background Color: ", QPoint(12, 26));
    BackcolorCb = Make<TFlatColorComboBox>(transitionGroup, "BackcolorCb", QRect(150, 21, 126, 24));
    MakeLabel(transitionGroup, "IntervalLabel", "Redraw interval (sec):", QPoint(12, 58));
    IntervalEdit = Make<QSpinBox>(transitionGroup, "IntervalEdit", QRect(150, 53, 70, 24));
    IntervalEdit->setRange(1, 1000);
    MakeLabel(transitionGroup, "SpeedLabel", "Transition Speed:", QPoint(12, 90));
    SpeedEdit = Make<QSpinBox>(transitionGroup, "SpeedEdit", QRect(150, 85, 70, 24));
    SpeedEdit->setRange(1, 5);

    PlayMusicCheck = MakeCaptioned<QCheckBox>(OptionsSheet, "PlayMusicCheck", "Play background music", QRect(174, 134, 270, 20));
    CaptionCheck = MakeCaptioned<QCheckBox>(OptionsSheet, "CaptionCheck", "Show Image Caption", QRect(174, 158, 270, 20));

    // Page "Exit Conditions".
    auto* exitGroup = Make<QGroupBox>(ExitSheet, "ExitGroup", QRect(8, 6, 446, 94));
    exitGroup->setTitle("Saver Exit Conditions");
    MouseMoveCheck = MakeCaptioned<QCheckBox>(exitGroup, "MouseMoveCheck", "Mouse Move Event", QRect(14, 20, 420, 20));
    MousePressCheck = MakeCaptioned<QCheckBox>(exitGroup, "MousePressCheck", "Mouse Button Press", QRect(14, 42, 420, 20));
    KeyboardCheck = MakeCaptioned<QCheckBox>(exitGroup, "KeyboardCheck", "Keyboard Button Press", QRect(14, 64, 420, 20));
    ShowCursorCheck = MakeCaptioned<QCheckBox>(ExitSheet, "ShowCursorCheck", "Show mouse cursor && Ignore mouse events",
                                               QRect(22, 112, 420, 20));
    EscKeyCheck = MakeCaptioned<QCheckBox>(ExitSheet, "EscKeyCheck", "Exit only when press ESC key ", QRect(22, 136, 420, 20));

    // Page "Readme": plain text filling the page, both scroll bars.
    memo1 = new QPlainTextEdit(ReadmeSheet);
    memo1->setObjectName("memo1");
    memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A box with a horizontal scroll bar keeps long lines whole, as the readme was laid out.
    memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* readmeLayout = new QVBoxLayout(ReadmeSheet);
    readmeLayout->setContentsMargins(0, 0, 0, 0);
    readmeLayout->addWidget(memo1);

    // Buttons and the maker's line.
    _BtnOK = MakeCaptioned<QPushButton>(this, "_BtnOK", "&OK", QRect(319, 315, 75, 25));
    _BtnOK->setDefault(true);
    Button1 = MakeCaptioned<QPushButton>(this, "Button1", "&Cancel", QRect(401, 315, 75, 25));

    QFont smallFont = formFont;
    smallFont.setPointSize(7);
    _TextOrvane = MakeLabel(this, "_TextOrvane", QString(), QPoint(30, 322));
    _TextOrvane->setFont(smallFont);
    _TextOrvane->setText("- Powered by");
    _TextOrvane->adjustSize();
    SetTextColor(_TextOrvane, FromTColor(kGrayText));

    _TextWebsite = MakeLabel(this, "_TextWebsite", QString(), QPoint(95, 322));
    QFont smallLink = smallFont;
    smallLink.setUnderline(true);
    _TextWebsite->setFont(smallLink);
    _TextWebsite->setText(MakerWebsiteCaption());
    SetPlainHint(_TextWebsite, MakerWebsiteUrl());
    _TextWebsite->adjustSize();
    SetTextColor(_TextWebsite, FromTColor(kGrayText));
    _TextWebsite->setCursor(Qt::PointingHandCursor);

    setTabOrder(PageControl1, _BtnOK);
    setTabOrder(_BtnOK, Button1);

    // Under a style sheet Qt gives the children the application's font, not the one they
    // inherit from the dialog; a font set on the child itself is kept. So every child gets
    // its font for good before the sheet comes.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->testAttribute(Qt::WA_SetFont))
            child->setFont(child->parentWidget()->font());
    }
    setStyleSheet(FlatStyleSheet());
    // The page of captions and photo keys places its controls with a layout, which would run
    // when the page is first shown: run it now on the pages' area, so that every control has
    // its size from the start, as on the classic pages.
    CaptionSheet->resize(PageControl1->contentsRect().size());
    CaptionSheet->layout()->setGeometry(CaptionSheet->rect());
}
