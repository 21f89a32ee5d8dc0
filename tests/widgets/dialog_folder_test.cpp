#include "dialog_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tralvex {
namespace {

TEST(DialogFolder, MadeWhenMissingElseTheNearestExistingParent) {
    QTemporaryDir dir;
    const QString koef = dir.filePath("tralvex/koef/");
    EXPECT_EQ(preparedDialogFolder(koef), koef);
    EXPECT_TRUE(QFileInfo(koef).isDir());
    EXPECT_EQ(preparedDialogFolder(koef), koef); // already there

    // A file where the folder should be: it cannot be made, the dialog starts beside it.
    QFile blocker(dir.filePath("flt"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(preparedDialogFolder(dir.filePath("flt/sub/")), dir.path());

    EXPECT_EQ(preparedDialogFolder(QString()), QString());
}

} // namespace
} // namespace tralvex
