/*
 * Tests the help window (a topic list with a search field, a no-topics label and the selected
 * topic's page) and the page that draws one topic's blocks. Helpers read a list row's topic id
 * from Qt::UserRole, turn a label's HTML into the text a reader sees, and lay a label's text out
 * with QTextDocument at the label's own width and font to find its lines, overflow and height. The
 * sidebar and shortcut-table tests run every language at several desktop fonts and compare drawn
 * pixels or laid-out lines, restoring the application's font afterwards. A grey HEIC picture is
 * encoded with libheif and written under a temporary resource root, so a screenshot block can be
 * loaded in every language.
 */
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Assets/Assets.hpp"
#include "Korvane/Views/Help/HelpTopicView.hpp"
#include "Korvane/Views/Help/HelpView.hpp"
#include "Korvane/Views/Style/BrandColors.hpp"
#include "Korvane/Views/tests/DesktopSchemes.hpp"
#include "Korvane/Views/tests/TextContrast.hpp"
#include "Localization/L10n.hpp"
#include "tests/support/CommandKeyNames.hpp"

namespace {

using korvane::HelpPageSettings;
using korvane::HelpTopicView;
using korvane::HelpView;
using l10n::HelpBlock;
using l10n::HelpTopic;
using l10n::Language;

// ---- a HEIC screenshot written by the test ----------------------------------------------------

heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata) {
  // libheif's write callback: userdata is the QByteArray given to heif_context_write, and each
  // chunk is appended to it; returning ok lets the write go on.
  static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A grey picture encoded by libheif; none when this libheif cannot encode.
std::optional<QByteArray> encodedHeic(int width, int height) {
  // Each libheif object goes into a unique_ptr with its release function, so every early return
  // frees what was made so far.
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
  heif_encoder* rawEncoder = nullptr;
  // Without an HEVC encoder there is nothing to encode with; the caller skips the test on nullopt.
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
      heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, heif_encoder_release);
  heif_image* rawImage = nullptr;
  if (heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage).code !=
      heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
  // One interleaved plane at 8 bits per channel, so each pixel takes three bytes.
  if (heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8).code != heif_error_Ok)
    return std::nullopt;
  int stride = 0;
  uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  // Rows are addressed by the stride libheif returns, which can be wider than width * 3; only the
  // width * 3 pixel bytes of each row are set to grey 150.
  for (int y = 0; y < height; ++y) std::fill_n(pixels + y * stride, width * 3, uint8_t{150});
  if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, nullptr).code !=
      heif_error_Ok)
    return std::nullopt;
  QByteArray bytes;
  // Writer API version 1 with appendBytes as its write function.
  heif_writer writer{1, appendBytes};
  if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) return std::nullopt;
  return bytes;
}

// ---- helpers ------------------------------------------------------------------------------------

