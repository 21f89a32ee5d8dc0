/*
 * Builds the main menu bar from short item descriptions. Each action and submenu gets an
 * objectName, and other code finds items by that name, so the names here are the contract with the
 * handlers and with pageMenuHint. Checkable groups such as ADC width, smoothing and parameter
 * timing become exclusive QActionGroups. The calibration entry and its separator are created
 * hidden. buildMainMenu must run before anything looks items up by name.
 */
#include "shell/menu_bar.h"

#include "speed_button.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

namespace tralvex {

namespace {

// Fields are positional in brace lists. To make an item checkable, the shortcut and enabled fields
// must also be written out, as in {"miLANStatOnTop", ..., nullptr, false, true, false}. Two-field
// items get no shortcut and are enabled and not checkable.
struct Item {
    const char* name;
    const char* caption;
    const char* shortcut = nullptr;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
};

// A null shortcut leaves the action without one. The checked flag is applied only when checkable
// is set. The action is created by the menu and parented to it, which is what lets findChild
// locate it later by objectName.
QAction* addItem(QMenu* menu, const Item& item) {
    QAction* action = menu->addAction(QString::fromUtf8(item.caption));
    action->setObjectName(QString::fromUtf8(item.name));
    if (item.shortcut)
        action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
    action->setEnabled(item.enabled);
    if (item.checkable) {
        action->setCheckable(true);
        action->setChecked(item.checked);
    }
    return action;
}

void addItems(QMenu* menu, std::initializer_list<Item> items) {
    for (const Item& item : items)
        addItem(menu, item);
}

// The name goes on both the menu and its menuAction, so a lookup among actions finds the submenu's
// entry by the same name. The menu is parented but not inserted: the caller must call addMenu
// after filling it, which fixes its position.
QMenu* addSubmenu(QWidget* parent, const char* name, const char* caption) {
    QMenu* menu = new QMenu(QString::fromUtf8(caption), parent);
    menu->setObjectName(QString::fromUtf8(name));
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    return menu;
}

// A radio group: exactly one item checked, the first unless told otherwise.
void addRadioGroup(QMenu* menu, std::initializer_list<Item> items, int checked = 0) {
    // The group is parented to the menu and is deleted with it. Exclusivity makes checking one
    // action uncheck the rest.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    int index = 0;
    for (const Item& item : items) {
        QAction* action = addItem(menu, item);
        // This overrides the item's own checkable flag, so every radio entry is checkable whatever
        // its Item says.
        action->setCheckable(true);
        // The check compares each item's position with `checked`. For example, 1 checks the second
        // item. A value outside the list leaves every item unchecked.
        action->setChecked(index++ == checked);
        group->addAction(action);
    }
}

// The separator gets a name so it can be found later, as miAnalogSeparator3 is when it is hidden.
void addSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QString::fromUtf8(name));
}

void addSmoothingMenu(QMenu* analog, const char* name, const char* caption, const char* prefix) {
    QMenu* menu = addSubmenu(analog, name, caption);
    // The item names are built as prefix plus suffix, for example "miEvenningCh1" + "Min". These
    // byte arrays must outlive addRadioGroup because Item holds raw pointers into them. addItem
    // copies the name into the action, so nothing refers to them afterwards.
    const QByteArray p(prefix);
    const QByteArray no = p + "No", min = p + "Min", middle = p + "Middle", max = p + "Max";
    addRadioGroup(menu, {{no.constData(), "&Нет"},
                         {min.constData(), "&Минимальное"},
                         {middle.constData(), "&Среднее"},
                         {max.constData(), "М&аксимальное"}});
    analog->addMenu(menu);
}

void buildFileMenu(QMenuBar* bar) {
    QMenu* menu = addSubmenu(bar, "miFileMenu", "&Файл");
    addItems(menu, {{"miFileOpen", "&Открыть", "Ctrl+O"},
                    {"miFileSaveData", "&Сохранить данные", "Ctrl+S"},
                    {"miFileSaveEMF", "Сохранить как &векторный рисунок", "Ctrl+Shift+S"},
                    {"miFileSaveBMP", "Сохранить как &растровый рисунок", "Ctrl+Alt+S"},
                    // The caption names the active page's format ("Экспорт в CSV…").
                    {"miFileExport", "&Экспорт…", "Ctrl+E"}});
    addSeparator(menu, "miFileSeparator1");
    setHint(addItem(menu, {"miFilePreView", "П&редварительный просмотр…", "Ctrl+Shift+P"}),
            QStringLiteral("Открыть окно предварительного просмотра"));
    addItem(menu, {"miFilePrint", "&Печать...", "Ctrl+P"});
    addSeparator(menu, "miFileSeparator2");
    addItem(menu, {"miFileQuit", "В&ыход", "Ctrl+Q"});
    bar->addMenu(menu);
}

void buildEditMenu(QMenuBar* bar) {
    QMenu* menu = addSubmenu(bar, "miEditMenu", "&Правка");
    addItems(menu, {{"miEditCopyEMF", "Копировать как &векторный рисунок", "Ctrl+C"},
                    {"miEditCopyBMP", "Копировать как &растровый рисунок", "Ctrl+X"}});
    addSeparator(menu, "miEditSeparator1");
    addItem(menu, {"miEditClear", "&Очистить", "Ctrl+N"});
    bar->addMenu(menu);
}

