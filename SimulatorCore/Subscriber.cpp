/*
 * Prints a subscriber as its endpoint, followed by its routed network when it has one, and a
 * pending notification as its kind, content and subscriber.
 */
#include "SimulatorCore/Subscriber.hpp"

#include <ostream>

namespace simulator {

std::ostream& operator<<(std::ostream& out, const Subscriber& subscriber) {
  out << subscriber.endpoint;
  if (subscriber.network) out << " via " << *subscriber.network;
  return out;
}

std::ostream& operator<<(std::ostream& out, const PendingNotification& pending) {
  return out << (pending.confirmed ? "confirmed " : "unconfirmed ") << pending.notification << " to "
             << pending.subscriber;
}

}  // namespace simulator
