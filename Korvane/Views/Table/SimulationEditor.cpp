/*
 * Builds a popup form bound to one Simulation cell of the table model and keeps the two in step
 * both ways. Each committed number is applied to a fresh copy of the cell's stored simulation and
 * written back through setData in the edit role, while a choice of kind goes through its own
 * simulationKindRole. The model's dataChanged signal drives showSimulation, which reloads every
 * field and hides the rows the current kind does not use. shown_ holds the simulation last
 * displayed, so a change that leaves it equal does not reload the form under the user.
 */
#include "Korvane/Views/Table/SimulationEditor.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "Korvane/Model/ObjectCellRules.hpp"
#include "Korvane/Views/Controls/LiveNumberField.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"
#include "Korvane/Views/Table/ObjectTableModel.hpp"
#include "Localization/L10n.hpp"

namespace korvane {

using Kind = simulator::Simulation::Kind;

// The object kind is read once here, so the kinds offered and whether a range is shown stay fixed
// while the popup is open.
SimulationEditor::SimulationEditor(const QModelIndex& simulationCell, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      cell_(simulationCell),
      objectKind_(static_cast<simulator::ObjectKind>(simulationCell.data(objectKindRole).toInt())),
      kindPicker_(new QComboBox(this)),
      minimum_(new LiveNumberField(NumberKind::floatingPoint,
                                   QString::fromStdString(l10n::Simulation::minimum()), this)),
      maximum_(new LiveNumberField(NumberKind::floatingPoint,
                                   QString::fromStdString(l10n::Simulation::maximum()), this)),
      period_(new LiveNumberField(NumberKind::floatingPoint,
                                  QString::fromStdString(l10n::Simulation::period()), this)),
      description_(new QLabel(this)) {
  // A Qt::Popup closes when the user clicks outside it; with this attribute it then deletes
  // itself, so no owner has to free it.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(320);
  auto* form = new QFormLayout(this);
  form->setContentsMargins(12, 4, 12, 4);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // Each item carries its kind as an integer: showSimulation finds the current kind with findData,
  // and the activated handler reads it back.
  for (const Kind kind : ObjectCellRules::simulationKindChoices(objectKind_)) {
    kindPicker_->addItem(QString::fromStdString(ObjectCellRules::simulationName(kind)),
                         static_cast<int>(kind));
  }
  form->addRow(QString::fromStdString(l10n::Simulation::kind()), kindPicker_);
  form->addRow(minimum_->placeholderText(), minimum_);
  form->addRow(maximum_->placeholderText(), maximum_);
  form->addRow(period_->placeholderText(), period_);
  description_->setWordWrap(true);
  keepCaptionColour(*description_);
  description_->setFont(captionFont(description_->font()));
  form->addRow(description_);

  // Unlike currentIndexChanged, activated fires only on a user's choice, so the setCurrentIndex in
  // showSimulation never writes the kind back to the model.
  connect(kindPicker_, &QComboBox::activated, this,
          [this](int index) { chooseKind(static_cast<Kind>(kindPicker_->itemData(index).toInt())); });
  connect(minimum_, &LiveNumberField::valueCommitted, this,
          [this](double v) { writeSimulation([v](simulator::Simulation& s) { s.minimum = v; }); });
  connect(maximum_, &LiveNumberField::valueCommitted, this,
          [this](double v) { writeSimulation([v](simulator::Simulation& s) { s.maximum = v; }); });
  connect(period_, &LiveNumberField::valueCommitted, this,
          [this](double v) { writeSimulation([v](simulator::Simulation& s) { s.period = v; }); });
  // The form follows the object, whoever changes it; the live values of a running device leave it be.
  connect(cell_.model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last) {
            // Only a change whose range covers this cell matters: a change to rows 2 to 5 and
            // columns 0 to 3 reloads a form on row 4, column 3, but not one on row 6.
            if (cell_.isValid() && cell_.row() >= first.row() && cell_.row() <= last.row() &&
                cell_.column() >= first.column() && cell_.column() <= last.column() &&
                simulation() != shown_) {
              showSimulation();
            }
          });
  // The fields are filled before the focus is placed, because focusFirstField picks the first
  // field that showSimulation left visible.
  showSimulation();
  focusFirstField();
}

// Typing right after the click that opened the editor goes into its first field, replacing the
// number there; with no simulation the kind is the only field.
void SimulationEditor::focusFirstField() {
  auto* form = static_cast<QFormLayout*>(layout());
  // Minimum comes first and period second: minimum is hidden when the object kind has no range,
  // while period shows for any active kind.
  for (LiveNumberField* field : {minimum_, period_}) {
    if (form->isRowVisible(field)) {
      field->setFocus(Qt::PopupFocusReason);
      field->selectAll();
      return;
    }
  }
  kindPicker_->setFocus(Qt::PopupFocusReason);
}

simulator::Simulation SimulationEditor::simulation() const {
  // An invalid index, or a cell whose edit value does not hold a Simulation, yields a default
  // Simulation.
  const QVariant stored = cell_.data(Qt::EditRole);
  return stored.canConvert<simulator::Simulation>() ? stored.value<simulator::Simulation>()
                                                    : simulator::Simulation{};
}

void SimulationEditor::chooseKind(Kind kind) {
  if (cell_.isValid()) {
    // The model() of a persistent index is const, so the cast is needed to call setData.
    const_cast<QAbstractItemModel*>(cell_.model())
        ->setData(cell_, static_cast<int>(kind), simulationKindRole);
  }
}

void SimulationEditor::writeSimulation(const std::function<void(simulator::Simulation&)>& change) {
  if (!cell_.isValid()) return;
  // The change sets one field only, so the others keep what the model holds now rather than what
  // the form last showed.
  simulator::Simulation edited = simulation();
  change(edited);
  const_cast<QAbstractItemModel*>(cell_.model())->setData(cell_, QVariant::fromValue(edited), Qt::EditRole);
}

void SimulationEditor::showSimulation() {
  const simulator::Simulation simulation = this->simulation();
  shown_ = simulation;
  // A stored kind that is not among the picker's items makes findData return -1, which leaves the
  // picker with nothing selected.
  kindPicker_->setCurrentIndex(kindPicker_->findData(static_cast<int>(simulation.kind)));
  const bool active = simulation.kind != Kind::none;
  const bool range = active && ObjectCellRules::simulationHasRange(objectKind_);
  auto* form = static_cast<QFormLayout*>(layout());
  form->setRowVisible(minimum_, range);
  form->setRowVisible(maximum_, range);
  form->setRowVisible(period_, active);
  description_->setVisible(active);
  minimum_->setValue(simulation.minimum);
  maximum_->setValue(simulation.maximum);
  period_->setValue(simulation.period);
  description_->setText(QString::fromStdString(ObjectCellRules::simulationHelp(simulation.kind)));
  // A wrapped label gets the height its text needs at the form's width, so no line is cut.
  // A hidden one (no simulation) has no height to give.
  if (active) {
    const QMargins margins = form->contentsMargins();
    description_->setFixedHeight(description_->heightForWidth(width() - margins.left() - margins.right()));
  }
  // With the width fixed at 320, only the height follows the rows now visible.
  adjustSize();
}

}  // namespace korvane
