/*
 * Writes engine frames and events as one line of text each: a frame gives its direction, its
 * endpoint and its bytes in hex after masking, and an event hands its variant to a printer with
 * one overload per case, each writing a keyword and that case's fields.
 */
#include "SimulatorCore/EngineEvent.hpp"

#include <ostream>

#include "BACnetCore/PasswordMask.hpp"
#include "BACnetCore/TextUtils.hpp"

namespace simulator {

std::ostream& operator<<(std::ostream& out, const EngineFrame& frame) {
  // The masking runs on the frame's bytes before they become hex text, so the text never holds
  // them unmasked.
  return out << "frame " << (frame.outgoing ? "out " : "in ") << frame.endpoint << ' '
             << bacnet::hexString(bacnet::maskPasswords(frame.bytes));
}

std::ostream& operator<<(std::ostream& out, const EngineEvent& event) {
  using Event = EngineEvent;
  struct Printer {
    std::ostream& out;
    void operator()(const EngineFrame& frame) { out << frame; }
    void operator()(const Event::State& state) { out << "state " << state.object << ' ' << state.state; }
    void operator()(const Event::Written& written) {
      out << "written " << written.request << " from " << written.from;
    }
    void operator()(const Event::Subscriptions& subscriptions) {
      out << "subscriptions " << subscriptions.count;
    }
    void operator()(const Event::Communication& communication) {
      out << "communication " << communication.mode;
    }
    void operator()(const Event::Restarted& restarted) {
      out << "restarted " << restarted.state << " from " << restarted.from;
    }
    void operator()(const Event::Dropped& dropped) { out << "dropped " << dropped.datagrams; }
  };
  // std::visit needs an overload for every case of the variant, so a case added to EngineEvent
  // without a Printer overload here stops the build.
  std::visit(Printer{out}, event.value);
  return out;
}

}  // namespace simulator
