#pragma once
// The dialog's flat look: Qt's standard widgets with thin one-colour borders and no
// bevels, standing in for the flat-controls pack.
#include <QString>

// The style sheet the settings dialog applies to itself.
QString FlatStyleSheet();

// Makes tooltips appear after `ms` milliseconds throughout the application (the
// platform's hint pause). Installs a proxy over the current application style once;
// later calls change the delay.
void SetApplicationHintDelay(int ms);
// Installs that proxy without changing the delay. A new application style repolishes
// every widget and gives the children of a style-sheeted window the application's font,
// so the dialog installs it before it creates any control.
void InstallHintDelayStyle();
int ApplicationHintDelay();
