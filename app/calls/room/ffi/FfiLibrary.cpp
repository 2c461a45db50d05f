/*
 * Loads LiveKit's client library with dlopen and carries protobuf messages to and from it. A
 * request goes out as bytes and its reply is parsed on the spot; later events enter through
 * onEvent(), and dispatch() sorts them into logs, panics, answers to an async id and events of a
 * handle. Answers are queued to the application's thread, while handle listeners run directly on
 * the thread that delivered the event. The tables of waiting callbacks and listeners are shared by
 * these threads and guarded by one mutex, which is released before a callback or listener runs. An
 * async id has to be registered before its request is sent, or a fast answer finds no entry and is
 * dropped.
 */
#include "calls/room/ffi/FfiLibrary.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include "calls/CallsLog.h"

namespace orvel::calls::livekit {

namespace {

// The library is also a Node add-on and names Node's functions; this library of ours defines them
// (never called) so that it loads outside Node.
constexpr const char* kNodeStandIn = "liborvel_napi_stub.so";
constexpr const char* kLibrary = "liblivekit_ffi.so";

using CallbackFn = void (*)(const std::uint8_t*, std::size_t);
using InitializeFn = void (*)(CallbackFn, bool, const char*, const char*);
using RequestFn = std::uint64_t (*)(const std::uint8_t*, std::size_t, const std::uint8_t**, std::size_t*);
using DropHandleFn = bool (*)(std::uint64_t);

// The library's callback receives only bytes and a size, no pointer of ours, so the static
// onEvent() finds the object through this global.
FfiLibrary* theLibrary = nullptr;

// Gives a full path, so dlopen opens exactly this file and does not search the system's library
// folders.
QString besideProgram(const char* file) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(file));
}

// A token can appear in what the library logs: whatever follows these marks is left out.
QString withoutSecrets(QString text) {
    // For example "access_token=abc&x=1" becomes "access_token=…&x=1": the value starts at 13,
    // ends at 16 before the '&', and the search goes on at 14, behind the ellipsis. The marks are
    // matched with their exact case.
    for (const QLatin1String mark : {QLatin1String("access_token="), QLatin1String("Bearer ")}) {
        qsizetype at = 0;
        while ((at = text.indexOf(mark, at)) >= 0) {
            const qsizetype from = at + mark.size();
            qsizetype end = from;
            while (end < text.size() && !text.at(end).isSpace() && text.at(end) != u'&' && text.at(end) != u'"' &&
                   text.at(end) != u'\'')
                ++end;
            text.replace(from, end - from, QStringLiteral("…"));
            // One past the inserted ellipsis, so the loop moves on even where the value was empty.
            at = from + 1;
        }
    }
    return text;
}

void logRecords(const proto::LogBatch& batch) {
    for (const proto::LogRecord& record : batch.records()) {
        const QString line = QString::fromStdString(record.target()) + QStringLiteral(": ") +
                             withoutSecrets(QString::fromStdString(record.message()));
        // Errors and warnings share Qt's warning level and differ by their prefix; levels not
        // named here go to debug.
        switch (record.level()) {
            case proto::LOG_ERROR:
                qCWarning(lcCalls).noquote() << "media library error:" << line;
                break;
            case proto::LOG_WARN:
                qCWarning(lcCalls).noquote() << "media library:" << line;
                break;
            case proto::LOG_INFO:
                qCInfo(lcCalls).noquote() << "media library:" << line;
                break;
            default:
                qCDebug(lcCalls).noquote() << "media library:" << line;
                break;
        }
    }
}

// The async id a callback answers; zero for events that are no callback.
std::uint64_t callbackId(const proto::FfiEvent& event) {
    // A new kind of asynchronous request needs its case here; without it the answer yields zero
    // and dispatch() does not look for the waiting callback.
    switch (event.message_case()) {
        case proto::FfiEvent::kConnect:
            return event.connect().async_id();
        case proto::FfiEvent::kDisconnect:
            return event.disconnect().async_id();
        case proto::FfiEvent::kPublishTrack:
            return event.publish_track().async_id();
        case proto::FfiEvent::kCaptureAudioFrame:
            return event.capture_audio_frame().async_id();
        default:
            return 0;
    }
}

