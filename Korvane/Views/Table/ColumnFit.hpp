#pragma once

#include <cstddef>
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

// The widths while the user drags the trailing edge of column `dragged` (an index into `columns`)
// to `wanted` pixels. The dragged column stays within its own limits; the visible columns after it
// give or take the difference, the last one first, each within its limits, so the columns keep
// filling `available`. What they cannot give or take is refused to the drag, though the dragged
// column never moves against the drag. Other columns before it, and hidden ones, keep their widths.
std::vector<double> dragColumnWidths(std::span<const FitColumn> columns, std::size_t dragged, double wanted,
                                     double available);

}  // namespace korvane
