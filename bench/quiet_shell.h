#pragma once
// The frame services a page needs, doing nothing: lets a benchmark drive one page alone.
#include "shell/page.h"

namespace tralvex::bench {

class QuietShell : public MainShell {
public:
    void setStatusText(const QString&) override {}
    void setOtherPagesEnabled(QWidget*, bool) override {}
    bool isActivePage(const QWidget*) const override { return true; }
    QAction* menuAction(const QString&) const override { return nullptr; }
    void adcWidthChanged() override {}
};

} // namespace tralvex::bench
