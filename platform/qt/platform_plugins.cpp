/*
 * Looks for a Qt platform plugin file in the platforms subfolder of each folder in QT_PLUGIN_PATH,
 * then of Qt's installed plugin folder.
 */
#include "platform/qt/platform_plugins.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

namespace platform::qt {

bool PlatformPluginInstalled(const std::string& name)
{
    QStringList folders = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    // For "xcb" the pattern is "libqxcb*.so".
    const QStringList pattern{QStringLiteral("libq%1*.so").arg(QString::fromStdString(name))};
    for (const QString& folder : folders) {
        if (!QDir(folder + QStringLiteral("/platforms")).entryList(pattern, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

}  // namespace platform::qt
