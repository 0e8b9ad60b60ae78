#include "Korvane/Views/tests/TextContrast.hpp"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <algorithm>
#include <map>

#include "Korvane/Views/Style/BrandColors.hpp"

namespace korvane::testing {

namespace {

// A text's strokes cover a small part of the room it is given: the colour of most of its pixels is
// its ground. Other colours that make up at least this share of the room, and stand this little
// apart from that ground, are grounds the text lies on too (the faint logo behind the table); a
// glyph's soft edge, a focus frame's or a shadow's line, a gradient's single row are not.
constexpr double groundShare = 0.1;
constexpr double groundSpread = 1.3;

// The grounds of the text in `area`: the colour of most of it, and those close to it that make up
// a fair share of it.
std::vector<QColor> groundsIn(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
  }
  const auto commonest = std::max_element(counts.begin(), counts.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<QColor> grounds{QColor(commonest->first)};
  const double pixels = static_cast<double>(area.width()) * area.height();
  for (const auto& [colour, times] : counts) {
    if (colour != commonest->first && times >= groundShare * pixels &&
        contrastRatio(QColor(colour), grounds.front()) <= groundSpread) {
      grounds.emplace_back(colour);
    }
  }
  return grounds;
}

}  // namespace

TextReading readDrawnText(const QImage& image, const QRect& area, const QRect& leftOut) {
  TextReading reading;
  reading.area = area & image.rect();
  if (reading.area.isEmpty()) return reading;
  const std::vector<QColor> grounds = groundsIn(image, reading.area);
  reading.ground = grounds.front();
  reading.stroke = grounds.front();
  for (int y = reading.area.top(); y <= reading.area.bottom(); ++y) {
    for (int x = reading.area.left(); x <= reading.area.right(); ++x) {
      if (leftOut.contains(x, y)) continue;
      const QColor pixel = image.pixelColor(x, y);
      // Against the ground it stands out from least.
      const QColor* ground = &grounds.front();
      double contrast = contrastRatio(pixel, *ground);
      for (const QColor& other : grounds) {
        const double against = contrastRatio(pixel, other);
        if (against < contrast) {
          contrast = against;
          ground = &other;
        }
      }
      if (contrast > reading.contrast) {
        reading.contrast = contrast;
        reading.stroke = pixel;
        reading.ground = *ground;
      }
    }
  }
  return reading;
}

std::ostream& operator<<(std::ostream& out, const TextReading& reading) {
  return out << reading.text << " reads " << reading.contrast << ":1, its strongest stroke "
             << reading.stroke.name().toStdString() << " on " << reading.ground.name().toStdString();
}

std::vector<TextReading> readTexts(QWidget& window) {
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  std::vector<TextReading> readings;
  for (VisibleText& text : visibleTexts(window)) {
    if (text.widget.isNull() || !text.widget->isEnabled() || text.layout == TextLayout::scrolling) continue;
    QRect shown = text.rect & text.widget->rect();
    // A delegate draws a cell's text where it likes within the cell: the whole cell, its grid
    // lines left out.
    if (auto* view = qobject_cast<QAbstractItemView*>(text.widget->parentWidget());
        view != nullptr && text.widget == view->viewport() && qobject_cast<QHeaderView*>(view) == nullptr) {
      shown =
          view->visualRect(view->indexAt(text.rect.center())).adjusted(1, 1, -1, -1) & text.widget->rect();
    }
    // A text its ancestors cut off (a page scrolled part of the way) may show too little to read.
    if (shown.isEmpty() || (shown & text.visible) != shown) continue;
    const QPoint origin = text.widget->mapTo(&window, QPoint(0, 0));
    QRect cursor;
    if (auto* edit = qobject_cast<QLineEdit*>(text.widget.data()); edit != nullptr && edit->hasFocus()) {
      cursor =
          edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().adjusted(-1, -1, 1, 1).translated(origin);
    }
    TextReading reading = readDrawnText(image, shown.translated(origin), cursor);
    reading.text = std::move(text);
    readings.push_back(std::move(reading));
  }
  return readings;
}

std::vector<TextReading> textsThatDoNotRead(QWidget& window) {
  std::vector<TextReading> failing;
  for (TextReading& reading : readTexts(window)) {
    if (!reading.reads()) failing.push_back(std::move(reading));
  }
  return failing;
}

}  // namespace korvane::testing
