#pragma once
// Which addresses the settings dialog hands to the desktop. The header's web and mail
// addresses and the banner's link come from the settings file, so a file could otherwise
// make a click start a program or open a local path: only web pages and new mails open.
#include <QString>
#include <QUrl>

// True for an "http://", "https://" (with a host) or "mailto:" address, the scheme in
// any case; false for anything else (a path, a program, another scheme, an empty text).
bool IsOpenableAddress(const QString& address);

// What a click on a label or the banner opens: the address itself when it is openable,
// with "http://" before it when it starts with "www." (the desktop shell takes such an
// address for a web page, and savers were built with them); empty when nothing opens.
QString AddressToOpen(const QString& address);

// The maker's web address as the build chose it (the "Powered by" link's caption) and
// the address its click opens (with "http://" when the build value names no scheme).
QString MakerWebsiteCaption();
QString MakerWebsiteUrl();
