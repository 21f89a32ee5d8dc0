#pragma once

#include <QApplication>

namespace tralvex {

// The application object. Every event passes its notify, so an exception a handler throws (a
// refused action with its Russian text) ends there in the error box and the program goes on.
class TralvexApplication : public QApplication {
    Q_OBJECT

public:
    TralvexApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tralvex
