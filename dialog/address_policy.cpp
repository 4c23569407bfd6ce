#include "dialog/address_policy.h"

#ifndef IMAGESAVER_MAKER_WEBSITE
#error "IMAGESAVER_MAKER_WEBSITE is set by the build (a CMake cache variable)"
#endif

bool IsOpenableAddress(const QString& address)
{
    const QString text = address.trimmed();
    // An address with blanks around it is refused rather than trimmed.
    if (text != address || text.isEmpty())
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "mailto")
        return !url.path().isEmpty();
    // The text itself must start with the scheme and "//": "http:relative" is no page.
    const bool web = scheme == "http" || scheme == "https";
    return web && text.startsWith(scheme + "://", Qt::CaseInsensitive) && !url.host().isEmpty();
}

QString AddressToOpen(const QString& address)
{
    const QString full = address.startsWith("www.", Qt::CaseInsensitive) ? "http://" + address : address;
    return IsOpenableAddress(full) ? full : QString();
}

QString MakerWebsiteCaption()
{
    return QStringLiteral(IMAGESAVER_MAKER_WEBSITE);
}

QString MakerWebsiteUrl()
{
    const QString caption = MakerWebsiteCaption();
    return caption.contains("://") ? caption : "http://" + caption;
}
