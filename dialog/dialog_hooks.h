#pragma once
// What the settings dialog asks of the desktop: opening an address and telling the user
// that something failed. The product uses the desktop's own; tests record the calls so
// nothing opens a browser or waits for a click.
#include <functional>

#include <QString>
#include <QUrl>

class QWidget;

struct DialogHooks {
    // Opens an address that AddressToOpen gave. Failures are not reported.
    std::function<void(const QUrl& address)> openUrl;
    // Shows a modal message over parent and returns when the user has read it.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showError;
};

// QDesktopServices::openUrl and a warning QMessageBox.
DialogHooks DesktopDialogHooks();
