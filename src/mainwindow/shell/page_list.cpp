// The main window's pages in tab order: the one place that names them.

#include "shell/page_list.h"

#include "fft/fft_page.h"
#include "logic/lan_page.h"
#include "osc/osc_page.h"
#include "rec/rec_page.h"

namespace tralvex {

std::vector<MainPage*> createPages(PageContext& ctx, QWidget* parent) {
    return {new OscPage(ctx, parent), new FftPage(ctx, parent), new RecPage(ctx, parent), new LanPage(ctx, parent)};
}

} // namespace tralvex
