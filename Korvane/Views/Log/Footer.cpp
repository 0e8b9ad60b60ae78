/*
 * Builds the bar under the content as one row: the options button with its popup, the Log toggle,
 * a stretch, the counters label, and the Save and Clear buttons. The controls forward to actions
 * in CommandActions rather than acting themselves, and the toggle and Save mirror their actions'
 * checked and enabled states. The counters label rebuilds its text from the model's statistics and
 * subscription count whenever either signal fires. followFont reapplies the caption fonts on each
 * font change.
 */
#include "Korvane/Views/Log/Footer.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <initializer_list>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Commands/CommandActions.hpp"
#include "Korvane/Views/Controls/AnchoredPopup.hpp"
#include "Korvane/Views/Controls/HeadElidedLabel.hpp"
#include "Korvane/Views/Log/LogOptionsView.hpp"
#include "Korvane/Views/Style/SymbolIcon.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Korvane/Views/Style/ThemedButtonStyle.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {

QIcon footerSymbol(const QString& name) {
  // The icon is tinted with the default palette's button text colour, read when the icon is built.
  return SymbolIcon::icon(name, QPalette().color(QPalette::ButtonText));
}

}  // namespace

Footer::Footer(SimulatorModel& model, CommandActions& actions, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("footer"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(12);

  logOptions_ = new QToolButton(this);
  logOptions_->setObjectName(QStringLiteral("logOptionsButton"));
  logOptions_->setIcon(footerSymbol(QStringLiteral("slider.horizontal.3")));
  ThemedButtonStyle::apply(logOptions_);
  logOptions_->setToolTip(toQString(l10n::Footer::optionsHelp()));
  logOptions_->setAccessibleName(toQString(l10n::Footer::logOptions()));
  row->addWidget(logOptions_);
  // The popup is given a factory rather than a view. The factory captures actions by reference, so
  // the actions must outlive the popup.
  logOptionsPopover_ = new AnchoredPopup(
      *logOptions_, AnchoredPopup::Side::above, [&actions] { return new LogOptionsView(actions); }, this);

  // The toggle and the Simulator menu's Show Log are one choice: the button follows the action
  // and sets it; the action keeps Ctrl+L and the stored value.
  logToggle_ = new QToolButton(this);
  logToggle_->setObjectName(QStringLiteral("logToggle"));
  logToggle_->setCheckable(true);
  logToggle_->setText(toQString(l10n::Footer::log()));
  logToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  logToggle_->setIcon(footerSymbol(QStringLiteral("text.alignleft")));
  ThemedToggleStyle::apply(logToggle_);
  logToggle_->setToolTip(actions.showLog.toolTip());
  // The toggle copies the action's state before the connections are made. clicked, not toggled,
  // feeds the action, so when the action's toggled signal sets the button back, no loop follows.
  logToggle_->setChecked(actions.showLog.isChecked());
  connect(logToggle_, &QToolButton::clicked, &actions.showLog, &QAction::setChecked);
  connect(&actions.showLog, &QAction::toggled, logToggle_, &QToolButton::setChecked);
  row->addWidget(logToggle_);

  row->addStretch(1);

  counters_ = new HeadElidedLabel(this);
  counters_->setObjectName(QStringLiteral("counters"));
  keepCaptionColour(*counters_);
  // The large stretch factor gives the counters most of the spare width in the row.
  row->addWidget(counters_, 100);

  save_ = new QPushButton(toQString(l10n::Footer::save()), this);
  save_->setObjectName(QStringLiteral("saveLogButton"));
  save_->setToolTip(actions.saveLog.toolTip());
  ThemedButtonStyle::apply(save_);
  // Save and Clear trigger the actions, so the menus, the shortcuts and these buttons all run the
  // same code.
  connect(save_, &QPushButton::clicked, &actions.saveLog, &QAction::trigger);
  row->addWidget(save_);

  clear_ = new QPushButton(toQString(l10n::Footer::clear()), this);
  clear_->setObjectName(QStringLiteral("clearLogButton"));
  clear_->setToolTip(actions.clearLog.toolTip());
  ThemedButtonStyle::apply(clear_);
  connect(clear_, &QPushButton::clicked, &actions.clearLog, &QAction::trigger);
  row->addWidget(clear_);

  connect(&model_, &SimulatorModel::statisticsChanged, this, &Footer::showCounters);
  connect(&model_, &SimulatorModel::subscriptionsChanged, this, &Footer::showCounters);
  connect(&actions.saveLog, &QAction::enabledChanged, save_, &QPushButton::setEnabled);
  // The current state is copied after connecting, so Save starts in step with saveLog.
  save_->setEnabled(actions.saveLog.isEnabled());
  // Fonts and counters are applied once here, because the signals and events above fire only on
  // later changes.
  followFont();
  showCounters();
}

// Small controls throughout the bar and the counters in the monospaced font, at the caption size
// of the body text: the bar's own font, which follows the desktop's.
void Footer::followFont() {
  const QFont caption = captionFont(font());
  for (QWidget* control : std::initializer_list<QWidget*>{logOptions_, logToggle_, save_, clear_}) {
    control->setFont(caption);
  }
  // The counters use the monospaced face, so their digits keep one width as the counts grow.
  counters_->setFont(captionFont(monospacedFont(font())));
}

void Footer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // QWidget::changeEvent runs first, so font() already returns the new font.
  if (event->type() == QEvent::FontChange) followFont();
}

void Footer::showCounters() {
  const SimulatorStatistics& counted = model_.statistics();
  // The model's current totals are read on each call; nothing is cached here.
  counters_->setText(toQString(
      l10n::Footer::counters(counted.requests, counted.responses, counted.errors, model_.subscriptions())));
}

}  // namespace korvane