QString shownText(const QLabel* label) {
  // The label's text parsed as HTML and returned as plain text: real markup disappears, escaped
  // tags stay as literal characters.
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

std::vector<std::string> listedIds(const HelpView& view) {
  std::vector<std::string> ids;
  // Row order of the list, each row read by the topic id held in Qt::UserRole.
  for (int row = 0; row < view.topicList()->count(); ++row)
    ids.push_back(view.topicList()->item(row)->data(Qt::UserRole).toString().toStdString());
  return ids;
}

// The first selected row's id, or nullopt when no row is selected.
std::optional<std::string> selectedRowId(const HelpView& view) {
  const auto selected = view.topicList()->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return selected.front()->data(Qt::UserRole).toString().toStdString();
}

// nullopt while no topic page is shown.
std::optional<std::string> pageId(const HelpView& view) {
  if (!view.currentPage()) return std::nullopt;
  return view.currentPage()->topic().id;
}

std::vector<HelpTopic> fixtureTopics() {
  return {
      {"first", "Getting started", "play.circle", {HelpBlock::paragraph("Click **Start**.")}},
      {"second", "Objects", "tablecells", {HelpBlock::paragraph("Inputs and outputs.")}},
      {"third", "Network", "network", {HelpBlock::tip("Use **All networks**.")}},
  };
}

// A resource root that does not exist, so no screenshot file can be found and screenshot blocks
// draw nothing.
HelpPageSettings englishWithoutScreenshots() {
  return {Language::en, QStringLiteral("/nonexistent")};
}

// ---- the window ---------------------------------------------------------------------------------

TEST(HelpView, SearchWithoutHitsKeepsThePageAndClearingListsAllAgain) {
  // Selecting the second row shows its page; a search without hits then empties the list and shows
  // the no-topics label while the page stays, and clearing the search lists all rows with the
  // second one selected again.
  HelpView view(fixtureTopics(), englishWithoutScreenshots());
  view.resize(900, 640);
  view.show();
  view.topicList()->item(1)->setSelected(true);
  ASSERT_EQ(pageId(view), std::optional<std::string>("second"));
  EXPECT_FALSE(view.noTopicsLabel()->isVisibleTo(&view));

  view.searchField()->setText(QStringLiteral("no such words"));
  EXPECT_EQ(view.topicList()->count(), 0);
  EXPECT_TRUE(view.noTopicsLabel()->isVisibleTo(&view));
  EXPECT_EQ(view.noTopicsLabel()->text(), QString::fromStdString(l10n::Help::noTopics(Language::en)));
  EXPECT_EQ(pageId(view), std::optional<std::string>("second"));

  view.searchField()->clear();
  EXPECT_EQ(listedIds(view), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(selectedRowId(view), std::optional<std::string>("second"));
  EXPECT_EQ(pageId(view), std::optional<std::string>("second"));
  EXPECT_FALSE(view.noTopicsLabel()->isVisibleTo(&view));
}

TEST(HelpView, SearchHidingTheSelectedTopicShowsTheFirstMatch) {
  HelpView view(fixtureTopics(), englishWithoutScreenshots());
  // Spaces, a tab and capitals around the query are dropped and folded, so only "Network" matches;
  // the selected first topic is no longer listed, so the selection and the page move to the third.
  view.searchField()->setText(QStringLiteral("  NETWORK\t"));
  EXPECT_EQ(listedIds(view), std::vector<std::string>{"third"});
  EXPECT_EQ(selectedRowId(view), std::optional<std::string>("third"));
  EXPECT_EQ(pageId(view), std::optional<std::string>("third"));
}

TEST(HelpView, StartsOnTheFirstTopicWithTheWindowTitle) {
  // The real German topics: the first, getting-started, is selected and shown on opening, and all
  // nine are listed.
  HelpView view(HelpTopic::all(Language::de), {Language::de, QStringLiteral("/nonexistent")});
  EXPECT_EQ(pageId(view), std::optional<std::string>("getting-started"));
  EXPECT_EQ(selectedRowId(view), std::optional<std::string>("getting-started"));
  EXPECT_EQ(view.windowTitle(), QString::fromStdString(l10n::Help::windowTitle(Language::de)));
  EXPECT_EQ(view.searchField()->placeholderText(),
            QString::fromStdString(l10n::Help::searchPrompt(Language::de)));
  EXPECT_EQ(view.topicList()->count(), 9);
}

TEST(HelpView, EmptyTopicListShowsNoTopicsAndNoPage) {
  // With no topics there is no page and the no-topics label is shown; isVisibleTo judges it
  // against the view, which is never shown here.
  HelpView view({}, englishWithoutScreenshots());
  EXPECT_EQ(view.currentPage(), nullptr);
  EXPECT_TRUE(view.noTopicsLabel()->isVisibleTo(&view));
}

// ---- the page -----------------------------------------------------------------------------------

// The rows of the topic list as drawn, each cut to `width` pixels.
std::vector<QImage> drawnRows(QListWidget& list, int width) {
  // Pending layout and paint events run first, so the grabs show the list as it now stands.
  QCoreApplication::processEvents();
  std::vector<QImage> rows;
  for (int row = 0; row < list.count(); ++row) {
    QRect rect = list.visualItemRect(list.item(row));
    // Every row is grabbed at the same given width, so grabs taken at different sidebar widths
    // cover the same pixels and can be compared.
    rect.setWidth(width);
    rows.push_back(list.viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32));
  }
  return rows;
}

class HelpSidebar : public ::testing::Test {
 protected:
  // These tests set the application's font, so the font of before each test is restored after it.
  void SetUp() override { before_ = QApplication::font(); }
  void TearDown() override { QApplication::setFont(before_); }
  QFont before_;
};

// In every language, at a desktop's font of 10 and of 14 points, the help window at its first size
// lists every topic's title whole: each row is drawn exactly as it is in a sidebar far wider than
// any title, where nothing can be cut. A font changed while the window is open is followed too.
TEST_F(HelpSidebar, EveryTopicTitleShowsWholeAtTheDesktopsFont) {
  // Grabs each row at the sidebar's width, widens the first pane to all but 100 pixels of the two,
  // grabs the same region again and restores the sizes; a cut or elided title would draw
  // differently at the two widths. Each row's tool tip must also equal its title.
  const auto expectWhole = [](HelpView& view, const char* when) {
    SCOPED_TRACE(when);
    QListWidget& list = *view.topicList();
    const int width = list.viewport()->width();
    const std::vector<QImage> fitted = drawnRows(list, width);
    const QList<int> sizes = view.sizes();
    view.setSizes({sizes[0] + sizes[1] - 100, 100});
    const std::vector<QImage> wide = drawnRows(list, width);
    view.setSizes(sizes);
    ASSERT_GT(list.viewport()->width(), 0);
    for (int row = 0; row < list.count(); ++row) {
      EXPECT_TRUE(fitted[std::size_t(row)] == wide[std::size_t(row)])
          << list.item(row)->text().toStdString() << " is cut in a sidebar " << width << " wide";
      EXPECT_EQ(list.item(row)->toolTip(), list.item(row)->text());
    }
  };
  // At 10 points the same open window is also checked after the font grows to 14, so the list
  // follows a live font change.
  for (const int pointSize : {10, 14}) {
    for (const auto language : l10n::allLanguages) {
      SCOPED_TRACE(::testing::Message() << l10n::twoLetterCode(language) << ", " << pointSize << " pt");
      QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
      HelpView view(HelpTopic::all(language), {language, QStringLiteral("/nonexistent")});
      view.resize(900, 640);
      view.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
      expectWhole(view, "opened at this font");
      if (pointSize == 10) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        expectWhole(view, "the font grown to 14 pt while open");
      }
    }
  }
}

