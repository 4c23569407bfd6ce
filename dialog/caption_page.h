#pragma once
// The dialog's page "Captions": where a picture's caption goes, where its words come from,
// how it stands out from the photo and how large it is, and below, under "Photos", the keys
// for the space beside a picture, portraits, several monitors and the photos' motion. Its
// controls carry object names (CaptionPositionCb, CaptionSourceCb, CaptionStyleCb,
// CaptionSizeEdit, BlurFillCheck, PairPortraitsCheck, EveryMonitorCheck, MotionCheck). GUI
// thread only.
#include <QWidget>

#include "config/saver_setting.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class TCaptionPage : public QWidget {
public:
    explicit TCaptionPage(QWidget* parent = nullptr);

    // Shows the settings; a caption without a place is offered the bottom of the screen.
    void Load(const TSaverSetting& s);
    // The place chosen, 1..5.
    uint8_t Position() const;
    // Stores the words, style and size; the place is the form's to store, as it depends
    // on the "Show Image Caption" box.
    void StoreLook(TSaverSetting& s) const;
    // Stores the boxes under "Photos".
    void StorePhotoKeys(TSaverSetting& s) const;

    QComboBox* CaptionPositionCb = nullptr;
    QComboBox* CaptionSourceCb = nullptr;
    QComboBox* CaptionStyleCb = nullptr;
    QSpinBox* CaptionSizeEdit = nullptr;
    QCheckBox* BlurFillCheck = nullptr;
    QCheckBox* PairPortraitsCheck = nullptr;
    QCheckBox* EveryMonitorCheck = nullptr;
    QCheckBox* MotionCheck = nullptr;
};
