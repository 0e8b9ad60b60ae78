#pragma once

#include <QWidget>

#include "Korvane/Views/Commands/CommandActions.hpp"

class QCheckBox;

namespace korvane {

// The log options popover: Autoscroll, Timestamps and Show raw messages, the same options as the
// menu's toggles, chosen on every click.
class LogOptionsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int formWidth = 360;

  explicit LogOptionsView(CommandActions& actions, QWidget* parent = nullptr);

  QCheckBox& autoscrollSwitch() { return *autoscroll_; }
  QCheckBox& timestampsSwitch() { return *timestamps_; }
  QCheckBox& showRawSwitch() { return *showRaw_; }

 private:
  void showOptions(const LogOptions& options);
  LogOptions shown() const;

  QCheckBox* autoscroll_;
  QCheckBox* timestamps_;
  QCheckBox* showRaw_;
};

}  // namespace korvane
