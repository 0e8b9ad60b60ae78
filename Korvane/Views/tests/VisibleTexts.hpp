#pragma once

#include <QFont>
#include <QFontInfo>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <ostream>
#include <vector>

namespace korvane::testing {

// How a widget lays out a text that is wider than the room it gives it.
enum class TextLayout {
  oneLine,      // one line: whatever does not fit is clipped or scrolled out of sight
  wordWrapped,  // breaks between words within its width; a word wider than that is clipped
  elided,       // one line that the widget ends (or begins) with "…" and then tells whole in a tooltip
  scrolling,    // a document in a scroll area (the log): the user scrolls to what lies outside
};

// What breaks a word-wrapped text into lines, which decides the height its lines take.
enum class LineBreaking {
  fontMetrics,  // the painter's text drawing, as a plain label or a widget that paints its text uses it
  document,     // a text document, as rich text and a label whose text can be selected use it: each
                // line's height is rounded up to a whole pixel
};

// One text as a widget draws it: the text, the font it is drawn in, the widget and the room the
// widget gives it (in the widget's coordinates; for an item view, in its viewport's).
struct VisibleText {
  QString text;   // the whole text, as the user reads it (markup and mnemonics taken out)
  QString shown;  // what is drawn now: the text, or the text cut with "…" where the widget elides
  QFont font;
  QPointer<QWidget> widget;  // the widget that paints it (an item view's viewport for its cells)
  QRect rect;
  TextLayout layout = TextLayout::oneLine;
  LineBreaking breaking = LineBreaking::fontMetrics;  // for a word-wrapped text
  // The width the widget gives the text on one line, where that is less than the rect (a button
  // keeps its padding and icon out of it, a line edit a pixel for its cursor); -1: the rect's width.
  int room = -1;
  QRect visible;       // the part of the widget that its ancestors leave on show (same coordinates)
  QString richSource;  // a rich text label's markup, which sets the text's fonts
  QString where;       // the widget's path from the walk's root, for messages

  // The width the text needs on one line in its font.
  int oneLineWidth() const;
  // The width it gets on one line: its room, short of what the ancestors hide at its right.
  int roomOnOneLine() const;
  // Whether the whole text stands in `rect`: on one line for a one-line or elided text, wrapped
  // between words within the width for a word-wrapped one. A scrolling text always does.
  bool fitsWhole() const;
  // Whether the reader sees less than the whole text: it does not fit, or it is drawn elided.
  bool isCut() const { return !fitsWhole() || shown != text; }
};

std::ostream& operator<<(std::ostream& out, const VisibleText& text);

// Every text drawn by a visible widget under `root` (root included), in the order of the widget
// tree: labels (plain and rich), buttons and tool buttons, check boxes, line edits (their text, or
// their placeholder while empty), combo boxes, tab bars, item views' header sections and visible
// cells, the application's own painted labels (the head-elided counters, the switches' labels),
// and text documents. Widgets hidden, or lying wholly outside the window, are skipped.
std::vector<VisibleText> visibleTexts(QWidget& root);

// A state a control can be brought to in which it may draw its texts in other colours: the pointer
// over it, the focus given by the keyboard, the mouse button held on it, or switched the other way
// (a check box, a toggle button).
enum class ControlState { hovered, focused, pressed, switched };

std::ostream& operator<<(std::ostream& out, ControlState state);

// A control under a walk's root and the states it can show besides the one it is found in.
struct ControlStates {
  QPointer<QWidget> control;
  std::vector<ControlState> states;
};

// Every enabled control drawn under `root` that the user can hover, focus, press or switch, in the
// order of the widget tree.
std::vector<ControlStates> controlsWithStates(QWidget& root);

// Brings a control to one state as the user does, for as long as it lives, and takes it back
// after: a switched control is clicked (so the program follows it, as it follows the user: the
// log toggle shows the log) and clicked again; the focus goes back where it was.
class ShownInState {
 public:
  ShownInState(QWidget& control, ControlState state);
  ~ShownInState();
  ShownInState(const ShownInState&) = delete;
  ShownInState& operator=(const ShownInState&) = delete;

  // Whether the control shows the state (a checked button of an exclusive group cannot be
  // switched off by a click).
  bool shown() const { return shown_; }

 private:
  QPointer<QWidget> control_;
  QPointer<QWidget> focusBefore_;
  ControlState state_;
  bool shown_ = false;
};

}  // namespace korvane::testing
