#include "application.h"

#include "shell/error_box.h"

#include <QWidget>

#include <exception>

namespace tralvex {

TralvexApplication::TralvexApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TralvexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showErrorBox(activeWindow(), error);
    } catch (...) {
        showErrorBox(activeWindow(), QStringLiteral("Неизвестная ошибка."));
    }
    return false;
}

} // namespace tralvex
