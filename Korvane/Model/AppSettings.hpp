#pragma once

#include <QSettings>
#include <QString>
#include <memory>
#include <string_view>

#include "Korvane/Model/ModelTypes.hpp"

namespace korvane {

// The user's settings (log options, log panel, update check) under their fixed keys. The standard
// store is the desktop's per-user settings file; tests give a file of their own.
class AppSettings {
 public:
  static constexpr std::string_view showLogKey = "showLog";
  static constexpr std::string_view autoscrollKey = "autoscroll";
  static constexpr std::string_view showTimestampsKey = "showTimestamps";
  static constexpr std::string_view showRawFramesKey = "showRawFrames";

  // The desktop's settings store for the application.
  static std::shared_ptr<AppSettings> standard();
  // A store in the given file (INI format).
  static std::shared_ptr<AppSettings> inFile(const QString& path);

  explicit AppSettings(std::unique_ptr<QSettings> store);

  // The Boolean stored under `key`, or `fallback` when nothing or something else is stored there.
  bool boolean(std::string_view key, bool fallback) const;
  void setBoolean(std::string_view key, bool value);

  // The log options under their three keys: each as stored when it is a Boolean, else its default.
  LogOptions logOptions() const;
  // Stores all three, also those that did not change.
  void setLogOptions(const LogOptions& options);

  QSettings& store() { return *store_; }

 private:
  std::unique_ptr<QSettings> store_;
};

}  // namespace korvane
