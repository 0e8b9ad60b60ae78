#pragma once

class QMenuBar;

namespace korvane {

class CommandActions;

// Fills the main window's menu bar: "Korvane" (the update items), "File", "Simulator" and "Help",
// each item an action of `actions` in the order the user expects to find it.
void populateMenuBar(QMenuBar& menuBar, CommandActions& actions);

}  // namespace korvane
