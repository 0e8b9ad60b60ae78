#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BACnetValue.hpp"
#include "BACnetCore/DeviceManagement.hpp"
#include "BACnetCore/ObjectID.hpp"
#include "BACnetCore/PropertyID.hpp"
#include "BACnetCore/RequestFailure.hpp"
#include "BACnetCore/ServiceRecords.hpp"
#include "SimulatorCore/COVSubscriptions.hpp"
#include "SimulatorCore/CommunicationControl.hpp"
#include "SimulatorCore/DeviceConfiguration.hpp"
#include "SimulatorCore/ObjectState.hpp"
#include "SimulatorCore/SimulatedObject.hpp"
#include "SimulatorCore/Subscriber.hpp"

namespace simulator {

// The BACnet device the application pretends to be: one device object plus the user's
// objects, each with its live runtime record, and the answers to the requests it serves. It
// owns its COV subscriptions and its communication control and reaches them only through
// their own surfaces. It never throws: operations answer with a value, nothing, or a
// RequestFailure that the engine turns into an Error PDU. It has no timer and no lock; only
// the engine's queue uses it, and callers pass the current date where time matters.
//
// The device keeps track of what changed: every operation that may change an object's
// runtime marks that object, and takeStateChanges() looks at the marked objects only, so
// reporting after a request, an edit or a tick costs in proportion to what it touched,
// not to the size of the database. Each mark also tells the subscriptions, which look at
// themselves only when one is new, an object changed or one may have run out.
class SimulatedDevice {
 public:
  using Date = std::chrono::system_clock::time_point;
  using Values = std::vector<bacnet::BACnetValue>;
  using Mode = CommunicationControl::Mode;
  using Subscription = COVSubscriptions::Subscription;

  static constexpr std::uint32_t vendorIdentifier = 999;
  static constexpr std::string_view vendorName = "Velquor";
  static constexpr std::string_view modelName = "Korvane";
  static constexpr std::size_t maxSubscriptions = COVSubscriptions::maxSubscriptions;
  static constexpr std::string_view defaultVersion = "1.0";

  // The live state of one object.
  struct Runtime {
    // The present value of an input, the relinquish default of an output or value;
    // always fitted to the kind.
    double base = 0;
    // Slot i is command priority i + 1.
    std::array<std::optional<double>, 16> priorities{};
    bool outOfService = false;
    double covIncrement = 0;

    friend bool operator==(const Runtime&, const Runtime&) = default;
  };

  SimulatedDevice(DeviceConfiguration configuration, std::vector<SimulatedObject> objects);

  // Rebuilds the database: the first object of an identifier wins, surviving objects keep
  // their runtime (refitted), and subscriptions to objects that left are dropped. When the
  // objects keep their identifiers and order, only changed definitions are replaced.
  void update(DeviceConfiguration configuration, std::vector<SimulatedObject> objects);

  // The objects whose state differs from the one this call last gave for them (every
  // object the first time, and every object that joined since), with that state, in no
  // particular order; they count as given from now on. Objects that left are forgotten.
  std::vector<std::pair<bacnet::ObjectID, ObjectState>> takeStateChanges();

  const DeviceConfiguration& configuration() const { return configuration_; }
  // The firmware revision and application software version.
  const std::string& version() const { return version_; }
  void setVersion(std::string version) { version_ = std::move(version); }

  bacnet::ObjectID deviceID() const { return configuration_.objectID(); }
  // The device object's identifier followed by the objects in object-list order.
  std::vector<bacnet::ObjectID> objectList() const;
  const SimulatedObject* definition(bacnet::ObjectID id) const;
  const Runtime* runtime(bacnet::ObjectID id) const;

  std::optional<double> presentValue(bacnet::ObjectID id) const;
  std::optional<ObjectState> state(bacnet::ObjectID id) const;
  std::unordered_map<bacnet::ObjectID, ObjectState> states() const;

  // The device's 23 properties, an object's list by its kind, or none outside the database.
  std::optional<std::span<const bacnet::PropertyID>> propertyList(bacnet::ObjectID id) const;
  std::variant<Values, bacnet::RequestFailure> readProperty(bacnet::ObjectID id, bacnet::PropertyID property,
                                                            std::optional<std::uint32_t> arrayIndex) const;
  // None when the object or the property has no value; whether the object's kind has the
  // property is for its property list to say.
  std::optional<Values> propertyValue(bacnet::ObjectID id, bacnet::PropertyID property) const;

  // Sets the object's own value, fitted to its kind, unless a simulation sets it and the object is
  // out of service.
  void setValue(double value, bacnet::ObjectID id, ValueSource source);
  void setOutOfService(ServiceState state, bacnet::ObjectID id);
  void clearPriorities(bacnet::ObjectID id);

