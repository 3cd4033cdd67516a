/*
 * Accepts connections on the loopback address, collects each one's bytes until its request header
 * is complete, then sends one reply and closes. Pages and redirects are looked up when the request
 * arrives, so tests have to register them before the page asks.
 */
#include <plektaro/tests/ui/sponsor/loopback_server.h>

#include <QTcpSocket>
#include <QUrl>

namespace plektaro::sponsor {

LoopbackServer::LoopbackServer() {
    // No port is named, so the system picks a free one, which port() reports.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                buffers_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString LoopbackServer::url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
}

QString LoopbackServer::seen(const QString& prefix) const {
    for (const QString& r : requests_)
        if (r.startsWith(prefix))
            return r;
    return {};
}

void LoopbackServer::answer(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    if (requestLine.size() < 2)
        return socket->disconnectFromHost();
    const QString target = QString::fromLatin1(requestLine.at(1));
    requests_.append(target);
    // The query is dropped for the lookup: /a?x=1 finds the page /a, while requests_ keeps the
    // whole target.
    const QString path = QUrl(target).path();
    const bool found = pages_.contains(path);
    const QByteArray body = found ? pages_.value(path).first : QByteArray("not here");
    const QByteArray type = found ? pages_.value(path).second : "text/html; charset=utf-8";
    QByteArray reply = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    // A redirect wins over a page at the same path and replaces just the status line; the body and
    // type chosen above still follow.
    if (redirects_.contains(path))
        reply = "HTTP/1.1 302 Found\r\nLocation: " + redirects_.value(path).toUtf8() + "\r\n";
    reply += "Content-Type: " + type + "\r\nCache-Control: no-store\r\n";
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(reply + body);
    // Qt closes only after the pending bytes are written, so the reply is not cut off.
    socket->disconnectFromHost();
}

} // namespace plektaro::sponsor
