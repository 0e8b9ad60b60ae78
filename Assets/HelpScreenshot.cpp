#include <libheif/heif.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "Assets/Assets.hpp"

// The resources are compiled into this static library; nothing outside refers to them, so the
// linker would drop them unless they are registered explicitly. Q_INIT_RESOURCE must be used
// outside any namespace.
static void registerAssetResources() {
  Q_INIT_RESOURCE(Assets);
}

namespace assets {

namespace {

constexpr std::string_view kFallbackLanguage = "en";

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
  void operator()(heif_image* image) const { heif_image_release(image); }
};

QString screenshotPath(const QString& resourceRoot, std::string_view name, std::string_view language) {
  QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  file += u'-';
  file += QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()));
  file += u".heic";
  return QDir(resourceRoot).filePath(QStringLiteral("HelpScreenshots/") + file);
}

std::optional<QImage> readScreenshot(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return decodeHEIC(file.readAll());
}

}  // namespace

QString defaultResourceRoot() {
  static const bool registered = (registerAssetResources(), true);
  (void)registered;
  return QStringLiteral(":/");
}

std::optional<QImage> decodeHEIC(const QByteArray& bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) return std::nullopt;
  // The context reads from `bytes` without copying; both live until the end of this function.
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), bytes.constData(),
                                                                static_cast<size_t>(bytes.size()), nullptr);
  if (error.code != heif_error_Ok) return std::nullopt;

  heif_image_handle* rawHandle = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
  std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
  if (error.code != heif_error_Ok || !handle) return std::nullopt;

  const bool hasAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  heif_image* rawImage = nullptr;
  error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
  std::unique_ptr<heif_image, ImageRelease> image(rawImage);
  if (error.code != heif_error_Ok || !image) return std::nullopt;

  const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!pixels || width <= 0 || height <= 0 || stride <= 0) return std::nullopt;

  // The decoded planes belong to libheif: copy them into an image of our own.
  QImage view(pixels, width, height, stride, hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  QImage copy = view.copy();
  if (copy.isNull()) return std::nullopt;
  return copy;
}

std::optional<QImage> helpScreenshot(std::string_view name, std::string_view language,
                                     const QString& resourceRoot) {
  if (auto image = readScreenshot(screenshotPath(resourceRoot, name, language))) return image;
  // English is looked up again even when it was the language asked for: one rule for all.
  return readScreenshot(screenshotPath(resourceRoot, name, kFallbackLanguage));
}

}  // namespace assets
