/*
 * Checks the name tables behind BACnetNames: named entries, the fallback texts for unnamed
 * numbers, the prefix changes at the proprietary ranges, abbreviations and unit symbols, and the
 * reverse lookup from name to object type. Besides spot checks, counting tests walk whole number
 * ranges and compare the number of entries that have a name of their own. Those counts catch an
 * entry that was dropped or added.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/ObjectID.hpp"

namespace bacnet {
namespace {

using Cases = std::initializer_list<std::pair<std::uint32_t, std::string_view>>;

// Runs lookup on each number and expects the exact text, naming the number on failure.
template <typename Lookup>
void expectTexts(Lookup lookup, Cases cases) {
  for (const auto& [number, text] : cases) EXPECT_EQ(lookup(number), text) << "number " << number;
}

// How many numbers up to `last` have an entry of their own, i.e. do not give the
// fallback text; catches a dropped or duplicated entry that spot checks miss.
template <typename Lookup>
int entries(Lookup lookup, std::uint32_t last, std::string_view prefix) {
  // A number counts when its text differs from prefix-number. errorCodeName(1) gives
  // "error-code-1" and does not count, while errorCodeName(2) counts.
  int count = 0;
  for (std::uint32_t n = 0; n <= last; ++n)
    count += lookup(n) != std::string(prefix) + "-" + std::to_string(n);
  return count;
}

// Types 0 to 59 are named here, 60 to 127 fall back to "object-type-n", and from 128 up to the
// largest 16-bit value the text is "proprietary-n".
TEST(BACnetNames, ObjectTypesSwitchPrefixAt128) {
  expectTexts(BACnetNames::objectTypeName, {{0, "analog-input"},
                                            {8, "device"},
                                            {19, "multi-state-value"},
                                            {38, "network-security"},
                                            {56, "network-port"},
                                            {59, "lift"},
                                            {60, "object-type-60"},
                                            {127, "object-type-127"},
                                            {128, "proprietary-128"},
                                            {1023, "proprietary-1023"},
                                            {65535, "proprietary-65535"}});
}

// A type without an abbreviation, such as 7 or 9, shows its full name, and unnamed types show
// their fallback text.
TEST(BACnetNames, ObjectTypeAbbreviationsFallBackToTheName) {
  expectTexts(BACnetNames::objectTypeShortName, {{0, "AI"},
                                                 {6, "CAL"},
                                                 {7, "command"},
                                                 {9, "event-enrollment"},
                                                 {10, "FILE"},
                                                 {23, "ACC"},
                                                 {40, "CSV"},
                                                 {56, "NP"},
                                                 {57, "elevator-group"},
                                                 {60, "object-type-60"},
                                                 {200, "proprietary-200"}});
  // Counts the types below 60 whose short name differs from the full name.
  int abbreviated = 0;
  for (std::uint16_t type = 0; type < 60; ++type)
    abbreviated += BACnetNames::objectTypeShortName(type) != BACnetNames::objectTypeName(type);
  EXPECT_EQ(abbreviated, 24);
}

// The short text is the abbreviation or name, a space, then the instance; the largest instance
// shows in full.
TEST(BACnetNames, ObjectShortTextUsesAbbreviationOrName) {
  const std::pair<ObjectID, std::string_view> cases[] = {
      {ObjectID(ObjectType(9), 4), "event-enrollment 4"},
      {ObjectID(ObjectType(0), 4), "AI 4"},
      {ObjectID(ObjectType(8), ObjectID::maxInstance), "DEV 4194303"},
      {ObjectID(ObjectType(200), 0), "proprietary-200 0"}};
  for (const auto& [id, text] : cases) EXPECT_EQ(BACnetNames::objectShortText(id), text);
}

// Full names and abbreviations match in any letter case. Surrounding spaces are not trimmed, a
// space does not stand for a hyphen, and fallback texts such as "object-type-70" or
// "proprietary-128" are not accepted.
TEST(BACnetNames, ObjectTypeFromNameOrAbbreviation) {
  const std::pair<std::string_view, std::optional<std::uint16_t>> cases[] = {{"Analog-Input", 0},
                                                                             {"ai", 0},
                                                                             {"AI", 0},
                                                                             {"LIFT", 59},
                                                                             {"cal", 6},
                                                                             {"calendar", 6},
                                                                             {"Np", 56},
                                                                             {"csv", 40},
                                                                             {"command", 7},
                                                                             {"object-type-70", {}},
                                                                             {" ai", {}},
                                                                             {"analog input", {}},
                                                                             {"", {}},
                                                                             {"proprietary-128", {}}};
  for (const auto& [name, type] : cases) {
    const auto found = BACnetNames::objectType(name);
    EXPECT_EQ(found ? std::optional(found->rawValue) : std::nullopt, type) << "name '" << name << "'";
  }
}

// Below 512, gaps such as 18, 51 and 124 fall back to "property-n"; from 512 the text is
// "proprietary-n".
TEST(BACnetNames, PropertiesSwitchPrefixAt512) {
  expectTexts(BACnetNames::propertyName, {{0, "acked-transitions"},
                                          {17, "notification-class"},
                                          {18, "property-18"},
                                          {19, "controlled-variable-reference"},
                                          {51, "property-51"},
                                          {85, "present-value"},
                                          {95, "property-95"},
                                          {123, "weekly-schedule"},
                                          {124, "property-124"},
                                          {205, "interval-offset"},
                                          {351, "event-message-texts"},
                                          {371, "property-list"},
                                          {511, "property-511"},
                                          {512, "proprietary-512"},
                                          {4194303, "proprietary-4194303"}});
  // 151 of the numbers 0 to 511 have names of their own.
  EXPECT_EQ(entries(BACnetNames::propertyName, 511, "property"), 151);
}

// Names come from two number ranges with unnamed gaps between them, such as 105, 119 and 137.
TEST(BACnetNames, UnitNamesCoverBothTables) {
  expectTexts(BACnetNames::unitName, {{0, "square-meters"},
                                      {62, "degrees-celsius"},
                                      {63, "kelvin"},
                                      {95, "no-units"},
                                      {104, "revolutions-per-minute"},
                                      {105, "units-105"},
                                      {118, "centimeters"},
                                      {119, "units-119"},
                                      {121, "delta-degrees-kelvin"},
                                      {136, "liters-per-hour"},
                                      {137, "units-137"},
                                      {200, "units-200"}});
  EXPECT_EQ(entries(BACnetNames::unitName, 1000, "units"), 115);
}

// Units without a symbol show their name. Unit 95 has the empty symbol, which still counts as
// differing from its name.
TEST(BACnetNames, UnitSymbolsFallBackToTheUnitName) {
  expectTexts(BACnetNames::unitSymbol, {{0, "square-meters"},
                                        {1, "square-feet"},
                                        {2, "mA"},
                                        {4, "\u03A9"},
                                        {35, "W/m\u00B2"},
                                        {62, "\u00B0C"},
                                        {63, "K"},
                                        {64, "\u00B0F"},
                                        {80, "m\u00B3"},
                                        {85, "m\u00B3/s"},
                                        {90, "\u00B0"},
                                        {95, ""},
                                        {104, "rpm"},
                                        {118, "centimeters"},
                                        {119, "units-119"},
                                        {121, "\u0394K"},
                                        {122, "k\u03A9"},
                                        {123, "M\u03A9"},
                                        {136, "l/h"}});
  // The exact octets, so a look-alike character (a Latin K for the kelvin
  // sign, an ohm sign for the Greek omega) is caught.
  EXPECT_EQ(BACnetNames::unitSymbol(4), "\xCE\xA9");
  EXPECT_EQ(BACnetNames::unitSymbol(121), "\xCE\x94K");
  // The literal is split because a hex escape takes every hex digit that follows, so "\xB0C" would
  // read as one escape instead of the degree octets followed by C.
  EXPECT_EQ(BACnetNames::unitSymbol(62),
            "\xC2\xB0"
            "C");
  // Counts the units up to 1000 whose symbol differs from their name.
  int symbols = 0;
  for (std::uint32_t unit = 0; unit <= 1000; ++unit)
    symbols += BACnetNames::unitSymbol(unit) != BACnetNames::unitName(unit);
  EXPECT_EQ(symbols, 51);
}

// Each table is checked at its first entry, its last named entry and the first number past it,
// which gives its prefixed fallback.
TEST(BACnetNames, StateAndStatusTables) {
  expectTexts(BACnetNames::eventStateName, {{0, "normal"}, {5, "life-safety-alarm"}, {6, "event-state-6"}});
  expectTexts(BACnetNames::reliabilityName, {{0, "no-fault-detected"},
                                             {10, "configuration-error"},
                                             {11, "reliability-11"},
                                             {12, "communication-failure"},
                                             {13, "reliability-13"}});
  expectTexts(BACnetNames::systemStatusName,
              {{0, "operational"}, {5, "backup-in-progress"}, {6, "system-status-6"}});
  expectTexts(BACnetNames::segmentationName,
              {{0, "segmented-both"}, {3, "no-segmentation"}, {4, "segmentation-4"}});
  expectTexts(BACnetNames::notifyTypeName, {{0, "alarm"}, {2, "ack-notification"}, {3, "notify-type-3"}});
  // Four names in bit order; setBitNames uses this order to name status flag bits.
  EXPECT_EQ(BACnetNames::statusFlagNames(),
            (std::vector<std::string>{"in-alarm", "fault", "overridden", "out-of-service"}));
}

// Reject reasons fall back even at 255, and error codes have gaps such as 1 and 51 within the
// named range.
TEST(BACnetNames, RejectAbortAndErrorTables) {
  expectTexts(
      BACnetNames::rejectReasonName,
      {{0, "other"}, {9, "unrecognized-service"}, {10, "reject-reason-10"}, {255, "reject-reason-255"}});
  expectTexts(BACnetNames::abortReasonName,
              {{0, "other"}, {4, "segmentation-not-supported"}, {5, "abort-reason-5"}});
  expectTexts(BACnetNames::errorClassName, {{0, "device"}, {7, "communication"}, {8, "error-class-8"}});
  expectTexts(BACnetNames::errorCodeName, {{0, "other"},
                                           {1, "error-code-1"},
                                           {2, "configuration-in-progress"},
                                           {31, "unknown-object"},
                                           {32, "unknown-property"},
                                           {50, "property-is-not-an-array"},
                                           {51, "error-code-51"},
                                           {99, "error-code-99"}});
  // 29 of the error codes 0 to 1000 have names of their own.
  EXPECT_EQ(entries(BACnetNames::errorCodeName, 1000, "error-code"), 29);
}

// Confirmed choices fall back to "service-n" and unconfirmed ones to "unconfirmed-service-n".
TEST(BACnetNames, ServiceChoices) {
  expectTexts(BACnetNames::confirmedServiceName, {{0, "AcknowledgeAlarm"},
                                                  {3, "service-3"},
                                                  {12, "ReadProperty"},
                                                  {14, "ReadPropertyMultiple"},
                                                  {29, "GetEventInformation"},
                                                  {30, "service-30"},
                                                  {255, "service-255"}});
  // 19 of the choices 0 to 255 are named.
  EXPECT_EQ(entries(BACnetNames::confirmedServiceName, 255, "service"), 19);
  expectTexts(BACnetNames::unconfirmedServiceName, {{0, "I-Am"},
                                                    {7, "Who-Has"},
                                                    {8, "Who-Is"},
                                                    {9, "UTCTimeSynchronization"},
                                                    {10, "unconfirmed-service-10"}});
}

// Below 1024, exactly these six property numbers are list properties.
TEST(BACnetNames, ListProperties) {
  for (std::uint32_t property = 0; property < 1024; ++property) {
    const bool list = property == 76 || property == 87 || property == 110 || property == 123 ||
                      property == 131 || property == 371;
    EXPECT_EQ(BACnetNames::isListProperty(property), list) << "property " << property;
  }
}

}  // namespace
}  // namespace bacnet
