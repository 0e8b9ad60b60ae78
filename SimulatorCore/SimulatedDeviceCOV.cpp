// COV subscriptions and the notifications that are due.
#include <algorithm>
#include <cmath>
#include <limits>

#include "SimulatorCore/DeviceProperties.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {

using bacnet::PropertyID;
using bacnet::PropertyResult;
using bacnet::RequestFailure;

namespace {

bool isDue(const SimulatedDevice::Subscription& subscription, const SimulatedObject& definition,
           const SimulatedDevice::Runtime& runtime, double presentValue) {
  const double last = subscription.lastValue;
  if (std::isnan(last) || runtime.outOfService != subscription.lastOutOfService) return true;
  // An analog value is compared with the last notified one, not the last seen, so a
  // value that creeps is notified once the steps add up to the increment.
  if (isAnalog(definition.kind) && runtime.covIncrement > 0)
    return std::abs(presentValue - last) >= runtime.covIncrement;
  return presentValue != last;
}

// Seconds to the end of the lifetime, halves rounded away from zero; 0 for an indefinite one.
std::uint32_t timeRemaining(const std::optional<SimulatedDevice::Date>& expires, SimulatedDevice::Date now) {
  if (!expires) return 0;
  const double seconds = std::round(std::chrono::duration<double>(*expires - now).count());
  return static_cast<std::uint32_t>(std::clamp(seconds, 0.0, 4294967295.0));
}

}  // namespace

std::optional<RequestFailure> SimulatedDevice::subscribeCOV(const bacnet::COVSubscription& request,
                                                            const Subscriber& subscriber, Date now) {
  const Record* record = find(request.object);
  if (!record) return deviceerror::unknownObject;
  const auto removed = std::erase_if(subscriptions_, [&](const Subscription& s) {
    return s.processID == request.processID && s.object == request.object && s.subscriber == subscriber;
  });
  if (removed > 0) subscriptionsChanged();
  if (request.isCancellation()) return std::nullopt;
  if (subscriptions_.size() >= maxSubscriptions) return deviceerror::covSubscriptionFailed;
  std::optional<Date> expires;
  if (request.lifetime && *request.lifetime != 0)
    expires = later(now, std::chrono::seconds(*request.lifetime));
  subscriptions_.push_back({request.processID, request.object, subscriber, request.confirmed.value_or(false),
                            expires, std::numeric_limits<double>::quiet_NaN(), record->runtime.outOfService});
  subscriptionsChanged();
  return std::nullopt;
}

std::vector<PendingNotification> SimulatedDevice::pendingNotifications(Date now) {
  // Nothing new, nothing touched and nothing run out since the last look: nothing is due.
  const bool expiring = nextExpiry_ && *nextExpiry_ <= now;
  if (!subscriptionsMayBeDue_ && !expiring) return {};
  if (expiring) {
    std::erase_if(subscriptions_, [now](const Subscription& s) { return s.expires && *s.expires <= now; });
    subscriptionsChanged();
  }
  subscriptionsMayBeDue_ = false;
  std::vector<PendingNotification> pending;
  for (Subscription& subscription : subscriptions_) {
    const Record* record = find(subscription.object);
    if (!record) continue;
    const double presentValue = stateOf(*record).presentValue;
    const bool outOfService = record->runtime.outOfService;
    if (!isDue(subscription, record->definition, record->runtime, presentValue)) continue;
    subscription.lastValue = presentValue;
    subscription.lastOutOfService = outOfService;
    bacnet::COVNotification notification{
        subscription.processID,
        deviceID(),
        subscription.object,
        timeRemaining(subscription.expires, now),
        {PropertyResult{{PropertyID::presentValue, std::nullopt},
                        Values{record->definition.bacnetValue(presentValue)}},
         PropertyResult{{PropertyID::statusFlags, std::nullopt}, Values{statusFlags(outOfService)}}},
    };
    pending.push_back({subscription.subscriber, subscription.confirmed, std::move(notification)});
  }
  return pending;
}

}  // namespace simulator
