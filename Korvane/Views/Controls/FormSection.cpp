#include "Korvane/Views/Controls/FormSection.hpp"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "Korvane/Views/Style/TextSizes.hpp"

namespace korvane {

namespace {

QLabel* captionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(captionFont(label->font()));
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

}  // namespace

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);

  auto* title = new QLabel(header, this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);

  auto* group = new QFrame(this);
  group->setFrameShape(QFrame::StyledPanel);
  group->setBackgroundRole(QPalette::AlternateBase);
  group->setAutoFillBackground(true);
  rows_ = new QFormLayout(group);
  rows_->setContentsMargins(10, 6, 10, 6);
  rows_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  rows_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(group);

  layout->addWidget(captionLabel(footer, this));
}

QWidget* makeGroupedForm(int width, std::initializer_list<FormSection*> sections) {
  auto* form = new QWidget;
  form->setFixedWidth(width);
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(12, 4, 12, 4);
  layout->setSpacing(12);
  for (FormSection* section : sections) layout->addWidget(section);
  return form;
}

}  // namespace korvane
