/*
 * Tests help screenshot lookup and HEIC decoding against HEIC files the test makes itself, and
 * checks the screenshots compiled into the program. Fixtures come from libheif's HEVC encoder or,
 * failing that, the heif-enc tool, and are made once per size through a shared cache. Lookup is
 * checked table-driven: each case writes its files into a fresh temporary folder that is passed as
 * the resource root. The shipped files are then read from the compiled-in resources for every
 * language and every screenshot a help topic names.
 */
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Assets/Assets.hpp"
#include "Localization/HelpTopic.hpp"
#include "Localization/Language.hpp"

namespace {

// ---- HEIC fixtures, encoded by the test itself ------------------------------------------------

heif_error appendToByteArray(heif_context*, const void* data, size_t size, void* userdata) {
  // libheif may call this several times while writing; each chunk lands at the end of the
  // QByteArray passed as userdata, and returning Ok lets the write go on.
  static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A plain grey picture of the given size, encoded as HEVC by libheif; none when this libheif has
// no HEVC encoder.
std::optional<QByteArray> encodeWithLibheif(QSize size) {
  // Owned by a unique_ptr, so the context is freed on every early return below as well.
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
  heif_encoder* rawEncoder = nullptr;
  // Fails when this libheif has no HEVC encoder; the caller then tries heif-enc.
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
      heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, heif_encoder_release);
  // Quality 50 is lossy, which is why DecodesThePicture allows a few steps of drift from 128.
  heif_encoder_set_lossy_quality(encoder.get(), 50);

  heif_image* rawImage = nullptr;
  // Interleaved RGB with an 8-bit plane gives three bytes per pixel, matching the width * 3 fill
  // below.
  if (heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                        &rawImage)
          .code != heif_error_Ok)
    return std::nullopt;
  std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
  if (heif_image_add_plane(image.get(), heif_channel_interleaved, size.width(), size.height(), 8).code !=
      heif_error_Ok)
    return std::nullopt;
  int stride = 0;
  uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  // Rows are filled one by one through `stride`, as a row may be padded past width * 3 bytes; a 64
  // wide picture fills 192 bytes of every row with 128.
  for (int y = 0; y < size.height(); ++y) std::fill_n(pixels + y * stride, size.width() * 3, uint8_t{128});

  if (heif_context_encode_image(context.get(), image.get(), encoder.get(), nullptr, nullptr).code !=
      heif_error_Ok)
    return std::nullopt;
  QByteArray bytes;
  // Version 1 writer; `&bytes` reaches appendToByteArray as its userdata.
  heif_writer writer{1, appendToByteArray};
  if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) return std::nullopt;
  return bytes;
}

