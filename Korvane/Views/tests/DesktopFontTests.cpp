// The suite runs under a fontconfig file that names the desktop's sans-serif and monospace
// families (tests/fonts/): the windows must then really draw in those families, or a run "under
// Noto" would test the machine's default fonts again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>

namespace korvane {
namespace {

// The family fontconfig itself resolves a generic name ("sans-serif", "monospace") to under the
// process's configuration, whatever form the file's rules take (a match that edits the family, an
// alias that prefers one, a file included from another). Empty when fontconfig gives no answer.
QString familyFontconfigResolves(const QString& generic) {
  QProcess match;
  match.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{family[0]}"), generic});
  if (!match.waitForFinished(60000) || match.exitStatus() != QProcess::NormalExit || match.exitCode() != 0)
    return {};
  return QString::fromUtf8(match.readAllStandardOutput()).trimmed();
}

TEST(DesktopFont, TheWindowsDrawInTheFamiliesTheFontconfigFileNames) {
  const QString path = qEnvironmentVariable("FONTCONFIG_FILE");
  if (path.isEmpty()) GTEST_SKIP() << "the machine's own fonts: no fontconfig file names the families";
  const QString sans = familyFontconfigResolves(QStringLiteral("sans-serif"));
  const QString monospace = familyFontconfigResolves(QStringLiteral("monospace"));
  ASSERT_FALSE(sans.isEmpty()) << "fc-match names no sans-serif family under " << path.toStdString();
  ASSERT_FALSE(monospace.isEmpty()) << "fc-match names no monospace family under " << path.toStdString();
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), sans);
  EXPECT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(), monospace);
  QFont bold = QApplication::font();
  bold.setWeight(QFont::DemiBold);
  EXPECT_EQ(QFontInfo(bold).family(), sans);
}

}  // namespace
}  // namespace korvane
