#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Korvane/App/RunningCopy.hpp"

namespace korvane {
namespace {

// The guard is for one project: every spelling of the data folder's path names the same copy, and
// another folder names another.
TEST(RunningCopy, EverySpellingOfOneDataFolderGivesOneName) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QDir root(home.path());
  ASSERT_TRUE(root.mkpath(QStringLiteral("real/share")));
  ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("real")), root.filePath(QStringLiteral("link"))));
  const QString name = RunningCopy::serverName(root.filePath(QStringLiteral("real/share/Korvane")));

  // The folder itself is made by the first save; before and after it the name is the same.
  for (const char* spelling : {"link/share/Korvane", "real/../real/share/Korvane", "real/share/Korvane/"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(RunningCopy::serverName(root.filePath(QString::fromLatin1(spelling))), name);
  }
  ASSERT_TRUE(root.mkpath(QStringLiteral("real/share/Korvane")));
  EXPECT_EQ(RunningCopy::serverName(root.filePath(QStringLiteral("link/share/Korvane"))), name);
  EXPECT_NE(RunningCopy::serverName(root.filePath(QStringLiteral("real/share/Other"))), name);
}

}  // namespace
}  // namespace korvane
