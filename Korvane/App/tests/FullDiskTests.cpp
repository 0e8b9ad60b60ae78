#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "Korvane/App/KorvaneApplication.hpp"
#include "Korvane/Model/DataFolderLock.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Korvane/Views/Window/MainWindow.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

// While it lives, no file of this process grows past `bytes`: a write beyond fails with EFBIG, as
// one on a full disk fails with ENOSPC, after the same buffering and short writes; unless the
// program's start has seen to the signal the limit raises, that ends the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit limit{bytes, previous_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
};

// Fits no project, no CSV table and no log line.
constexpr rlim_t tinyDisk = 16;

// Answers every save panel with one path.
struct SaveTo : WindowServices {
  QString path;
  std::optional<QString> chooseFileToOpen(FileKind) override { return std::nullopt; }
  std::optional<QString> chooseFileToSave(FileKind, const QString&) override { return path; }
  ReplaceAnswer askToSaveBeforeReplacing() override { return ReplaceAnswer::cancel; }
};

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// One of the program's writes, aimed at a file that already holds the user's earlier work.
struct Write {
  const char* name;
  // Where it writes, in the fixture's folder (the exports in a folder of their own, where nothing
  // else writes).
  const char* file;
  // Does the write (through the model, as the window would); gives what the user was told.
  std::function<QStringList(SimulatorModel&, ModelParts&)> run;
};

QStringList toldInTheAlert(SimulatorModel& model) {
  return model.errorMessage() ? QStringList{QString::fromStdString(*model.errorMessage())} : QStringList{};
}

const Write writes[] = {
    {"Save As", "exports/saved.json",
     [](SimulatorModel& model, ModelParts&) {
       EXPECT_FALSE(model.saveProjectAs());
       return toldInTheAlert(model);
     }},
    {"the CSV export", "exports/objects.csv",
     [](SimulatorModel& model, ModelParts&) {
       model.exportObjectsCSV();
       return toldInTheAlert(model);
     }},
    {"the log export", "exports/log.txt",
     [](SimulatorModel& model, ModelParts& parts) {
       parts.run().logSystemLine("a line for the log");
       model.saveLog();
       return toldInTheAlert(model);
     }},
};

QString saveFailedOnAFullDisk(const QString& target) {
  return QString::fromStdString(
      l10n::Errors::saveFailed(QDir::toNativeSeparators(target).toStdString() + ": " + std::strerror(EFBIG)));
}

// The program as main() starts it, on its own project; an edit, and the autosave a second later
// cannot write it. The program goes on, says why in its log once, and the file stays as it was.
void autosaveTheProgramsProjectOnAFullDisk() {
  QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvane"),
            QStringLiteral("Korvane"))
      .setValue(QStringLiteral("checkForUpdatesAutomatically"), false);
  const QString dataFolder = *ModelEnvironment::standard().dataFolder;
  const QString target = QDir(dataFolder).filePath(QStringLiteral("project.json"));
  ASSERT_TRUE(QDir().mkpath(dataFolder));
  const QByteArray earlier = QByteArray::fromStdString(SimulatorProject::example().jsonText());
  writeFile(target, earlier);
  const QStringList before = QDir(dataFolder).entryList(QDir::AllEntries | QDir::Hidden);

  KorvaneApplication application;
  application.launch();
  MainWindow* main = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget)) main = window;
  }
  ASSERT_NE(main, nullptr);
  const auto logText = [main] {
    QString text;
    for (const QPlainTextEdit* log : main->findChildren<QPlainTextEdit*>()) text += log->toPlainText();
    return text;
  };
  const QString expected = saveFailedOnAFullDisk(target);
  {
    const FileSizeLimit limit(tinyDisk);
    QApplication::setActiveWindow(main);
    QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().contains(expected); }, 10000))
        << logText().toStdString();
    // Well past a second autosave, were there one: the failure is said once.
    QTest::qWait(1500);
  }
  EXPECT_EQ(logText().count(expected), 1) << logText().toStdString();
  const QByteArray now = readFile(target);
  EXPECT_TRUE(now == earlier) << "the earlier file, byte for byte; now " << now.size() << " bytes";
  EXPECT_EQ(QDir(dataFolder).entryList(QDir::AllEntries | QDir::Hidden), before)
      << "no temporary file left behind";
}

