#include <QApplication>
#include <QScreen>

#include "dialog/distribute_config_form.h"

std::unique_ptr<QWidget> CreateDistributeConfigForm()
{
    auto form = std::make_unique<TDistributeConfigForm>();
    // The dialog is the program's only window: closing it, by any way, ends the program.
    QObject::connect(form.get(), &QDialog::finished, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
    form->show();
    return form;
}
