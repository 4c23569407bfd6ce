/*
 * Builds the hooks the product uses: the desktop opens addresses, and warning boxes report errors.
 */
#include "dialog/dialog_hooks.h"

#include <QDesktopServices>
#include <QMessageBox>

DialogHooks DesktopDialogHooks()
{
    DialogHooks hooks;
    hooks.openUrl = [](const QUrl& address) { QDesktopServices::openUrl(address); };
    hooks.showError = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::warning(parent, title, text);
    };
    return hooks;
}
