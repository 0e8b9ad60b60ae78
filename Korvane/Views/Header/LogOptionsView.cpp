/*
 * Builds the log options popover as one form section of three check boxes and keeps them in step
 * with the model both ways. A click calls the matching model setter; each of the model's three
 * change signals redraws all three boxes from the model. The constructor ends by showing the
 * model, so the boxes start with its values.
 */
#include "Korvane/Views/Header/LogOptionsView.hpp"

#include <QCheckBox>
#include <QVBoxLayout>

#include "Korvane/Model/QtText.hpp"
#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/Controls/FormSection.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

namespace {}  // namespace

LogOptionsView::LogOptionsView(SimulatorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* section =
      new FormSection(toQString(l10n::Footer::logOptions()), toQString(l10n::Footer::showRawHelp()));
  autoscroll_ = new QCheckBox(toQString(l10n::Footer::autoscroll()));
  timestamps_ = new QCheckBox(toQString(l10n::Footer::timestamps()));
  showRaw_ = new QCheckBox(toQString(l10n::Footer::showRaw()));
  showRaw_->setToolTip(toQString(l10n::Footer::showRawHelp()));
  // Each box takes its own row of the section, in this order.
  for (QCheckBox* box : {autoscroll_, timestamps_, showRaw_}) section->rows().addRow(box);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The section is wrapped in a grouped form of formWidth (360) pixels, with no margin of this
  // widget around it.
  layout->addWidget(makeGroupedForm(formWidth, {section}));

  // `clicked` comes only from the user, so showing the model's value never writes it back.
  connect(autoscroll_, &QCheckBox::clicked, &model_, [this](bool on) { model_.setAutoscroll(on); });
  connect(timestamps_, &QCheckBox::clicked, &model_, [this](bool on) { model_.setShowTimestamps(on); });
  connect(showRaw_, &QCheckBox::clicked, &model_, [this](bool on) { model_.setShowRawFrames(on); });
  // Any one of the three change signals refreshes all three boxes, which costs little and keeps
  // showModel the only place that reads the model.
  connect(&model_, &SimulatorModel::autoscrollChanged, this, &LogOptionsView::showModel);
  connect(&model_, &SimulatorModel::showTimestampsChanged, this, &LogOptionsView::showModel);
  connect(&model_, &SimulatorModel::showRawFramesChanged, this, &LogOptionsView::showModel);
  // Without this the boxes would stay unchecked until the model first changed.
  showModel();
}

void LogOptionsView::showModel() {
  autoscroll_->setChecked(model_.autoscroll());
  timestamps_->setChecked(model_.showTimestamps());
  showRaw_->setChecked(model_.showRawFrames());
}

}  // namespace korvane
