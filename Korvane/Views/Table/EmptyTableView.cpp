#include "Korvane/Views/Table/EmptyTableView.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/ThemedButtonStyle.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

EmptyTableView::EmptyTableView(CommandActions& actions, QWidget* parent)
    : QWidget(parent),
      symbol_(new QLabel(this)),
      objectButton_(new QPushButton(QString::fromStdString(l10n::Table::object()), this)),
      loadExampleButton_(new QPushButton(QString::fromStdString(l10n::Table::loadExample()), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(10);
  layout->setAlignment(Qt::AlignCenter);

  drawSymbol();
  symbol_->setAlignment(Qt::AlignCenter);
  layout->addWidget(symbol_);

  auto* title = new QLabel(QString::fromStdString(l10n::Table::empty()), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);

  auto* help = new QLabel(QString::fromStdString(l10n::Table::emptyHelp()), this);
  help->setWordWrap(true);
  help->setAlignment(Qt::AlignCenter);
  // A wrapped label asks for a narrow width of its own; give it the room of its text, up to 380.
  help->setFixedWidth(std::min(380, help->fontMetrics().horizontalAdvance(help->text()) + 2));
  // It lies on the backdrop, over the faint logo as often as not.
  keepCaptionColour(*help, CaptionGround::backdrop);
  layout->addWidget(help, 0, Qt::AlignHCenter);

  ThemedButtonStyle::apply(objectButton_);
  ThemedButtonStyle::apply(loadExampleButton_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(objectButton_);
  buttons->addWidget(loadExampleButton_);
  buttons->addStretch();
  layout->addLayout(buttons);

  connect(objectButton_, &QPushButton::clicked, &actions.addObject, &QAction::trigger);
  connect(loadExampleButton_, &QPushButton::clicked, &actions.loadExample, &QAction::trigger);
}

// A change of the desktop's scheme while the table is empty draws the symbol again in the new
// scheme's colour, as the help under it is.
void EmptyTableView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) drawSymbol();
}

void EmptyTableView::drawSymbol() {
  // It lies on the backdrop like the help under it.
  const QIcon icon =
      SymbolIcon::icon(QStringLiteral("tablecells"), captionTextColor(palette(), CaptionGround::backdrop));
  if (!icon.isNull()) symbol_->setPixmap(icon.pixmap(28, 28));
}

}  // namespace korvane