// A save that finds another project in the file's place on a full disk keeps that project and says
// only what happened: this copy's could not go beside it. Quitting then leaves nothing beside it; once
// there is room, the next save puts it there and says where.
void keepAnotherProjectOnAFullDisk() {
  testing::ModelFixture fixture;
  ASSERT_TRUE(QDir().mkpath(fixture.dataFolder()));
  writeFile(fixture.projectPath(), QByteArray::fromStdString(SimulatorProject::example().jsonText()));
  ModelEnvironment environment = fixture.environment();
  environment.folderLock = std::make_shared<DataFolderLock>(fixture.dataFolder());
  ASSERT_EQ(environment.folderLock->take(), DataFolderLock::Claim::taken);
  ModelParts parts(environment);
  SimulatorModel model(parts);

  SimulatorProject other = SimulatorProject::example();
  other.objects.resize(2);
  const QByteArray others = QByteArray::fromStdString(other.jsonText());
  const QString restored = fixture.projectPath() + QStringLiteral(".restored");
  writeFile(restored, others);
  ASSERT_EQ(
      ::rename(QFile::encodeName(restored).constData(), QFile::encodeName(fixture.projectPath()).constData()),
      0);
  const QDir data(fixture.dataFolder());
  const QStringList before = data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  {
    const FileSizeLimit limit(tinyDisk);
    model.setPortText("47810");
    model.saveNow();
    ASSERT_TRUE(model.errorMessage().has_value());
    const std::string told = *model.errorMessage();
    EXPECT_EQ(told.rfind(l10n::Project::keptButNotBeside(""), 0), 0u) << told;
    EXPECT_NE(told.find(std::strerror(EFBIG)), std::string::npos) << told;
    model.saveNow(SaveOccasion::quit);
  }
  EXPECT_EQ(readFile(fixture.projectPath()), others);
  EXPECT_EQ(data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
      << "nothing beside it, no temporary file";

  model.setErrorMessage(std::nullopt);
  model.saveNow();
  const QStringList beside = data.entryList({QStringLiteral("project.conflicted-copy-*.json")}, QDir::Files);
  ASSERT_EQ(beside.size(), 1);
  EXPECT_EQ(model.errorMessage(),
            l10n::Project::keptBeside(QDir::toNativeSeparators(data.filePath(beside[0])).toStdString()));
  EXPECT_EQ(readFile(fixture.projectPath()), others);
}

void writeEachFileOnAFullDisk() {
  autosaveTheProgramsProjectOnAFullDisk();
  keepAnotherProjectOnAFullDisk();
  for (const Write& write : writes) {
    SCOPED_TRACE(write.name);
    testing::ModelFixture fixture;
    const QString target = fixture.folder.filePath(QString::fromLatin1(write.file));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    // The user's earlier work: a project, so the model reads it at launch.
    const QByteArray earlier = QByteArray::fromStdString(SimulatorProject::example().jsonText());
    writeFile(target, earlier);
    const QStringList before = QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::Hidden);

    auto& model = fixture.make();
    SaveTo window;
    window.path = target;
    model.setWindowServices(&window);
    QStringList told;
    {
      const FileSizeLimit limit(tinyDisk);
      told = write.run(model, *fixture.parts);
    }
    model.setWindowServices(nullptr);

    const QByteArray now = readFile(target);
    EXPECT_TRUE(now == earlier) << "the earlier file, byte for byte; now " << now.size()
                                << " bytes: " << now.left(40).toStdString();
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::AllEntries | QDir::Hidden), before)
        << "no temporary file left behind";
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].contains(saveFailedOnAFullDisk(target))) << told[0].toStdString();
  }
}

// Runs in a process of its own: the file-size limit would fail every other write of the test run.
// The process is set up as the program's start sets it up (the application is built first), so
// the signal the limit raises meets the program's own handling.
void inAProcessOfItsOwn(void (*check)()) {
  check();
  // Its failures are said where the test that started it shows them.
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result.total_part_count(); ++i) {
    const auto& part = result.GetTestPartResult(i);
    if (part.failed())
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() != nullptr ? part.file_name() : "",
                   part.line_number(), part.message());
  }
  // Ends without the process's teardown: the test run's application object outlives this check.
  std::fflush(nullptr);
  std::_Exit(::testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

TEST(FullDisk, EveryWriteKeepsTheEarlierFileAndSaysWhyOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(inAProcessOfItsOwn(writeEachFileOnAFullDisk), ::testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace korvane