// The handle whose listener an event goes to; zero for none.
std::uint64_t listenerHandle(const proto::FfiEvent& event) {
    // Room and stream handles share one listener table, so whichever id is returned here is looked
    // up in the same way.
    switch (event.message_case()) {
        case proto::FfiEvent::kRoomEvent:
            return event.room_event().room_handle();
        case proto::FfiEvent::kAudioStreamEvent:
            return event.audio_stream_event().stream_handle();
        case proto::FfiEvent::kVideoStreamEvent:
            return event.video_stream_event().stream_handle();
        default:
            return 0;
    }
}

}  // namespace

// The two opened libraries and the three entry points. shared() builds an FfiLibrary only when all
// of them were found, so the methods call the pointers without checking.
struct FfiLibrary::Symbols {
    void* nodeStandIn = nullptr;
    void* library = nullptr;
    InitializeFn initialize = nullptr;
    RequestFn request = nullptr;
    DropHandleFn dropHandle = nullptr;
};

QString FfiLibrary::libraryPath() { return besideProgram(kLibrary); }

std::shared_ptr<FfiLibrary> FfiLibrary::shared() {
    // Opened once and never closed: its threads run until the process ends.
    static FfiLibrary* library = []() -> FfiLibrary* {
        auto symbols = std::make_unique<Symbols>();
        const QByteArray standIn = QFile::encodeName(besideProgram(kNodeStandIn));
        const QByteArray path = QFile::encodeName(libraryPath());
        symbols->nodeStandIn = ::dlopen(standIn.constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!symbols->nodeStandIn) {
            qCWarning(lcCalls) << "no media library:" << ::dlerror();
            return nullptr;
        }
        symbols->library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!symbols->library) {
            qCWarning(lcCalls) << "no media library:" << ::dlerror();
            return nullptr;
        }
        symbols->initialize = reinterpret_cast<InitializeFn>(::dlsym(symbols->library, "livekit_ffi_initialize"));
        symbols->request = reinterpret_cast<RequestFn>(::dlsym(symbols->library, "livekit_ffi_request"));
        symbols->dropHandle = reinterpret_cast<DropHandleFn>(::dlsym(symbols->library, "livekit_ffi_drop_handle"));
        if (!symbols->initialize || !symbols->request || !symbols->dropHandle) {
            qCWarning(lcCalls) << "the media library lacks its entry points";
            return nullptr;
        }
        // Set before initialize() runs, because onEvent() discards whatever arrives while this
        // pointer is null.
        theLibrary = new FfiLibrary(std::move(symbols));
        theLibrary->symbols_->initialize(&FfiLibrary::onEvent, true, "cpp", "1.0.0");
        return theLibrary;
    }();
    // The static keeps a failed result too: later calls return null without trying the files
    // again.
    if (!library) return nullptr;
    // The empty deleter leaves the object alone when the last shared pointer goes, as the
    // library's threads may still call into it.
    return std::shared_ptr<FfiLibrary>(library, [](FfiLibrary*) {});
}

FfiLibrary::FfiLibrary(std::unique_ptr<Symbols> symbols) : symbols_(std::move(symbols)) {
    // Has no parent, which moveToThread requires. The first call of shared() may come from another
    // thread, and work queued to main_ must still run on the application's.
    main_ = new QObject;
    if (QCoreApplication* app = QCoreApplication::instance()) main_->moveToThread(app->thread());
}

FfiLibrary::~FfiLibrary() = default;

// The reply's bytes belong to the library until its handle is dropped, so they are parsed into our
// own message first. The handle is dropped whether or not parsing worked; a zero handle means
// there is no reply to drop.
std::optional<proto::FfiResponse> FfiLibrary::request(const proto::FfiRequest& request) {
    const std::string bytes = request.SerializeAsString();
    const std::uint8_t* reply = nullptr;
    std::size_t size = 0;
    const std::uint64_t handle =
        symbols_->request(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &reply, &size);
    if (handle == 0) return std::nullopt;
    proto::FfiResponse response;
    const bool parsed = response.ParseFromArray(reply, int(size));
    symbols_->dropHandle(handle);
    if (!parsed) return std::nullopt;
    return response;
}

void FfiLibrary::dropHandle(std::uint64_t handle) {
    if (handle != 0) symbols_->dropHandle(handle);
}

// Ids start at 1, which leaves zero free to mean "no callback" in callbackId().
std::uint64_t FfiLibrary::nextAsyncId() {
    std::lock_guard lock(mutex_);
    return nextAsyncId_++;
}

