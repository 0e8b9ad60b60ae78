#pragma once

#include <QString>
#include <string>

namespace korvane {
inline QString toQString(const std::string& text) {
  return QString::fromStdString(text);
}
}  // namespace korvane