// The selected topic's symbol reads on the selection's colour (at least 4.5:1), as its title does
// (the contrast walk reads the title with every other text of the window), in every scheme the
// desktop changes to while the window is open, in both directions: on a light blue selection a
// scheme's own light selected text, and the accent's teal, all but vanish.
TEST_F(HelpSidebar, TheSelectedTopicsSymbolReadsOnTheSelection) {
  const QPalette before = QApplication::palette();
  HelpView view(HelpTopic::all(Language::en), {Language::en, QStringLiteral("/nonexistent")});
  view.resize(900, 640);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The schemes in order and then in reverse, so each switch between neighbouring schemes is made
  // in both directions.
  std::vector<korvane::testing::DesktopScheme> schemes(std::begin(korvane::testing::desktopSchemes),
                                                       std::end(korvane::testing::desktopSchemes));
  schemes.insert(schemes.end(), std::rbegin(korvane::testing::desktopSchemes),
                 std::rend(korvane::testing::desktopSchemes));
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.name);
    korvane::testing::switchSchemeLive(scheme.palette());
    QListWidget& list = *view.topicList();
    // value(0) gives null when nothing is selected, which the next assertion reports.
    QListWidgetItem* selected = list.selectedItems().value(0);
    ASSERT_NE(selected, nullptr);
    const QRect row = list.visualItemRect(selected);
    const QImage pixels = list.viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ground = scheme.highlight;
    // A pixel near the row's right end must be the scheme's highlight colour; otherwise the row is
    // not drawn selected and the contrast read below would be measured on the wrong ground.
    ASSERT_EQ(pixels.pixelColor(pixels.width() - 2, 1).rgb(), ground.rgb()) << "the row is drawn selected";
    // The symbol stands at the row's leading edge, the title after it.
    const int symbolEnd = list.iconSize().width() + 6;
    const auto symbol = korvane::testing::readDrawnText(pixels, QRect(0, 0, symbolEnd, pixels.height()));
    EXPECT_EQ(symbol.ground.rgb(), ground.rgb());
    EXPECT_TRUE(symbol.reads()) << symbol.contrast << ":1, " << symbol.stroke.name().toStdString();
  }
  // The palette of before the test is switched back live, so later tests start from it.
  korvane::testing::switchSchemeLive(before);
}

