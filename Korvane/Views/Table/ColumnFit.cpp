#include "Korvane/Views/Table/ColumnFit.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace korvane {
namespace {

// Below these differences a fit does nothing: rounding noise must not start another layout pass.
constexpr double startThreshold = 1.0;
constexpr double applyThreshold = 0.5;

double clampToLimits(double target, const FitColumn& column) {
  double width = target <= column.minimum ? column.minimum : target;
  // The maximum wins when the limits cross.
  return column.maximum < width ? column.maximum : width;
}

// Scales the flexible widths into the room left by the held ones, holding every column that meets
// a limit, until a pass holds nothing new or every column has had its chance.
void scaleWithinLimits(std::vector<double>& widths, std::span<const FitColumn* const> visible, double room) {
  const std::size_t count = visible.size();
  std::vector<bool> held(count, false);
  for (std::size_t pass = 1; pass <= count; ++pass) {
    double flexSum = 0;
    double heldSum = 0;
    std::size_t flexCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (held[i]) {
        heldSum += widths[i];
      } else {
        flexSum += widths[i];
        ++flexCount;
      }
    }
    const double flexRoom = room - heldSum;
    if (flexSum <= 0 || flexRoom <= 0 || flexCount == 0) return;
    const double scale = flexRoom / flexSum;
    bool metLimit = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (held[i]) continue;
      const double target = widths[i] * scale;
      const double width = clampToLimits(target, *visible[i]);
      widths[i] = width;
      if (width != target) {
        held[i] = true;
        metLimit = true;
      }
    }
    if (!metLimit) return;
  }
}

}  // namespace

std::vector<double> fitColumnWidths(std::span<const FitColumn> columns, double spacing, double available) {
  std::vector<double> result;
  result.reserve(columns.size());
  std::vector<const FitColumn*> visible;
  for (const FitColumn& column : columns) {
    result.push_back(column.width);
    if (!column.hidden) visible.push_back(&column);
  }
  if (visible.empty()) return result;

  const double room = available - spacing * static_cast<double>(visible.size());
  if (room <= 0) return result;
  const double currentSum = std::accumulate(visible.begin(), visible.end(), 0.0,
                                            [](double sum, const FitColumn* c) { return sum + c->width; });
  if (std::abs(currentSum - room) <= startThreshold) return result;

  std::vector<double> widths;
  widths.reserve(visible.size());
  for (const FitColumn* column : visible) widths.push_back(column->baseWidth);
  scaleWithinLimits(widths, visible, room);

  std::size_t v = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].hidden) continue;
    if (std::abs(columns[i].width - widths[v]) > applyThreshold) result[i] = widths[v];
    ++v;
  }
  return result;
}

std::vector<double> dragColumnWidths(std::span<const FitColumn> columns, std::size_t dragged, double wanted,
                                     double available) {
  std::vector<double> result;
  result.reserve(columns.size());
  for (const FitColumn& column : columns) result.push_back(column.width);
  if (dragged >= columns.size()) return result;
  const FitColumn& draggedColumn = columns[dragged];
  const double width = clampToLimits(wanted, draggedColumn);

  double before = 0;
  double after = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].hidden || i == dragged) continue;
    (i < dragged ? before : after) += columns[i].width;
  }
  // Positive: the columns after the dragged one must grow by this much; negative: shrink.
  const double change = available - before - width - after;
  double left = change;
  for (std::size_t i = columns.size(); i-- > dragged + 1 && left != 0;) {
    if (columns[i].hidden) continue;
    const double target = columns[i].width + left;
    const double given = clampToLimits(target, columns[i]);
    // A column already beyond a limit is not pushed further that way.
    const double step =
        left > 0 ? std::max(0.0, given - columns[i].width) : std::min(0.0, given - columns[i].width);
    result[i] = columns[i].width + step;
    left -= step;
  }
  const double draggedWidth = width + left;
  const double low = std::min(draggedColumn.width, width);
  const double high = std::max(draggedColumn.width, width);
  result[dragged] = std::min(std::max(draggedWidth, low), high);
  return result;
}

}  // namespace korvane
