#pragma once
// A drop-down list of named colours, each with a swatch. Stands in for the flat-controls
// pack's colour combo box (TFlatColorComboBox).
//
// The list holds the sixteen basic colours by name. A colour that is not among them
// (a saver builder may store any value) is kept as one extra "Custom" entry, so opening
// the dialog and pressing OK never changes a colour the user did not touch.
#include <QComboBox>

#include "graphics/color.h"

class TFlatColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFlatColorComboBox(QWidget* parent = nullptr);

    // Selects the entry of that colour, adding or updating the "Custom" entry if needed.
    void SetColor(TColor color);
    // The colour of the selected entry (black when nothing is selected).
    TColor Color() const;

    struct NamedColor {
        const char* name;
        TColor color;
    };
    static const NamedColor kColors[16];
};
