#pragma once
// The main menu menuMain: every item with its objectName, caption and shortcut, the radio
// groups of the analogue items, and the hints of the items that depend on the active page.
// Items whose commands do not exist yet are present but disabled.

#include "shell/page.h"

#include <QString>

class QMenuBar;

namespace tralvex {

// Fills the menu bar (objectName "menuMain"). Items are QActions named as the items (miFileOpen,
// miAnalog10bit...); a submenu's action carries the submenu's item name (miAnalogDigit).
void buildMainMenu(QMenuBar* menuBar);

// Items whose hint follows the active page.
inline constexpr const char* kPageHintItems[] = {
    "miFileOpen",  "miFileSaveData", "miFileSaveEMF", "miFileSaveBMP",
    "miFilePrint", "miEditCopyEMF",  "miEditCopyBMP", "miEditClear",
};
// The hint of one of kPageHintItems on a page; empty for other items.
QString pageMenuHint(const QString& item, const PageMenuHints& hints);

} // namespace tralvex
