/*
 * Maps BACnet numeric codes to display names and one set of names back to codes. Codes numbered
 * without gaps live in arrays indexed through indexed; sparse codes live in number and name pairs
 * that keyed turns into hash maps once and keyedOr looks up. A code with no entry gets a prefix, a
 * dash and its decimal number from fallback. Short forms try abbreviations or symbols first and
 * drop back to full names. objectType runs the other way, matching a name case-insensitively
 * against full names, then abbreviations.
 */
#include "BACnetCore/BACnetNames.hpp"

#include <algorithm>
#include <iterator>
#include <span>
#include <unordered_map>
#include <utility>

#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/ObjectType.hpp"

namespace bacnet::BACnetNames {
namespace {

using Entry = std::pair<std::uint32_t, std::string_view>;

// Joins text, one separator character and the decimal number. Example: DEV, a space and 5 give DEV
// 5.
std::string withNumber(std::string_view text, char separator, std::uint32_t number) {
  return std::string(text) + separator + decimal(number);
}

// Name for a code that has no table entry. Example: prefix units and 200 give units-200.
std::string fallback(std::string_view prefix, std::uint32_t number) {
  return withNumber(prefix, '-', number);
}

// Every name is ASCII, so folding ASCII letters is all a match needs.
std::string asciiLowercase(std::string_view text) {
  // Only A to Z change; every other octet, multibyte UTF-8 included, is copied as is, so the
  // length never changes.
  std::string lowered(text);
  for (auto& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

// The code is the index, so table order must follow the numbering with no gaps; a code at or past
// the size falls back. Example: eventStates has 6 entries, so 5 gives life-safety-alarm and 6
// gives event-state-6.
std::string indexed(std::span<const std::string_view> table, std::uint32_t number, std::string_view prefix) {
  return number < table.size() ? std::string(table[number]) : fallback(prefix, number);
}

// Each keyed table is turned into a map once, on first use; a function-local
// static makes that safe when first uses race on different threads.
template <const auto& entries>
const std::string_view* keyed(std::uint32_t number) {
  // The table's address is the template argument, so each table gets its own static map. A
  // repeated number in a table keeps only its first pair, since the range constructor skips keys
  // already present.
  static const std::unordered_map<std::uint32_t, std::string_view> map(std::begin(entries),
                                                                       std::end(entries));
  const auto found = map.find(number);
  // The pointer refers into the static map and stays valid for the rest of the program; null means
  // no entry.
  return found == map.end() ? nullptr : &found->second;
}

template <const auto& entries>
std::string keyedOr(std::uint32_t number, std::string_view prefix) {
  // Sparse lookup with the prefix-number fallback; every sparse name function except the short
  // forms goes through here.
  const auto* name = keyed<entries>(number);
  return name ? std::string(*name) : fallback(prefix, number);
}

// Object type names by position from 0 to 59; a string's index is its type number, so a name may
// only be added at the end. objectType also reads this table backwards to turn a name into a
// number.
constexpr std::string_view objectTypes[] = {"analog-input",
                                            "analog-output",
                                            "analog-value",
                                            "binary-input",
                                            "binary-output",
                                            "binary-value",
                                            "calendar",
                                            "command",
                                            "device",
                                            "event-enrollment",
                                            "file",
                                            "group",
                                            "loop",
                                            "multi-state-input",
                                            "multi-state-output",
                                            "notification-class",
                                            "program",
                                            "schedule",
                                            "averaging",
                                            "multi-state-value",
                                            "trend-log",
                                            "life-safety-point",
                                            "life-safety-zone",
                                            "accumulator",
                                            "pulse-converter",
                                            "event-log",
                                            "global-group",
                                            "trend-log-multiple",
                                            "load-control",
                                            "structured-view",
                                            "access-door",
                                            "timer",
                                            "access-credential",
                                            "access-point",
                                            "access-rights",
                                            "access-user",
                                            "access-zone",
                                            "credential-data-input",
                                            "network-security",
                                            "bitstring-value",
                                            "characterstring-value",
                                            "date-pattern-value",
                                            "date-value",
                                            "datetime-pattern-value",
                                            "datetime-value",
                                            "integer-value",
                                            "large-analog-value",
                                            "octetstring-value",
                                            "positive-integer-value",
                                            "time-pattern-value",
                                            "time-value",
                                            "notification-forwarder",
                                            "alert-enrollment",
                                            "channel",
                                            "lighting-output",
                                            "binary-lighting-output",
                                            "network-port",
                                            "elevator-group",
                                            "escalator",
                                            "lift"};

// Short forms for some object types keyed by type number; types not listed, such as 7 or 9, show
// their full name. objectType matches these too, so dev gives 8 and msv gives 19.
constexpr Entry objectTypeAbbreviations[] = {
    {0, "AI"},    {1, "AO"},    {2, "AV"},   {3, "BI"},   {4, "BO"},  {5, "BV"},   {6, "CAL"},  {8, "DEV"},
    {10, "FILE"}, {12, "LOOP"}, {13, "MSI"}, {14, "MSO"}, {15, "NC"}, {16, "PRG"}, {17, "SCH"}, {19, "MSV"},
    {20, "TL"},   {23, "ACC"},  {39, "BSV"}, {40, "CSV"}, {45, "IV"}, {46, "LAV"}, {48, "PIV"}, {56, "NP"}};

// Sparse property names keyed by property number. Numbers absent here, such as 18, 51 or 55, fall
// back to property-N below 512 and proprietary-N from 512 up.
constexpr Entry properties[] = {{0, "acked-transitions"},
                                {1, "ack-required"},
                                {2, "action"},
                                {3, "action-text"},
                                {4, "active-text"},
                                {5, "active-vt-sessions"},
                                {6, "alarm-value"},
                                {7, "alarm-values"},
                                {8, "all"},
                                {9, "all-writes-successful"},
                                {10, "apdu-segment-timeout"},
                                {11, "apdu-timeout"},
                                {12, "application-software-version"},
                                {13, "archive"},
                                {14, "bias"},
                                {15, "change-of-state-count"},
                                {16, "change-of-state-time"},
                                {17, "notification-class"},
                                {19, "controlled-variable-reference"},
                                {20, "controlled-variable-units"},
                                {21, "controlled-variable-value"},
                                {22, "cov-increment"},
                                {23, "date-list"},
                                {24, "daylight-savings-status"},
                                {25, "deadband"},
                                {26, "derivative-constant"},
                                {27, "derivative-constant-units"},
                                {28, "description"},
                                {29, "description-of-halt"},
                                {30, "device-address-binding"},
                                {31, "device-type"},
                                {32, "effective-period"},
                                {33, "elapsed-active-time"},
                                {34, "error-limit"},
                                {35, "event-enable"},
                                {36, "event-state"},
                                {37, "event-type"},
                                {38, "exception-schedule"},
                                {39, "fault-values"},
                                {40, "feedback-value"},
                                {41, "file-access-method"},
                                {42, "file-size"},
                                {43, "file-type"},
                                {44, "firmware-revision"},
                                {45, "high-limit"},
                                {46, "inactive-text"},
                                {47, "in-process"},
                                {48, "instance-of"},
                                {49, "integral-constant"},
                                {50, "integral-constant-units"},
                                {52, "limit-enable"},
                                {53, "list-of-group-members"},
                                {54, "list-of-object-property-references"},
                                {56, "local-date"},
                                {57, "local-time"},
                                {58, "location"},
                                {59, "low-limit"},
                                {60, "manipulated-variable-reference"},
                                {61, "maximum-output"},
                                {62, "max-apdu-length-accepted"},
                                {63, "max-info-frames"},
                                {64, "max-master"},
                                {65, "max-pres-value"},
                                {66, "minimum-off-time"},
                                {67, "minimum-on-time"},
                                {68, "minimum-output"},
                                {69, "min-pres-value"},
                                {70, "model-name"},
                                {71, "modification-date"},
                                {72, "notify-type"},
                                {73, "number-of-apdu-retries"},
                                {74, "number-of-states"},
                                {75, "object-identifier"},
                                {76, "object-list"},
                                {77, "object-name"},
                                {78, "object-property-reference"},
                                {79, "object-type"},
                                {80, "optional"},
                                {81, "out-of-service"},
                                {82, "output-units"},
                                {83, "event-parameters"},
                                {84, "polarity"},
                                {85, "present-value"},
                                {86, "priority"},
                                {87, "priority-array"},
                                {88, "priority-for-writing"},
                                {89, "process-identifier"},
                                {90, "program-change"},
                                {91, "program-location"},
                                {92, "program-state"},
                                {93, "proportional-constant"},
                                {94, "proportional-constant-units"},
                                {96, "protocol-object-types-supported"},
                                {97, "protocol-services-supported"},
                                {98, "protocol-version"},
                                {99, "read-only"},
                                {100, "reason-for-halt"},
                                {102, "recipient-list"},
                                {103, "reliability"},
                                {104, "relinquish-default"},
                                {105, "required"},
                                {106, "resolution"},
                                {107, "segmentation-supported"},
                                {108, "setpoint"},
                                {109, "setpoint-reference"},
                                {110, "state-text"},
                                {111, "status-flags"},
                                {112, "system-status"},
                                {113, "time-delay"},
                                {114, "time-of-active-time-reset"},
                                {115, "time-of-state-count-reset"},
                                {116, "time-synchronization-recipients"},
                                {117, "units"},
                                {118, "update-interval"},
                                {119, "utc-offset"},
                                {120, "vendor-identifier"},
                                {121, "vendor-name"},
                                {122, "vt-classes-supported"},
                                {123, "weekly-schedule"},
                                {126, "buffer-size"},
                                {127, "client-cov-increment"},
                                {128, "cov-resubscription-interval"},
                                {130, "event-time-stamps"},
                                {131, "log-buffer"},
                                {132, "log-device-object-property"},
                                {133, "log-enable"},
                                {134, "log-interval"},
                                {135, "maximum-value"},
                                {136, "minimum-value"},
                                {137, "notification-threshold"},
                                {139, "protocol-revision"},
                                {140, "records-since-notification"},
                                {141, "record-count"},
                                {142, "start-time"},
                                {143, "stop-time"},
                                {144, "stop-when-full"},
                                {145, "total-record-count"},
                                {152, "active-cov-subscriptions"},
                                {153, "backup-failure-timeout"},
                                {154, "configuration-files"},
                                {155, "database-revision"},
                                {157, "last-restore-time"},
                                {167, "max-segments-accepted"},
                                {168, "profile-name"},
                                {193, "time-of-device-restart"},
                                {196, "last-restart-reason"},
                                {203, "time-synchronization-interval"},
                                {204, "align-intervals"},
                                {205, "interval-offset"},
                                {351, "event-message-texts"},
                                {371, "property-list"}};

// Engineering unit names by position from 0 to 104; unitSymbols and furtherUnits use the same
// numbers, so the order must match the numbering exactly, e.g. 62 is degrees-celsius and 95
// no-units.
constexpr std::string_view units[] = {"square-meters",
                                      "square-feet",
                                      "milliamperes",
                                      "amperes",
                                      "ohms",
                                      "volts",
                                      "kilovolts",
                                      "megavolts",
                                      "volt-amperes",
                                      "kilovolt-amperes",
                                      "megavolt-amperes",
                                      "volt-amperes-reactive",
                                      "kilovolt-amperes-reactive",
                                      "megavolt-amperes-reactive",
                                      "degrees-phase",
                                      "power-factor",
                                      "joules",
                                      "kilojoules",
                                      "watt-hours",
                                      "kilowatt-hours",
                                      "btus",
                                      "therms",
                                      "ton-hours",
                                      "joules-per-kilogram-dry-air",
                                      "btus-per-pound-dry-air",
                                      "cycles-per-hour",
                                      "cycles-per-minute",
                                      "hertz",
                                      "grams-of-water-per-kilogram-dry-air",
                                      "percent-relative-humidity",
                                      "millimeters",
                                      "meters",
                                      "inches",
                                      "feet",
                                      "watts-per-square-foot",
                                      "watts-per-square-meter",
                                      "lumens",
                                      "luxes",
                                      "foot-candles",
                                      "kilograms",
                                      "pounds-mass",
                                      "tons",
                                      "kilograms-per-second",
                                      "kilograms-per-minute",
                                      "kilograms-per-hour",
                                      "pounds-mass-per-minute",
                                      "pounds-mass-per-hour",
                                      "watts",
                                      "kilowatts",
                                      "megawatts",
                                      "btus-per-hour",
                                      "horsepower",
                                      "tons-refrigeration",
                                      "pascals",
                                      "kilopascals",
                                      "bars",
                                      "pounds-force-per-square-inch",
                                      "centimeters-of-water",
                                      "inches-of-water",
                                      "millimeters-of-mercury",
                                      "centimeters-of-mercury",
                                      "inches-of-mercury",
                                      "degrees-celsius",
                                      "kelvin",
                                      "degrees-fahrenheit",
                                      "degree-days-celsius",
                                      "degree-days-fahrenheit",
                                      "years",
                                      "months",
                                      "weeks",
                                      "days",
                                      "hours",
                                      "minutes",
                                      "seconds",
                                      "meters-per-second",
                                      "kilometers-per-hour",
                                      "feet-per-second",
                                      "feet-per-minute",
                                      "miles-per-hour",
                                      "cubic-feet",
                                      "cubic-meters",
                                      "imperial-gallons",
                                      "liters",
                                      "us-gallons",
                                      "cubic-feet-per-minute",
                                      "cubic-meters-per-second",
                                      "imperial-gallons-per-minute",
                                      "liters-per-second",
                                      "liters-per-minute",
                                      "us-gallons-per-minute",
                                      "degrees-angular",
                                      "degrees-celsius-per-hour",
                                      "degrees-celsius-per-minute",
                                      "degrees-fahrenheit-per-hour",
                                      "degrees-fahrenheit-per-minute",
                                      "no-units",
                                      "parts-per-million",
                                      "parts-per-billion",
                                      "percent",
                                      "percent-per-second",
                                      "per-minute",
                                      "per-second",
                                      "psi-per-degree-fahrenheit",
                                      "radians",
                                      "revolutions-per-minute"};

// Named units beyond the dense table; unitName only looks here for numbers of 105 and up, and
// anything missing, such as 119, becomes units-119.
constexpr Entry furtherUnits[] = {{118, "centimeters"},
                                  {120, "delta-degrees-fahrenheit"},
                                  {121, "delta-degrees-kelvin"},
                                  {122, "kilohms"},
                                  {123, "megohms"},
                                  {124, "millivolts"},
                                  {125, "kilojoules-per-kilogram"},
                                  {126, "megajoules"},
                                  {135, "cubic-meters-per-hour"},
                                  {136, "liters-per-hour"}};

// No-units (95) has an entry whose symbol is empty, so it shows nothing rather
// than its name.
constexpr Entry unitSymbols[] = {
    {2, "mA"},     {3, "A"},     {4, "Ω"},      {5, "V"},    {6, "kV"},    {8, "VA"},   {9, "kVA"},
    {16, "J"},     {17, "kJ"},   {18, "Wh"},    {19, "kWh"}, {27, "Hz"},   {29, "%RH"}, {30, "mm"},
    {31, "m"},     {35, "W/m²"}, {36, "lm"},    {37, "lx"},  {39, "kg"},   {47, "W"},   {48, "kW"},
    {49, "MW"},    {53, "Pa"},   {54, "kPa"},   {55, "bar"}, {62, "°C"},   {63, "K"},   {64, "°F"},
    {71, "h"},     {72, "min"},  {73, "s"},     {74, "m/s"}, {75, "km/h"}, {80, "m³"},  {82, "l"},
    {85, "m³/s"},  {87, "l/s"},  {88, "l/min"}, {90, "°"},   {95, ""},     {96, "ppm"}, {97, "ppb"},
    {98, "%"},     {104, "rpm"}, {121, "ΔK"},   {122, "kΩ"}, {123, "MΩ"},  {124, "mV"}, {126, "MJ"},
    {135, "m³/h"}, {136, "l/h"}};

// Event state names by code from 0 to 5; 6 and up become event-state-N.
constexpr std::string_view eventStates[] = {"normal",     "fault",     "offnormal",
                                            "high-limit", "low-limit", "life-safety-alarm"};

// 11 has no name of its own; its entry holds the same text the fallback would give.
constexpr std::string_view reliabilities[] = {
    "no-fault-detected",   "no-sensor",      "over-range",           "under-range",   "open-loop",
    "shorted-loop",        "no-output",      "unreliable-other",     "process-error", "multi-state-fault",
    "configuration-error", "reliability-11", "communication-failure"};

// System status names by code from 0 to 5; 6 gives system-status-6.
constexpr std::string_view systemStatuses[] = {"operational",       "operational-read-only",
                                               "download-required", "download-in-progress",
                                               "non-operational",   "backup-in-progress"};

// Segmentation choices by code from 0 to 3; 4 gives segmentation-4.
constexpr std::string_view segmentations[] = {"segmented-both", "segmented-transmit", "segmented-receive",
                                              "no-segmentation"};

// Reject reasons by code from 0 to 9; rejectReasonName takes 8 bits, so 10 to 255 become
// reject-reason-N.
constexpr std::string_view rejectReasons[] = {"other",
                                              "buffer-overflow",
                                              "inconsistent-parameters",
                                              "invalid-parameter-data-type",
                                              "invalid-tag",
                                              "missing-required-parameter",
                                              "parameter-out-of-range",
                                              "too-many-arguments",
                                              "undefined-enumeration",
                                              "unrecognized-service"};

// Abort reasons by code from 0 to 4; 5 and up become abort-reason-N.
constexpr std::string_view abortReasons[] = {"other", "buffer-overflow", "invalid-apdu-in-this-state",
                                             "preempted-by-higher-priority-task",
                                             "segmentation-not-supported"};

// Notify types by code from 0 to 2.
constexpr std::string_view notifyTypes[] = {"alarm", "event", "ack-notification"};

// Error classes by code from 0 to 7; 8 gives error-class-8.
constexpr std::string_view errorClasses[] = {"device",   "object",   "property", "resources",
                                             "security", "services", "vt",       "communication"};

// Sparse error codes; gaps such as 1 or 4 read error-code-1 and error-code-4.
constexpr Entry errorCodes[] = {{0, "other"},
                                {2, "configuration-in-progress"},
                                {3, "device-busy"},
                                {7, "inconsistent-parameters"},
                                {9, "invalid-data-type"},
                                {13, "invalid-parameter-data-type"},
                                {16, "missing-required-parameter"},
                                {20, "no-space-to-write-property"},
                                {22, "property-is-not-a-list"},
                                {25, "operational-problem"},
                                {26, "password-failure"},
                                {27, "read-access-denied"},
                                {29, "service-request-denied"},
                                {30, "timeout"},
                                {31, "unknown-object"},
                                {32, "unknown-property"},
                                {36, "unsupported-object-type"},
                                {37, "value-out-of-range"},
                                {40, "write-access-denied"},
                                {41, "character-set-not-supported"},
                                {42, "invalid-array-index"},
                                {43, "cov-subscription-failed"},
                                {44, "not-cov-property"},
                                {45, "optional-functionality-not-supported"},
                                {46, "invalid-configuration-data"},
                                {47, "datatype-not-supported"},
                                {48, "duplicate-name"},
                                {49, "duplicate-object-id"},
                                {50, "property-is-not-an-array"}};

// Confirmed service choices keyed by choice number; absent ones become service-N, e.g. 13 gives
// service-13.
constexpr Entry confirmedServices[] = {{0, "AcknowledgeAlarm"},
                                       {1, "ConfirmedCOVNotification"},
                                       {2, "ConfirmedEventNotification"},
                                       {5, "SubscribeCOV"},
                                       {6, "AtomicReadFile"},
                                       {7, "AtomicWriteFile"},
                                       {8, "AddListElement"},
                                       {9, "RemoveListElement"},
                                       {10, "CreateObject"},
                                       {11, "DeleteObject"},
                                       {12, "ReadProperty"},
                                       {14, "ReadPropertyMultiple"},
                                       {15, "WriteProperty"},
                                       {16, "WritePropertyMultiple"},
                                       {17, "DeviceCommunicationControl"},
                                       {20, "ReinitializeDevice"},
                                       {26, "ReadRange"},
                                       {28, "SubscribeCOVProperty"},
                                       {29, "GetEventInformation"}};

// Unconfirmed service choices by position from 0 to 9.
constexpr std::string_view unconfirmedServices[] = {"I-Am",
                                                    "I-Have",
                                                    "UnconfirmedCOVNotification",
                                                    "UnconfirmedEventNotification",
                                                    "UnconfirmedPrivateTransfer",
                                                    "UnconfirmedTextMessage",
                                                    "TimeSynchronization",
                                                    "Who-Has",
                                                    "Who-Is",
                                                    "UTCTimeSynchronization"};

// Properties treated as lists; by the properties table these are object-list, priority-array,
// state-text, weekly-schedule, log-buffer and property-list.
constexpr std::uint32_t listProperties[] = {76, 87, 110, 123, 131, 371};

}  // namespace

// Numbers past the table read object-type-N below 128 and proprietary-N from 128. Example: 60
// gives object-type-60, 130 gives proprietary-130.
std::string objectTypeName(std::uint16_t type) {
  return indexed(objectTypes, type, type < 128 ? "object-type" : "proprietary");
}

// Example: 8 gives DEV; 7 has no abbreviation and gives command; 200 gives proprietary-200.
std::string objectTypeShortName(std::uint16_t type) {
  const auto* abbreviation = keyed<objectTypeAbbreviations>(type);
  return abbreviation ? std::string(*abbreviation) : objectTypeName(type);
}

// Example: type 8 with instance 1234 gives DEV 1234; a type without an abbreviation shows its full
// name before the number.
std::string objectShortText(const ObjectID& id) {
  return withNumber(objectTypeShortName(id.type.rawValue), ' ', id.instance);
}

// Example: 85 gives present-value, 18 gives property-18, 600 gives proprietary-600.
std::string propertyName(std::uint32_t property) {
  return keyedOr<properties>(property, property < 512 ? "property" : "proprietary");
}

// Dense array for 0 to 104, then furtherUnits. Example: 118 gives centimeters, 119 gives
// units-119.
std::string unitName(std::uint32_t unit) {
  return unit < std::size(units) ? std::string(units[unit]) : keyedOr<furtherUnits>(unit, "units");
}

// A symbol wins over the name, so a unit has a symbol whenever it is listed. Example: 62 gives °C;
// 0 has no symbol and gives square-meters; 1000 gives units-1000.
std::string unitSymbol(std::uint32_t unit) {
  const auto* symbol = keyed<unitSymbols>(unit);
  return symbol ? std::string(*symbol) : unitName(unit);
}

// Each of these name functions is a dense lookup whose prefix also names the fallback for codes
// past its table.
std::string eventStateName(std::uint32_t value) {
  return indexed(eventStates, value, "event-state");
}
std::string reliabilityName(std::uint32_t value) {
  return indexed(reliabilities, value, "reliability");
}
std::string systemStatusName(std::uint32_t value) {
  return indexed(systemStatuses, value, "system-status");
}
std::string segmentationName(std::uint32_t value) {
  return indexed(segmentations, value, "segmentation");
}
// The 8-bit argument limits the codes to 0 to 255; 10 and up fall back.
std::string rejectReasonName(std::uint8_t value) {
  return indexed(rejectReasons, value, "reject-reason");
}
std::string abortReasonName(std::uint8_t value) {
  return indexed(abortReasons, value, "abort-reason");
}
std::string notifyTypeName(std::uint32_t value) {
  return indexed(notifyTypes, value, "notify-type");
}
std::string errorClassName(std::uint32_t value) {
  return indexed(errorClasses, value, "error-class");
}
std::string errorCodeName(std::uint32_t value) {
  return keyedOr<errorCodes>(value, "error-code");
}

// Built on the first call only; the returned reference stays valid for the whole program, and
// every caller shares the same four names.
const std::vector<std::string>& statusFlagNames() {
  static const std::vector<std::string> names{"in-alarm", "fault", "overridden", "out-of-service"};
  return names;
}

// Example: 12 gives ReadProperty, 13 gives service-13.
std::string confirmedServiceName(std::uint8_t choice) {
  return keyedOr<confirmedServices>(choice, "service");
}

// Example: 8 gives Who-Is, 10 gives unconfirmed-service-10.
std::string unconfirmedServiceName(std::uint8_t choice) {
  return indexed(unconfirmedServices, choice, "unconfirmed-service");
}

// Lowers the query once and tries full names before abbreviations. Example: Analog-Input gives 0,
// MSV gives 19, an unknown name gives none.
std::optional<ObjectType> objectType(std::string_view name) {
  const auto lowered = asciiLowercase(name);
  if (const auto found = std::ranges::find(objectTypes, lowered); found != std::end(objectTypes))
    return ObjectType(static_cast<std::uint16_t>(found - std::begin(objectTypes)));
  for (const auto& [type, abbreviation] : objectTypeAbbreviations) {
    // Abbreviations are uppercase in the table, so each is lowered before the compare; the first
    // match in table order wins.
    if (asciiLowercase(abbreviation) == lowered) return ObjectType(static_cast<std::uint16_t>(type));
  }
  return std::nullopt;
}

// Linear search over six numbers. Example: 76 is a list, 85 is not.
bool isListProperty(std::uint32_t property) {
  return std::ranges::find(listProperties, property) != std::end(listProperties);
}

}  // namespace bacnet::BACnetNames
