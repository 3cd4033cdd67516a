#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

#include <utility>

class QTcpSocket;

namespace plektaro::sponsor {

// A small HTTP server on 127.0.0.1 for the engine tests: serves what it is given by path,
// sends the redirects it is given (anything else: 404), and keeps the path and query of every
// request, in order.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    LoopbackServer();

    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& pathAndQuery) const;
    void serve(const QString& path, const QByteArray& body,
               const QByteArray& type = "text/html; charset=utf-8") {
        pages_.insert(path, {body, type});
    }
    // Answers `path` with "302 Found" to `to`.
    void redirect(const QString& path, const QString& to) { redirects_.insert(path, to); }

    const QStringList& requests() const { return requests_; }
    void forget() { requests_.clear(); }
    // The first request whose path and query start with `prefix`, or an empty text.
    QString seen(const QString& prefix) const;

private:
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, std::pair<QByteArray, QByteArray>> pages_; // body, content type
    QHash<QString, QString> redirects_;
    QStringList requests_;
    QHash<QTcpSocket*, QByteArray> buffers_; // what each connection sent so far
};

} // namespace plektaro::sponsor
