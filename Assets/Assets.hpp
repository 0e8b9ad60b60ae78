#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <string_view>

// The pictures the application shows: the logo behind the main window's content and the
// screenshots of the help pages. Nothing here holds state except the logo image made once.
namespace assets {

// The logo as an SVG document: a square drawing of 1024 by 1024 units in one dark grey.
std::string_view logoDocument();

// The logo drawn at `size` on a transparent background, or none when the document cannot be
// drawn or the size is empty. Only the shape counts (its alpha): views tint it with their own
// foreground colour, as the grey is not meant to be shown as it is.
std::optional<QImage> renderLogo(QSize size);

// The logo at the drawing's own size (1024 by 1024), made on first use and kept for the life of
// the process: every call returns the same object. None when the document cannot be drawn.
const std::optional<QImage>& logo();

// The folder of the compiled-in resources; its subfolder "HelpScreenshots" holds the screenshots.
QString defaultResourceRoot();

// The help screenshot `name` in the language with the code `language` ("en", "nl", ...), read
// from <resourceRoot>/HelpScreenshots/<name>-<language>.heic. A missing file, or one that holds
// no readable HEIC image, falls back to the English file; when that fails too the result is none.
// Read from disk on every call; nothing is cached.
std::optional<QImage> helpScreenshot(std::string_view name, std::string_view language,
                                     const QString& resourceRoot = defaultResourceRoot());

// The primary image of a HEIC file's bytes, or none when they hold no decodable image.
std::optional<QImage> decodeHEIC(const QByteArray& bytes);

}  // namespace assets
