/*
 * Converts standard strings, one or a vector of them, to Qt strings through
 * QString::fromStdString.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace korvane {
inline QString toQString(const std::string& text) {
  return QString::fromStdString(text);
}

inline QStringList toQStringList(const std::vector<std::string>& texts) {
  QStringList list;
  // Reserves the whole count once, so appending never reallocates.
  list.reserve(static_cast<qsizetype>(texts.size()));
  for (const auto& text : texts) list << toQString(text);
  return list;
}
}  // namespace korvane
