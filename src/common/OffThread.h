#pragma once

#include "log/CrashReport.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace vantorel {

// Runs `work` on the global thread pool and hands its result to `done` on the
// context's thread; nothing is handed once the context is gone.
template <typename Result>
void runOffThread(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
    auto promise = std::make_shared<QPromise<Result>>();
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        prepareThreadForCrashReport();
        promise->start();
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace vantorel
