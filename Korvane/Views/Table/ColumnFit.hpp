#pragma once

#include <span>
#include <vector>

namespace korvane {

// One table column as the fit sees it, in display order. Widths are in pixels but kept
// fractional, so that repeated fits scale from the same numbers.
struct FitColumn {
  double width = 0;      // the current width
  double baseWidth = 0;  // the width to scale from (the current width when none was recorded)
  double minimum = 0;
  double maximum = 1e9;
  bool hidden = false;
};

// The widths that make the visible columns, each within its limits, fill `available` pixels
// (the scroll area's width; `spacing` is the gap after each visible column). Returns one width per
// column, in the same order; a column that needs no change keeps its current width exactly, and
// a hidden column always does.
//
// The visible columns scale proportionally from their base widths. A column that meets its minimum
// or maximum is held there and the rest share what is left, pass after pass. When the sum is
// already within a pixel of the room, or the room is gone, nothing changes.
std::vector<double> fitColumnWidths(std::span<const FitColumn> columns, double spacing, double available);

}  // namespace korvane
