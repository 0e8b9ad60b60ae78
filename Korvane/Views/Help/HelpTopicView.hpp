#pragma once

#include <QScrollArea>
#include <QString>

#include "Assets/Assets.hpp"
#include "Localization/HelpTopic.hpp"
#include "Localization/Language.hpp"

namespace korvane {

// Where a help page takes its language-dependent parts from: the label of tips and the
// screenshots (looked up per language under the resource root, English when missing).
struct HelpPageSettings {
  l10n::Language language = l10n::currentLanguage();
  QString resourceRoot = assets::defaultResourceRoot();
};

// One help page in a vertical scroll area: the title with its symbol, then the topic's blocks
// (paragraphs, headings, bullets, tables, tips and screenshots). Texts carry inline Markdown and
// can be selected and copied.
class HelpTopicView : public QScrollArea {
  Q_OBJECT

 public:
  explicit HelpTopicView(l10n::HelpTopic topic, HelpPageSettings settings = {}, QWidget* parent = nullptr);

  const l10n::HelpTopic& topic() const { return topic_; }

  // As wide as the page's widest piece that cannot wrap (a word of the title or of a text, a key of
  // the shortcut table) with the page's insets and the scroll bar: narrower, the page would be cut.
  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();

  l10n::HelpTopic topic_;
  HelpPageSettings settings_;
};

}  // namespace korvane
