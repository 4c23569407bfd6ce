/*
 * Reads at most kMaxReadmeBytes of a regular file, strips a UTF-8 byte-order mark and any
 * character cut at the limit, and decodes the rest as UTF-8 when it is valid, else as
 * Windows-1252; a missing or unopenable file gives an empty string.
 */
#include "dialog/readme_text.h"

#include <QFile>
#include <QFileInfo>

#include <string_view>

#include "config/ini_file.h"

QString ReadReadmeText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxReadmeBytes);
    std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    // A text cut at the limit may end inside a UTF-8 sequence: drop that partial character.
    if (bytes.size() == kMaxReadmeBytes) {
        size_t cut = view.size();
        // Backs over up to three continuation bytes (10xxxxxx); a lead byte (11xxxxxx) before them
        // starts the cut sequence, so a read ending E2 82 loses both bytes.
        for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(view[cut - 1]) & 0xC0) == 0x80; ++i)
            --cut;
        if (cut > 0 && static_cast<unsigned char>(view[cut - 1]) >= 0xC0)
            view = view.substr(0, cut - 1);
    }
    if (config::IsValidUtf8(view))
        return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
    const std::string text = config::Windows1252ToUtf8(view);
    return QString::fromStdString(text);
}
