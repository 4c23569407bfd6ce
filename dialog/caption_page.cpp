/*
 * Builds the Captions page of the settings dialog and moves values between its controls and a
 * TSaverSetting. The constructor creates three combo boxes from fixed string tables, a spin box
 * and four check boxes, all parented to the page, and lays them out in one form. Load fills the
 * controls from the settings; Position, StoreLook and StorePhotoKeys read them back. StoreLook
 * compares each control with what Load shows for the same stored value, so a stored number outside
 * a list survives unless the user changes that choice.
 */
#include "dialog/caption_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace {

// Each combo box lists its choices in the order of the numbers the settings file stores;
// the place starts at 1.
const char* const kPositions[] = {"Below the picture", "Above the picture", "Bottom of the screen",
                                  "Top of the screen", "At the set X and Y"};
const char* const kSources[] = {"Caption list, else file name", "Date taken", "Title or description",
                                "Date and title", "File name"};
const char* const kStyles[] = {"Plain", "Outline", "Soft shadow", "Translucent band"};

// Place 3 in the file's numbering, the bottom of the screen, which Load offers when no place is
// stored.
constexpr int kBottomOfScreen = 3;

// N is deduced from the array, so adding a string to a table adds a choice without other changes.
template <size_t N>
QComboBox* Combo(QWidget* parent, const char* name, const char* const (&items)[N])
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, const char* tip)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(QString::fromUtf8(tip));
    return box;
}

// A stored number the list does not hold shows as the first choice, the one it reads as.
void Select(QComboBox* box, int index)
{
    // The index is a stored number. For example, a style of 7 with four styles shows "Plain" at
    // index 0.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

}  // namespace

TCaptionPage::TCaptionPage(QWidget* parent) : QWidget(parent)
{
    setObjectName("CaptionSheet");
    CaptionPositionCb = Combo(this, "CaptionPositionCb", kPositions);
    CaptionSourceCb = Combo(this, "CaptionSourceCb", kSources);
    CaptionStyleCb = Combo(this, "CaptionStyleCb", kStyles);
    CaptionSizeEdit = new QSpinBox(this);
    CaptionSizeEdit->setObjectName("CaptionSizeEdit");
    // At the minimum 0, the box shows its special text instead of a number.
    CaptionSizeEdit->setRange(0, 200);
    CaptionSizeEdit->setSpecialValueText("Font size");
    CaptionSizeEdit->setSuffix(QString::fromUtf8(" \xE2\x80\xB0 of the screen"));  // per mille
    CaptionSizeEdit->setToolTip("The letters' height in thousandths of the screen's height: 30 is 3 %");

    BlurFillCheck = Check(this, "BlurFillCheck", "Blurred copy beside a picture",
                          "The space beside a picture that does not fill the screen shows its own copy, "
                          "enlarged, blurred and darkened");
    PairPortraitsCheck = Check(this, "PairPortraitsCheck", "Two portraits side by side",
                               "When the next two pictures are portraits that fit next to each other, "
                               "they show together");
    EveryMonitorCheck = Check(this, "EveryMonitorCheck", "A show of its own on every monitor",
                              "Each monitor shows its own pictures, starting at a different one, "
                              "instead of a copy of the first monitor's");
    MotionCheck = Check(this, "MotionCheck", "Pan and zoom each photo while it stands",
                        "Each photo slowly zooms in and drifts toward a side or corner until the next one comes");

    // One layout for the whole page, without nested widgets: the form lays the page out
    // before it is first shown.
    auto* form = new QFormLayout(this);
    // The rows follow the order of the controls. The last three check boxes take empty labels, so
    // they sit under the "Photos:" row.
    form->addRow("Place:", CaptionPositionCb);
    form->addRow("Text:", CaptionSourceCb);
    form->addRow("Style:", CaptionStyleCb);
    form->addRow("Size:", CaptionSizeEdit);
    form->addRow("Photos:", BlurFillCheck);
    form->addRow(QString(), PairPortraitsCheck);
    form->addRow(QString(), EveryMonitorCheck);
    form->addRow(QString(), MotionCheck);
}

void TCaptionPage::Load(const TSaverSetting& s)
{
    // Stored places 1..5 become indexes 0..4. A 0 means unset and shows as place 3. A value such
    // as 9 gives index 8, which Select turns into 0.
    Select(CaptionPositionCb, (s.CaptionPosition == 0 ? kBottomOfScreen : s.CaptionPosition) - 1);
    Select(CaptionSourceCb, s.CaptionSource);
    Select(CaptionStyleCb, s.CaptionStyle);
    CaptionSizeEdit->setValue(s.CaptionScreenSize);
    BlurFillCheck->setChecked(s.BlurFill);
    PairPortraitsCheck->setChecked(s.PairPortraits);
    EveryMonitorCheck->setChecked(s.EveryMonitor);
    MotionCheck->setChecked(s.Motion);
}

uint8_t TCaptionPage::Position() const
{
    // The combo always holds five choices, so this gives 1..5.
    return static_cast<uint8_t>(CaptionPositionCb->currentIndex() + 1);
}

void TCaptionPage::StoreLook(TSaverSetting& s) const
{
    // A number the lists do not hold is kept while its choice is left alone.
    if (CaptionSourceCb->currentIndex() != (s.CaptionSource < CaptionSourceCb->count() ? s.CaptionSource : 0))
        s.CaptionSource = static_cast<uint8_t>(CaptionSourceCb->currentIndex());
    // For example, a stored style of 7 shows as index 0. While the box still reads 0, 7 is
    // compared as 0, matches, and is kept. Choosing "Outline" stores 1.
    if (CaptionStyleCb->currentIndex() != (s.CaptionStyle < CaptionStyleCb->count() ? s.CaptionStyle : 0))
        s.CaptionStyle = static_cast<uint8_t>(CaptionStyleCb->currentIndex());
    // interpretText commits text typed but not yet confirmed, so value() includes it.
    CaptionSizeEdit->interpretText();
    // The stored size is clamped as setValue clamped it in Load. For example, a stored 350 shows
    // as 200 and stays 350 unless the user changes it.
    if (CaptionSizeEdit->value() != std::clamp(s.CaptionScreenSize, 0, 200))
        s.CaptionScreenSize = CaptionSizeEdit->value();
}

void TCaptionPage::StorePhotoKeys(TSaverSetting& s) const
{
    // Each is written only when it differs from the file, so a file without them stays so.
    s.BlurFill = BlurFillCheck->isChecked();
    s.PairPortraits = PairPortraitsCheck->isChecked();
    s.EveryMonitor = EveryMonitorCheck->isChecked();
    s.Motion = MotionCheck->isChecked();
}