void buildAnalogMenu(QMenuBar* bar) {
    QMenu* menu = addSubmenu(bar, "miAnalogMenu", "&Аналоговые сигналы");

    QMenu* digit = addSubmenu(menu, "miAnalogDigit", "&Разрядность");
    // Index 1 makes 10 bit the starting choice. findChild below works because addItem named the
    // actions.
    addRadioGroup(digit, {{"miAnalog8bit", "&8 бит "}, {"miAnalog10bit", "&10 бит"}}, 1);
    setHint(digit->findChild<QAction*>("miAnalog8bit"),
            "8 бит - ниже точность, но в два раза больше количество считываемых отсчетов, чем при 10 бит");
    setHint(digit->findChild<QAction*>("miAnalog10bit"),
            "10 бит - выше точность, но в два раза меньше количество считываемых отсчетов, чем при 8 бит");
    menu->addMenu(digit);

    addSeparator(menu, "miAnalogSeparator1");
    addSmoothingMenu(menu, "miEvenningCh1", "Сглаживание канала &A", "miEvenningCh1");
    addSmoothingMenu(menu, "miEvenningCh2", "Сглаживание канала &B", "miEvenningCh2");

    QMenu* param = addSubmenu(menu, "miAnalogGetParam", "Расчет &параметров");
    addRadioGroup(param, {{"miAnalogGetParamBefore", "&До обработки"}, {"miAnalogGetParamAfter", "&После обработки"}});
    menu->addMenu(param);

    addSeparator(menu, "miAnalogSeparator2");
    setHint(addItem(menu, {"miAnalogSound", "&Звуки...", "Ctrl+Z"}),
            QStringLiteral("Открыть окно задания звукового сопровождения измерений в режиме осциллографа и "
                           "спектранализатора"));
    // The calibration item shows only with the command-line switch.
    addSeparator(menu, "miAnalogSeparator3");
    // Positionally, nullptr means no shortcut and false means disabled.
    setHint(addItem(menu, {"miClbr", "&Калибровка", nullptr, false}), QStringLiteral("Открыть окно калибровки"));
    // The separator and the item are hidden after creation and found by the names given above.
    menu->findChild<QAction*>("miAnalogSeparator3")->setVisible(false);
    menu->findChild<QAction*>("miClbr")->setVisible(false);
    bar->addMenu(menu);
}

void buildLogicMenu(QMenuBar* bar) {
    QMenu* menu = addSubmenu(bar, "miLANMenu", "&Логический анализатор");
    // These items start disabled. miLANKeepOUT alone starts checked.
    addItems(menu, {{"miLANPatch", "&Режим склейки", "Ctrl+G", false, true, false},
                    {"miLANKeepOUT", "Удерживать состояние выходов", "Ctrl+K", false, true, true},
                    {"miLANSelectByMarker", "&Выделить маркерами", "Ctrl+M", false}});
    addSeparator(menu, "miLANSeparator1");
    addItems(menu, {{"miLANStat", "&Статистика...", "Ctrl+T", false},
                    {"miLANStatOnTop", "&Поверх остальных окон", nullptr, false, true, false}});
    addSeparator(menu, "miLANSeparator2");
    addItems(menu, {{"miLAN_UART", "&UART...", nullptr, false},
                    {"miLAN_SPI", "&SPI...", nullptr, false},
                    {"miLAN_I2C", "&I2C...", nullptr, false},
                    {"miLAN_1Wire", "&1-Wire...", nullptr, false}});
    bar->addMenu(menu);
}

void buildHelpMenu(QMenuBar* bar) {
    QMenu* menu = addSubmenu(bar, "miHelpMenu", "&Справка");
    addItems(menu, {{"miHelp", "&Помощь", "F1"}, {"miAbout", "&О программе..."}});
    bar->addMenu(menu);
}

} // namespace

void buildMainMenu(QMenuBar* menuBar) {
    menuBar->setObjectName("menuMain");
    buildFileMenu(menuBar);
    buildEditMenu(menuBar);
    buildAnalogMenu(menuBar);
    buildLogicMenu(menuBar);
    // The firmware update is the menu title itself.
    QAction* update = menuBar->addAction("&Обновление ПО");
    update->setObjectName("miUpDate");
    buildHelpMenu(menuBar);
}

// A linear search maps each item name to a member of `hints` and returns a copy of that string.
// For example, "miEditClear" yields hints.clear. Any name not in the table yields an empty
// QString.
QString pageMenuHint(const QString& item, const PageMenuHints& hints) {
    const std::pair<const char*, const QString*> items[] = {
        {"miFileOpen", &hints.fileOpen},          {"miFileSaveData", &hints.fileSaveData},
        {"miFileSaveEMF", &hints.fileSaveVector}, {"miFileSaveBMP", &hints.fileSaveBitmap},
        {"miFilePrint", &hints.filePrint},        {"miEditCopyEMF", &hints.copyVector},
        {"miEditCopyBMP", &hints.copyBitmap},     {"miEditClear", &hints.clear},
    };
    for (const auto& [name, hint] : items) {
        if (item == QLatin1String(name))
            return *hint;
    }
    return {};
}

} // namespace tralvex