// The same picture through the heif-enc tool, for a libheif built without an encoder.
std::optional<QByteArray> encodeWithTool(QSize size) {
  // An empty path means heif-enc is not on the PATH.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
  QTemporaryDir dir;
  if (tool.isEmpty() || !dir.isValid()) return std::nullopt;
  QImage picture(size, QImage::Format_RGB888);
  picture.fill(QColor(128, 128, 128));
  const QString png = dir.filePath(QStringLiteral("in.png"));
  const QString heic = dir.filePath(QStringLiteral("out.heic"));
  if (!picture.save(png)) return std::nullopt;
  // QProcess::execute gives the tool's exit code, or a negative value when it cannot start or
  // crashes; anything but 0 gives none.
  if (QProcess::execute(tool, {QStringLiteral("-o"), heic, png}) != 0) return std::nullopt;
  QFile file(heic);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Encoded once per size for the whole binary.
std::optional<QByteArray> heicOfSize(QSize size) {
  // Keyed by width and height. Failures are stored too, so a libheif without an encoder is not
  // retried and the note prints once per size.
  static std::map<std::pair<int, int>, std::optional<QByteArray>> cache;
  const auto key = std::make_pair(size.width(), size.height());
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  auto bytes = encodeWithLibheif(size);
  if (!bytes) {
    std::cerr << "note: this libheif cannot encode HEVC; the HEIC fixtures come from heif-enc\n";
    bytes = encodeWithTool(size);
  }
  // Stores the result, even none, and returns the stored copy.
  return cache[key] = bytes;
}

// Probes with 64 by 48 and skips the test when no fixture can be made. GTEST_SKIP returns from the
// enclosing function, so this works only at the top of a test body.
#define REQUIRE_HEIC_FIXTURES()                                                                       \
  if (!heicOfSize(QSize(64, 48))) {                                                                   \
    GTEST_SKIP() << "cannot make HEIC fixtures: libheif has no HEVC encoder and heif-enc is missing"; \
  }

// ---- the lookup table -------------------------------------------------------------------------

// Each fixture file has its own size, so the size of the result tells which file was read.
enum class Content { image, garbage, empty };

// `file` is the base name without ".heic"; `size` is read only when `content` is `image`.
struct Fixture {
  std::string file;
  Content content;
  QSize size;  // for `image`
};

// `expected` is the size of the image helpHelpScreenshot should return, or none when it should
// return nothing.
struct LookupCase {
  std::string title;
  std::vector<Fixture> files;
  std::string name;
  std::string language;
  std::optional<QSize> expected;
};

// All four sizes differ, so a 96 by 64 result can only have come from an English file.
const QSize kGerman(64, 48);
const QSize kEnglish(96, 64);
const QSize kFrench(80, 40);
const QSize kOtherScreenshot(32, 32);

// "English asked and missing" has only a German file: the lookup tries the asked language and
// English, never any other.
const std::vector<LookupCase> kLookupCases = {
    {"own language first",
     {{"overview-de", Content::image, kGerman}, {"overview-en", Content::image, kEnglish}},
     "overview",
     "de",
     kGerman},
    {"missing language falls back to English",
     {{"overview-en", Content::image, kEnglish}},
     "overview",
     "de",
     kEnglish},
    {"undecodable own file falls back to English",
     {{"overview-de", Content::garbage, {}}, {"overview-en", Content::image, kEnglish}},
     "overview",
     "de",
     kEnglish},
    {"empty own file falls back to English",
     {{"overview-fr", Content::empty, {}}, {"overview-en", Content::image, kEnglish}},
     "overview",
     "fr",
     kEnglish},
    {"English asked and present", {{"overview-en", Content::image, kEnglish}}, "overview", "en", kEnglish},
    {"English asked and missing", {{"overview-de", Content::image, kGerman}}, "overview", "en", std::nullopt},
    {"English undecodable", {{"overview-en", Content::garbage, {}}}, "overview", "en", std::nullopt},
    {"neither own nor English", {{"overview-fr", Content::image, kFrench}}, "overview", "de", std::nullopt},
    {"own and English both undecodable",
     {{"overview-de", Content::garbage, {}}, {"overview-en", Content::garbage, {}}},
     "overview",
     "de",
     std::nullopt},
    {"another screenshot's file does not count",
     {{"settings-en", Content::image, kOtherScreenshot}},
     "overview",
     "en",
     std::nullopt},
    {"folder without files", {}, "overview", "de", std::nullopt},
};

// The `image` case dereferences the cache without a check; REQUIRE_HEIC_FIXTURES has already shown
// that encoding works.
QByteArray contentBytes(const Fixture& fixture) {
  switch (fixture.content) {
    case Content::image:
      return *heicOfSize(fixture.size);
    case Content::garbage:
      // Starts like an ISO media file, then nothing sensible follows.
      return QByteArray(
          "\0\0\0\x18"
          "ftypheic\0\0\0\0mif1heicnot an image",
          36);
    // The empty file opens, but decodeHEIC gives none for empty bytes, so the lookup falls back as
    // for a missing file.
    case Content::empty:
      return {};
  }
  // Reached only for a value outside the three enumerators; it also keeps every path returning.
  return {};
}

// Turns a result into "96x64" or "none", so a failed expectation prints both sides readably.
std::string describe(const std::optional<QImage>& image) {
  if (!image) return "none";
  return std::to_string(image->width()) + "x" + std::to_string(image->height());
}

// Every case gets its own temporary folder, so one case's files never reach the next.
TEST(HelpScreenshot, LooksUpOwnLanguageThenEnglishThenNone) {
  REQUIRE_HEIC_FIXTURES();
  for (const auto& c : kLookupCases) {
    SCOPED_TRACE(c.title);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The subfolder is made even for the case without files, so that case tests an empty folder
    // rather than a missing one.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("HelpScreenshots")));
    for (const auto& fixture : c.files) {
      QFile file(
          root.filePath(QStringLiteral("HelpScreenshots/%1.heic").arg(QString::fromStdString(fixture.file))));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      const QByteArray bytes = contentBytes(fixture);
      ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The temporary folder stands in for the resource root, so the compiled-in screenshots play no
    // part.
    const auto image = assets::helpScreenshot(c.name, c.language, root.path());
    // The expected size goes through describe as well, so both sides compare as text such as
    // "64x48".
    EXPECT_EQ(describe(image), c.expected ? describe(QImage(*c.expected, QImage::Format_RGB888)) : "none");
  }
}

// The "absent" folder is never created, so both the own-language read and the English read fail to
// open.
TEST(HelpScreenshot, MissingResourceFolderGivesNone) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  EXPECT_FALSE(assets::helpScreenshot("overview", "en", root.filePath(QStringLiteral("absent"))).has_value());
}

TEST(HelpScreenshot, DecodesThePicture) {
  REQUIRE_HEIC_FIXTURES();
  const auto image = assets::decodeHEIC(*heicOfSize(kGerman));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->size(), kGerman);
  // Lossy coding moves a flat grey by a few steps at most.
  const QRgb middle = image->pixel(kGerman.width() / 2, kGerman.height() / 2);
  // Each channel is checked on its own, since lossy coding can move them by different amounts.
  EXPECT_NEAR(qRed(middle), 128, 6);
  EXPECT_NEAR(qGreen(middle), 128, 6);
  EXPECT_NEAR(qBlue(middle), 128, 6);
}

