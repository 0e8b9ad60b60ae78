// The log takes several lines per datagram at network speed. Appending frame lines to a buffer that
// is full enough to trim, one by one and in batches of 100, runs beside a baseline that inserts each
// line's text in one run with one format, which is what a log without colours would cost. Building
// a frame line is measured with and without describing its datagram.
#include <benchmark/benchmark.h>

#include <QTextCursor>
#include <QTextDocument>

#include "BACnetCore/APDU.hpp"
#include "BACnetCore/BVLL.hpp"
#include "BACnetCore/NPDU.hpp"
#include "BACnetCore/ServiceCodec.hpp"
#include "Korvane/Model/LogLines.hpp"
#include "Korvane/Model/OutputBuffer.hpp"
#include "bench/QtBenchmarkMain.hpp"

namespace {

using namespace korvane;
using simulator::SimulatorEngine;

SimulatorEngine::Frame readPropertyFrame() {
  using namespace bacnet;
  const Bytes data = ServiceCodec::encodeReadProperty({ObjectType::analogValue, 12},
                                                      {PropertyID::presentValue, std::nullopt});
  const APDU request{
      APDU::ConfirmedRequest{.invokeID = 42, .service = 12, .data = data, .segment = std::nullopt}};
  const Bytes datagram =
      BVLL(BVLL::Function::originalUnicastNPDU, std::nullopt, NPDU(request.encoded()).encoded()).encoded();
  return {.outgoing = false,
          .endpoint = {0xC0A80114, 47808},
          .bytes = datagram,
          .date = std::chrono::system_clock::now()};
}

LogLine sampleLine() {
  const SimulatorEngine::Frame frame = readPropertyFrame();
  return loglines::frameLine(frame, bacnet::FrameDescription(frame.bytes), loglines::Timestamps::shown);
}

// Close enough to the limit that the timed appends cross it and trim, again and again.
void fillNearLimit(OutputBuffer& buffer, const LogLine& line) {
  const std::vector<LogLine> batch(1000, line);
  while (buffer.length() < buffer.maxCharacters() - 100'000) buffer.append(batch);
}

void appendOneByOne(benchmark::State& state) {
  OutputBuffer buffer;
  const LogLine line = sampleLine();
  fillNearLimit(buffer, line);
  for (auto _ : state) buffer.append(line);
  state.SetItemsProcessed(state.iterations());
}

void appendInBatchesOf100(benchmark::State& state) {
  OutputBuffer buffer;
  const LogLine line = sampleLine();
  fillNearLimit(buffer, line);
  const std::vector<LogLine> batch(100, line);
  for (auto _ : state) buffer.append(batch);
  state.SetItemsProcessed(state.iterations() * 100);
}

void appendPlainBaseline(benchmark::State& state) {
  QTextDocument document;
  document.setUndoRedoEnabled(false);
  QTextCursor cursor(&document);
  QString text;
  for (const LogSegment& segment : sampleLine()) text += QString::fromStdString(segment.text);
  text += '\n';
  const QTextCharFormat format;
  for (auto _ : state) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
    if (document.characterCount() > 2'000'000) {
      state.PauseTiming();
      document.clear();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void buildFrameLine(benchmark::State& state) {
  const SimulatorEngine::Frame frame = readPropertyFrame();
  const bacnet::FrameDescription description(frame.bytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(loglines::frameLine(frame, description, loglines::Timestamps::shown));
  }
}

void describeAndBuildFrameLine(benchmark::State& state) {
  const SimulatorEngine::Frame frame = readPropertyFrame();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        loglines::frameLine(frame, bacnet::FrameDescription(frame.bytes), loglines::Timestamps::shown));
  }
}

}  // namespace

BENCHMARK(appendPlainBaseline);
BENCHMARK(appendOneByOne);
BENCHMARK(appendInBatchesOf100);
BENCHMARK(buildFrameLine);
BENCHMARK(describeAndBuildFrameLine);

// The buffer's text document needs an application object for its fonts.
int main(int argc, char** argv) {
  return bench::runWithQtApplication(argc, argv);
}
