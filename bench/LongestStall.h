#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace vantorel::bench {

// Runs the event loop until done() holds, asked at a 1 ms tick, and returns
// the longest gap between ticks meanwhile in ms: the longest time the window
// thread could not answer the member.
template <typename Done> qint64 longestStallUntil(Done done) {
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (done())
            loop.quit();
    });
    tick.start();
    sinceTick.start();
    loop.exec();
    return longest;
}

} // namespace vantorel::bench
