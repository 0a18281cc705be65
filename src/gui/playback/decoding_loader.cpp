/*
 * Loads the decoding module with dlopen once per process, off the GUI thread, and hands its
 * Decoding object to callers. One shared future guarded by a mutex holds the result.
 * preloadDecoding() creates it and starts the load on the global thread pool. The other functions
 * copy the future under the lock and wait on it or poll it outside the lock. A failed load is kept
 * as a null decoding with its reason and is not tried again.
 */
#include "playback/decoding_loader.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <chrono>
#include <future>
#include <mutex>

namespace gui {

namespace {

struct Loaded {
    decoding::Decoding* decoding = nullptr;
    QString why;
};

// Beside the executable (the build), else where the package installs it.
Loaded load() {
    const QString folder = QCoreApplication::applicationDirPath();
    QString why;
    for (const QString& path : {folder + QStringLiteral("/libtrovik-decoding.so"),
                                folder + QStringLiteral("/../lib/trovik/libtrovik-decoding.so")}) {
        // A failed open keeps the first open error seen. A module that opens but lacks the entry
        // point replaces it with the dlsym error.
        void* module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (why.isEmpty()) why = QString::fromLocal8Bit(dlerror());
            continue;
        }
        const auto entry =
            reinterpret_cast<decoding::DecodingEntry>(dlsym(module, decoding::kDecodingEntry));
        if (entry) return {entry(), {}};
        why = QString::fromLocal8Bit(dlerror());
    }
    return {nullptr, QStringLiteral("Декодер не загружается: ") + why};
}

std::shared_future<Loaded>& loading() {
    static std::shared_future<Loaded> future;
    return future;
}

std::mutex& loadingMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

void preloadDecoding() {
    const std::lock_guard lock(loadingMutex());
    // A valid future means a load was already started, whether or not it has finished, so later
    // calls do nothing.
    if (loading().valid()) return;
    auto promise = std::make_shared<std::promise<Loaded>>();
    loading() = promise->get_future().share();
    // The promise is shared so that the pool task can own it after this function returns.
    QThreadPool::globalInstance()->start([promise] { promise->set_value(load()); });
}

decoding::Decoding* loadedDecoding(QString* why) {
    std::shared_future<Loaded> future;
    {
        const std::lock_guard lock(loadingMutex());
        future = loading();
    }
    // Polls with a zero wait: before any preload, or while loading runs, it returns null at once
    // with the loading message.
    if (!future.valid() || future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        *why = QStringLiteral("Загружается декодер…");
        return nullptr;
    }
    *why = future.get().why;
    return future.get().decoding;
}

void whenDecodingLoaded(QObject* context, std::function<void()> loaded) {
    preloadDecoding();
    std::shared_future<Loaded> future;
    {
        const std::lock_guard lock(loadingMutex());
        future = loading();
    }
    QPointer<QObject> target(context);
    // The wait happens on a pool thread. The callback is then queued to the context's thread, and
    // the QPointer drops it if the context has been destroyed meanwhile.
    QThreadPool::globalInstance()->start([future, target, loaded = std::move(loaded)] {
        future.wait();
        QMetaObject::invokeMethod(
            target,
            [target, loaded] {
                if (target) loaded();
            },
            Qt::QueuedConnection);
    });
}

decoding::Decoding* decoding(QString* why) {
    preloadDecoding();
    std::shared_future<Loaded> future;
    {
        const std::lock_guard lock(loadingMutex());
        future = loading();
    }
    // Blocks the caller until the load ends, successful or not.
    const Loaded& loaded = future.get();
    if (why) *why = loaded.why;
    return loaded.decoding;
}

}  // namespace gui
