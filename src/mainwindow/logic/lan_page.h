#pragma once

#include "shell/page.h"

#include <QWidget>

namespace tralvex {

// The logic analyser page (tsLAN): its tab in the main window. It has no controls yet, measures
// nothing and has nothing to draw or save.
class LanPage : public QWidget, public MainPage {
    Q_OBJECT

public:
    explicit LanPage(PageContext& ctx, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    QString caption() const override;
    PageMenuHints menuHints() const override;
    void pageActivated() override {}
    PictureSource* pictureSource() override { return nullptr; }
    bool isMeasuring() const override { return false; }
    void stopForClose() override {}
    void clear() override {}
};

} // namespace tralvex
