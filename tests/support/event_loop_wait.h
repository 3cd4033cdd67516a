#pragma once

// Waiting on the browser engine. QTest::qWaitFor sleeps between its rounds, which starves the
// engine (its browser side runs in this event loop): a page then takes seconds instead of a
// fraction of one. This runs the event loop the whole time instead.
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace plektaro::test {

// Runs the event loop until `done` or `timeoutMs`; says whether `done` came true.
inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check, limit;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(5);
    limit.setSingleShot(true);
    limit.start(timeoutMs);
    loop.exec();
    return done();
}

} // namespace plektaro::test
