/*
 * Turns a trend-log record into numbers, text and a clock time. Both of Datum's views switch on
 * the variant's alternative: numericValue gives a number only for the scalar kinds, and
 * displayText names every kind, using the value formatter for reals and bit strings. timestampDate
 * reads the record's BACnet date and time as local time in a given zone and shifts it to UTC, and
 * the stream operators build on displayText.
 */
#include "BACnetCore/LogRecord.hpp"

#include <ostream>

#include "BACnetCore/BACnetNames.hpp"
#include "BACnetCore/NumberText.hpp"
#include "BACnetCore/TextUtils.hpp"
#include "BACnetCore/ValueFormatter.hpp"

namespace bacnet {

namespace {

// Reals and bit strings read as they do everywhere else in the log.
std::string realText(float value) {
  return ValueFormatter::describe(BACnetValue::makeReal(value));
}

std::string logStatusText(const BitString& status) {
  // These are the names of the first three status bits, in bit order.
  static constexpr const char* names[] = {"log-disabled", "buffer-purged", "log-interrupted"};
  return setBitNames(status.bits, names, "log-enabled");
}

}  // namespace

std::optional<double> LogRecord::Datum::numericValue() const {
  if (const auto* d = std::get_if<Boolean>(&value)) return d->value ? 1.0 : 0.0;
  if (const auto* d = std::get_if<Real>(&value)) return d->value;
  if (const auto* d = std::get_if<Enumerated>(&value)) return d->value;
  // Values above 2^53 round to the nearest double here.
  if (const auto* d = std::get_if<Unsigned>(&value)) return static_cast<double>(d->value);
  if (const auto* d = std::get_if<Signed>(&value)) return static_cast<double>(d->value);
  return std::nullopt;
}

std::string LogRecord::Datum::displayText() const {
  struct Visitor {
    std::string operator()(const LogStatus& d) const { return logStatusText(d.bits); }
    std::string operator()(const Boolean& d) const { return d.value ? "true" : "false"; }
    std::string operator()(const Real& d) const { return realText(d.value); }
    std::string operator()(const Enumerated& d) const { return decimal(d.value); }
    std::string operator()(const Unsigned& d) const { return decimal(d.value); }
    std::string operator()(const Signed& d) const { return decimal(d.value); }
    std::string operator()(const Bits& d) const {
      return ValueFormatter::describe(BACnetValue::makeBitString(d.bits));
    }
    std::string operator()(const Failure& d) const {
      return BACnetNames::errorClassName(d.errorClass) + ", " + BACnetNames::errorCodeName(d.errorCode);
    }
    std::string operator()(const TimeChange& d) const { return "time-change " + realText(d.seconds) + " s"; }
    std::string operator()(const Null&) const { return "null"; }
    std::string operator()(const Other&) const { return "…"; }
  };
  return std::visit(Visitor{}, value);
}

std::optional<std::chrono::system_clock::time_point> LogRecord::timestampDate(
    std::chrono::seconds utcOffset) const {
  // Year 255 is the unspecified year; any hour, minute, second, month or day outside its range,
  // including unspecified values, gives no time point.
  if (date.year == 255 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31 ||
      time.hour > 23 || time.minute > 59 || time.second > 59) {
    return std::nullopt;
  }
  using namespace std::chrono;
  // A day beyond the month's end rolls over into the next month, as a lenient calendar does.
  const sys_days firstOfMonth = year(1900 + date.year) / month(date.month) / 1;
  // A hundredths field of 100 or more counts as zero rather than failing. For example, day 31 of a
  // 30-day month is the month's first plus 30 days, which is the first of the next month.
  const auto localTime = firstOfMonth + days(date.day - 1) + hours(time.hour) + minutes(time.minute) +
                         seconds(time.second) +
                         milliseconds(time.hundredths < 100 ? time.hundredths * 10 : 0);
  // Subtracting the offset turns local time into UTC: with utcOffset 3600 s, 12:00 local becomes
  // 11:00 UTC.
  return time_point_cast<system_clock::duration>(localTime - utcOffset);
}

std::ostream& operator<<(std::ostream& os, const LogRecord::Datum& datum) {
  return os << datum.displayText();
}

std::ostream& operator<<(std::ostream& os, const LogRecord& record) {
  os << "LogRecord{" << record.date << ' ' << record.time << ", " << record.datum;
  if (record.statusFlags) os << ", flags " << *record.statusFlags;
  return os << '}';
}

std::ostream& operator<<(std::ostream& os, const LogRange& range) {
  os << "LogRange{";
  for (const LogRecord& record : range.records) os << record << ", ";
  // Every record is followed by a comma, then "more" or "last" according to moreItems.
  return os << (range.moreItems ? "more" : "last") << '}';
}

}  // namespace bacnet
