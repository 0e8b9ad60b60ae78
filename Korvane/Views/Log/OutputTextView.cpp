#include "Korvane/Views/Log/OutputTextView.hpp"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>

#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int textInset = 6;

// A plain-text view lays out only the blocks it shows, which keeps a long log cheap; it needs the
// document to carry its layout.
void givePlainTextLayout(QTextDocument& document) {
  if (qobject_cast<QPlainTextDocumentLayout*>(document.documentLayout())) return;
  document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
}

}  // namespace

OutputTextView::OutputTextView(OutputBuffer& buffer, QWidget* parent)
    : QPlainTextEdit(parent), buffer_(buffer) {
  givePlainTextLayout(*buffer_.document());
  setDocument(buffer_.document());
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFont(logFont());

  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setViewportMargins(textInset, textInset, textInset, textInset);
  // The backdrop behind the window's content shows through.
  QPalette transparent = palette();
  transparent.setColor(QPalette::Base, Qt::transparent);
  setPalette(transparent);
  setBackgroundVisible(false);
  viewport()->setAutoFillBackground(false);

  setAccessibleName(QString::fromStdString(l10n::Footer::communicationLog()));

  connect(&buffer_, &OutputBuffer::appended, this, &OutputTextView::followAppends);
}

void OutputTextView::followAppends() {
  if (!buffer_.autoscroll()) return;
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->maximum());
}

}  // namespace korvane
