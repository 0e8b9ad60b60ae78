#include "Korvane/Views/Controls/FormSection.hpp"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/Style/TextColour.hpp"
#include "Korvane/Views/Style/TextSizes.hpp"

namespace korvane {

namespace {

// The rows' ground: the scheme's alternate base where the labels read on it, else its base (some
// light schemes give a dark grey alternate base). Chosen again when the palette changes.
class FormGroup : public QFrame {
 public:
  explicit FormGroup(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    chooseGround();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) chooseGround();
  }

 private:
  void chooseGround() {
    const bool alternate =
        readsOn(palette().color(QPalette::WindowText), palette().color(QPalette::AlternateBase));
    const QPalette::ColorRole ground = alternate ? QPalette::AlternateBase : QPalette::Base;
    // Setting the role tells the widget its palette changed; the same role again would never end.
    if (backgroundRole() != ground) setBackgroundRole(ground);
  }
};

// A footer in the caption font and the secondary colour, which reads in any scheme.
QLabel* makeCaption(const QString& text, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  caption->setWordWrap(true);
  caption->setFont(captionFont(caption->font()));
  keepCaptionColour(*caption);
  return caption;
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

  auto* group = new FormGroup(this);
  rows_ = new QFormLayout(group);
  rows_->setContentsMargins(10, 6, 10, 6);
  rows_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  rows_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(group);

  layout->addWidget(makeCaption(footer, this));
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
