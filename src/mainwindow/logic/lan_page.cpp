#include "logic/lan_page.h"

namespace tralvex {

LanPage::LanPage(PageContext& /*ctx*/, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsLAN"));
}

QString LanPage::caption() const {
    return QStringLiteral("Логический анализатор");
}

PageMenuHints LanPage::menuHints() const {
    return {
        .fileOpen = QStringLiteral("Открыть файл с данными логического анализатора"),
        .fileSaveData = QStringLiteral("Сохранить временные диаграммы в файле"),
        .fileSaveVector = QStringLiteral("Сохранить временные диаграммы в виде векторного рисунка (*.emf)"),
        .fileSaveBitmap = QStringLiteral("Сохранить временные диаграммы в виде растрового рисунка (*.bmp)"),
        .filePrint = QStringLiteral("Распечатать временные диаграммы"),
        .copyVector = QStringLiteral("Скопировать буфер обмена временные диаграммы в виде векторного рисунка"),
        .copyBitmap = QStringLiteral("Скопировать буфер обмена временные диаграммы в виде растрового рисунка"),
        .clear = QStringLiteral("Очистить окно логического анализатора"),
    };
}

} // namespace tralvex