  std::optional<bacnet::RequestFailure> writeProperty(const bacnet::WriteRequest& request);
  // A written value as the object's number, or why it cannot be taken.
  static std::variant<double, bacnet::RequestFailure> convertWrittenValue(const bacnet::BACnetValue& value,
                                                                          const SimulatedObject& definition);

  std::optional<bacnet::RequestFailure> communicationControl(
      const bacnet::DeviceCommunicationControl& request, Date now);
  // The mode in force, after ending a time limit that has run out.
  Mode currentCommunicationMode(Date now) { return communication_.current(now); }
  Mode communicationMode() const { return communication_.mode(); }
  std::optional<Date> communicationRestored() const { return communication_.restored(); }
  void enableCommunication() { communication_.enable(); }
  // Releases every command and subscription and enables communication.
  std::optional<bacnet::RequestFailure> reinitialize(const bacnet::ReinitializeDevice& request);

  // The device's answer to one confirmed request, and what it did besides.
  struct Answer {
    bacnet::APDU reply;
    std::optional<bacnet::WriteRequest> written;                 // a WriteProperty that succeeded
    std::optional<bacnet::ReinitializeDevice::State> restarted;  // a ReinitializeDevice that succeeded
    // False for a segmented request, whose Abort is all that happens: no flush follows.
    bool changes = true;
  };

  // Answers a confirmed request from `from` (the reply endpoint and network): the services
  // switched off by the configuration are rejected, the wildcard device stands for this
  // one, a lone all, required or optional expands to the property list, and a ComplexACK
  // that exceeds the reply limit (the smaller of the configured maximum and the client's)
  // becomes an Abort, as does every segmented request. A ComplexACK is given up as soon as
  // it is seen not to fit, so the work of a read is bounded by what the reply may hold.
  Answer answer(const bacnet::APDU::ConfirmedRequest& request, const Subscriber& from, Date now);
  // The I-Am that answers a Who-Is whose limits include this device; none otherwise, and
  // none for service data that do not decode.
  std::optional<bacnet::APDU> answerWhoIs(const bacnet::APDU::UnconfirmedRequest& request) const;

  std::optional<bacnet::RequestFailure> subscribeCOV(const bacnet::COVSubscription& request,
                                                     const Subscriber& subscriber, Date now);
  // Drops expired subscriptions, then gives the notifications that are due, in
  // subscription order, and marks their values as notified.
  std::vector<PendingNotification> pendingNotifications(Date now);
  const std::vector<Subscription>& subscriptions() const { return subscriptions_.list(); }
  std::size_t subscriptionCount() const { return subscriptions_.size(); }

 private:
  struct Record {
    bacnet::ObjectID id;
    SimulatedObject definition;
    Runtime runtime;
    // The state that takeStateChanges() last gave; none before the first time.
    std::optional<ObjectState> reported;
    // Listed in `touched_`: the runtime may have changed since the last takeStateChanges().
    bool touched = false;
  };

  static ObjectState stateOf(const Record& record);
  const Record* find(bacnet::ObjectID id) const;
  Record* find(bacnet::ObjectID id);
  // Marks the record as possibly changed, for the report and for the subscriptions.
  void touch(Record& record);
  void updateInPlace(std::vector<SimulatedObject>& objects);
  void rebuild(std::vector<SimulatedObject>& objects);
  std::optional<Values> objectValue(const Record& record, bacnet::PropertyID property) const;
  // The octets that the values of `reference` encode to at least, where a read would succeed
  // and they grow with the database or the user's texts (the object list, state texts); 0
  // otherwise. An answer that cannot hold them stops before building them.
  std::size_t valueLengthAtLeast(bacnet::ObjectID id, const bacnet::PropertyReference& reference) const;
  // One element (index 0: the length) of the object list or of a state-text array, read
  // without building the array; none for other properties.
  std::optional<std::variant<Values, bacnet::RequestFailure>> longArrayElement(
      bacnet::ObjectID id, bacnet::PropertyID property, std::uint32_t arrayIndex) const;
  std::optional<Values> deviceValue(bacnet::PropertyID property) const;
  std::optional<bacnet::RequestFailure> writeRecord(const bacnet::WriteRequest& request,
                                                    std::span<const bacnet::PropertyID> list, Record* record);
  std::optional<bacnet::RequestFailure> writePresentValue(Record& record, const bacnet::BACnetValue& value,
                                                          std::optional<std::uint8_t> priority);

  DeviceConfiguration configuration_;
  std::string version_{defaultVersion};
  std::vector<Record> records_;                              // in object-list order
  std::unordered_map<bacnet::ObjectID, std::size_t> index_;  // identifier to position in records_
  std::vector<std::size_t> touched_;                         // positions in records_, each once
  COVSubscriptions subscriptions_;
  CommunicationControl communication_;
};

}  // namespace simulator
