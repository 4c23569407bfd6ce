/*
 * Builds the text shown when the settings could not be saved. Causes are checked in a fixed order:
 * no file name, a missing folder, a path that is not a folder, an existing file that is unreadable
 * or not a regular file, one with no write bit, then the errno text, then a generic line. Every
 * string uses the TDistributeConfigForm translation context.
 */
#include "dialog/save_failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

QString SaveFailureReason(const std::string& fileName, int errorNumber)
{
    const QString path = QString::fromStdString(fileName);
    if (path.isEmpty())
        return QCoreApplication::translate("TDistributeConfigForm", "The saver has no settings file name.");
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QCoreApplication::translate("TDistributeConfigForm", "The folder %1 does not exist.").arg(folder.filePath());
    if (!folder.isDir())
        return QCoreApplication::translate("TDistributeConfigForm", "%1 is not a folder.").arg(folder.filePath());
    if (file.exists() && (!file.isFile() || !file.isReadable()))
        return QCoreApplication::translate("TDistributeConfigForm",
                                           "The settings file could not be read, so it is not replaced.");
    constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // A file with any write bit (owner, group or other) passes; only one with none of them is
    // called read-only.
    if (file.exists() && !(file.permissions() & kAnyWrite))
        return QCoreApplication::translate("TDistributeConfigForm", "The settings file is read-only.");
    // The file checks come first, so the system's reason is shown only when the file and its
    // folder look fine.
    if (errorNumber != 0)
        return QString::fromLocal8Bit(std::strerror(errorNumber)) + ".";
    return QCoreApplication::translate("TDistributeConfigForm", "The file could not be written.");
}

QString SaveFailureMessage(const std::string& fileName, int errorNumber)
{
    return QCoreApplication::translate("TDistributeConfigForm",
                                       "The settings could not be saved to\n%1\n\n%2\n\nThe settings file was not changed.")
        .arg(QString::fromStdString(fileName), SaveFailureReason(fileName, errorNumber));
}
