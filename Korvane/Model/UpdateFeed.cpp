/*
 * Decodes the feed's JSON into an UpdateFeed and decides which links from the feed may be opened.
 * trustedFeedLink parses a link strictly, resolves it against the feed address and keeps it only
 * when isOnFeedSite finds the same scheme and host. The fetcher applies isOnFeedSite to redirect
 * targets too.
 */
#include "Korvane/Model/UpdateFeed.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <ostream>

namespace korvane {

namespace {

std::optional<QString> stringMember(const QJsonObject& object, QLatin1StringView key) {
  const auto value = object.value(key);
  // A missing key gives an undefined value. It is rejected like a number or null.
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

}  // namespace

std::optional<UpdateFeed> UpdateFeed::decode(QByteArrayView json) {
  QJsonParseError error{};
  const auto document = QJsonDocument::fromJson(json.toByteArray(), &error);
  // Both a parse error and a valid document whose top level is an array give none.
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const auto object = document.object();
  auto version = stringMember(object, QLatin1StringView("version"));
  auto download = stringMember(object, QLatin1StringView("download"));
  auto page = stringMember(object, QLatin1StringView("page"));
  if (!version || !download || !page) return std::nullopt;
  return UpdateFeed{.version = *version, .download = *download, .page = *page};
}

std::ostream& operator<<(std::ostream& out, const UpdateFeed& feed) {
  return out << "UpdateFeed{version: " << feed.version.toStdString()
             << ", download: " << feed.download.toStdString() << ", page: " << feed.page.toStdString() << '}';
}

bool isOnFeedSite(const QUrl& address, const QUrl& feedAddress) {
  // An empty host is refused first, so a hostless address never matches a feed address that also
  // lacks a host.
  return !address.host().isEmpty() && address.scheme() == feedAddress.scheme() &&
         address.host() == feedAddress.host();
}

std::optional<QUrl> trustedFeedLink(const QUrl& feedAddress, const QString& link) {
  const QUrl parsed(link, QUrl::StrictMode);
  if (!parsed.isValid()) return std::nullopt;
  // A relative link is taken from the feed address's path. An absolute link stays as it is and
  // must then pass the host check.
  const QUrl resolved = feedAddress.resolved(parsed);
  if (!resolved.isValid() || !isOnFeedSite(resolved, feedAddress)) return std::nullopt;
  return resolved;
}

}  // namespace korvane
