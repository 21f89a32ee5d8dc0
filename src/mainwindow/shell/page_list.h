#pragma once

#include "shell/page.h"

#include <vector>

class QWidget;

namespace tralvex {

// Creates the main window's pages in tab order, children of `parent`.
std::vector<MainPage*> createPages(PageContext& ctx, QWidget* parent);

} // namespace tralvex
