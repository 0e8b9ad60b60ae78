#include "Korvane/Model/UpdateFeedFetcher.hpp"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "Localization/L10n.hpp"

namespace korvane {

namespace {

// The failure texts of our own checks, in the user's language.
QString badServerResponse() {
  return QString::fromStdString(l10n::Updates::badResponse());
}
QString cannotParseResponse() {
  return QString::fromStdString(l10n::Updates::unreadableResponse());
}
QString responseTooLarge() {
  return QString::fromStdString(l10n::Updates::responseTooLarge());
}
QString redirectRefused() {
  return QString::fromStdString(l10n::Updates::redirectRefused());
}

struct Transfer {
  QByteArray body;
  QString refusal;  // set when we abort the reply ourselves
};

// Moves what has arrived into the transfer's body; aborts once the body would exceed the limit.
void takeBody(QNetworkReply& reply, Transfer& transfer) {
  if (!transfer.refusal.isEmpty()) return;
  transfer.body += reply.read(UpdateFeedFetcher::maxBodySize + 1 - transfer.body.size());
  if (transfer.body.size() > UpdateFeedFetcher::maxBodySize) {
    transfer.refusal = responseTooLarge();
    transfer.body.clear();
    reply.abort();
  }
}

FeedFetchResult outcome(QNetworkReply& reply, const Transfer& transfer) {
  if (!transfer.refusal.isEmpty()) return FeedFetchFailure{transfer.refusal};
  const auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && status.toInt() != 200) return FeedFetchFailure{badServerResponse()};
  if (reply.error() != QNetworkReply::NoError) return FeedFetchFailure{reply.errorString()};
  if (!status.isValid()) return FeedFetchFailure{badServerResponse()};
  if (auto feed = UpdateFeed::decode(transfer.body)) return *feed;
  return FeedFetchFailure{cannotParseResponse()};
}

}  // namespace

UpdateFeedFetcher::UpdateFeedFetcher(QUrl feedAddress) : feedAddress_(std::move(feedAddress)) {
  network_.setCache(nullptr);
}

void UpdateFeedFetcher::fetch(std::function<void(FeedFetchResult)> done) {
  QNetworkRequest request(feedAddress_);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(transferTimeout.count()));

  QNetworkReply* reply = network_.get(request);
  // Bounds what the network layer buffers before we read it, so an endless body never fills memory.
  reply->setReadBufferSize(maxBodySize);
  auto transfer = std::make_shared<Transfer>();

  QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply, transfer](const QUrl& target) {
    if (isOnFeedSite(reply->url().resolved(target), feedAddress_)) {
      emit reply->redirectAllowed();
      return;
    }
    transfer->refusal = redirectRefused();
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::readyRead, reply,
                   [reply, transfer] { takeBody(*reply, *transfer); });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, transfer, done = std::move(done)] {
    takeBody(*reply, *transfer);
    auto result = outcome(*reply, *transfer);
    // finished can come from within abort(), deep inside the reply's own signals; the result is
    // handed over from the event loop so the caller may open a modal alert safely.
    QMetaObject::invokeMethod(
        &network_, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    reply->deleteLater();
  });
}

}  // namespace korvane