// Three rows must give exactly two dividers, each lying below its row's key and above the next
// row's key; the first divider lying below the first key shows there is none above the first row.
TEST(HelpTopicView, TableHasADividerBetweenRowsButNotAboveTheFirst) {
  HelpTopic topic{"t", "Table", "keyboard", {HelpBlock::table({{"A", "one"}, {"B", "two"}, {"C", "three"}})}};
  HelpTopicView page(topic, englishWithoutScreenshots());
  page.resize(700, 500);
  page.show();
  QCoreApplication::processEvents();

  const auto keys = page.findChildren<QLabel*>(QStringLiteral("helpTableKey"));
  const auto dividers = page.findChildren<QFrame*>(QStringLiteral("helpTableDivider"));
  ASSERT_EQ(keys.size(), 3);
  ASSERT_EQ(dividers.size(), 2);
  for (qsizetype i = 0; i < dividers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(dividers[i]->y(), keys[i]->geometry().bottom());
    EXPECT_LT(dividers[i]->geometry().bottom(), keys[i + 1]->y());
  }
  EXPECT_GT(dividers.front()->y(), keys.front()->y());  // nothing above the first row
}

// A label's text as it lies on screen: the lines it is drawn in at the label's own width and font,
// whether a line runs past the label's edge, and the height the lines take.
struct DrawnText {
  QStringList lines;  // no-break spaces read as spaces
  // True when any line's natural width exceeds the label's contents width by more than half a
  // pixel, the allowance for fractional text widths.
  bool overflows = false;
  // The laid-out document's height rounded up, compared with the label's contents height to find a
  // cut last line.
  int height = 0;
};

DrawnText drawnText(const QLabel& label) {
  QTextDocument document;
  // No document margin, so the lines are measured against the label's contents width alone.
  document.setDocumentMargin(0);
  document.setDefaultFont(label.font());
  document.setHtml(label.text());
  const int width = label.contentsRect().width();
  // A text width of -1 turns wrapping off, as for a label without word wrap, so a long line shows
  // up as overflow.
  document.setTextWidth(label.wordWrap() ? width : -1);
  DrawnText drawn;
  drawn.height = qCeil(document.size().height());  // lays the text out
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout& layout = *block.layout();
    for (int index = 0; index < layout.lineCount(); ++index) {
      const QTextLine line = layout.lineAt(index);
      // Each drawn line's characters, taken from the block by the line's start and length.
      drawn.lines << block.text().mid(line.textStart(), line.textLength()).replace(QChar::Nbsp, u' ');
      drawn.overflows = drawn.overflows || line.naturalTextWidth() > width + 0.5;
    }
  }
  return drawn;
}

class HelpShortcutTable : public ::testing::Test {
 protected:
  void TearDown() override { QApplication::setFont(before_); }
  // Taken when the fixture is made, before the test changes the font, and set back in TearDown.
  QFont before_ = QApplication::font();
};

