#include "Korvane/Views/Help/HelpTopicView.hpp"

#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>
#include <string>
#include <string_view>

#include "Korvane/Views/Help/HelpTableLayout.hpp"
#include "Korvane/Views/Help/InlineMarkdown.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Localization/CommandKeys.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

constexpr int kPageWidth = 680;
constexpr int kPageInset = 28;
constexpr int kBlockSpacing = 14;
constexpr qreal kCornerRadius = 8;
constexpr int kPanelInset = 12;

// Text sizes relative to the body font, as the desktop's type scale sets them.
enum class TextStyle { body, largeTitle, title3, caption };

QFont fontFor(TextStyle style, const QFont& body, QFont::Weight weight = QFont::Normal) {
  QFont font = body;
  const qreal size = body.pointSizeF() > 0 ? body.pointSizeF() : 10;
  switch (style) {
    case TextStyle::body:
      break;
    case TextStyle::largeTitle:
      font.setPointSizeF(size * 2.0);
      break;
    case TextStyle::title3:
      font.setPointSizeF(size * 1.15);
      break;
    case TextStyle::caption:
      font.setPointSizeF(size * captionScale);
      break;
  }
  font.setWeight(weight);
  return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

QLabel* markdownLabel(const std::string& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(inlineMarkdownHtml(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  label->setOpenExternalLinks(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);  // the height follows the wrapped text
  label->setSizePolicy(policy);
  label->setAccessibleName(inlineMarkdownPlainText(text));
  return label;
}

QLabel* symbolLabel(std::string_view symbol, const QColor& tint, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcon::pixmap(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())),
                                      QSize(size, size), tint, parent->devicePixelRatioF()));
  label->setFixedSize(size, size);
  return label;
}

// The names of a table row, between separators ("Ctrl+S · Ctrl+K", "AI · BI · MSI"): the text may
// wrap only after a separator, which stays at the end of its line with the name before it, so a
// name ("Control+Mayúsculas+S") always stands whole on one line.
QString namesHtml(std::string_view names) {
  constexpr std::string_view separator = l10n::CommandKeys::separator;
  QString breakAfter = QString::fromUtf8(separator);
  breakAfter[0] = QChar::Nbsp;
  QStringList parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = names.find(separator, start);
    std::string name;
    for (const char c : names.substr(start, end == std::string_view::npos ? end : end - start)) {
      if (c == ' ') {
        name += "\u00A0";  // a name with a space in it is one name too
      } else {
        name += c;
      }
    }
    parts << inlineMarkdownHtml(name);
    if (end == std::string_view::npos) break;
    start = end + separator.size();
  }
  return parts.join(breakAfter);
}

// The names' cell of a table row: it would like all its names on one line, and gives way at the
// separators alone.
class NamesLabel : public QLabel {
 public:
  NamesLabel(std::string_view names, QWidget* parent) : QLabel(namesHtml(names), parent) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(inlineMarkdownPlainText(names));
  }

  QSize sizeHint() const override {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font());
    document.setHtml(text());
    const QMargins margins = contentsMargins();
    const int width = qCeil(document.idealWidth()) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
  }
};

// A panel on a rounded rectangle filled with one colour.
class RoundedPanel : public QFrame {
 public:
  RoundedPanel(QColor fill, QWidget* parent) : QFrame(parent), fill_(std::move(fill)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, fill_);
  }

 private:
  QColor fill_;
};

// A screenshot scaled to the available width, keeping its aspect ratio, with rounded corners
// and a thin border.
class ScreenshotImage : public QWidget {
 public:
  ScreenshotImage(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    return image_.width() > 0 ? width * image_.height() / image_.width() : 0;
  }
  QSize sizeHint() const override { return {kPageWidth, heightForWidth(kPageWidth)}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QRectF area(0, 0, width(), heightForWidth(width()));
    QPainterPath shape;
    shape.addRoundedRect(area, kCornerRadius, kCornerRadius);
    painter.setClipPath(shape);
    painter.drawImage(area, image_);
    painter.setClipping(false);
    QPen border(palette().color(QPalette::Mid));
    border.setWidthF(1);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
  }