TEST(HelpScreenshot, TruncatedFileDoesNotDecode) {
  REQUIRE_HEIC_FIXTURES();
  const QByteArray whole = *heicOfSize(kGerman);
  // From one octet up to one octet short of the whole file, every prefix must give none rather
  // than part of a picture.
  for (const qsizetype length : {qsizetype{1}, qsizetype{12}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(assets::decodeHEIC(whole.left(length)).has_value());
  }
}

// ---- the screenshots compiled into the program ------------------------------------------------

std::optional<QImage> shippedFile(const std::string& name, l10n::Language language) {
  // Reads the compiled-in file directly, without the English fallback of helpScreenshot, so a
  // missing translation shows as none.
  QFile file(QDir(assets::defaultResourceRoot())
                 .filePath(QStringLiteral("HelpScreenshots/%1-%2.heic")
                               .arg(QString::fromStdString(name),
                                    QString::fromUtf8(l10n::twoLetterCode(language)))));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return assets::decodeHEIC(file.readAll());
}

TEST(ShippedHelpScreenshots, EnglishOverviewIsAWindowSizedPicture) {
  const auto english = shippedFile("overview", l10n::Language::en);
  ASSERT_TRUE(english.has_value()) << "HelpScreenshots/overview-en.heic is missing or does not decode";
  // The main window, not a thumbnail or a stray fixture.
  EXPECT_GE(english->width(), 800);
  // Together with the width bound above, this rejects the small fixtures the lookup tests write.
  EXPECT_GE(english->height(), 500);
}

// Every screenshot a help page names, in every language, is shipped in that language and shows
// the same window as the English one.
TEST(ShippedHelpScreenshots, EveryNamedScreenshotIsThereInEveryLanguage) {
  // The English overview's size is the yardstick for every screenshot below.
  const auto english = shippedFile("overview", l10n::Language::en);
  ASSERT_TRUE(english.has_value());
  for (const l10n::Language language : l10n::allLanguages) {
    for (const l10n::HelpTopic& topic : l10n::HelpTopic::all(language)) {
      for (const l10n::HelpBlock& block : topic.blocks) {
        // Blocks that are not screenshots are skipped.
        const auto* screenshot = std::get_if<l10n::HelpBlock::Screenshot>(&block.content);
        if (!screenshot) continue;
        SCOPED_TRACE(screenshot->name + "-" + std::string(l10n::twoLetterCode(language)));
        const auto own = shippedFile(screenshot->name, language);
        ASSERT_TRUE(own.has_value());
        // Each screenshot is compared with the English overview's size, not with its own English
        // file.
        EXPECT_EQ(own->size(), english->size());
        // The public lookup with the default resource root must also find it.
        EXPECT_TRUE(assets::helpScreenshot(screenshot->name, l10n::twoLetterCode(language)).has_value());
      }
    }
  }
}

}  // namespace
