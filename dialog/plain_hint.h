#pragma once
// Hints (tooltips) that show their text as it stands.
//
// Qt shows a tooltip as rich text whenever it looks like markup, and the dialog's hints come
// from the settings file, which anybody may have written: "<img src=...>" in a hint would
// load a local file. SetPlainHint shows the text itself and keeps it for HintOf, which is
// what a click on the control opens.
#include <QString>

class QWidget;

void SetPlainHint(QWidget* widget, const QString& hint);
// The text given to SetPlainHint, else the widget's tooltip.
QString HintOf(const QWidget* widget);
