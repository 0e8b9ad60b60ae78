// COV subscriptions: the device finds the objects, its subscriptions decide what is due.
#include "SimulatorCore/DeviceProperties.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {

using bacnet::RequestFailure;

// Fails with unknown-object when the identifier has no record. Otherwise the subscriptions decide
// the rest, given the object's current out-of-service flag as the starting state.
std::optional<RequestFailure> SimulatedDevice::subscribeCOV(const bacnet::COVSubscription& request,
                                                            const Subscriber& subscriber, Date now) {
  const Record* record = find(request.object);
  if (!record) return deviceerror::unknownObject;
  return subscriptions_.subscribe(request, subscriber, now, record->runtime.outOfService);
}

std::vector<PendingNotification> SimulatedDevice::pendingNotifications(Date now) {
  return subscriptions_.pendingNotifications(
      now, deviceID(), [this](bacnet::ObjectID id) -> std::optional<COVSubscriptions::Watched> {
        const Record* record = find(id);
        if (!record) return std::nullopt;
        return COVSubscriptions::Watched{&record->definition, stateOf(*record).presentValue,
                                         record->runtime.outOfService, record->runtime.covIncrement};
      });
}

}  // namespace simulator