 private:
  QImage image_;
};

class PageBuilder {
 public:
  // Colours and fonts come from `view`: when its palette or font changes it hears of it before its
  // children do, so the page's own palette and font would still be the old ones.
  PageBuilder(QWidget* page, const HelpPageSettings& settings, const QWidget& view)
      : page_(page), settings_(settings), palette_(view.palette()), font_(view.font()) {
    layout_ = new QVBoxLayout(page_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kBlockSpacing);
  }

  void title(const l10n::HelpTopic& topic) {
    auto* row = new QWidget(page_);
    row->setObjectName(QStringLiteral("helpTitle"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    const QFont font = fontFor(TextStyle::largeTitle, font_, QFont::DemiBold);
    const QColor accent = readableAccentColor(palette_, CaptionGround::window);
    const int symbolSize = QFontMetrics(font).ascent();
    rowLayout->addWidget(symbolLabel(topic.symbol, accent, symbolSize, row), 0, Qt::AlignVCenter);
    auto* text = new QLabel(QString::fromStdString(topic.title), row);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(font);
    setTextColor(text, accent);
    rowLayout->addWidget(text, 1);
    layout_->addWidget(row);
    layout_->addSpacing(4);
  }

  void block(const l10n::HelpBlock& block) {
    std::visit([this](const auto& content) { add(content); }, block.content);
  }

  void finish() { layout_->addStretch(1); }

 private:
  void add(const l10n::HelpBlock::Paragraph& paragraph) {
    layout_->addWidget(markdownLabel(paragraph.text, "helpParagraph", page_));
  }

  void add(const l10n::HelpBlock::Heading& heading) {
    auto* label = markdownLabel(heading.text, "helpHeading", page_);
    label->setFont(fontFor(TextStyle::title3, font_, QFont::DemiBold));
    layout_->addSpacing(8);
    layout_->addWidget(label);
  }

  void add(const l10n::HelpBlock::Bullets& bullets) {
    auto* list = new QWidget(page_);
    list->setObjectName(QStringLiteral("helpBullets"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    for (const auto& item : bullets.items) {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      auto* bullet = new QLabel(QStringLiteral("•"), list);
      setTextColor(bullet, readableAccentColor(palette_, CaptionGround::window));
      row->addWidget(bullet, 0, Qt::AlignTop);
      row->addWidget(markdownLabel(item, "helpBulletItem", list), 1);
      listLayout->addLayout(row);
    }
    layout_->addWidget(list);
  }

  void add(const l10n::HelpBlock::Table& table) {
    QColor fill = palette_.color(QPalette::WindowText);
    fill.setAlphaF(0.05);  // the faintest fill, at half strength
    auto* panel = new RoundedPanel(fill, page_);
    panel->setObjectName(QStringLiteral("helpTable"));
    auto* grid = new HelpTableLayout(panel);
    grid->setContentsMargins(kPanelInset, kPanelInset, kPanelInset, kPanelInset);
    grid->setColumnSpacing(16);
    grid->setRowSpacing(8);
    for (std::size_t index = 0; index < table.rows.size(); ++index) {
      if (index > 0) {
        auto* divider = new QFrame(panel);
        divider->setObjectName(QStringLiteral("helpTableDivider"));
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        QPalette palette = divider->palette();
        QColor line = palette_.color(QPalette::WindowText);
        line.setAlphaF(0.15);
        palette.setColor(QPalette::WindowText, line);
        divider->setPalette(palette);
        grid->addLine(divider);
      }
      const auto& row = table.rows[index];
      auto* key = new NamesLabel(row.key, panel);
      key->setObjectName(QStringLiteral("helpTableKey"));
      key->setFont(fontFor(TextStyle::body, font_, QFont::Medium));
      grid->addRow(key, markdownLabel(row.value, "helpTableValue", panel));
    }
    layout_->addWidget(panel);
  }

  void add(const l10n::HelpBlock::Tip& tip) {
    QColor fill = headerBackgroundColor();
    fill.setAlphaF(0.10);
    auto* panel = new RoundedPanel(fill, page_);
    panel->setObjectName(QStringLiteral("helpTip"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(kPanelInset, kPanelInset, kPanelInset, kPanelInset);
    row->setSpacing(10);
    const int size = QFontMetrics(font_).height();
    auto* symbol = symbolLabel("lightbulb.fill", QColor(0xF5, 0xC2, 0x11), size, panel);
    symbol->setAccessibleName(QString::fromStdString(l10n::Help::tip(settings_.language)));
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addWidget(markdownLabel(tip.text, "helpTipText", panel), 1);
    layout_->addWidget(panel);
  }

  void add(const l10n::HelpBlock::Screenshot& screenshot) {
    auto image = assets::helpScreenshot(screenshot.name, l10n::twoLetterCode(settings_.language),
                                        settings_.resourceRoot);
    if (!image) return;
    auto* block = new QWidget(page_);
    block->setObjectName(QStringLiteral("helpScreenshot"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    auto* picture = new ScreenshotImage(std::move(*image), block);
    picture->setObjectName(QStringLiteral("helpScreenshotImage"));
    picture->setAccessibleName(QString::fromStdString(screenshot.caption));
    auto* shadow = new QGraphicsDropShadowEffect(picture);
    shadow->setColor(QColor(0, 0, 0, 31));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    picture->setGraphicsEffect(shadow);
    column->addWidget(picture);
    auto* caption = markdownLabel(screenshot.caption, "helpScreenshotCaption", block);
    caption->setFont(fontFor(TextStyle::caption, font_));
    keepCaptionColour(*caption);
    column->addWidget(caption);
    layout_->addWidget(block);
  }

  QWidget* page_;
  const HelpPageSettings& settings_;
  QPalette palette_;
  QFont font_;
  QVBoxLayout* layout_ = nullptr;
};

}  // namespace

HelpTopicView::HelpTopicView(l10n::HelpTopic topic, HelpPageSettings settings, QWidget* parent)
    : QScrollArea(parent), topic_(std::move(topic)), settings_(std::move(settings)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rebuild();
}

QSize HelpTopicView::minimumSizeHint() const {
  const QSize scrolling = QScrollArea::minimumSizeHint();
  if (widget() == nullptr) return scrolling;
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  return {widget()->minimumSizeHint().width() + scrollBar + 2 * frameWidth(), scrolling.height()};
}

void HelpTopicView::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) rebuild();
}

void HelpTopicView::rebuild() {
  // The page is at most kPageWidth wide and sits at the leading edge of the available width.
  auto* content = new QWidget;
  // The page's height follows the width it gets; without a minimum of its own the scroll area
  // would take the labels' narrowest (tallest) wrapping as the page's minimum height.
  content->setMinimumSize(1, 1);
  // A desktop theme that changes the appearance goes on handing the change to every widget it
  // listed before it began, the old page's too: that page goes only once the change is through.
  if (QWidget* old = takeWidget()) old->deleteLater();
  setWidget(content);  // first, so the page inherits this view's palette and font
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(kPageInset, kPageInset, kPageInset, kPageInset);
  row->setSpacing(0);
  auto* page = new QWidget(content);
  page->setObjectName(QStringLiteral("helpPage"));
  page->setMaximumWidth(kPageWidth);
  page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(page, 1);
  row->addStretch(0);

  PageBuilder builder(page, settings_, *this);
  builder.title(topic_);
  for (const auto& block : topic_.blocks) builder.block(block);
  builder.finish();
  updateGeometry();  // the page's least width comes with its texts and their font
}

}  // namespace korvane
