#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BACnetCore/BACnetDate.hpp"
#include "BACnetCore/BitString.hpp"

namespace bacnet {

// One entry of a trend log's buffer, as a ReadRange-ACK carries it.
struct LogRecord {
  // What was logged: a value of one of the standard's kinds, a status change or a failure.
  struct Datum {
    struct LogStatus {
      BitString bits;
      friend bool operator==(const LogStatus&, const LogStatus&) = default;
    };
    struct Boolean {
      bool value = false;
      friend bool operator==(const Boolean&, const Boolean&) = default;
    };
    struct Real {
      float value = 0;
      friend bool operator==(const Real&, const Real&) = default;
    };
    struct Enumerated {
      std::uint32_t value = 0;
      friend bool operator==(const Enumerated&, const Enumerated&) = default;
    };
    struct Unsigned {
      std::uint64_t value = 0;
      friend bool operator==(const Unsigned&, const Unsigned&) = default;
    };
    struct Signed {
      std::int64_t value = 0;
      friend bool operator==(const Signed&, const Signed&) = default;
    };
    struct Bits {
      BitString bits;
      friend bool operator==(const Bits&, const Bits&) = default;
    };
    struct Failure {
      std::uint32_t errorClass = 0;
      std::uint32_t errorCode = 0;
      friend bool operator==(const Failure&, const Failure&) = default;
    };
    struct TimeChange {
      float seconds = 0;
      friend bool operator==(const TimeChange&, const TimeChange&) = default;
    };
    struct Null {
      friend bool operator==(const Null&, const Null&) = default;
    };
    struct Other {
      friend bool operator==(const Other&, const Other&) = default;
    };

    using Variant = std::variant<LogStatus, Boolean, Real, Enumerated, Unsigned, Signed, Bits, Failure,
                                 TimeChange, Null, Other>;
    Variant value;

    // Boolean (1 or 0), real, enumerated, unsigned and signed as a number; none for the rest.
    std::optional<double> numericValue() const;
    std::string displayText() const;

    friend bool operator==(const Datum&, const Datum&) = default;
  };

  BACnetDate date;
  BACnetTime time;
  Datum datum;
  std::optional<BitString> statusFlags;

  // The record's date and time in a zone `utcOffset` ahead of UTC; none when a
  // field is unspecified or out of range (the weekday is not used).
  std::optional<std::chrono::system_clock::time_point> timestampDate(std::chrono::seconds utcOffset) const;

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

// Records read by position from a trend log.
struct LogRange {
  std::vector<LogRecord> records;
  bool moreItems = false;

  friend bool operator==(const LogRange&, const LogRange&) = default;
};

std::ostream& operator<<(std::ostream& os, const LogRecord::Datum& datum);
std::ostream& operator<<(std::ostream& os, const LogRecord& record);
std::ostream& operator<<(std::ostream& os, const LogRange& range);

}  // namespace bacnet
