/*
 * Runs the test HTTP server. accept() wires each connection's readyRead to read(), which gathers
 * the request head per socket in pendingHeads_ up to the blank line and records the path. It then
 * answers at once through respond(), or parks the socket in held_ while holding_ is set.
 * releaseAnswers() answers the parked requests in order, skipping sockets already deleted, whose
 * QPointer is null. Each response closes the connection.
 */
#include "FeedServer.hpp"

#include <QHostAddress>
#include <QSslServer>

namespace korvane::testing {

namespace {

// Unlisted codes get the generic phrase "Status", which still makes a well-formed status line.
QByteArray reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

FeedServer::FeedServer() : server_(std::make_unique<QTcpServer>()), scheme_(QStringLiteral("http")) {
  accept();
}

FeedServer::FeedServer(const QSslConfiguration& tls) : scheme_(QStringLiteral("https")) {
  auto server = std::make_unique<QSslServer>();
  server->setSslConfiguration(tls);
  server_ = std::move(server);
  accept();
}

FeedServer::~FeedServer() {
  server_->close();
}

void FeedServer::accept() {
  QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
    // Drains every queued connection. The immediate read() catches data that arrived before
    // readyRead was connected.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        // Drops the partial head. held_ uses QPointer, so deleteLater leaves a null there instead
        // of a dangling pointer.
        pendingHeads_.remove(socket);
        socket->deleteLater();
      });
      read(socket);
    }
  });
  // Port 0 lets the system pick a free port, which port() then reports.
  server_->listen(QHostAddress::LocalHost, 0);
}

QUrl FeedServer::url(const QString& path) const {
  return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme_).arg(port()).arg(path));
}

void FeedServer::answer(const QString& path, CannedResponse response) {
  responses_[path] = std::move(response);
}

void FeedServer::releaseAnswers() {
  holding_ = false;
  // holding_ is cleared and held_ emptied before answering, so requests that come in later are
  // answered directly.
  for (const auto& [socket, path] : std::exchange(held_, {})) {
    if (socket) respond(socket, path);
  }
}

void FeedServer::read(QTcpSocket* socket) {
  auto& head = pendingHeads_[socket];
  head += socket->readAll();
  // The body, if any, is ignored; only the full head matters.
  const auto end = head.indexOf("\r\n\r\n");
  if (end < 0) return;
  const auto requestLine = head.left(head.indexOf("\r\n")).split(' ');
  pendingHeads_.remove(socket);
  // "GET /feed HTTP/1.1" gives "/feed". A request line without a space gives an empty path.
  const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine[1]) : QString();
  // Each complete head is recorded, whether it is held, answered or unknown.
  requestedPaths_.append(path);
  if (holding_) {
    held_.append({QPointer<QTcpSocket>(socket), path});
    return;
  }
  respond(socket, path);
}

void FeedServer::respond(QTcpSocket* socket, const QString& path) {
  const auto response =
      responses_.value(path, CannedResponse{.status = 404, .body = "not found", .headers = {}});
  QByteArray message =
      "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
  message += "Content-Type: application/json\r\n";
  message += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  message += "Connection: close\r\n";
  // Canned headers come after the fixed ones, for example a Location header for a redirect.
  for (const auto& [name, value] : response.headers) message += name + ": " + value + "\r\n";
  message += "\r\n" + response.body;
  socket->write(message);
  // Qt waits until the pending data is written before closing the socket.
  socket->disconnectFromHost();
}

}  // namespace korvane::testing
