/*
 * Supplies the program's user-visible texts as functions grouped by screen area, each returning an
 * owned string in the requested language. Plain texts find their row in textRows at compile time
 * through row and copy that language's text. Texts with placeholders pass the row's text and named
 * arguments to substitute, and numbers are turned into digits with decimal first. A few labels are
 * fixed strings, the same in every language, and take no Language.
 */
#include "Localization/L10n.hpp"

#include <charconv>
#include <initializer_list>

#include "Localization/Placeholders.hpp"
#include "Localization/TextRows.hpp"

namespace l10n {

namespace {

// Finds a key's row while compiling: a misspelt key is a build error, and reading a text costs no
// lookup at run time.
consteval const TextRow& row(std::string_view id) {
  // The compiler does this linear scan. If two rows share an id, the first one in textRows wins.
  for (const TextRow& candidate : textRows) {
    if (candidate.id == id) return candidate;
  }
  // A throw met during consteval evaluation is not a constant expression, so the build stops at
  // the call whose id has no row.
  throw "no text row with this id";
}

std::string text(const TextRow& textRow, Language language) {
  // Copies the row's text for the language into an owned string that callers may keep or change.
  return std::string(textRow.text(language));
}

template <typename Integer>
std::string decimal(Integer value) {
  // to_chars never groups digits and ignores the C locale, which a desktop program sets to the user's.
  char digits[24];
  // 24 characters hold the longest 64-bit value, "-9223372036854775808" at 20. The string takes
  // the characters up to result.ptr; no terminator is written.
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

// Priorities come here rather than to the template, because a non-template exact match wins
// overload resolution. The byte is widened to unsigned before formatting, so priority 8 gives "8".
std::string decimal(std::uint8_t value) {
  return decimal(static_cast<unsigned>(value));
}

}  // namespace

// Help

std::string Help::windowTitle(Language language) {
  // Like each plain accessor below, this costs one string copy at run time, since the row was
  // fixed while compiling.
  return text(row("Help.windowTitle"), language);
}
std::string Help::menuItem(Language language) {
  return text(row("Help.menuItem"), language);
}
std::string Help::searchPrompt(Language language) {
  return text(row("Help.searchPrompt"), language);
}
std::string Help::noTopics(Language language) {
  return text(row("Help.noTopics"), language);
}
std::string Help::tip(Language language) {
  return text(row("Help.tip"), language);
}

// Header

std::string Header::listenOn(Language language) {
  return text(row("Header.listenOn"), language);
}
std::string Header::thisMacOnly(Language language) {
  return text(row("Header.thisMacOnly"), language);
}
std::string Header::allNetworks(Language language) {
  return text(row("Header.allNetworks"), language);
}
std::string Header::listenHelp(Language language) {
  return text(row("Header.listenHelp"), language);
}
std::string Header::udpPort(Language language) {
  return text(row("Header.udpPort"), language);
}
std::string Header::portHelp(Language language) {
  return text(row("Header.portHelp"), language);
}
std::string Header::invalidPort(Language language) {
  return text(row("Header.invalidPort"), language);
}
std::string Header::clientsAsk(Language language) {
  return text(row("Header.clientsAsk"), language);
}
std::string Header::copyAddress(Language language) {
  return text(row("Header.copyAddress"), language);
}
std::string Header::start(Language language) {
  return text(row("Header.start"), language);
}
std::string Header::stop(Language language) {
  return text(row("Header.stop"), language);
}
std::string Header::startHelp(std::string_view keys, Language language) {
  // The caller passes the keys already spelt out, and they replace {keys} in the translated text.
  return substitute(row("Header.startHelp").text(language), {{"keys", keys}});
}
std::string Header::stopHelp(std::string_view keys, Language language) {
  return substitute(row("Header.stopHelp").text(language), {{"keys", keys}});
}
std::string Header::deviceButtonHelp(Language language) {
  return text(row("Header.deviceButtonHelp"), language);
}
std::string Header::stopToChange(Language language) {
  return text(row("Header.stopToChange"), language);
}
std::string Header::appName() {
  // Untranslated and the same in every language, hence no Language parameter.
  return "Korvane";
}
std::string Header::deviceTitle(std::uint32_t instance) {
  // Also untranslated: instance 1234 gives "Device 1234", with no digit grouping whatever the
  // locale.
  return substitute("Device {instance}", {{"instance", decimal(instance)}});
}

// State

std::string State::running(Language language) {
  return text(row("State.running"), language);
}
std::string State::stopped(Language language) {
  return text(row("State.stopped"), language);
}

// Device

std::string Device::title(Language language) {
  return text(row("Device.title"), language);
}
std::string Device::instanceNumber(Language language) {
  return text(row("Device.instanceNumber"), language);
}
std::string Device::instanceHelp(Language language) {
  return text(row("Device.instanceHelp"), language);
}
std::string Device::name(Language language) {
  return text(row("Device.name"), language);
}
std::string Device::description(Language language) {
  return text(row("Device.description"), language);
}
std::string Device::location(Language language) {
  return text(row("Device.location"), language);
}
std::string Device::behaviour(Language language) {
  return text(row("Device.behaviour"), language);
}
std::string Device::longestMessage(Language language) {
  return text(row("Device.longestMessage"), language);
}
std::string Device::covSubscriptions(Language language) {
  return text(row("Device.covSubscriptions"), language);
}
std::string Device::password(Language language) {
  return text(row("Device.password"), language);
}
std::string Device::none(Language language) {
  return text(row("Device.none"), language);
}
std::string Device::deviceManagement(Language language) {
  return text(row("Device.deviceManagement"), language);
}
std::string Device::passwordHelp(Language language) {
  return text(row("Device.passwordHelp"), language);
}
std::string Device::behaviourHelp(Language language) {
  return text(row("Device.behaviourHelp"), language);
}
std::string Device::bytes(std::int64_t n, Language language) {
  // The count is formatted before substitution, so 100 fills {n} as "100", and a negative count
  // keeps its minus sign.
  return substitute(row("Device.bytes").text(language), {{"n", decimal(n)}});
}
std::string Device::readPropertyMultiple() {
  // Kept the same in every language, hence no Language parameter.
  return "ReadPropertyMultiple";
}

// Table

std::string Table::type(Language language) {
  return text(row("Table.type"), language);
}
std::string Table::number(Language language) {
  return text(row("Table.number"), language);
}
std::string Table::name(Language language) {
  return text(row("Table.name"), language);
}
std::string Table::value(Language language) {
  return text(row("Table.value"), language);
}
std::string Table::unit(Language language) {
  return text(row("Table.unit"), language);
}
std::string Table::simulation(Language language) {
  return text(row("Table.simulation"), language);
}
std::string Table::outOfService(Language language) {
  return text(row("Table.outOfService"), language);
}
std::string Table::outOfServiceHelp(Language language) {
  return text(row("Table.outOfServiceHelp"), language);
}
std::string Table::priority(Language language) {
  return text(row("Table.priority"), language);
}
std::string Table::description(Language language) {
  return text(row("Table.description"), language);
}
std::string Table::object(Language language) {
  return text(row("Table.object"), language);
}
std::string Table::addHelp(std::string_view keys, Language language) {
  return substitute(row("Table.addHelp").text(language), {{"keys", keys}});
}
std::string Table::duplicate(Language language) {
  return text(row("Table.duplicate"), language);
}
std::string Table::deleteObject(Language language) {
  return text(row("Table.deleteObject"), language);
}
std::string Table::csvHelp(Language language) {
  return text(row("Table.csvHelp"), language);
}
std::string Table::duplicateObjects(Language language) {
  return text(row("Table.duplicateObjects"), language);
}
std::string Table::duplicateObjectsHelp(Language language) {
  return text(row("Table.duplicateObjectsHelp"), language);
}
std::string Table::valueHelp(Language language) {
  return text(row("Table.valueHelp"), language);
}
std::string Table::simulatedValueHelp(Language language) {
  return text(row("Table.simulatedValueHelp"), language);
}
std::string Table::invalidNumber(Language language) {
  return text(row("Table.invalidNumber"), language);
}
std::string Table::stateNames(Language language) {
  return text(row("Table.stateNames"), language);
}
std::string Table::stateNamesHelp(Language language) {
  return text(row("Table.stateNamesHelp"), language);
}
std::string Table::empty(Language language) {
  return text(row("Table.empty"), language);
}
std::string Table::emptyHelp(Language language) {
  return text(row("Table.emptyHelp"), language);
}
std::string Table::loadExample(Language language) {
  return text(row("Table.loadExample"), language);
}
std::string Table::priorityHelp(std::uint8_t priority, Language language) {
  // Picks the uint8_t overload of decimal, so priority 16 fills {p} as "16".
  return substitute(row("Table.priorityHelp").text(language), {{"p", decimal(priority)}});
}
std::string Table::csv() {
  // The label, ellipsis included, is the same in every language.
  return "CSV…";
}
std::string Table::states(std::int64_t n, Language language) {
  return substitute(row("Table.states").text(language), {{"n", decimal(n)}});
}
std::string Table::numbered(std::string_view base, std::uint32_t n) {
  // Joins a base name and a number with one space, untranslated: base "Analog Input" and n 3 give
  // "Analog Input 3".
  return substitute("{base} {n}", {{"base", base}, {"n", decimal(n)}});
}

// Project

std::string Project::title(Language language) {
  return text(row("Project.title"), language);
}
std::string Project::help(Language language) {
  return text(row("Project.help"), language);
}
std::string Project::newProject(Language language) {
  return text(row("Project.newProject"), language);
}
std::string Project::open(Language language) {
  return text(row("Project.open"), language);
}
std::string Project::saveAs(Language language) {
  return text(row("Project.saveAs"), language);
}
std::string Project::replaceTitle(Language language) {
  return text(row("Project.replaceTitle"), language);
}
std::string Project::replaceMessage(Language language) {
  return text(row("Project.replaceMessage"), language);
}
std::string Project::save(Language language) {
  return text(row("Project.save"), language);
}
std::string Project::dontSave(Language language) {
  return text(row("Project.dontSave"), language);
}
std::string Project::cancel(Language language) {
  return text(row("Project.cancel"), language);
}
std::string Project::notAProject(std::string_view file, Language language) {
  // The file name is inserted into {file} as given.
  return substitute(row("Project.notAProject").text(language), {{"file", file}});
}
std::string Project::alreadyRunning(Language language) {
  return text(row("Project.alreadyRunning"), language);
}
std::string Project::alreadyRunningMessage(std::string_view folder, Language language) {
  // {folder} receives the path exactly as the caller passes it.
  return substitute(row("Project.alreadyRunningMessage").text(language), {{"folder", folder}});
}
std::string Project::cannotLock(Language language) {
  return text(row("Project.cannotLock"), language);
}
std::string Project::cannotLockMessage(std::string_view folder, std::string_view reason, Language language) {
  // Two placeholders, {folder} and {reason}, are filled from the arguments of the same names.
  return substitute(row("Project.cannotLockMessage").text(language),
                    {{"folder", folder}, {"reason", reason}});
}
std::string Project::keptBeside(std::string_view file, Language language) {
  return substitute(row("Project.keptBeside").text(language), {{"file", file}});
}
std::string Project::keptButNotBeside(std::string_view reason, Language language) {
  return substitute(row("Project.keptButNotBeside").text(language), {{"reason", reason}});
}
std::string Project::changesNotSaved(std::string_view reason, Language language) {
  return substitute(row("Project.changesNotSaved").text(language), {{"reason", reason}});
}

// Notice

std::string Notice::dismiss(Language language) {
  return text(row("Notice.dismiss"), language);
}
std::string Notice::allNetworksWarning(Language language) {
  return text(row("Notice.allNetworksWarning"), language);
}
std::string Notice::communicationDisabled(Language language) {
  return text(row("Notice.communicationDisabled"), language);
}
std::string Notice::initiationDisabled(Language language) {
  return text(row("Notice.initiationDisabled"), language);
}
std::string Notice::enable(Language language) {
  return text(row("Notice.enable"), language);
}
std::string Notice::notStarted(std::string_view keys, Language language) {
  // {keys} receives the caller's spelt-out keys, as in Header::startHelp.
  return substitute(row("Notice.notStarted").text(language), {{"keys", keys}});
}
std::string Notice::portUnavailable(std::string_view port, std::string_view reason, Language language) {
  // The port arrives as text, so the caller chooses its formatting. It fills {port}, and the
  // reason fills {reason}.
  return substitute(row("Notice.portUnavailable").text(language), {{"port", port}, {"reason", reason}});
}

// Log

std::string Log::stopped(Language language) {
  return text(row("Log.stopped"), language);
}
std::string Log::started(std::uint32_t instance, std::string_view address, Language language) {
  // The instance becomes digits through decimal, while the address is inserted as given.
  return substitute(row("Log.started").text(language),
                    {{"instance", decimal(instance)}, {"address", address}});
}
std::string Log::framesLeftOut(std::uint64_t count, Language language) {
  // A 64-bit count has at most 20 digits, which fits decimal's buffer.
  return substitute(row("Log.framesLeftOut").text(language), {{"count", decimal(count)}});
}

std::string Log::datagramsDropped(std::uint64_t count, Language language) {
  return substitute(row("Log.datagramsDropped").text(language), {{"count", decimal(count)}});
}
std::string Log::communication(std::string_view state, Language language) {
  return substitute(row("Log.communication").text(language), {{"state", state}});
}
std::string Log::restart(std::string_view kind, std::string_view by, Language language) {
  // The by argument fills the {who} placeholder; no placeholder is named {by}.
  return substitute(row("Log.restart").text(language), {{"kind", kind}, {"who", by}});
}

// Simulation

std::string Simulation::kind(Language language) {
  return text(row("Simulation.kind"), language);
}
std::string Simulation::minimum(Language language) {
  return text(row("Simulation.minimum"), language);
}
std::string Simulation::maximum(Language language) {
  return text(row("Simulation.maximum"), language);
}
std::string Simulation::period(Language language) {
  return text(row("Simulation.period"), language);
}
std::string Simulation::help(Language language) {
  return text(row("Simulation.help"), language);
}
// Each kind has its own row, and this switch picks among six rows that were all resolved while
// compiling.
std::string Simulation::kindName(Kind kind, Language language) {
  switch (kind) {
    case Kind::none:
      return text(row("Simulation.kindName.none"), language);
    case Kind::counter:
      return text(row("Simulation.kindName.counter"), language);
    case Kind::ramp:
      return text(row("Simulation.kindName.ramp"), language);
    case Kind::sine:
      return text(row("Simulation.kindName.sine"), language);
    case Kind::random:
      return text(row("Simulation.kindName.random"), language);
    case Kind::toggle:
      return text(row("Simulation.kindName.toggle"), language);
  }
  // Reached only by a Kind value outside the six enumerators, and the result is then empty.
  return {};
}
std::string Simulation::kindHelp(Kind kind) {
  // Returns early for none, so the current language is not looked up when there is nothing to
  // show.
  if (kind == Kind::none) return {};
  return kindHelp(kind, currentLanguage());
}
std::string Simulation::kindHelp(Kind kind, Language language) {
  switch (kind) {
    case Kind::none:
      // None has no help text in any language, so no row is read.
      return {};
    case Kind::counter:
      return text(row("Simulation.kindHelp.counter"), language);
    case Kind::ramp:
      return text(row("Simulation.kindHelp.ramp"), language);
    case Kind::sine:
      return text(row("Simulation.kindHelp.sine"), language);
    case Kind::random:
      return text(row("Simulation.kindHelp.random"), language);
    case Kind::toggle:
      return text(row("Simulation.kindHelp.toggle"), language);
  }
  return {};
}

// Footer

std::string Footer::logOptions(Language language) {
  return text(row("Footer.logOptions"), language);
}
std::string Footer::optionsHelp(Language language) {
  return text(row("Footer.optionsHelp"), language);
}
std::string Footer::autoscroll(Language language) {
  return text(row("Footer.autoscroll"), language);
}
std::string Footer::timestamps(Language language) {
  return text(row("Footer.timestamps"), language);
}
std::string Footer::showRaw(Language language) {
  return text(row("Footer.showRaw"), language);
}
std::string Footer::showRawHelp(Language language) {
  return text(row("Footer.showRawHelp"), language);
}
std::string Footer::showLog(Language language) {
  return text(row("Footer.showLog"), language);
}
std::string Footer::showLogHelp(std::string_view keys, Language language) {
  // {keys} receives the shortcut as the caller spells it.
  return substitute(row("Footer.showLogHelp").text(language), {{"keys", keys}});
}
std::string Footer::log(Language language) {
  return text(row("Footer.log"), language);
}
std::string Footer::save(Language language) {
  return text(row("Footer.save"), language);
}
std::string Footer::saveHelp(std::string_view keys, Language language) {
  return substitute(row("Footer.saveHelp").text(language), {{"keys", keys}});
}
std::string Footer::clear(Language language) {
  return text(row("Footer.clear"), language);
}
std::string Footer::clearHelp(std::string_view keys, Language language) {
  return substitute(row("Footer.clearHelp").text(language), {{"keys", keys}});
}
std::string Footer::communicationLog(Language language) {
  return text(row("Footer.communicationLog"), language);
}
std::string Footer::counters(std::int64_t requests, std::int64_t responses, std::int64_t errors,
                             std::int64_t subscriptions, Language language) {
  // Each of the four counters goes through decimal and fills its own placeholder: {requests},
  // {responses}, {errors} and {subscriptions}. For example, 12, 12, 0 and 3 appear as those digits
  // wherever the translation puts each placeholder.
  return substitute(row("Footer.counters").text(language), {{"requests", decimal(requests)},
                                                            {"responses", decimal(responses)},
                                                            {"errors", decimal(errors)},
                                                            {"subscriptions", decimal(subscriptions)}});
}

// Updates

std::string Updates::checkNow(Language language) {
  return text(row("Updates.checkNow"), language);
}
std::string Updates::checkAutomatically(Language language) {
  return text(row("Updates.checkAutomatically"), language);
}
std::string Updates::download(Language language) {
  return text(row("Updates.download"), language);
}
std::string Updates::whatsNew(Language language) {
  return text(row("Updates.whatsNew"), language);
}
std::string Updates::later(Language language) {
  return text(row("Updates.later"), language);
}
std::string Updates::skipVersion(Language language) {
  return text(row("Updates.skipVersion"), language);
}
std::string Updates::upToDate(Language language) {
  return text(row("Updates.upToDate"), language);
}
std::string Updates::checkFailed(Language language) {
  return text(row("Updates.checkFailed"), language);
}
std::string Updates::available(std::string_view version, Language language) {
  // The version fills the short placeholder {v}.
  return substitute(row("Updates.available").text(language), {{"v", version}});
}
std::string Updates::availableMessage(std::string_view current, Language language) {
  // The current version fills {cur}, a different name from the {v} used by available.
  return substitute(row("Updates.availableMessage").text(language), {{"cur", current}});
}
std::string Updates::upToDateMessage(std::string_view version, Language language) {
  // Uses {v}, like available.
  return substitute(row("Updates.upToDateMessage").text(language), {{"v", version}});
}
std::string Updates::checkFailedMessage(std::string_view error, Language language) {
  // The error text fills {error} as given.
  return substitute(row("Updates.checkFailedMessage").text(language), {{"error", error}});
}

// Menu

std::string Updates::badResponse(Language language) {
  return text(row("Updates.badResponse"), language);
}
std::string Updates::unreadableResponse(Language language) {
  return text(row("Updates.unreadableResponse"), language);
}
std::string Updates::responseTooLarge(Language language) {
  return text(row("Updates.responseTooLarge"), language);
}
std::string Updates::redirectRefused(Language language) {
  return text(row("Updates.redirectRefused"), language);
}

std::string Menu::file(Language language) {
  return text(row("Menu.file"), language);
}
std::string Menu::help(Language language) {
  return text(row("Menu.help"), language);
}
std::string Menu::quit(Language language) {
  return text(row("Menu.quit"), language);
}
std::string Menu::exportObjects(Language language) {
  return text(row("Menu.exportObjects"), language);
}
std::string Menu::saveLog(Language language) {
  return text(row("Menu.saveLog"), language);
}
std::string Menu::clearLog(Language language) {
  return text(row("Menu.clearLog"), language);
}
std::string Menu::simulator() {
  // The same in every language, so it takes no Language.
  return "Simulator";
}

// Errors

std::string Errors::title(Language language) {
  return text(row("Errors.title"), language);
}
std::string Errors::ok() {
  // A fixed button label, identical in every language.
  return "OK";
}
std::string Errors::saveFailed(std::string_view error, Language language) {
  // The error text fills {error} unchanged.
  return substitute(row("Errors.saveFailed").text(language), {{"error", error}});
}

}  // namespace l10n
