#pragma once
// Opening a file or an address (help, web site, e-mail) with the system's handler. Where the system
// has no handler or the file is missing, the user is told with the path or address, so a help item
// or a link never silently does nothing.

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tralvex {

// What hands a URL to the system; QDesktopServices::openUrl unless a test replaces it.
using UrlOpener = std::function<bool(const QUrl& url)>;

// The message shown when url could not be opened: the local path for a file, else the address.
QString openExternalFailureText(const QUrl& url);

// Opens url; on failure shows openExternalFailureText in a warning box over parent and returns
// false. A local file that does not exist is not handed to the system at all.
bool openExternal(const QUrl& url, QWidget* parent, const UrlOpener& opener = {});

} // namespace tralvex
