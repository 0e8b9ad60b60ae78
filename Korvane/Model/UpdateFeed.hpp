#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <iosfwd>
#include <optional>

namespace korvane {

// The small JSON document on the maker's web server that names the newest version.
struct UpdateFeed {
  QString version;   // dotted decimal, such as 1.3 or 1.3.2
  QString download;  // link to the download, absolute or relative to the feed address
  QString page;      // link to the release notes, absolute or relative to the feed address

  // The feed must be a JSON object holding all three keys as JSON strings; other keys are ignored.
  // Anything else (bad JSON, another top-level value, a missing or non-string key) gives none.
  static std::optional<UpdateFeed> decode(QByteArrayView json);

  friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;
};

std::ostream& operator<<(std::ostream& out, const UpdateFeed& feed);

// Whether an absolute address lies on the feed's own site: the same scheme and host (any port).
bool isOnFeedSite(const QUrl& address, const QUrl& feedAddress);

// The absolute address of a link from the feed, or none when it must not be opened. The link is
// resolved against the feed address and accepted only when its scheme and host equal the feed
// address's; the port, path, query and fragment may differ. A text that is no valid address, or an
// address without a host, is never accepted.
std::optional<QUrl> trustedFeedLink(const QUrl& feedAddress, const QString& link);

}  // namespace korvane
