#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace plektaro::sponsor {

// What a panel's page view went through while it lives: every change of its address ("url
// <address>") and every load that started ("start"), in order. The view is the engine's own
// widget, whose signals the tests reach by name: they do not link the engine.
class PageTrail : public QObject {
    Q_OBJECT
public:
    explicit PageTrail(QWidget& view) {
        connect(&view, SIGNAL(urlChanged(QUrl)), this, SLOT(urlChanged(QUrl)));
        connect(&view, SIGNAL(loadStarted()), this, SLOT(loadStarted()));
    }

    QStringList events;

    // The addresses alone, each once in a row, but those starting with `except`.
    QStringList addresses(const QString& except = QString()) const {
        QStringList seen;
        for (const QString& e : events) {
            const QString address = e.mid(4);
            if (e.startsWith(QLatin1String("url ")) &&
                (except.isEmpty() || !address.startsWith(except)) &&
                (seen.isEmpty() || seen.last() != address))
                seen.append(address);
        }
        return seen;
    }
    int starts() const { return int(events.count(QStringLiteral("start"))); }

private slots:
    void urlChanged(const QUrl& url) { events.append(QStringLiteral("url ") + url.toString()); }
    void loadStarted() { events.append(QStringLiteral("start")); }
};

// Stands in for the desktop's program for a scheme (QDesktopServices::setUrlHandler): records
// every address handed to it.
class UrlHandlerSpy : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace plektaro::sponsor
