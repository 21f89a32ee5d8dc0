#include "open_external.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace tralvex {

QString openExternalFailureText(const QUrl& url) {
    if (url.isLocalFile())
        return QStringLiteral("Не удалось открыть файл:\n%1").arg(QDir::toNativeSeparators(url.toLocalFile()));
    return QStringLiteral("Не удалось открыть адрес:\n%1").arg(url.toString());
}

bool openExternal(const QUrl& url, QWidget* parent, const UrlOpener& opener) {
    // The system's handler would only report a missing file on the console, if at all.
    bool opened = !(url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()));
    if (opened)
        opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened)
        QMessageBox::warning(parent, QApplication::applicationDisplayName(), openExternalFailureText(url));
    return opened;
}

} // namespace tralvex
