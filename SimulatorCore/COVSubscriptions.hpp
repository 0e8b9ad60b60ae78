#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/RequestFailure.hpp"
#include "BACnetCore/ServiceRecords.hpp"
#include "SimulatorCore/SimulatedObject.hpp"
#include "SimulatorCore/Subscriber.hpp"

namespace simulator {

// The device's COV subscriptions, in creation order, and which of them are due. They know
// nothing of the object database: whoever owns them says when an object may have changed
// and, while they look for due notifications, what a watched object is like now.
//
// Looking costs nothing when nothing happened: the subscriptions are walked only when one is
// new, an object changed since the last look, or one may have run out.
class COVSubscriptions {
 public:
  using Date = std::chrono::system_clock::time_point;

  static constexpr std::size_t maxSubscriptions = 64;

  // One COV subscription; identified by process, object and subscriber.
  struct Subscription {
    std::uint32_t processID = 0;
    bacnet::ObjectID object;
    Subscriber subscriber;
    bool confirmed = false;
    std::optional<Date> expires;  // none: indefinite
    // The present value last notified; not-a-number until the first notification.
    double lastValue = std::numeric_limits<double>::quiet_NaN();
    bool lastOutOfService = false;
  };

  // A watched object as it is at the moment of the look.
  struct Watched {
    const SimulatedObject* definition;  // its kind, and how its value is served
    double presentValue;
    bool outOfService;
    double covIncrement;  // the increment in force
  };
  // The watched object with this identifier, or none when it is not in the database.
  using Lookup = std::function<std::optional<Watched>(bacnet::ObjectID)>;

  // Subscribes, renews or cancels for an object the caller found in its database;
  // `outOfService` is that object's flag now. A renewal replaces the subscription it renews
  // and moves to the end.
  std::optional<bacnet::RequestFailure> subscribe(const bacnet::COVSubscription& request,
                                                  const Subscriber& subscriber, Date now, bool outOfService);
  // Drops expired subscriptions, then gives the notifications that are due, in subscription
  // order, from `device`, and marks their values as notified. Subscriptions whose object
  // `lookup` does not find are skipped.
  std::vector<PendingNotification> pendingNotifications(Date now, bacnet::ObjectID device,
                                                        const Lookup& lookup);

  // An object may have changed: the next look must not be skipped.
  void objectChanged();
  // Drops the subscriptions to objects that `kept` refuses; the others keep their order.
  void keepObjects(const std::function<bool(bacnet::ObjectID)>& kept);
  void clear();

  const std::vector<Subscription>& list() const { return subscriptions_; }
  std::size_t size() const { return subscriptions_.size(); }

 private:
  // After subscriptions were added or removed: the next look must not be skipped.
  void changed();

  std::vector<Subscription> subscriptions_;  // in creation order
  // Whether a subscription may be due: one is new, or an object changed since the last look.
  // Expiry is the other reason to look, at `nextExpiry_`.
  bool mayBeDue_ = false;
  std::optional<Date> nextExpiry_;  // the earliest end of a subscription's lifetime
};

}  // namespace simulator
