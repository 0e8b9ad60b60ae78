// The suite runs under a fontconfig file that names the desktop's sans-serif and monospace
// families (tests/fonts/): the windows must then really draw in those families, or a run "under
// Noto" would test the machine's default fonts again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QXmlStreamReader>
#include <map>

namespace korvane {
namespace {

// The family each generic name ("sans-serif", "monospace") is set to by the file's rules.
std::map<QString, QString> familiesNamedIn(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::map<QString, QString> families;
  QXmlStreamReader xml(&file);
  QString generic;
  enum class In { nothing, test, edit } in = In::nothing;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("match")) generic.clear();
      if (xml.name() == QLatin1String("test")) in = In::test;
      if (xml.name() == QLatin1String("edit")) in = In::edit;
      if (xml.name() == QLatin1String("string")) {
        const QString value = xml.readElementText();
        if (in == In::test) generic = value;
        if (in == In::edit && !generic.isEmpty()) families[generic] = value;
      }
    }
  }
  return families;
}

TEST(DesktopFont, TheWindowsDrawInTheFamiliesTheFontconfigFileNames) {
  const QString path = qEnvironmentVariable("FONTCONFIG_FILE");
  if (path.isEmpty()) GTEST_SKIP() << "the machine's own fonts: no fontconfig file names the families";
  const auto families = familiesNamedIn(path);
  ASSERT_EQ(families.count(QStringLiteral("sans-serif")), 1u) << path.toStdString();
  ASSERT_EQ(families.count(QStringLiteral("monospace")), 1u) << path.toStdString();
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), families.at(QStringLiteral("sans-serif")));
  EXPECT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(),
            families.at(QStringLiteral("monospace")));
  QFont bold = QApplication::font();
  bold.setWeight(QFont::DemiBold);
  EXPECT_EQ(QFontInfo(bold).family(), families.at(QStringLiteral("sans-serif")));
}

}  // namespace
}  // namespace korvane
