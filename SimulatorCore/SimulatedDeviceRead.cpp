// Property lists, property values and ReadProperty.
#include <algorithm>
#include <initializer_list>

#include "BACnetCore/ServiceRecords.hpp"
#include "SimulatorCore/DeviceProperties.hpp"
#include "SimulatorCore/SimulatedDevice.hpp"

namespace simulator {

using bacnet::BACnetValue;
using bacnet::ObjectID;
using bacnet::PropertyID;
using Values = SimulatedDevice::Values;

namespace {

// Builds the list in a fixed order: the nine properties every kind has, then those its families
// add, then propertyList last. For example, an analog kind that is not commandable gets 9 + 2 + 1
// = 12 entries.
std::vector<PropertyID> buildPropertyList(ObjectKind kind) {
  std::vector<PropertyID> list{
      PropertyID::objectIdentifier, PropertyID::objectName,  PropertyID::objectType,
      PropertyID::presentValue,     PropertyID::description, PropertyID::statusFlags,
      PropertyID::eventState,       PropertyID::reliability, PropertyID::outOfService};
  const auto append = [&list](std::initializer_list<PropertyID> more) { list.insert(list.end(), more); };
  if (isAnalog(kind)) append({PropertyID::units, PropertyID::covIncrement});
  // Binary values carry the two texts but no polarity, while binary inputs and outputs carry all
  // three.
  if (isBinary(kind) && kind != ObjectKind::binaryValue) append({PropertyID::polarity});
  if (isBinary(kind)) append({PropertyID::inactiveText, PropertyID::activeText});
  if (isMultiState(kind)) append({PropertyID::numberOfStates, PropertyID::stateText});
  if (isCommandable(kind)) append({PropertyID::priorityArray, PropertyID::relinquishDefault});
  append({PropertyID::propertyList});
  return list;
}

std::span<const PropertyID> objectPropertyList(ObjectKind kind) {
  // Built once, on the first call, with one list per kind indexed by the kind's numeric value. The
  // returned span refers to this static storage, so it stays valid after the call.
  static const auto lists = [] {
    std::array<std::vector<PropertyID>, allObjectKinds.size()> result;
    for (const ObjectKind k : allObjectKinds) result[static_cast<std::size_t>(k)] = buildPropertyList(k);
    return result;
  }();
  return lists[static_cast<std::size_t>(kind)];
}

// The device object's list in the order that a read of propertyList or an expanded all returns it.
// It holds the 23 entries the header promises.
constexpr PropertyID devicePropertyList[] = {
    PropertyID::objectIdentifier,
    PropertyID::objectName,
    PropertyID::objectType,
    PropertyID::systemStatus,
    PropertyID::vendorName,
    PropertyID::vendorIdentifier,
    PropertyID::modelName,
    PropertyID::firmwareRevision,
    PropertyID::applicationSoftwareVersion,
    PropertyID::location,
    PropertyID::description,
    PropertyID::protocolVersion,
    PropertyID::protocolRevision,
    PropertyID::protocolServicesSupported,
    PropertyID::protocolObjectTypesSupported,
    PropertyID::objectList,
    PropertyID::maxAPDULengthAccepted,
    PropertyID::segmentationSupported,
    PropertyID::apduTimeout,
    PropertyID::numberOfAPDURetries,
    PropertyID::deviceAddressBinding,
    PropertyID::databaseRevision,
    PropertyID::propertyList,
};

// The properties whose elements ReadProperty can address by array index.
constexpr PropertyID arrayProperties[] = {PropertyID::objectList, PropertyID::priorityArray,
                                          PropertyID::stateText, PropertyID::propertyList};

// A linear search, run on lists of at most a few dozen entries.
bool contains(std::span<const PropertyID> list, PropertyID property) {
  return std::find(list.begin(), list.end(), property) != list.end();
}

// The lengths of the two bit strings the device object serves.
constexpr std::size_t servicesSupportedBits = 40;
// Each listed bit position indexes a vector of this many bits, so every position set below has to
// be less than the count.
constexpr std::size_t objectTypesSupportedBits = 20;

// A bit string of `count` bits with exactly the listed bits set.
bacnet::BitString bits(std::size_t count, std::initializer_list<std::size_t> set) {
  // All bits start clear, so only the positions in `set` end up true.
  bacnet::BitString result{std::vector<bool>(count, false)};
  for (const std::size_t bit : set) result.bits[bit] = true;
  return result;
}

// Each helper wraps one value as a single-element list, the shape every property value takes here.
Values text(std::string value) {
  return {BACnetValue::makeCharacterString(std::move(value))};
}
Values enumerated(std::uint32_t value) {
  return {BACnetValue::makeEnumerated(value)};
}
Values unsignedValue(std::uint64_t value) {
  return {BACnetValue::makeUnsigned(value)};
}

// The properties that the identifier alone answers, for objects and the device alike.
std::optional<Values> identityValue(ObjectID id, PropertyID property, std::span<const PropertyID> list) {
  // These three answers depend only on the identifier and the list, so the device and every object
  // share them.
  if (property == PropertyID::objectIdentifier) return Values{BACnetValue::makeObjectID(id)};
  if (property == PropertyID::objectType) return enumerated(id.type.rawValue);
  if (property != PropertyID::propertyList) return std::nullopt;
  Values values;
  for (const PropertyID p : list) {
    // The property list leaves out the identifier, name, type and itself. The device's 23 entries
    // therefore read back as 19 enumerated values, and a 12-entry object list reads back as 8.
    if (p == PropertyID::objectIdentifier || p == PropertyID::objectName || p == PropertyID::objectType ||
        p == PropertyID::propertyList)
      continue;
    values.push_back(BACnetValue::makeEnumerated(p.rawValue));
  }
  return values;
}

}  // namespace

// The device's own identifier is checked before the records. Any other identifier without a record
// is outside the database.
std::optional<std::span<const PropertyID>> SimulatedDevice::propertyList(ObjectID id) const {
  if (id == deviceID()) return devicePropertyList;
  if (const Record* record = find(id)) return objectPropertyList(record->definition.kind);
  return std::nullopt;
}

// Identity properties come first, then the object's own record. Once propertyList has succeeded,
// having no record means the identifier is the device's.
std::optional<Values> SimulatedDevice::propertyValue(ObjectID id, PropertyID property) const {
  const auto list = propertyList(id);
  if (!list) return std::nullopt;
  if (auto identity = identityValue(id, property, *list)) return identity;
  if (const Record* record = find(id)) return objectValue(*record, property);
  return deviceValue(property);
}

std::optional<Values> SimulatedDevice::objectValue(const Record& record, PropertyID property) const {
  const SimulatedObject& d = record.definition;
  const Runtime& r = record.runtime;
  // Switches on the raw number, with each identifier's rawValue serving as a constant case label.
  switch (property.rawValue) {
    case PropertyID::presentValue.rawValue:
      // Read through stateOf rather than base, so a read gives the same present value that reports
      // and COV notifications use.
      return Values{d.bacnetValue(stateOf(record).presentValue)};
    case PropertyID::objectName.rawValue:
      return text(d.name);
    case PropertyID::description.rawValue:
      return text(d.description);
    case PropertyID::statusFlags.rawValue:
      return Values{statusFlags(r.outOfService)};
    // Fixed answers, with the same value for every object.
    case PropertyID::eventState.rawValue:   // normal
    case PropertyID::reliability.rawValue:  // no-fault-detected
    case PropertyID::polarity.rawValue:     // normal
      return enumerated(0);
    case PropertyID::outOfService.rawValue:
      return Values{BACnetValue::makeBoolean(r.outOfService)};
    case PropertyID::units.rawValue:
      return enumerated(d.units);
    case PropertyID::covIncrement.rawValue:
      // The increment is held as a double but served as a REAL, so it is narrowed to float.
      return Values{BACnetValue::makeReal(static_cast<float>(r.covIncrement))};
    case PropertyID::inactiveText.rawValue:
      // Fixed texts, the same for every binary object.
      return text("Off");
    case PropertyID::activeText.rawValue:
      return text("On");
    case PropertyID::numberOfStates.rawValue:
      return unsignedValue(d.stateCount());
    case PropertyID::stateText.rawValue: {
      Values values;
      // The texts come back by value, so each one is moved into its character string.
      for (std::string& state : d.effectiveStateTexts())
        values.push_back(BACnetValue::makeCharacterString(std::move(state)));
      return values;
    }
    case PropertyID::priorityArray.rawValue: {
      Values values;
      // Gives one entry per slot in priority order: Null for an empty slot, the value in the
      // object's kind for a set one.
      for (const std::optional<double>& slot : r.priorities)
        values.push_back(slot ? d.bacnetValue(*slot) : BACnetValue::makeNull());
      return values;
    }
    case PropertyID::relinquishDefault.rawValue:
      // Served from base, which for outputs and values holds the relinquish default.
      return Values{d.bacnetValue(r.base)};
    default:
      return std::nullopt;
  }
}

std::optional<Values> SimulatedDevice::deviceValue(PropertyID property) const {
  const DeviceConfiguration& c = configuration_;
  switch (property.rawValue) {
    case PropertyID::objectName.rawValue:
      return text(c.name);
    case PropertyID::description.rawValue:
      return text(c.description);
    case PropertyID::location.rawValue:
      return text(c.location);
    case PropertyID::systemStatus.rawValue:  // operational
      return enumerated(0);
    case PropertyID::vendorName.rawValue:
      return text(std::string(vendorName));
    case PropertyID::vendorIdentifier.rawValue:
      return unsignedValue(vendorIdentifier);
    case PropertyID::modelName.rawValue:
      return text(std::string(modelName));
    case PropertyID::firmwareRevision.rawValue:
    case PropertyID::applicationSoftwareVersion.rawValue:
      return text(version_);
    case PropertyID::protocolVersion.rawValue:
      return unsignedValue(1);
    case PropertyID::protocolRevision.rawValue:
      return unsignedValue(14);
    case PropertyID::protocolServicesSupported.rawValue: {
      // The services always served, and the two the configuration can switch off.
      using Bit = bacnet::ServicesSupported;
      // Starts from the five services always served, then sets the two switchable bits from the
      // configuration, so turning a service off also clears its bit.
      bacnet::BitString services =
          bits(servicesSupportedBits, {Bit::readProperty, Bit::writeProperty, Bit::deviceCommunicationControl,
                                       Bit::reinitializeDevice, Bit::whoIs});
      services.bits[Bit::readPropertyMultiple] = c.supportsReadPropertyMultiple;
      services.bits[Bit::subscribeCOV] = c.supportsCOV;
      return Values{services};
    }
    case PropertyID::protocolObjectTypesSupported.rawValue: {
      using Type = bacnet::ObjectType;
      // Ten object types are marked: the nine kinds the database can hold, and the device.
      return Values{bits(objectTypesSupportedBits,
                         {Type::analogInput.rawValue, Type::analogOutput.rawValue, Type::analogValue.rawValue,
                          Type::binaryInput.rawValue, Type::binaryOutput.rawValue, Type::binaryValue.rawValue,
                          Type::device.rawValue, Type::multiStateInput.rawValue,
                          Type::multiStateOutput.rawValue, Type::multiStateValue.rawValue})};
    }
    case PropertyID::objectList.rawValue: {
      Values values;
      // One slot more than the records, for the device's own identifier at the front.
      values.reserve(records_.size() + 1);
      for (const ObjectID id : objectList()) values.push_back(BACnetValue::makeObjectID(id));
      return values;
    }
    case PropertyID::maxAPDULengthAccepted.rawValue:
      return unsignedValue(c.maxAPDU);
    case PropertyID::segmentationSupported.rawValue:
      return enumerated(bacnet::Segmentation::noSegmentation);
    case PropertyID::apduTimeout.rawValue:
      // Fixed values that do not come from the configuration.
      return unsignedValue(3000);
    case PropertyID::numberOfAPDURetries.rawValue:
      return unsignedValue(3);
    case PropertyID::deviceAddressBinding.rawValue:
      // An empty list: the device keeps no address bindings.
      return Values{};
    case PropertyID::databaseRevision.rawValue:
      return unsignedValue(c.databaseRevision);
    default:
      return std::nullopt;
  }
}

// A lower bound only, without the ACK's own tags. For example, 3 objects give 5 * (3 + 1) = 20
// octets for the object list, and the state texts "Off" and "On" give (2 + 3) + (2 + 2) = 9.
std::size_t SimulatedDevice::valueLengthAtLeast(ObjectID id,
                                                const bacnet::PropertyReference& reference) const {
  // An indexed read returns a single element, which longArrayElement serves without building the
  // array, so nothing large is at stake.
  if (reference.arrayIndex) return 0;
  // An object identifier is application-tagged in 5 octets.
  constexpr std::size_t objectIDLength = 5;
  if (reference.property == PropertyID::objectList && id == deviceID()) {
    return objectIDLength * (records_.size() + 1);
  }
  const Record* record = find(id);
  // Only the object list and a multi-state object's state texts grow with the database or the
  // user's texts. Every other property reports 0.
  if (reference.property != PropertyID::stateText || !record || !isMultiState(record->definition.kind))
    return 0;
  // A character string takes a tag octet and a character-set octet besides its text.
  std::size_t length = 0;
  for (std::size_t n = 1; n <= record->definition.stateCount(); ++n) {
    length += 2 + record->definition.effectiveStateText(n).size();
  }
  return length;
}

// Index 1 is the device's identifier, and index n above that is records_[n - 2]. With 3 records,
// index 0 gives 4, index 4 gives records_[2], and index 5 gives invalid-array-index.
std::optional<std::variant<Values, bacnet::RequestFailure>> SimulatedDevice::longArrayElement(
    ObjectID id, PropertyID property, std::uint32_t arrayIndex) const {
  const Record* record = find(id);
  std::size_t length = 0;
  if (property == PropertyID::objectList && id == deviceID()) {
    length = records_.size() + 1;
  } else if (property == PropertyID::stateText && record && isMultiState(record->definition.kind)) {
    length = record->definition.stateCount();
  } else {
    return std::nullopt;
  }
  if (arrayIndex == 0) return unsignedValue(length);
  if (arrayIndex > length) return deviceerror::invalidArrayIndex;
  // A record here means the state-text branch was taken, which relies on the device's identifier
  // having no record. State texts are numbered from 1, as in valueLengthAtLeast.
  if (record) return text(std::string(record->definition.effectiveStateText(arrayIndex)));
  const ObjectID element = arrayIndex == 1 ? deviceID() : records_[arrayIndex - 2].id;
  return Values{BACnetValue::makeObjectID(element)};
}

// Checks run in a fixed order: unknown object, then a property the kind lacks, then the cheap
// element path, then the full value, then the array checks.
std::variant<Values, bacnet::RequestFailure> SimulatedDevice::readProperty(
    ObjectID id, PropertyID property, std::optional<std::uint32_t> arrayIndex) const {
  const auto list = propertyList(id);
  if (!list) return deviceerror::unknownObject;
  if (!contains(*list, property)) return deviceerror::unknownProperty;
  // One element of an array as long as the database or the user's texts costs no more
  // than the element.
  if (arrayIndex) {
    if (auto element = longArrayElement(id, property, *arrayIndex)) return std::move(*element);
  }
  std::optional<Values> values = propertyValue(id, property);
  if (!values) return deviceerror::unknownProperty;
  if (!arrayIndex) return std::move(*values);
  // An index on a property the object has but that is not an array fails only after its value has
  // been built.
  if (!contains(arrayProperties, property)) return deviceerror::propertyIsNotAnArray;
  // Index 0 is the array's length. Otherwise index i is element i - 1, so priorityArray index 3
  // returns the slot for priority 3.
  if (*arrayIndex == 0) return unsignedValue(values->size());
  if (*arrayIndex > values->size()) return deviceerror::invalidArrayIndex;
  return Values{std::move((*values)[*arrayIndex - 1])};
}

}  // namespace simulator
