/*
 * A popup form that edits one object's simulation settings through ObjectBinding: the kind picker
 * and the three number fields each write their change to the model at once, and every
 * objectsChanged signal from the model redraws the form from what is stored. The copy of the
 * object taken at construction decides only which kinds are offered and which defaults apply; the
 * simulation values shown are read back from the model by the object's id. Choosing a kind writes
 * it first and then, only when it differs from the stored kind, writes that kind's defaults.
 */
#include "Korvane/Views/SimulationEditor.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "Korvane/Model/SimulatorModel.hpp"
#include "Korvane/Views/LiveNumberField.hpp"
#include "Korvane/Views/ObjectBinding.hpp"
#include "Korvane/Views/SimulationCell.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using Kind = simulator::Simulation::Kind;

SimulationEditor::SimulationEditor(SimulatorModel& model, simulator::SimulatedObject object, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      model_(model),
      object_(std::move(object)),
      kindPicker_(new QComboBox(this)),
      minimum_(new LiveNumberField(NumberKind::floatingPoint,
                                   QString::fromStdString(l10n::Simulation::minimum()), this)),
      maximum_(new LiveNumberField(NumberKind::floatingPoint,
                                   QString::fromStdString(l10n::Simulation::maximum()), this)),
      period_(new LiveNumberField(NumberKind::floatingPoint,
                                  QString::fromStdString(l10n::Simulation::period()), this)),
      description_(new QLabel(this)) {
  // With WA_DeleteOnClose, closing the popup deletes it, so the owner keeps no pointer to it after
  // it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(320);
  auto* form = new QFormLayout(this);
  form->setContentsMargins(12, 4, 12, 4);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // Only the kinds that SimulationCell offers for this object's kind are listed, each carrying its
  // Kind as int item data, so the code maps between picker and enum with itemData and findData,
  // not by position.
  for (const Kind kind : SimulationCell::simulationKindChoices(object_.kind)) {
    kindPicker_->addItem(SimulationCell::kindName(kind), static_cast<int>(kind));
  }
  form->addRow(QString::fromStdString(l10n::Simulation::kind()), kindPicker_);
  // Each field's placeholder text doubles as its row label, so the label and the hint inside the
  // field match.
  form->addRow(minimum_->placeholderText(), minimum_);
  form->addRow(maximum_->placeholderText(), maximum_);
  form->addRow(period_->placeholderText(), period_);
  description_->setWordWrap(true);
  description_->setForegroundRole(QPalette::PlaceholderText);
  QFont caption = description_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  description_->setFont(caption);
  form->addRow(description_);

  // activated is emitted only when the user picks an item, not by setCurrentIndex in
  // showSimulation, so redrawing the form does not call chooseKind again.
  connect(kindPicker_, &QComboBox::activated, this,
          [this](int index) { chooseKind(static_cast<Kind>(kindPicker_->itemData(index).toInt())); });
  connect(minimum_, &LiveNumberField::valueCommitted, this,
          [this](double v) { writeSimulation([v](simulator::Simulation& s) { s.minimum = v; }); });
  connect(maximum_, &LiveNumberField::valueCommitted, this,
          [this](double v) { writeSimulation([v](simulator::Simulation& s) { s.maximum = v; }); });
  connect(period_, &LiveNumberField::valueCommitted, this,
          [this](double v) { writeSimulation([v](simulator::Simulation& s) { s.period = v; }); });
  // Every model change redraws the form; the direct call fills it for the first time before any
  // change arrives.
  connect(&model_, &SimulatorModel::objectsChanged, this, &SimulationEditor::showSimulation);
  showSimulation();
}

void SimulationEditor::chooseKind(Kind kind) {
  // The stored kind is read before the write, because afterwards it would already equal `kind`.
  // Picking the kind that is already set therefore leaves the range and the period untouched.
  const Kind previous = ObjectBinding::read(model_, object_.id).simulation.kind;
  writeSimulation([kind](simulator::Simulation& s) { s.kind = kind; });
  if (kind != previous) applyKindDefaults(kind);
}

// Each call is a write of its own, so applyKindDefaults makes one write per value it sets.
void SimulationEditor::writeSimulation(const std::function<void(simulator::Simulation&)>& change) {
  ObjectBinding::write(model_, object_.id,
                       [&](simulator::SimulatedObject& object) { change(object.simulation); });
}

void SimulationEditor::applyKindDefaults(Kind kind) {
  // A binary object gets the range 0 to 1 whatever kind is chosen, none included. A multi-state
  // object with a live kind gets 1 to the number of its state names, for example 1 to 4 for four
  // names.
  if (simulator::isBinary(object_.kind)) {
    writeSimulation([](simulator::Simulation& s) { s.minimum = 0; });
    writeSimulation([](simulator::Simulation& s) { s.maximum = 1; });
  } else if (simulator::isMultiState(object_.kind) && kind != Kind::none) {
    const double states = static_cast<double>(object_.effectiveStateTexts().size());
    writeSimulation([](simulator::Simulation& s) { s.minimum = 1; });
    writeSimulation([states](simulator::Simulation& s) { s.maximum = states; });
  }
  // Checked after the range writes. For any kind but none, a stored period below 0.1 becomes 1:
  // for example, 0 or 0.05 becomes 1, while 0.5 is kept.
  if (kind != Kind::none && ObjectBinding::read(model_, object_.id).simulation.period < 0.1) {
    writeSimulation([](simulator::Simulation& s) { s.period = 1; });
  }
}

void SimulationEditor::showSimulation() {
  const simulator::Simulation simulation = ObjectBinding::read(model_, object_.id).simulation;
  // findData returns -1 when the stored kind is not among the offered choices, which leaves the
  // picker with no current item.
  kindPicker_->setCurrentIndex(kindPicker_->findData(static_cast<int>(simulation.kind)));
  const bool active = simulation.kind != Kind::none;
  // A binary object never shows the range rows; its range comes only from applyKindDefaults.
  const bool range = active && !simulator::isBinary(object_.kind);
  // The layout is the QFormLayout built in the constructor, which this cast relies on.
  auto* form = static_cast<QFormLayout*>(layout());
  form->setRowVisible(minimum_, range);
  form->setRowVisible(maximum_, range);
  form->setRowVisible(period_, active);
  description_->setVisible(active);
  minimum_->setValue(simulation.minimum);
  maximum_->setValue(simulation.maximum);
  period_->setValue(simulation.period);
  description_->setText(SimulationCell::kindHelp(simulation.kind));
  // A wrapped label gets the height its text needs at the form's width, so no line is cut.
  // A hidden one (no simulation) has no height to give.
  if (active) {
    const QMargins margins = form->contentsMargins();
    description_->setFixedHeight(description_->heightForWidth(width() - margins.left() - margins.right()));
  }
  // The width stays fixed at 320, so adjustSize changes only the height, growing or shrinking the
  // popup to fit the rows now shown.
  adjustSize();
}

}  // namespace korvane
