#pragma once

#include <QWidget>

#include "Korvane/Views/Commands/CommandActions.hpp"

namespace korvane {

class SwitchToggle;
// The log options popover: Autoscroll, Timestamps and Show raw messages, the same options as the
// menu's toggles, chosen on every click.
class LogOptionsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int formWidth = 360;

  explicit LogOptionsView(CommandActions& actions, QWidget* parent = nullptr);

  SwitchToggle& autoscrollSwitch() { return *autoscroll_; }
  SwitchToggle& timestampsSwitch() { return *timestamps_; }
  SwitchToggle& showRawSwitch() { return *showRaw_; }

 private:
  void showOptions(const LogOptions& options);
  LogOptions shown() const;

  SwitchToggle* autoscroll_;
  SwitchToggle* timestamps_;
  SwitchToggle* showRaw_;
};

}  // namespace korvane
