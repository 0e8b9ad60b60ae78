#pragma once

#include <string>

namespace l10n {

// The keys of the program's commands as its menus name them, in the user's language ("Ctrl+R";
// in French "Ctrl+Maj+S"). The keys themselves belong to the commands; the program fills this from
// them, and the texts that name a command's keys (the help's shortcut table, the tooltips) take
// them from here, so a text and a menu never disagree. Where a command has more than one key, all
// are named, separated by " · ".
struct CommandKeys {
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
