/*
 * Wraps a QSettings store behind typed Boolean reads and writes. The two factories give either the
 * per-user native store or an INI file, and every read also accepts a Boolean kept as text. The
 * log options are read and written through these calls as three separate keys.
 */
#include "Korvane/Model/AppSettings.hpp"

#include <QCoreApplication>

namespace korvane {

namespace {

QString keyText(std::string_view key) {
  // The view's length is passed explicitly, since a string_view need not end in a null character.
  return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

std::shared_ptr<AppSettings> AppSettings::standard() {
  return std::make_shared<AppSettings>(
      std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Korvane", "Korvane"));
}

std::shared_ptr<AppSettings> AppSettings::inFile(const QString& path) {
  return std::make_shared<AppSettings>(std::make_unique<QSettings>(path, QSettings::IniFormat));
}

AppSettings::AppSettings(std::unique_ptr<QSettings> store) : store_(std::move(store)) {}

bool AppSettings::boolean(std::string_view key, bool fallback) const {
  const QVariant value = store_->value(keyText(key));
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  // Text stores keep Booleans as the words true and false; anything else is not a Boolean.
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
  }
  // A missing key, or text such as "1" or "True", gives the fallback: only the exact lower-case
  // words count.
  return fallback;
}

void AppSettings::setBoolean(std::string_view key, bool value) {
  store_->setValue(keyText(key), value);
}

LogOptions AppSettings::logOptions() const {
  // A default-built LogOptions supplies each fallback, so a key never stored keeps the struct's
  // own default.
  const LogOptions defaults;
  return {.autoscroll = boolean(autoscrollKey, defaults.autoscroll),
          .timestamps = boolean(showTimestampsKey, defaults.timestamps),
          .showRaw = boolean(showRawFramesKey, defaults.showRaw)};
}

void AppSettings::setLogOptions(const LogOptions& options) {
  setBoolean(autoscrollKey, options.autoscroll);
  setBoolean(showTimestampsKey, options.timestamps);
  setBoolean(showRawFramesKey, options.showRaw);
}

}  // namespace korvane
