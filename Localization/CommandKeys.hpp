#pragma once

#include <string>
#include <string_view>

namespace l10n {

// The keys of the program's commands as its menus name them, in the user's language ("Ctrl+R";
// in French "Ctrl+Maj+S"). The keys themselves belong to the commands; the program fills this from
// them, and the texts that name a command's keys (the help's shortcut table, the tooltips) take
// them from here, so a text and a menu never disagree. Where a command has more than one key, all
// are named, with the separator between them.
struct CommandKeys {
  // Between two keys named together, of one command or of several: "Ctrl+S · Ctrl+K".
  static constexpr std::string_view separator = " \u00B7 ";

  std::string startStop;
  std::string addObject;
  std::string deleteObjects;
  std::string newProject;
  std::string openProject;
  std::string saveProjectAs;
  std::string exportObjects;
  std::string showLog;
  std::string saveLog;
  std::string clearLog;
  std::string help;

  bool operator==(const CommandKeys&) const = default;
};

}  // namespace l10n
