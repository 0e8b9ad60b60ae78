#pragma once

#include <QFormLayout>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace korvane {

// One section of a grouped form: a header, a framed group of labelled rows and a footer in the
// caption font and the secondary colour. Rows are added to `rows()`.
class FormSection : public QWidget {
  Q_OBJECT

 public:
  FormSection(const QString& header, const QString& footer, QWidget* parent = nullptr);

  QFormLayout& rows() { return *rows_; }

 private:
  QFormLayout* rows_;
};

// A grouped form: sections one under the other, exactly `width` pixels wide, with 4 pixels of
// margin above and below.
QWidget* makeGroupedForm(int width, std::initializer_list<FormSection*> sections);

}  // namespace korvane
