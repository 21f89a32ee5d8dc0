#pragma once
// Starting folders of the file dialogs (flt, koef, wav, data...). They are made when a dialog first
// needs one: a dialog given a folder that does not exist opens in the working directory instead.

#include <QString>

namespace tralvex {

// The folder a dialog should start in: folder itself, created with its parents when missing; its
// nearest existing parent when it cannot be created; empty for an empty folder (the dialog's own
// default).
QString preparedDialogFolder(const QString& folder);

} // namespace tralvex