// In every language, at a desktop's font of 10, 12 and 14 points, the help window at its first size
// and at its least draws each key of the shortcut table whole on one line, as the program names it
// ("Control+N · Control+O ·" over "Control+Mayúsculas+S"), and cuts neither column: every line of a
// key or of what it does lies within its cell, and every cell within the page.
TEST_F(HelpShortcutTable, EveryKeyStandsWholeAndNeitherColumnIsCut) {
  // The keys of one command are joined by this separator; on a drawn line they are split by the
  // separator trimmed, and each piece trimmed, so a key at the end of a line with only part of the
  // separator still counts as whole.
  const QString separator = QString::fromUtf8(l10n::CommandKeys::separator);
  enum class WindowSize { first, least };
  for (const WindowSize windowSize : {WindowSize::first, WindowSize::least}) {
    for (const int pointSize : {10, 12, 14}) {
      for (const auto language : l10n::allLanguages) {
        SCOPED_TRACE(::testing::Message()
                     << l10n::twoLetterCode(language) << ", " << pointSize << " pt, "
                     << (windowSize == WindowSize::first ? "first" : "least") << " size");
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), pointSize));
        const l10n::CommandKeys keys = korvane::testing::commandKeyNames(language);
        HelpView view(l10n::Help::topics(keys, language), {language, QStringLiteral("/nonexistent")});
        // Either the window's first size or its least size, minimumSize().
        view.resize(windowSize == WindowSize::first ? QSize(900, 640) : view.minimumSize());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QListWidget& list = *view.topicList();
        // The last topic is the shortcuts page, which the next assertion confirms.
        list.item(list.count() - 1)->setSelected(true);
        QCoreApplication::processEvents();
        ASSERT_EQ(pageId(view), std::optional<std::string>("shortcuts"));
        const QWidget& page = *view.currentPage()->viewport();

        const auto keyCells = view.currentPage()->findChildren<QLabel*>(QStringLiteral("helpTableKey"));
        const auto meaningCells = view.currentPage()->findChildren<QLabel*>(QStringLiteral("helpTableValue"));
        // Eight rows in the shortcut table, one key cell and one meaning cell each.
        ASSERT_EQ(keyCells.size(), 8);
        ASSERT_EQ(meaningCells.size(), 8);
        std::vector<QStringList> keysOnALine;  // the keys each drawn line of a key cell names
        for (const QLabel* cell : keyCells) {
          const DrawnText drawn = drawnText(*cell);
          for (const QString& line : drawn.lines) {
            QStringList named;
            for (const QString& key : line.split(separator.trimmed())) named << key.trimmed();
            keysOnALine.push_back(named);
          }
        }
        // Every key of every command, split by the full separator, must appear as one whole entry
        // on some drawn line; a key broken over two lines matches no line.
        for (const std::string& command :
             {keys.startStop, keys.addObject, keys.deleteObjects, keys.newProject, keys.openProject,
              keys.saveProjectAs, keys.exportObjects, keys.showLog, keys.saveLog, keys.clearLog, keys.help}) {
          for (const QString& key : QString::fromStdString(command).split(separator)) {
            EXPECT_TRUE(std::any_of(keysOnALine.begin(), keysOnALine.end(),
                                    [&key](const QStringList& line) { return line.contains(key); }))
                << key.toStdString() << " is not whole on a line";
          }
        }
        // In both columns each cell's lines stay within its width, its height holds every line,
        // and the cell lies horizontally within the page's viewport.
        for (const auto& cells : {keyCells, meaningCells}) {
          for (const QLabel* cell : cells) {
            SCOPED_TRACE(cell->accessibleName().toStdString());
            const DrawnText drawn = drawnText(*cell);
            EXPECT_FALSE(drawn.overflows) << drawn.lines.join(u'|').toStdString() << " runs past its cell, "
                                          << cell->contentsRect().width() << " wide";
            EXPECT_GE(cell->contentsRect().height(), drawn.height) << "the last line is cut";
            const QRect onPage(cell->mapTo(&page, QPoint(0, 0)), cell->size());
            EXPECT_GE(onPage.left(), 0);
            EXPECT_LE(onPage.right(), page.width() - 1) << "the cell runs past the page";
          }
        }
      }
    }
  }
}

