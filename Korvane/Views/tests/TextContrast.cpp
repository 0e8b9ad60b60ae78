#include "Korvane/Views/tests/TextContrast.hpp"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <map>
#include <sstream>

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

TextReading readDrawnText(const QImage& image, const QRect& area, const QRect& leftOut,
                          const QRect& strokesIn) {
  TextReading reading;
  reading.area = area & image.rect();
  if (reading.area.isEmpty()) return reading;
  const std::vector<QColor> grounds = groundsIn(image, reading.area);
  reading.ground = grounds.front();
  reading.stroke = grounds.front();
  const QRect strokes = strokesIn.isNull() ? reading.area : strokesIn & reading.area;
  for (int y = strokes.top(); y <= strokes.bottom(); ++y) {
    for (int x = strokes.left(); x <= strokes.right(); ++x) {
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

namespace {

// A column holds a stroke where one of its pixels stands this far from the ground; a glyph's
// covered pixel where its mask is this opaque.
constexpr double inkContrast = 1.5;
constexpr int inkAlpha = 96;
// The share of the text's columns that must match for the text to be found there.
constexpr double matchingShare = 0.9;

// For each column of `area`: whether a stroke lies in it.
std::vector<bool> inkedColumns(const QImage& image, const QRect& area) {
  const std::vector<QColor> grounds = groundsIn(image, area);
  std::vector<bool> inked(static_cast<std::size_t>(area.width()), false);
  for (int x = area.left(); x <= area.right(); ++x) {
    for (int y = area.top(); y <= area.bottom() && !inked[std::size_t(x - area.left())]; ++y) {
      const QColor pixel = image.pixelColor(x, y);
      inked[std::size_t(x - area.left())] =
          std::all_of(grounds.begin(), grounds.end(),
                      [&](const QColor& ground) { return contrastRatio(pixel, ground) >= inkContrast; });
    }
  }
  return inked;
}

// For each column of `text` set alone in `font`: whether a glyph covers it.
std::vector<bool> inkedColumns(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  QImage mask(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter painter(&mask);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(0, metrics.ascent(), text);
  }
  std::vector<bool> inked(static_cast<std::size_t>(mask.width()), false);
  for (int x = 0; x < mask.width(); ++x) {
    for (int y = 0; y < mask.height() && !inked[std::size_t(x)]; ++y) {
      inked[std::size_t(x)] = qAlpha(mask.pixel(x, y)) >= inkAlpha;
    }
  }
  return inked;
}

}  // namespace

QRect textBoxIn(const QImage& image, const QRect& area, const VisibleText& text) {
  const QRect within = area & image.rect();
  const bool oneLine = text.layout == TextLayout::oneLine || text.layout == TextLayout::elided;
  if (within.isEmpty() || !oneLine || !text.richSource.isEmpty() || text.shown.contains(QLatin1Char('\n')))
    return area;
  const std::vector<bool> glyphs = inkedColumns(text.shown, text.font);
  const int width = static_cast<int>(glyphs.size());
  if (width == 0 || width >= within.width()) return area;
  const std::vector<bool> drawn = inkedColumns(image, within);
  int bestAt = -1;
  int bestMatches = 0;
  for (int at = 0; at + width <= within.width(); ++at) {
    int matches = 0;
    for (int column = 0; column < width; ++column)
      matches += glyphs[std::size_t(column)] == drawn[std::size_t(at + column)];
    if (matches > bestMatches) {
      bestMatches = matches;
      bestAt = at;
    }
  }
  if (bestAt < 0 || bestMatches < matchingShare * width) return area;
  return QRect(within.left() + bestAt - 1, within.top(), width + 2, within.height()) & within;
}

std::ostream& operator<<(std::ostream& out, const TextReading& reading) {
  if (!reading.state.isEmpty()) out << reading.state.toStdString() << ": ";
  return out << reading.text << " reads " << reading.contrast << ":1, its strongest stroke "
             << reading.stroke.name().toStdString() << " on " << reading.ground.name().toStdString();
}

namespace {

// The texts of `window` in `texts` read on `image`, which shows the part of the window from
// `imageOrigin` on.
std::vector<TextReading> readShownTexts(QWidget& window, std::vector<VisibleText> texts, const QImage& image,
                                        QPoint imageOrigin) {
  std::vector<TextReading> readings;
  for (VisibleText& text : texts) {
    if (text.widget.isNull() || !text.widget->isEnabled() || text.layout == TextLayout::scrolling) continue;
    QRect shown = text.rect & text.widget->rect();
    // A delegate draws a cell's text where it likes within the cell: the whole cell, its grid
    // lines left out.
    if (auto* view = qobject_cast<QAbstractItemView*>(text.widget->parentWidget());
        view != nullptr && text.widget == view->viewport() && qobject_cast<QHeaderView*>(view) == nullptr) {
      const QRect cell = view->visualRect(view->indexAt(text.rect.center())).adjusted(1, 1, -1, -1);
      // A row the view's edge cuts (the log shown below the table) may show too little to read.
      if (!text.widget->rect().contains(cell)) continue;
      shown = cell;
    }
    // A text its ancestors cut off (a page scrolled part of the way) may show too little to read.
    if (shown.isEmpty() || (shown & text.visible) != shown) continue;
    const QPoint origin = text.widget->mapTo(&window, QPoint(0, 0)) - imageOrigin;
    QRect cursor;
    if (auto* edit = qobject_cast<QLineEdit*>(text.widget.data()); edit != nullptr && edit->hasFocus()) {
      cursor =
          edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().adjusted(-1, -1, 1, 1).translated(origin);
    }
    const QRect area = shown.translated(origin);
    TextReading reading = readDrawnText(image, area, cursor, textBoxIn(image, area, text));
    reading.area.translate(imageOrigin);
    reading.text = std::move(text);
    readings.push_back(std::move(reading));
  }
  return readings;
}

bool isWithin(const QWidget* widget, const QWidget& control) {
  return widget != nullptr && (widget == &control || control.isAncestorOf(widget));
}

}  // namespace

std::vector<TextReading> readTexts(QWidget& window) {
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return readShownTexts(window, visibleTexts(window), image, QPoint(0, 0));
}

namespace {

// The texts of `control` read as the window draws them now, named by the states it shows.
void readControlTexts(QWidget& window, QWidget& control, const QString& state,
                      std::vector<TextReading>& readings) {
  std::vector<VisibleText> texts;
  for (VisibleText& text : visibleTexts(window)) {
    if (isWithin(text.widget, control)) texts.push_back(std::move(text));
  }
  // Only the control's part of the window is drawn: its texts lie there.
  const QRect area(control.mapTo(&window, QPoint(0, 0)), control.size());
  const QImage image = window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  for (TextReading& reading : readShownTexts(window, std::move(texts), image, area.topLeft())) {
    reading.state = state;
    readings.push_back(std::move(reading));
  }
}

QString nameOf(ControlState state) {
  std::ostringstream name;
  name << state;
  return QString::fromStdString(name.str());
}

// `control` in each of `states` (but the switch), from the state it shows now, named after it.
void readInEachState(QWidget& window, QWidget& control, const std::vector<ControlState>& states,
                     const QString& now, std::vector<TextReading>& readings) {
  for (const ControlState state : states) {
    if (state == ControlState::switched) continue;
    const ShownInState shown(control, state);
    if (shown.shown()) readControlTexts(window, control, now + nameOf(state), readings);
  }
}

}  // namespace

std::vector<TextReading> readTextsInEveryState(QWidget& window) {
  std::vector<TextReading> readings;
  for (const ControlStates& found : controlsWithStates(window)) {
    if (found.control.isNull() || !found.control->isVisible()) continue;
    QWidget& control = *found.control;
    readInEachState(window, control, found.states, QString(), readings);
    if (std::find(found.states.begin(), found.states.end(), ControlState::switched) == found.states.end()) {
      continue;
    }
    // Switched the other way, as it is and in each other state.
    const ShownInState switched(control, ControlState::switched);
    if (!switched.shown() || !control.isVisible()) continue;
    const QString name = nameOf(ControlState::switched);
    readControlTexts(window, control, name, readings);
    readInEachState(window, control, found.states, name + QStringLiteral(", "), readings);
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
