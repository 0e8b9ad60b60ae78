#pragma once

// The texts of the user interface and of the log's system lines, one function per key, grouped by
// where they appear. Every key returns the text in the process's language (currentLanguage());
// pass a Language as the last argument to get another language without touching that choice.
// Keys that read no language (the same text everywhere) take no Language.
//
// Arguments are inserted in one pass: whatever an argument holds, even "{port}" or "%1", stands in
// the result as given. Integers are written as plain decimal digits, with no grouping. A `keys`
// argument is a command's keys as the program's menus name them (CommandKeys.hpp), so a text never
// names other keys, or other key names, than the menus.

#include <cstdint>
#include <string>
#include <string_view>

#include "Localization/Language.hpp"

namespace l10n {

namespace Help {
std::string windowTitle(Language language = currentLanguage());
std::string menuItem(Language language = currentLanguage());
std::string searchPrompt(Language language = currentLanguage());
std::string noTopics(Language language = currentLanguage());
std::string tip(Language language = currentLanguage());
}  // namespace Help

namespace Header {
std::string appName();
std::string listenOn(Language language = currentLanguage());
std::string thisMacOnly(Language language = currentLanguage());
std::string allNetworks(Language language = currentLanguage());
std::string listenHelp(Language language = currentLanguage());
std::string udpPort(Language language = currentLanguage());
std::string portHelp(Language language = currentLanguage());
std::string invalidPort(Language language = currentLanguage());
std::string clientsAsk(Language language = currentLanguage());
std::string copyAddress(Language language = currentLanguage());
std::string start(Language language = currentLanguage());
std::string stop(Language language = currentLanguage());
std::string startHelp(std::string_view keys, Language language = currentLanguage());
std::string stopHelp(std::string_view keys, Language language = currentLanguage());
std::string deviceButtonHelp(Language language = currentLanguage());
std::string stopToChange(Language language = currentLanguage());
std::string deviceTitle(std::uint32_t instance);
}  // namespace Header

namespace State {
std::string running(Language language = currentLanguage());
std::string stopped(Language language = currentLanguage());
}  // namespace State

namespace Device {
std::string title(Language language = currentLanguage());
std::string instanceNumber(Language language = currentLanguage());
std::string instanceHelp(Language language = currentLanguage());
std::string name(Language language = currentLanguage());
std::string description(Language language = currentLanguage());
std::string location(Language language = currentLanguage());
std::string behaviour(Language language = currentLanguage());
std::string longestMessage(Language language = currentLanguage());
std::string bytes(std::int64_t n, Language language = currentLanguage());
std::string readPropertyMultiple();
std::string covSubscriptions(Language language = currentLanguage());
std::string password(Language language = currentLanguage());
std::string none(Language language = currentLanguage());
std::string deviceManagement(Language language = currentLanguage());
std::string passwordHelp(Language language = currentLanguage());
std::string behaviourHelp(Language language = currentLanguage());
}  // namespace Device

namespace Table {
std::string type(Language language = currentLanguage());
std::string number(Language language = currentLanguage());
std::string name(Language language = currentLanguage());
std::string value(Language language = currentLanguage());
std::string unit(Language language = currentLanguage());
std::string simulation(Language language = currentLanguage());
std::string outOfService(Language language = currentLanguage());
std::string outOfServiceHelp(Language language = currentLanguage());
std::string priority(Language language = currentLanguage());
std::string priorityHelp(std::uint8_t priority, Language language = currentLanguage());
std::string description(Language language = currentLanguage());
std::string object(Language language = currentLanguage());
std::string addHelp(std::string_view keys, Language language = currentLanguage());
std::string duplicate(Language language = currentLanguage());
std::string deleteObject(Language language = currentLanguage());
std::string csv();
std::string csvHelp(Language language = currentLanguage());
std::string duplicateObjects(Language language = currentLanguage());
std::string duplicateObjectsHelp(Language language = currentLanguage());
std::string valueHelp(Language language = currentLanguage());
std::string simulatedValueHelp(Language language = currentLanguage());
std::string invalidNumber(Language language = currentLanguage());
std::string states(std::int64_t n, Language language = currentLanguage());
std::string stateNames(Language language = currentLanguage());
std::string stateNamesHelp(Language language = currentLanguage());
std::string empty(Language language = currentLanguage());
std::string emptyHelp(Language language = currentLanguage());
std::string loadExample(Language language = currentLanguage());
// The default name of a new object: the base text, a space and the number.
std::string numbered(std::string_view base, std::uint32_t n);
}  // namespace Table

namespace Project {
std::string title(Language language = currentLanguage());
std::string help(Language language = currentLanguage());
std::string newProject(Language language = currentLanguage());
std::string open(Language language = currentLanguage());
std::string saveAs(Language language = currentLanguage());
std::string replaceTitle(Language language = currentLanguage());
std::string replaceMessage(Language language = currentLanguage());
std::string save(Language language = currentLanguage());
std::string dontSave(Language language = currentLanguage());
std::string cancel(Language language = currentLanguage());
std::string notAProject(std::string_view file, Language language = currentLanguage());
std::string alreadyRunning(Language language = currentLanguage());
// folder: the project's data folder.
std::string alreadyRunningMessage(std::string_view folder, Language language = currentLanguage());
// Said when the data folder cannot be locked: `reason` is what the system said.
std::string cannotLock(Language language = currentLanguage());
std::string cannotLockMessage(std::string_view folder, std::string_view reason,
                              Language language = currentLanguage());
// Said when a save found a project it had not read in the data folder: `file` is where the current
// project went instead.
std::string keptBeside(std::string_view file, Language language = currentLanguage());
// Said when a save found such a project and could not write the current one beside it: `reason` is
// why, with the file's name.
std::string keptButNotBeside(std::string_view reason, Language language = currentLanguage());
// Said when the project file cannot be written (another copy holds the data folder, a full disk):
// `reason` is why, with the name of the file or folder.
std::string changesNotSaved(std::string_view reason, Language language = currentLanguage());
}  // namespace Project

namespace Notice {
std::string dismiss(Language language = currentLanguage());
std::string allNetworksWarning(Language language = currentLanguage());
// port: the port as the user typed it; reason: the system's error text.
std::string portUnavailable(std::string_view port, std::string_view reason,
                            Language language = currentLanguage());
std::string communicationDisabled(Language language = currentLanguage());
std::string initiationDisabled(Language language = currentLanguage());
std::string enable(Language language = currentLanguage());
std::string notStarted(std::string_view keys, Language language = currentLanguage());
}  // namespace Notice

namespace Log {
// address: the listen endpoint text.
std::string started(std::uint32_t instance, std::string_view address, Language language = currentLanguage());
std::string stopped(Language language = currentLanguage());
// count: frames that were counted but not written as lines, because they came faster than the log.
std::string framesLeftOut(std::uint64_t count, Language language = currentLanguage());
// count: datagrams the device read and dropped unanswered, because they came faster than it answered.
std::string datagramsDropped(std::uint64_t count, Language language = currentLanguage());
// state: the BACnet mode name ("enable", "disable", "disable-initiation").
std::string communication(std::string_view state, Language language = currentLanguage());
// kind: "warmstart" or "coldstart"; by: the client's endpoint text.
std::string restart(std::string_view kind, std::string_view by, Language language = currentLanguage());
}  // namespace Log

namespace Simulation {
// The simulation kinds as the editor lists them; the application maps its own kinds onto these.
enum class Kind { none, counter, ramp, sine, random, toggle };

std::string kind(Language language = currentLanguage());
std::string minimum(Language language = currentLanguage());
std::string maximum(Language language = currentLanguage());
std::string period(Language language = currentLanguage());
std::string help(Language language = currentLanguage());
std::string kindName(Kind kind, Language language = currentLanguage());
// One sentence per kind; the empty text for Kind::none, which reads no language.
std::string kindHelp(Kind kind);
std::string kindHelp(Kind kind, Language language);
}  // namespace Simulation

namespace Footer {
std::string logOptions(Language language = currentLanguage());
std::string optionsHelp(Language language = currentLanguage());
std::string autoscroll(Language language = currentLanguage());
std::string timestamps(Language language = currentLanguage());
std::string showRaw(Language language = currentLanguage());
std::string showRawHelp(Language language = currentLanguage());
std::string showLog(Language language = currentLanguage());
std::string showLogHelp(std::string_view keys, Language language = currentLanguage());
std::string log(Language language = currentLanguage());
std::string save(Language language = currentLanguage());
std::string saveHelp(std::string_view keys, Language language = currentLanguage());
std::string clear(Language language = currentLanguage());
std::string clearHelp(std::string_view keys, Language language = currentLanguage());
std::string communicationLog(Language language = currentLanguage());
std::string counters(std::int64_t requests, std::int64_t responses, std::int64_t errors,
                     std::int64_t subscriptions, Language language = currentLanguage());
}  // namespace Footer

namespace Updates {
std::string checkNow(Language language = currentLanguage());
std::string checkAutomatically(Language language = currentLanguage());
// version: the offered version.
std::string available(std::string_view version, Language language = currentLanguage());
// current: the running version.
std::string availableMessage(std::string_view current, Language language = currentLanguage());
std::string download(Language language = currentLanguage());
std::string whatsNew(Language language = currentLanguage());
std::string later(Language language = currentLanguage());
std::string skipVersion(Language language = currentLanguage());
std::string upToDate(Language language = currentLanguage());
// version: the running version.
std::string upToDateMessage(std::string_view version, Language language = currentLanguage());
std::string checkFailed(Language language = currentLanguage());
// error: the error's description.
std::string checkFailedMessage(std::string_view error, Language language = currentLanguage());
// Why a check failed, when the answer itself was refused.
std::string badResponse(Language language = currentLanguage());
std::string unreadableResponse(Language language = currentLanguage());
std::string responseTooLarge(Language language = currentLanguage());
std::string redirectRefused(Language language = currentLanguage());
}  // namespace Updates

namespace Menu {
std::string simulator();
std::string file(Language language = currentLanguage());
std::string help(Language language = currentLanguage());
std::string quit(Language language = currentLanguage());
std::string exportObjects(Language language = currentLanguage());
std::string saveLog(Language language = currentLanguage());
std::string clearLog(Language language = currentLanguage());
}  // namespace Menu

namespace Errors {
std::string title(Language language = currentLanguage());
std::string ok();
// error: the error's description.
std::string saveFailed(std::string_view error, Language language = currentLanguage());
}  // namespace Errors

}  // namespace l10n