void FfiLibrary::onCallback(std::uint64_t asyncId, QObject* context, std::function<void(const proto::FfiEvent&)> done,
                            std::shared_ptr<const void> keep) {
    std::lock_guard lock(mutex_);
    // Registering the same id again replaces the earlier entry, along with what it kept alive.
    pending_[asyncId] = Pending{QPointer<QObject>(context), std::move(done), std::move(keep)};
}

// The event and the waiting coroutine meet in a state shared by the Reply and the callback. If the
// event comes first, await_ready() finds it and nothing is suspended; otherwise the callback
// resumes the waiter. The state has no lock, so the Reply must be awaited on the application's
// thread, where the callback runs.
FfiLibrary::Reply FfiLibrary::expect(std::uint64_t asyncId) {
    Reply reply;
    onCallback(asyncId, main_, [state = reply.state_](const proto::FfiEvent& event) {
        state->event = event;
        // The waiter is cleared before it is resumed, so the state holds no handle to a coroutine
        // that may finish and be destroyed meanwhile.
        if (std::coroutine_handle<> waiter = std::exchange(state->waiter, {})) waiter.resume();
    });
    return reply;
}

// Also lets go of what was kept for the request, so it must not be used once the library may be
// reading that buffer.
void FfiLibrary::forget(std::uint64_t asyncId) {
    std::lock_guard lock(mutex_);
    pending_.erase(asyncId);
}

void FfiLibrary::toMainThread(std::function<void()> work) {
    // Queued even when called on the application's thread: the work runs from the event loop, not
    // inside this call.
    QMetaObject::invokeMethod(main_, std::move(work), Qt::QueuedConnection);
}

void FfiLibrary::listen(std::uint64_t handle, Listener listener) {
    std::lock_guard lock(mutex_);
    // Held by shared pointer so that dispatch() can copy it under the lock and call it afterwards;
    // a listener may thus replace or remove itself while it runs.
    listeners_[handle] = std::make_shared<Listener>(std::move(listener));
}

// Does not wait for a listener that is already running: an event picked up just before can still
// be in progress when this returns.
void FfiLibrary::unlisten(std::uint64_t handle) {
    std::lock_guard lock(mutex_);
    listeners_.erase(handle);
}

// Runs on the library's threads. The bytes are parsed into our own message, so nothing refers to
// them after the return.
void FfiLibrary::onEvent(const std::uint8_t* data, std::size_t size) {
    proto::FfiEvent event;
    if (!theLibrary || !event.ParseFromArray(data, int(size))) return;
    theLibrary->dispatch(std::move(event));
}

void FfiLibrary::dispatch(proto::FfiEvent event) {
    if (event.has_logs()) {
        logRecords(event.logs());
        return;
    }
    if (event.has_panic()) {
        qCCritical(lcCalls).noquote() << "media library panic:"
                                      << withoutSecrets(QString::fromStdString(event.panic().message()));
        return;
    }
    if (const std::uint64_t id = callbackId(event)) {
        Pending pending;
        {
            // The entry is taken out under the lock, so one id is answered at most once; an id
            // that was forgotten or not registered ends here.
            std::lock_guard lock(mutex_);
            auto it = pending_.find(id);
            if (it == pending_.end()) return;
            pending = std::move(it->second);
            pending_.erase(it);
        }
        // The library is done with what was kept for it.
        pending.keep.reset();
        // A caller that only wanted its buffer kept may register without a function.
        if (!pending.done) return;
        // The context is checked on the application's thread, just before the call. A context
        // living there cannot be destroyed between the check and the call.
        QMetaObject::invokeMethod(
            main_,
            [context = pending.context, done = std::move(pending.done), event = std::move(event)] {
                if (context) done(event);
            },
            Qt::QueuedConnection);
        return;
    }
    if (const std::uint64_t handle = listenerHandle(event)) {
        std::shared_ptr<Listener> listener;
        {
            std::lock_guard lock(mutex_);
            auto it = listeners_.find(handle);
            if (it != listeners_.end()) listener = it->second;
        }
        if (listener) {
            (*listener)(event);
            return;
        }
        // A frame of a stream nobody follows (yet or any more) is still the caller's to drop.
        if (event.has_audio_stream_event() && event.audio_stream_event().has_frame_received())
            dropHandle(event.audio_stream_event().frame_received().frame().handle().id());
        if (event.has_video_stream_event() && event.video_stream_event().has_frame_received())
            dropHandle(event.video_stream_event().frame_received().buffer().handle().id());
    }
}

}  // namespace orvel::calls::livekit
