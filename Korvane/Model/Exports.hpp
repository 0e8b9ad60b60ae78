#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Localization/Language.hpp"
#include "SimulatorCore/SimulatedObject.hpp"

namespace korvane {

// What the exports hold and the names proposed for their files: the object list as CSV rows and the
// log as plain text. The model's commands write them where the user chooses.
class Exports {
 public:
  using Date = std::chrono::system_clock::time_point;
  using ShownValue = std::function<double(const simulator::SimulatedObject&)>;

  // The rows of the CSV export, header first, in the language; each object with the value the
  // table shows for it.
  static std::vector<std::vector<std::string>> objectRows(
      const std::vector<simulator::SimulatedObject>& objects, const ShownValue& shownValue,
      l10n::Language language = l10n::currentLanguage());
  // The CSV table's text: a byte-order mark, the separator of the user's locale, CR LF line ends.
  static std::string objectsCSVText(const std::vector<simulator::SimulatedObject>& objects,
                                    const ShownValue& shownValue);
  // "<device>-objects.csv", with the characters that would make a path replaced.
  static QString proposedCSVName(const std::string& deviceDisplayName);
  // "korvane-log-<local date and time>.txt".
  static QString proposedLogName(Date now);
};

}  // namespace korvane
