#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <variant>

#include "Korvane/Model/UpdateFeed.hpp"

namespace korvane {

struct FeedFetchFailure {
  QString description;  // for the user, in the failure alert
};

using FeedFetchResult = std::variant<UpdateFeed, FeedFetchFailure>;

// Fetches and decodes the update feed with one GET request. Nothing is cached, TLS errors are never
// ignored, a redirect is followed only to the feed's own scheme and host, and a body larger than
// `maxBodySize` is cut off before anything decodes it. Only status 200 counts as an answer.
class UpdateFeedFetcher {
 public:
  static constexpr qsizetype maxBodySize = 64 * 1024;
  static constexpr std::chrono::milliseconds transferTimeout{15'000};

  explicit UpdateFeedFetcher(QUrl feedAddress);

  // Starts a fetch. `done` runs exactly once, from the event loop, never from within this call; it
  // does not run when the fetcher is destroyed first.
  void fetch(std::function<void(FeedFetchResult)> done);

  const QUrl& feedAddress() const { return feedAddress_; }

 private:
  QUrl feedAddress_;
  QNetworkAccessManager network_;
};

}  // namespace korvane
