#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "BACnetCore/FrameDescription.hpp"
#include "BACnetCore/IPEndpoint.hpp"
#include "BACnetCore/ServiceRecords.hpp"
#include "Korvane/Model/EventBatch.hpp"
#include "Korvane/Model/LogLines.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "SimulatorCore/SimulatorEngine.hpp"

namespace korvane {

class OutputBuffer;

// The traffic log: turns the engine's frames and writes and the program's own lines into log lines
// with the current options (timestamps, raw octets), gathers them in the batch of engine events that
// is open, and writes them to its buffer when that batch ends, followed by one line summing up the
// frames whose lines were left out and the datagrams the device dropped. Ending the batch is the owner's: it
// also holds what else changed. No widgets; main thread only.
class TrafficLog : public QObject {
  Q_OBJECT

 public:
  explicit TrafficLog(EventBatch& batch, QObject* parent = nullptr);
  ~TrafficLog() override;

  OutputBuffer& output() { return *output_; }
  // Nothing written since the start or the last clear.
  bool isEmpty() const { return empty_; }

  LogOptions options() const;
  // The lines from now on follow the options; the buffer scrolls as they say.
  void setOptions(const LogOptions& options);

  // Each adds its lines to the batch. A line is stamped with the time of what it tells: a frame's,
  // a write's or a device event's own date (the engine's, so the lines keep the order in which the
  // device did things), or, for the program's own lines, the time it is added.
  void addFrame(const simulator::SimulatorEngine::Frame& frame, const bacnet::FrameDescription& description);
  void addWritten(const bacnet::WriteRequest& request, const bacnet::IPEndpoint& from,
                  std::chrono::system_clock::time_point date);
  void addSystemLine(const std::string& text,
                     std::chrono::system_clock::time_point date = std::chrono::system_clock::now());

  // Writes what an ended batch gathered: its lines, then the summary of the frames left out and
  // the datagrams dropped.
  void write(EventBatch::Ended& ended);
  // Empties the buffer; says so even when it was empty already.
  void clear();
  // Writes the log as text to `path` in one step; gives the reason when that failed.
  std::optional<QString> saveTo(const QString& path) const;

 signals:
  void isEmptyChanged();

 private:
  void setEmpty(bool empty);

  EventBatch& batch_;
  std::unique_ptr<OutputBuffer> output_;
  bool empty_ = true;
  loglines::Timestamps timestamps_ = loglines::Timestamps::shown;
  bool showRawFrames_ = false;
};

}  // namespace korvane