// One block of every kind: a tag written in topic text is shown as the characters typed while
// Markdown markers become formatting, and a screenshot whose file is missing leaves nothing at
// all.
TEST(HelpTopicView, DrawsEveryBlockKindWithTopicTextKeptLiteral) {
  HelpTopic topic{"t",
                  "All <b>kinds</b>",
                  "cpu",
                  {HelpBlock::paragraph("A <b>tag</b> and **bold**"), HelpBlock::heading("Section"),
                   HelpBlock::bullets({"one", "two `code`"}), HelpBlock::table({{"K", "V"}}),
                   HelpBlock::tip("Mind **this**"), HelpBlock::screenshot("missing", "Never shown")}};
  HelpTopicView page(topic, englishWithoutScreenshots());

  const auto paragraph = page.findChild<QLabel*>(QStringLiteral("helpParagraph"));
  ASSERT_NE(paragraph, nullptr);
  EXPECT_EQ(shownText(paragraph), QStringLiteral("A <b>tag</b> and bold"));
  const auto heading = page.findChild<QLabel*>(QStringLiteral("helpHeading"));
  ASSERT_NE(heading, nullptr);
  // The heading is drawn larger than body text.
  EXPECT_GT(heading->font().pointSizeF(), paragraph->font().pointSizeF());
  EXPECT_EQ(page.findChildren<QLabel*>(QStringLiteral("helpBulletItem")).size(), 2);
  EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("helpTable")), nullptr);
  const auto tip = page.findChild<QLabel*>(QStringLiteral("helpTipText"));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(shownText(tip), QStringLiteral("Mind this"));
  // The title is plain text: the tag stays as written.
  const auto labels = page.findChild<QWidget*>(QStringLiteral("helpTitle"))->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
    return label->text() == QStringLiteral("All <b>kinds</b>");
  }));
  // A screenshot without any file draws nothing, not even its caption.
  EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("helpScreenshot")), nullptr);
}

TEST(HelpTopicView, ScreenshotPresentOnlyInEnglishShowsInEveryLanguage) {
  // A 64 by 40 picture, so at a width of 640 the kept aspect gives a height of 400.
  const auto heic = encodedHeic(64, 40);
  // The test is skipped, not failed, when this libheif has no encoder.
  if (!heic) GTEST_SKIP() << "this libheif cannot encode HEIC, so no screenshot fixture can be written";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("HelpScreenshots")));
  // Only the English file is written; every language must find and show it.
  QFile file(root.filePath(QStringLiteral("HelpScreenshots/shot-en.heic")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*heic);
  file.close();

  HelpTopic topic{"t", "Shot", "cpu", {HelpBlock::screenshot("shot", "The caption")}};
  for (const auto language : l10n::allLanguages) {
    SCOPED_TRACE(std::string(l10n::twoLetterCode(language)));
    // The temporary directory serves as the resource root for each language.
    HelpTopicView page(topic, {language, root.path()});
    const auto image = page.findChild<QWidget*>(QStringLiteral("helpScreenshotImage"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->accessibleName(), QStringLiteral("The caption"));
    EXPECT_EQ(image->heightForWidth(640), 400);  // scaled to the width, aspect kept
    const auto caption = page.findChild<QLabel*>(QStringLiteral("helpScreenshotCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(shownText(caption), QStringLiteral("The caption"));
  }
}

// A page shown before the switch to a dark palette draws its faint texts from the new palette: the
// view hears of the change before its children have it.
TEST(HelpTopicView, PaletteChangeRedrawsFaintTextsInTheNewColours) {
  // A screenshot from the shipped resources and a two-row table, which has one divider, give the
  // page a caption and a divider to check.
  HelpTopic topic{"t",
                  "Shot",
                  "cpu",
                  {HelpBlock::screenshot("overview", "The caption"),
                   HelpBlock::table({{"First", "one"}, {"Second", "two"}})}};
  HelpTopicView page(topic, {l10n::Language::en, assets::defaultResourceRoot()});
  QPalette dark = page.palette();
  dark.setColor(QPalette::Window, QColor(40, 40, 42));
  dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
  // The dark palette is set on the page after it is built, so its children must take their colours
  // from the change and not from the palette they were made with.
  page.setPalette(dark);

  const auto caption = page.findChild<QLabel*>(QStringLiteral("helpScreenshotCaption"));
  ASSERT_NE(caption, nullptr) << "the shipped overview screenshot did not load";
  // The caption's text colour must be light on the dark page.
  EXPECT_GT(caption->palette().color(caption->foregroundRole()).lightness(), 128) << "light on the dark page";
  const auto divider = page.findChild<QFrame*>(QStringLiteral("helpTableDivider"));
  ASSERT_NE(divider, nullptr);
  // The divider, drawn in the window text colour, must also be taken from the new light text.
  EXPECT_GT(divider->palette().color(QPalette::WindowText).lightness(), 200);
}

}  // namespace
