/*
 * Turns engine frames, client writes and the program's own lines into log lines and adds them to
 * the shared open EventBatch rather than to the buffer. write() later moves an ended batch's lines
 * into the OutputBuffer, with one summary line at the end. Autoscroll lives in the buffer; the
 * timestamp and raw-frame options live here and shape only lines built after they change. The
 * empty flag follows write and clear and is announced by isEmptyChanged.
 */
#include "Korvane/Model/TrafficLog.hpp"

#include <chrono>

#include "Korvane/Model/AtomicFile.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

TrafficLog::TrafficLog(EventBatch& batch, QObject* parent)
    : QObject(parent), batch_(batch), output_(std::make_unique<OutputBuffer>()) {}

TrafficLog::~TrafficLog() = default;

LogOptions TrafficLog::options() const {
  return {.autoscroll = output_->autoscroll(),
          .timestamps = timestamps_ == loglines::Timestamps::shown,
          .showRaw = showRawFrames_};
}

void TrafficLog::setOptions(const LogOptions& options) {
  output_->setAutoscroll(options.autoscroll);
  // Lines already waiting in the batch keep the timestamp form they were built with.
  timestamps_ = options.timestamps ? loglines::Timestamps::shown : loglines::Timestamps::hidden;
  showRawFrames_ = options.showRaw;
}

void TrafficLog::addFrame(const simulator::SimulatorEngine::Frame& frame,
                          const bacnet::FrameDescription& description) {
  batch_.addLine(loglines::frameLine(frame, description, timestamps_));
  // So a frame gives one line, or two with raw frames on, the octets coming right after the
  // frame's own line.
  if (showRawFrames_) batch_.addLine(loglines::rawBytesLine(frame.bytes, timestamps_));
}

void TrafficLog::addWritten(const bacnet::WriteRequest& request, const bacnet::IPEndpoint& from,
                            std::chrono::system_clock::time_point date) {
  batch_.addLine(loglines::writtenLine(request, from, date, timestamps_));
}

void TrafficLog::addSystemLine(const std::string& text, std::chrono::system_clock::time_point date) {
  batch_.addLine(loglines::systemLine(text, date, timestamps_));
}

void TrafficLog::write(EventBatch::Ended& ended) {
  // One line for what arrived and is not listed: with the footer's count it adds up to all.
  std::string summary;
  if (ended.framesLeftOut > 0) summary = l10n::Log::framesLeftOut(ended.framesLeftOut);
  if (ended.datagramsDropped > 0) {
    if (!summary.empty()) summary += "; ";
    // With both counts, such as 5000 left out and 140 dropped, the two texts share one line,
    // joined by "; ".
    summary += l10n::Log::datagramsDropped(ended.datagramsDropped);
  }
  if (!summary.empty()) {
    // Stamped with the current time, since the summary has no engine date. It is pushed after the
    // batch's lines, so it is written last.
    ended.lines.push_back(loglines::systemLine(summary, std::chrono::system_clock::now(), timestamps_));
  }
  // A batch with no lines and nothing to sum up writes nothing and leaves the empty flag as it is.
  if (ended.lines.empty()) return;
  output_->append(ended.lines);
  // Only the first write after construction or a clear emits isEmptyChanged.
  if (empty_) setEmpty(false);
}

void TrafficLog::clear() {
  output_->clear();
  setEmpty(true);
}

std::optional<QString> TrafficLog::saveTo(const QString& path) const {
  QString error;
  // On failure the returned text is whatever writeFileAtomically put into error.
  if (writeFileAtomically(path, output_->plainText().toUtf8(), &error)) return std::nullopt;
  return error;
}

void TrafficLog::setEmpty(bool empty) {
  empty_ = empty;
  emit isEmptyChanged();
}

}  // namespace korvane
