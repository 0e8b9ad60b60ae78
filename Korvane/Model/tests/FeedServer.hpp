#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>
#include <utility>

namespace korvane::testing {

struct CannedResponse {
  int status = 200;
  QByteArray body;
  QList<std::pair<QByteArray, QByteArray>> headers;
};

// A small HTTP/1.1 server on the loopback address that answers GET requests with canned
// responses by path (404 for an unknown path) and remembers the paths asked for. Given a TLS
// configuration it serves HTTPS instead.
class FeedServer {
 public:
  FeedServer();
  explicit FeedServer(const QSslConfiguration& tls);
  ~FeedServer();
  FeedServer(const FeedServer&) = delete;
  FeedServer& operator=(const FeedServer&) = delete;

  bool isListening() const { return server_->isListening(); }
  quint16 port() const { return server_->serverPort(); }
  // The address of a path on this server, by the numeric loopback address.
  QUrl url(const QString& path) const;

  void answer(const QString& path, CannedResponse response);
  // While held, requests are kept unanswered until releaseAnswers().
  void holdAnswers() { holding_ = true; }
  void releaseAnswers();

  const QStringList& requestedPaths() const { return requestedPaths_; }

 private:
  void accept();
  void read(QTcpSocket* socket);
  void respond(QTcpSocket* socket, const QString& path);

  std::unique_ptr<QTcpServer> server_;
  QString scheme_;
  QMap<QString, CannedResponse> responses_;
  QMap<QTcpSocket*, QByteArray> pendingHeads_;
  QList<std::pair<QPointer<QTcpSocket>, QString>> held_;
  QStringList requestedPaths_;
  bool holding_ = false;
};

}  // namespace korvane::testing
