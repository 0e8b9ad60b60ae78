/*
 * Sorts request failures into the groups callers react to: too large, unsupported service, or
 * unknown object or property. It also renders any failure case as short text.
 */
#include "BACnetCore/RequestFailure.hpp"

#include <ostream>

#include "BACnetCore/NumberText.hpp"

namespace bacnet {

bool RequestFailure::isTooLarge() const {
  // Only a Reject or an Abort can mean too large. as<>() yields null for the other cases, so they
  // fall through to false.
  if (const auto* r = as<Reject>()) return r->reason == rejectBufferOverflow;
  if (const auto* a = as<Abort>()) {
    return a->reason == abortBufferOverflow || a->reason == abortSegmentationNotSupported;
  }
  return false;
}

bool RequestFailure::isUnsupportedService() const {
  if (const auto* r = as<Reject>()) return r->reason == rejectUnrecognizedService;
  if (const auto* e = as<Error>()) {
    // These codes count only under class services. The same codes under any other class do not
    // mark an unsupported service.
    return e->errorClass == ErrorClass::services &&
           (e->errorCode == ErrorCode::serviceRequestDenied ||
            e->errorCode == ErrorCode::optionalFunctionalityNotSupported);
  }
  return false;
}

bool RequestFailure::isUnknownObjectOrProperty() const {
  const auto* e = as<Error>();
  return e && (e->errorCode == ErrorCode::unknownObject || e->errorCode == ErrorCode::unknownProperty);
}

std::string RequestFailure::description() const {
  struct Describe {
    std::string operator()(const Error& e) const {
      return "error(class " + decimal(e.errorClass) + ", code " + decimal(e.errorCode) + ')';
    }
    std::string operator()(const Reject& r) const { return "reject(" + decimal(r.reason) + ')'; }
    std::string operator()(const Abort& a) const { return "abort(" + decimal(a.reason) + ')'; }
    std::string operator()(const SendFailed& s) const { return "send failed: " + s.reason; }
    std::string operator()(const Timeout&) const { return "timeout"; }
    std::string operator()(const Malformed&) const { return "malformed"; }
    std::string operator()(const NotRunning&) const { return "not running"; }
    std::string operator()(const Busy&) const { return "busy"; }
  };
  // Describe has one overload per variant case, so adding a case without a matching overload stops
  // this std::visit from compiling.
  return std::visit(Describe{}, value);
}

std::ostream& operator<<(std::ostream& os, const RequestFailure& failure) {
  return os << failure.description();
}

}  // namespace bacnet
