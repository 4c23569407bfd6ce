#pragma once
// The saver's readme as the dialog shows it.
#include <QString>

// The text of the file, or an empty text when it does not exist or cannot be read.
// UTF-8 (a byte-order mark dropped); a file that is not valid UTF-8 is read as
// Windows-1252, as the settings file is. At most kMaxReadmeBytes are read, so a huge
// or endless file (a device, a pipe) cannot exhaust memory; only regular files are read.
QString ReadReadmeText(const QString& path);

inline constexpr qint64 kMaxReadmeBytes = 4 << 20;
