/*
 * Keeps the device's COV subscriptions and decides which of them owe a notification. subscribe()
 * first removes any subscription with the same process, object and subscriber, then appends a new
 * one unless the request cancels. Every addition or removal goes through changed(), which raises
 * mayBeDue_ and recomputes the earliest expiry. pendingNotifications() does no work unless that
 * flag is up or that expiry has passed. Otherwise it drops expired subscriptions, asks the
 * caller's lookup for each object's current state, and records what it notified so that later
 * looks compare against it.
 */
#include "SimulatorCore/COVSubscriptions.hpp"

#include <algorithm>
#include <cmath>

#include "SimulatorCore/DeviceProperties.hpp"

namespace simulator {

using bacnet::PropertyID;
using bacnet::PropertyResult;
using bacnet::RequestFailure;
using Values = std::vector<bacnet::BACnetValue>;

namespace {

bool isDue(const COVSubscriptions::Subscription& subscription, const COVSubscriptions::Watched& object) {
  const double last = subscription.lastValue;
  // A NaN last value means nothing was notified yet, so the first look always notifies. A change
  // in the out-of-service flag notifies whatever the value did.
  if (std::isnan(last) || object.outOfService != subscription.lastOutOfService) return true;
  // An analog value is compared with the last notified one, not the last seen, so a
  // value that creeps is notified once the steps add up to the increment.
  if (isAnalog(object.definition->kind) && object.covIncrement > 0)
    return std::abs(object.presentValue - last) >= object.covIncrement;
  // Non-analog kinds, and analog ones without a positive increment, notify on any change at all.
  return object.presentValue != last;
}

// Seconds to the end of the lifetime, halves rounded away from zero; 0 for an indefinite one.
std::uint32_t timeRemaining(const std::optional<COVSubscriptions::Date>& expires,
                            COVSubscriptions::Date now) {
  if (!expires) return 0;
  // Rounding example: 90.5 s left gives 91.
  const double seconds = std::round(std::chrono::duration<double>(*expires - now).count());
  // An end already past gives a negative count, which clamps to 0, and the upper bound keeps the
  // cast within uint32_t.
  return static_cast<std::uint32_t>(std::clamp(seconds, 0.0, 4294967295.0));
}

}  // namespace

std::optional<RequestFailure> COVSubscriptions::subscribe(const bacnet::COVSubscription& request,
                                                          const Subscriber& subscriber, Date now,
                                                          bool outOfService) {
  // Removing first lets a renewal at the limit free its own slot: with 64 held, the renewed one
  // leaves 63, so the check below passes.
  const auto removed = std::erase_if(subscriptions_, [&](const Subscription& s) {
    return s.processID == request.processID && s.object == request.object && s.subscriber == subscriber;
  });
  if (removed > 0) changed();
  // A cancellation that matched nothing also succeeds.
  if (request.isCancellation()) return std::nullopt;
  if (subscriptions_.size() >= maxSubscriptions) return deviceerror::covSubscriptionFailed;
  std::optional<Date> expires;
  // An absent lifetime or a lifetime of 0 leaves expires empty, which makes the subscription
  // indefinite.
  if (request.lifetime && *request.lifetime != 0)
    expires = later(now, std::chrono::seconds(*request.lifetime));
  subscriptions_.push_back({request.processID, request.object, subscriber, request.confirmed.value_or(false),
                            expires, std::numeric_limits<double>::quiet_NaN(), outOfService});
  changed();
  return std::nullopt;
}

std::vector<PendingNotification> COVSubscriptions::pendingNotifications(Date now, bacnet::ObjectID device,
                                                                        const Lookup& lookup) {
  // Nothing new, nothing changed and nothing run out since the last look: nothing is due.
  const bool expiring = nextExpiry_ && *nextExpiry_ <= now;
  // Cheap exit: without a new subscription, a changed object or a passed expiry, no comparison can
  // come out differently.
  if (!mayBeDue_ && !expiring) return {};
  if (expiring) {
    // Removes every expired subscription, not only the earliest. changed() then finds the next
    // expiry.
    std::erase_if(subscriptions_, [now](const Subscription& s) { return s.expires && *s.expires <= now; });
    changed();
  }
  // Lowered before the walk. A subscription whose object the lookup misses is not looked at again
  // until something changes, is added or expires.
  mayBeDue_ = false;
  std::vector<PendingNotification> pending;
  for (Subscription& subscription : subscriptions_) {
    const auto object = lookup(subscription.object);
    if (!object || !isDue(subscription, *object)) continue;
    // The values notified become the baseline, so the analog increment is measured from them.
    subscription.lastValue = object->presentValue;
    subscription.lastOutOfService = object->outOfService;
    bacnet::COVNotification notification{
        subscription.processID,
        device,
        subscription.object,
        timeRemaining(subscription.expires, now),
        {PropertyResult{{PropertyID::presentValue, std::nullopt},
                        Values{object->definition->bacnetValue(object->presentValue)}},
         PropertyResult{{PropertyID::statusFlags, std::nullopt}, Values{statusFlags(object->outOfService)}}},
    };
    pending.push_back({subscription.subscriber, subscription.confirmed, std::move(notification)});
  }
  return pending;
}

void COVSubscriptions::objectChanged() {
  // With no subscriptions nothing can be due, so the flag stays down.
  if (!subscriptions_.empty()) mayBeDue_ = true;
}

void COVSubscriptions::keepObjects(const std::function<bool(bacnet::ObjectID)>& kept) {
  const auto gone = std::erase_if(subscriptions_, [&kept](const Subscription& s) { return !kept(s.object); });
  if (gone > 0) changed();
}

void COVSubscriptions::clear() {
  if (subscriptions_.empty()) return;
  subscriptions_.clear();
  changed();
}

void COVSubscriptions::changed() {
  mayBeDue_ = true;
  nextExpiry_.reset();
  for (const Subscription& subscription : subscriptions_) {
    // A full walk with at most 64 entries. Subscriptions without an end never set the earliest
    // expiry.
    if (subscription.expires && (!nextExpiry_ || *subscription.expires < *nextExpiry_))
      nextExpiry_ = subscription.expires;
  }
}

}  // namespace simulator
