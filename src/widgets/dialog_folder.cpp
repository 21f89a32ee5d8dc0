#include "dialog_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tralvex {

QString preparedDialogFolder(const QString& folder) {
    if (folder.isEmpty())
        return folder;
    if (QDir().mkpath(folder))
        return folder;
    // A read-only installation: the dialog still starts near where the user expects.
    QString parent = QDir::cleanPath(folder);
    while (!QFileInfo(parent).isDir()) {
        const QString up = QFileInfo(parent).path();
        if (up == parent)
            return QString();
        parent = up;
    }
    return parent;
}

} // namespace tralvex
