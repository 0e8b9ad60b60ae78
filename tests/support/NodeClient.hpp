#pragma once

// Runs the real BACnet client of interop/client.js (@bacnet-js/client) against a loopback port and
// returns one JSON object per step. Qt-based: for the application's tests, which spin the Qt event loop
// while the client talks to the device. Tests run with the repository as their working folder.

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Why the client cannot run here, or none when it can.
inline std::optional<std::string> nodeClientUnavailable() {
  if (!QFileInfo::exists(QStringLiteral("interop/node_modules/@bacnet-js/client"))) {
    // The interop suite installs the package; do the same once here.
    QProcess install;
    install.start(QStringLiteral("bash"), {QStringLiteral("interop/install.sh")});
    install.waitForFinished(120000);
    if (!QFileInfo::exists(QStringLiteral("interop/node_modules/@bacnet-js/client"))) {
      return "the npm package @bacnet-js/client is not installed and could not be (node and npm needed)";
    }
  }
  return std::nullopt;
}

// Starts the client; the caller spins the event loop (the device answers on the main thread's engine
// events) until `finished`, then reads the results with `results`.
class NodeClient {
 public:
  void start(std::uint16_t port, const QStringList& steps) {
    QStringList arguments{QStringLiteral("interop/client.js"), QString::number(port)};
    arguments += steps;
    process_.start(QStringLiteral("node"), arguments);
  }

  // Spins the Qt event loop until the client exits or `milliseconds` pass.
  bool waitUntilFinished(int milliseconds = 20000) {
    const auto deadline = QDateTime::currentMSecsSinceEpoch() + milliseconds;
    while (process_.state() != QProcess::NotRunning && QDateTime::currentMSecsSinceEpoch() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      process_.waitForFinished(5);
    }
    return process_.state() == QProcess::NotRunning && process_.exitCode() == 0;
  }

  std::vector<nlohmann::json> results() {
    std::vector<nlohmann::json> lines;
    const QByteArray out = process_.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
      if (!line.trimmed().isEmpty())
        lines.push_back(nlohmann::json::parse(line.toStdString(), nullptr, false));
    }
    return lines;
  }

  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QProcess process_;
};

}  // namespace testsupport
