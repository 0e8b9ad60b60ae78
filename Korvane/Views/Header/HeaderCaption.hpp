#pragma once

#include <QLabel>
#include <QString>

namespace korvane {

// The header's "Clients ask" caption: the one text in the header that still says what it means
// when cut, so it is the first to give way when the window is narrow. It asks for its whole text
// and makes do, down to its first few letters, with an ellipsis ("Les cli…"); while cut, its
// tooltip holds the whole text.
class HeaderCaption : public QLabel {
  Q_OBJECT

 public:
  // The letters the caption keeps however narrow the header gets.
  static constexpr int leastLetters = 7;

  explicit HeaderCaption(const QString& caption, QWidget* parent = nullptr);

  const QString& caption() const { return caption_; }
  bool isCut() const { return text() != caption_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int widthOf(const QString& shown) const;
  void showWhatFits();

  QString caption_;
};

}  // namespace korvane
