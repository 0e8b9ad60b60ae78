/*
 * Builds the log options popover: three switches in one form section, kept in step with
 * CommandActions in both directions. A user click sends all three switch states as one LogOptions
 * through setLogOptions. logOptionsChanged calls showOptions, which only sets the switches'
 * checked states.
 */
#include "Korvane/Views/Log/LogOptionsView.hpp"

#include <QVBoxLayout>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Views/Controls/FormSection.hpp"
#include "Korvane/Views/Controls/SwitchToggle.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

LogOptionsView::LogOptionsView(CommandActions& actions, QWidget* parent) : QWidget(parent) {
  auto* section =
      new FormSection(toQString(l10n::Footer::logOptions()), toQString(l10n::Footer::showRawHelp()));
  autoscroll_ = new SwitchToggle(toQString(l10n::Footer::autoscroll()));
  timestamps_ = new SwitchToggle(toQString(l10n::Footer::timestamps()));
  showRaw_ = new SwitchToggle(toQString(l10n::Footer::showRaw()));
  showRaw_->setToolTip(toQString(l10n::Footer::showRawHelp()));
  for (SwitchToggle* box : {autoscroll_, timestamps_, showRaw_}) section->rows().addRow(box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makeGroupedForm(formWidth, {section}));

  // `clicked` comes only from the user, so showing the options never writes them back.
  for (SwitchToggle* box : {autoscroll_, timestamps_, showRaw_}) {
    // All three states are sent together, so one click writes the whole set.
    connect(box, &SwitchToggle::clicked, &actions, [this, &actions] { actions.setLogOptions(shown()); });
  }
  connect(&actions, &CommandActions::logOptionsChanged, this, &LogOptionsView::showOptions);
  // The current options are shown once here; later changes arrive through the signal.
  showOptions(actions.logOptions());
}

void LogOptionsView::showOptions(const LogOptions& options) {
  autoscroll_->setChecked(options.autoscroll);
  timestamps_->setChecked(options.timestamps);
  showRaw_->setChecked(options.showRaw);
}

LogOptions LogOptionsView::shown() const {
  // The braced values follow the field order of LogOptions, so they must stay in the order of its
  // fields.
  return {autoscroll_->isChecked(), timestamps_->isChecked(), showRaw_->isChecked()};
}

}  // namespace korvane
