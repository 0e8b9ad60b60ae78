#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BACnetCore/DeviceManagement.hpp"
#include "Korvane/Model/ModelTypes.hpp"
#include "Localization/Language.hpp"

class QParallelAnimationGroup;
class QPushButton;

namespace korvane {

class NoticeBanner;

// The model values that decide which notices show.
struct NoticeInputs {
  std::optional<std::string> startProblem;  // the text of a failed start, as the model wrote it
  SimulatorState state = SimulatorState::stopped;
  ListenAddress listenAddress = ListenAddress::localhost;
  bacnet::DeviceCommunicationControl::Mode communication = bacnet::DeviceCommunicationControl::Mode::enable;

  bool operator==(const NoticeInputs&) const = default;
};

// The three notices, in the order they stack (the first highest).
enum class NoticeKind { startProblem, communication, allNetworks };

struct Notice {
  NoticeKind kind;
  std::string symbol;
  QColor tint;
  QString text;
  // When given, the banner offers to dismiss the notice and this runs it. None of the three notices
  // has one: each stays until its condition ends.
  std::function<void()> onDismiss = nullptr;
};

// The notices whose condition holds, in order: a failed start; a client that switched
// communication or initiation off; a running device that the whole network can reach.
std::vector<Notice> noticesFor(const NoticeInputs& inputs, l10n::Language language = l10n::currentLanguage());

// The notices floating at the bottom right of the content area they are laid over, 10 pixels in
// from its edges. They come and go with a short slide and fade. Only the banners and the Enable
// button take clicks; everywhere else clicks reach the widgets beneath.
class NoticeBanners : public QWidget {
  Q_OBJECT

 public:
  // Lays itself over `contentArea` and follows its size.
  explicit NoticeBanners(QWidget* contentArea, l10n::Language language = l10n::currentLanguage());

  void setInputs(const NoticeInputs& inputs);
  const NoticeInputs& inputs() const { return inputs_; }

  // The banners on show (leaving ones excluded), top to bottom.
  std::vector<const NoticeBanner*> visibleBanners() const;
  QPushButton* enableButton() const { return enableButton_; }

 signals:
  // The user pressed Enable while the simulator runs: the engine should enable communication
  // again. The notice itself stays until the model reports the new mode.
  void enableRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Motion { animated, immediate };

  struct Row {
    QWidget* widget = nullptr;
    NoticeBanner* banner = nullptr;
    bool shown = false;
    bool leaving = false;
  };

  void enablePressed();
  void arrange(Motion motion);
  QSize rowSize(const Row& row, int availableWidth) const;
  void placeRowChildren(const Row& row);
  void updateMask();

  l10n::Language language_;
  NoticeInputs inputs_;
  std::array<Row, 3> rows_;
  QPushButton* enableButton_ = nullptr;
  QParallelAnimationGroup* animation_ = nullptr;
};

}  // namespace korvane
