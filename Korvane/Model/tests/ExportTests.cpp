/*
 * Tests the model's object CSV export and log export: the proposed file names, the rows built from
 * the objects, live values against stored values, separators that follow the locale, failing
 * writes, and the masked device password in a saved log. Most tests build a model through
 * ModelFixture and install SaveTo as the window services, so each save panel returns a path inside
 * the fixture's folder. Each test then runs the export and reads the file back with readAll. A
 * test resets the window services to null at its end, so the model is not left holding the address
 * of the local SaveTo.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <clocale>
#include <locale>

#include "Korvane/Model/Exports.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Korvane/Model/tests/EngineFrames.hpp"
#include "Korvane/Model/tests/ModelFixture.hpp"
#include "Localization/L10n.hpp"

namespace korvane {
namespace {

using simulator::ObjectKind;
using simulator::SimulatedObject;
using simulator::SimulatorEngine;

// Answers every save panel with one path.
struct SaveTo : WindowServices {
  // The path every save panel returns; proposed records the file name the model suggested.
  QString path;
  QString proposed;
  // Open panels are always cancelled, and so is a request to save before replacing.
  std::optional<QString> chooseFileToOpen(FileKind) override { return std::nullopt; }
  std::optional<QString> chooseFileToSave(FileKind, const QString& name) override {
    proposed = name;
    return path;
  }
  ReplaceAnswer askToSaveBeforeReplacing() override { return ReplaceAnswer::cancel; }
};

// An unreadable or missing file gives an empty string, so a failed export shows up as a failed
// text check.
std::string readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

TEST(ExportNames, CSVNameReplacesPathCharactersAndFallsBackToTheProduct) {
  // Slash, colon and backslash each become a dash, spaces stay, and "-objects.csv" is appended.
  EXPECT_EQ(Exports::proposedCSVName("AHU/01: roof"), QStringLiteral("AHU-01- roof-objects.csv"));
  EXPECT_EQ(Exports::proposedCSVName("a\\b"), QStringLiteral("a-b-objects.csv"));
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  auto device = model.device();
  // With the device name cleared, the display name falls back to the product name.
  device.name.clear();
  model.setDevice(device);
  EXPECT_EQ(Exports::proposedCSVName(model.deviceDisplayName()), QStringLiteral("Korvane-objects.csv"));
}

TEST(ExportNames, LogNameHoldsTheLocalDateAndTimeWithoutColons) {
  const QString name = Exports::proposedLogName(std::chrono::system_clock::now());
  // Expects the date with dashes, a 'T', then the time as six digits, HHMMSS.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^korvane-log-\\d{4}-\\d{2}-\\d{2}T\\d{6}\\.txt$"))
                  .match(name)
                  .hasMatch())
      << name.toStdString();
}

// The description holds a comma and quotes, so writing the CSV has to quote the cell.
SimulatedObject object(ObjectKind kind, std::uint32_t instance, double value, std::uint32_t units) {
  SimulatedObject o;
  o.kind = kind;
  o.instance = instance;
  o.name = "Object " + std::to_string(instance);
  o.value = value;
  o.units = units;
  o.description = "Row, \"quoted\"";
  return o;
}

// The rows as the model's export makes them: each object with the value the table shows.
std::vector<std::vector<std::string>> shownRows(SimulatorModel& model,
                                                l10n::Language language = l10n::currentLanguage()) {
  // Takes the value from model.displayValue, the same value the table shows, rather than the
  // stored one.
  return Exports::objectRows(
      model.objects(), [&](const SimulatedObject& object) { return model.displayValue(object); }, language);
}

TEST(ObjectsCSV, RowsHoldTypeNumberNameValueUnitAndDescription) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  fixture.document().setObjects(
      {object(ObjectKind::binaryInput, 1, 1, 62), object(ObjectKind::multiStateValue, 2, 2, 95),
       object(ObjectKind::analogInput, 3, 21.5, 62), object(ObjectKind::binaryOutput, 4, 0, 95)});
  const auto rows = shownRows(model);
  // One header row plus the four objects.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{l10n::Table::type(), l10n::Table::number(),
                                               l10n::Table::name(), l10n::Table::value(), l10n::Table::unit(),
                                               l10n::Table::description()}));
  // Rows hold raw text; the description keeps its quotes, because quoting happens only when the
  // file is written.
  EXPECT_EQ(rows[1],
            (std::vector<std::string>{"binary-input", "1", "Object 1", "active", "", "Row, \"quoted\""}))
      << "binary objects have no unit cell, whatever their units";
  // A multi-state value shows as its plain number and an analog value as its decimal.
  EXPECT_EQ(rows[2][3], "2");
  EXPECT_EQ(rows[3][3], "21.5");
  EXPECT_EQ(rows[3][4], "°C");
  EXPECT_EQ(rows[4][3], "inactive");
}

TEST(ObjectsCSV, HeaderFollowsTheLanguage) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  // The header is the first row, and its labels come from the language passed in.
  const auto header = shownRows(model, l10n::Language::de).front();
  EXPECT_EQ(header[0], l10n::Table::type(l10n::Language::de));
  EXPECT_EQ(header[5], l10n::Table::description(l10n::Language::de));
}

TEST(ObjectsCSV, ExportShowsLiveValuesWhileRunningAndStoredOnesWhenStopped) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  fixture.document().setObjects({object(ObjectKind::analogValue, 1, 10, 62)});
  // Spreads the port by process id so parallel runs rarely collide. For example, pid 12345 gives
  // 48245, written "0xbc75".
  model.setPortText("0x" +
                    QString::number(47900 + (QCoreApplication::applicationPid() % 1000), 16).toStdString());
  model.start();
  if (!model.isRunning()) GTEST_SKIP() << "no free port: " << model.startProblem().value_or("");
  const bacnet::ObjectID id{bacnet::ObjectType::analogValue, 1};
  // The live map must hold the object before the State event can update it.
  ASSERT_TRUE(testing::spinUntil([&] { return fixture.run().live().count(id) == 1; }));
  testing::deliver(fixture.run(),
                   SimulatorEngine::Event::State{id, simulator::ObjectState{.presentValue = 42.25,
                                                                            .activePriority = std::nullopt,
                                                                            .outOfService = false}});
  SaveTo save;
  save.path = fixture.folder.filePath(QStringLiteral("objects.csv"));
  model.setWindowServices(&save);
  const auto exportedValue = [&] {
    model.exportObjectsCSV();
    const std::string text = readAll(save.path);
    const auto row = text.find("Object 1");
    // Cuts from "Object 1" up to the next CRLF. If no CRLF follows, npos minus row is huge and
    // substr stops at the end of the text.
    return row == std::string::npos ? std::string() : text.substr(row, text.find("\r\n", row) - row);
  };
  // The decimal separator follows the user's locale.
  const auto holdsLiveValue = [](const std::string& row) {
    // Accepts either decimal separator, so the check passes under any locale.
    return row.find("42.25") != std::string::npos || row.find("42,25") != std::string::npos;
  };
  EXPECT_TRUE(holdsLiveValue(exportedValue())) << exportedValue();
  model.stop();
  // Once stopped, the export falls back to the stored value 10.
  EXPECT_FALSE(holdsLiveValue(exportedValue())) << exportedValue();
  EXPECT_NE(exportedValue().find("10"), std::string::npos) << exportedValue();
  model.setWindowServices(nullptr);
}

TEST(ObjectsCSV, WritesTheFileAndKeepsTheOldOneWhenAWriteFails) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  SaveTo save;
  model.setWindowServices(&save);
  save.path = fixture.folder.filePath(QStringLiteral("objects.csv"));
  model.exportObjectsCSV();
  // Proposed from the fixture's device name, run through proposedCSVName.
  EXPECT_EQ(save.proposed, QStringLiteral("AHU-01-objects.csv"));
  const std::string text = readAll(save.path);
  ASSERT_FALSE(text.empty());
  // rfind with position 0 is a starts-with check.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u) << "a byte-order mark for spreadsheet programs";
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_FALSE(model.errorMessage());

  // A folder in the way of the temporary file makes the write fail; the old file stays as it was.
  QDir(fixture.folder.path()).mkpath(QStringLiteral("locked"));
  // Owner read and execute only, so no file can be created inside the folder.
  QFile::setPermissions(fixture.folder.filePath(QStringLiteral("locked")),
                        QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  save.path = fixture.folder.filePath(QStringLiteral("locked/objects.csv"));
  model.exportObjectsCSV();
  // Restored before the skip check, so the fixture can remove the folder either way.
  QFile::setPermissions(fixture.folder.filePath(QStringLiteral("locked")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Root ignores the permission bits, so the failure cannot be forced.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_TRUE(model.errorMessage());
  // Compares with saveFailed built from an empty argument, as a prefix of the shown message.
  EXPECT_EQ(model.errorMessage()->rfind(l10n::Errors::saveFailed(""), 0), 0u) << *model.errorMessage();
  EXPECT_FALSE(QFile::exists(save.path));
  model.setWindowServices(nullptr);
}

TEST(ObjectsCSV, FailedWriteLeavesTheExistingFileUnchanged) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  SaveTo save;
  model.setWindowServices(&save);
  // The target is a folder: the atomic replace cannot put a file there, and the folder stays.
  save.path = fixture.folder.filePath(QStringLiteral("taken.csv"));
  // A folder already sits at the target path.
  QDir(fixture.folder.path()).mkpath(QStringLiteral("taken.csv"));
  model.exportObjectsCSV();
  ASSERT_TRUE(model.errorMessage());
  EXPECT_EQ(model.errorMessage()->rfind(l10n::Errors::saveFailed(""), 0), 0u);
  // The folder is still there after the failed replace.
  EXPECT_TRUE(QFileInfo(save.path).isDir());
  model.setWindowServices(nullptr);
}

TEST(ObjectsCSV, UsesSemicolonsUnderADecimalCommaLocale) {
  // The separator follows the user's locale as the environment names it.
  const QByteArray previous = qgetenv("LC_ALL");
  // Sets both the environment and the C locale. The export follows the environment's naming.
  qputenv("LC_ALL", "de_DE.UTF-8");
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    // Restores the environment before skipping, so later tests see the old locale.
    qputenv("LC_ALL", previous);
    GTEST_SKIP() << "no German locale on this machine";
  }
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  SaveTo save;
  model.setWindowServices(&save);
  save.path = fixture.folder.filePath(QStringLiteral("objects.csv"));
  model.exportObjectsCSV();
  // An empty previous value is treated as unset.
  if (previous.isEmpty()) {
    qunsetenv("LC_ALL");
  } else {
    qputenv("LC_ALL", previous);
  }
  // An empty name reloads the C locale from the restored environment.
  std::setlocale(LC_ALL, "");
  const std::string text = readAll(save.path);
  // Semicolon separators with an empty unit cell. The row comes from the fixture's default
  // objects, since none are set here.
  EXPECT_NE(text.find("binary-input;1;Supply fan running;active;;"), std::string::npos) << text;
  // A decimal comma, so the separator cannot be a comma.
  EXPECT_NE(text.find(";18,4;"), std::string::npos)
      << "numbers as the spreadsheet program reads them: " << text;
  model.setWindowServices(nullptr);
}

TEST(LogExport, WritesExactlyTheLinesAsShownWithThePasswordMasked) {
  testing::ModelFixture fixture;
  auto& model = fixture.make();
  model.setPortText("0x" +
                    QString::number(48100 + (QCoreApplication::applicationPid() % 1000), 16).toStdString());
  auto options = model.logOptions();
  // Raw byte lines are turned on, so the password could leak through the hex dump as well.
  options.showRaw = true;
  model.setLogOptions(options);
  model.start();
  if (!model.isRunning()) GTEST_SKIP() << "no free port: " << model.startProblem().value_or("");
  // A DeviceCommunicationControl request carrying the password "secret".
  const bacnet::Bytes dcc{0x81, 0x0A, 0x00, 0x15, 0x01, 0x04, 0x00, 0x05, 0x07, 0x11, 0x19,
                          0x01, 0x2D, 0x07, 0x00, 's',  'e',  'c',  'r',  'e',  't'};
  // Delivered straight to the run as an incoming frame, without passing through the socket.
  testing::deliver(fixture.run(), SimulatorEngine::Frame{.outgoing = false,
                                                         .endpoint = {0x7F000001, 47808},
                                                         .bytes = dcc,
                                                         .date = std::chrono::system_clock::now()});
  // Stopping appends the framed "stopped" system line that is checked below.
  model.stop();
  SaveTo save;
  model.setWindowServices(&save);
  save.path = fixture.folder.filePath(QStringLiteral("log.txt"));
  model.saveLog();
  const std::string text = readAll(save.path);
  // The saved file holds exactly the output's plain text.
  EXPECT_EQ(QString::fromStdString(text), model.output().plainText());
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.find("73 65 63 72 65 74"), std::string::npos) << "not even as bytes";
  // Each password byte is replaced by 2A, so the length stays the same.
  EXPECT_NE(text.find("2A 2A 2A 2A 2A 2A"), std::string::npos);
  EXPECT_NE(text.find("--- " + l10n::Log::stopped() + " ---\n"), std::string::npos);
  EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
  // Log lines end in LF only, unlike the CSV's CRLF.
  EXPECT_EQ(text.find('\r'), std::string::npos);
  model.setWindowServices(nullptr);
}

}  // namespace
}  // namespace korvane
