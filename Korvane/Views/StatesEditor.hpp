#pragma once

#include <QFrame>
#include <string>
#include <vector>

#include "SimulatorCore/UUID.hpp"

class QPlainTextEdit;

namespace korvane {

class SimulatorModel;

// The popup in which the user types the names of a multi-state object's states, one per line. Every
// change of the text is written to the object at once; the text itself is never rewritten from
// what was stored, so the user's spaces and empty lines stay while the popup is open.
class StatesEditor : public QFrame {
  Q_OBJECT

 public:
  StatesEditor(SimulatorModel& model, simulator::UUID id, std::vector<std::string> fallback,
               QWidget* parent = nullptr);

  // The names a text stores: trimmed lines without the empty ones; fewer than two give none, more
  // than 64 give the first 64.
  static std::vector<std::string> parseStateLines(const QString& text);
  // The text the editor opens with: the stored names, or the fallback when fewer than two are stored.
  static QString loadStateText(const std::vector<std::string>& texts,
                               const std::vector<std::string>& fallback);

  QPlainTextEdit* textEdit() const { return edit_; }

 private:
  void textChanged();

  SimulatorModel& model_;
  simulator::UUID id_;
  QPlainTextEdit* edit_;
};

}  // namespace korvane
