/*
 * Tests openExternal with an opener lambda that records the URLs it is handed and returns a chosen
 * result. A missing local file is refused before any hand-off, and each failure shows a box naming
 * the file or address.
 */
#include "open_external.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tralvex {
namespace {

// Runs openExternal and reads the text of the box it shows, closing the box.
struct Attempt {
    bool opened = false;
    QString box;
    QList<QUrl> handed;
};

Attempt attempt(const QUrl& url, bool systemSucceeds) {
    Attempt a;
    // The timer is queued before the call, so it fires inside the modal box's event loop, records
    // the box's text and closes it so openExternal can return. If no box appears, it fires at
    // processEvents below, before a goes out of scope.
    QTimer::singleShot(0, [&a] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            a.box = box->text();
            box->close();
        }
    });
    a.opened = openExternal(url, nullptr, [&a, systemSucceeds](const QUrl& u) {
        a.handed << u;
        return systemSucceeds;
    });
    QApplication::processEvents(); // the timer fires here when no box was shown
    return a;
}

TEST(OpenExternal, TellsThePathOrAddressItCouldNotOpen) {
    QTemporaryDir dir;
    const QString help = dir.filePath("help/index.html");
    const QUrl site("https://tralvex.example");

    // The file was never created, so it is not handed to the opener.
    Attempt missing = attempt(QUrl::fromLocalFile(help), true);
    EXPECT_FALSE(missing.opened);
    EXPECT_TRUE(missing.handed.isEmpty());
    EXPECT_EQ(missing.box, "Не удалось открыть файл:\n" + help);

    Attempt refused = attempt(site, false);
    EXPECT_FALSE(refused.opened);
    EXPECT_EQ(refused.handed, QList<QUrl>{site});
    EXPECT_EQ(refused.box, "Не удалось открыть адрес:\nhttps://tralvex.example");

    Attempt fine = attempt(site, true);
    EXPECT_TRUE(fine.opened);
    EXPECT_TRUE(fine.box.isEmpty());
}

} // namespace
} // namespace tralvex
