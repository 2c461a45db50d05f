/*
 * Answers the application's calls on two method channels with the desktop services in `platform_`,
 * and sends drops, notification clicks and hotkey presses the other way. The first channel's calls
 * go through HandleDesktopCall, which answers at once or hands the result to a service callback
 * that answers later. A service may be absent, so its pointer is checked before use and the call
 * gets a negative or empty answer. Hotkey calls are held back while `trayAndHotkeyLater` is set,
 * and addTrayAndHotkey replays them. The installed callbacks capture `this`, which makes the order
 * of teardown in the destructor matter.
 */
#include "DesktopIntegration.h"

#include <QFileInfo>

#include "DesktopCalls.h"
#include "HostLog.h"

namespace orvel::host {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Both limits count code points, not QString units: a title of 70 emoji outside the basic plane
// keeps 63 of them, which take 126 units.
constexpr int kTitleLimit = 63;
constexpr int kBodyLimit = 255;

void tellApplication(engine::MethodChannel& channel, const char* method, const EncodableValue& arguments) {
    // Nothing is awaited: the application answers for its own sake.
    channel.invokeMethod(
        QString::fromLatin1(method), arguments, [](const EncodableValue&) {}, [](std::exception_ptr) {});
}

}  // namespace

// The channels exist before any service callback is installed, because the callbacks dereference
// them. attachTray and attachHotkey skip a service that is null, so the same two methods serve
// again when the tray and hotkey arrive late.
DesktopIntegration::DesktopIntegration(QWindow* window, engine::BinaryMessenger* messenger, DesktopPlatform platform,
                                       std::function<void()> quit)
    : window_(window),
      platform_(std::move(platform)),
      quit_(std::move(quit)),
      channel_(std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel))),
      hotkeyChannel_(std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kHotkeyChannel))) {
    channel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            HandleDesktopCall(call, std::move(result));
        });
    hotkeyChannel_->setMethodCallHandler(
        [this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
            HandleHotkeyCall(call, std::move(result));
        });
    if (platform_.drops) platform_.drops->onDrop = [this](const QList<QUrl>& urls) { filesDropped(urls); };
    if (platform_.notifier) {
        // The window comes up before the event is sent, so the application handles the tag after
        // the window has been asked to the front.
        platform_.notifier->onClick = [this](const QString& tag) {
            ShowAndFocusWindow();
            tellApplication(*channel_, "onNotificationClick",
                            EncodableMap{{EncodableValue("tag"), EncodableValue(tag)}});
        };
    }
    attachTray();
    attachHotkey();
}

void DesktopIntegration::attachTray() {
    if (!platform_.tray) return;
    platform_.tray->onOpen = [this] { ShowAndFocusWindow(); };
    // `quit` defaults to an empty function, and calling an empty std::function throws, hence the
    // check.
    platform_.tray->onQuit = [this] {
        qCInfo(lcHost) << "quit from the tray";
        if (quit_) quit_();
    };
}

void DesktopIntegration::attachHotkey() {
    if (!platform_.hotkey) return;
    platform_.hotkey->onPressed = [this] {
        ShowAndFocusWindow();
        tellApplication(*hotkeyChannel_, "pressed", {});
    };
}

// When the platform did not leave the tray and hotkey for later, or they were already added, both
// arguments are simply destroyed on return and the present services stay.
void DesktopIntegration::addTrayAndHotkey(std::unique_ptr<Tray> tray, std::unique_ptr<GlobalHotkey> hotkey) {
    if (!platform_.trayAndHotkeyLater) return;
    // Must be cleared before the replay below, or HandleHotkeyCall would queue each waiting call
    // again instead of answering it.
    platform_.trayAndHotkeyLater = false;
    platform_.tray = std::move(tray);
    platform_.hotkey = std::move(hotkey);
    attachTray();
    attachHotkey();
    // The queue is moved out first, so the loop never walks a vector that a handler could change.
    // A "register" followed by "unregister" is replayed in that order and ends with the key
    // released.
    auto waiting = std::exchange(waitingHotkeyCalls_, {});
    for (auto& [call, result] : waiting) HandleHotkeyCall(call, std::move(result));
}

// Waiting results are dropped while their channel still exists. The tray and the hotkey stop next,
// since their callbacks use this object and its channels. Only then do the handlers and the
// channels go.
DesktopIntegration::~DesktopIntegration() {
    waitingHotkeyCalls_.clear();
    platform_.tray.reset();
    if (platform_.hotkey) platform_.hotkey->release();
    channel_->setMethodCallHandler({});
    hotkeyChannel_->setMethodCallHandler({});
    hotkeyChannel_.reset();
    channel_.reset();
}

// Branches that finish in a callback turn the unique result into a shared Answer, because a lambda
// holding a unique_ptr could not be copied. The other branches answer before returning.
void DesktopIntegration::HandleDesktopCall(const engine::MethodCall& call,
                                           std::unique_ptr<engine::MethodResult> result) {
    const QString& method = call.method;
    if (method == QLatin1String("notify")) {
        notify(call.arguments, Answer(std::move(result)));
    } else if (method == QLatin1String("setAutostart")) {
        // An "enabled" that is missing or not a boolean reads as false, so such a call switches
        // autostart off.
        result->success(platform_.autostart && platform_.autostart->setEnabled(readBoolArg(call.arguments, "enabled")));
    } else if (method == QLatin1String("autostart")) {
        result->success(platform_.autostart && platform_.autostart->isEnabled());
    } else if (method == QLatin1String("pickFiles")) {
        pickFiles(readStringArg(call.arguments, "kind"), Answer(std::move(result)));
    } else if (method == QLatin1String("clipboardFiles")) {
        result->success(clipboardFiles());
    } else if (method == QLatin1String("clipboardImage")) {
        result->success(clipboardImage());
    } else if (method == QLatin1String("open")) {
        result->success(open(readStringArg(call.arguments, "target")));
    } else if (method == QLatin1String("openWith")) {
        openWith(readStringArg(call.arguments, "path"), Answer(std::move(result)));
    } else if (method == QLatin1String("reveal")) {
        reveal(readStringArg(call.arguments, "path"), Answer(std::move(result)));
    } else if (method == QLatin1String("focus")) {
        ShowAndFocusWindow();
        result->success(true);
    } else {
        result->notImplemented();
    }
}

void DesktopIntegration::HandleHotkeyCall(const engine::MethodCall& call,
                                          std::unique_ptr<engine::MethodResult> result) {
    if (platform_.trayAndHotkeyLater) {
        // The call is copied because the reference need not outlive this handler; the result moves
        // along with it and stays unanswered until the replay.
        waitingHotkeyCalls_.emplace_back(call, std::move(result));
        return;
    }
    if (call.method == QLatin1String("register")) {
        result->success(registerHotkey(call.arguments));
    } else if (call.method == QLatin1String("unregister")) {
        // Succeeds even without a hotkey service, as nothing is held then.
        if (platform_.hotkey) platform_.hotkey->release();
        result->success();
    } else {
        result->notImplemented();
    }
}

bool DesktopIntegration::registerHotkey(const EncodableValue& arguments) {
    if (!platform_.hotkey) return false;
    // The previous key is given up before the new one is checked, so a refused registration leaves
    // none. With Ctrl+K held, a request for "f5" yields no key, returns false and still frees
    // Ctrl+K.
    platform_.hotkey->release();
    const std::optional<char> key = hotkeyKey(readStringArg(arguments, "key"));
    if (!key) return false;
    // Filled by position, so this order has to match the one HotkeyModifiers expects.
    const HotkeyModifiers modifiers{readBoolArg(arguments, "ctrl"), readBoolArg(arguments, "alt"),
                                    readBoolArg(arguments, "shift"), readBoolArg(arguments, "meta")};
    // The bare space bar would take typing away from every other program.
    if (*key == ' ' && !modifiers.ctrl && !modifiers.alt && !modifiers.shift && !modifiers.meta) return false;
    // True means the platform granted the key to this program, not that another one holds it.
    const bool taken = platform_.hotkey->grab(*key, modifiers);
    qCInfo(lcHost) << "global hotkey" << (taken ? "registered" : "refused");
    return taken;
}

void DesktopIntegration::notify(const EncodableValue& arguments, const Answer& answer) {
    if (!platform_.notifier) {
        answer->success(false);
        return;
    }
    const QString title = cutToCodePoints(readStringArg(arguments, "title"), kTitleLimit);
    QString body = cutToCodePoints(readStringArg(arguments, "body"), kBodyLimit);
    // A missing or empty body becomes one space, so the notifier never receives an empty one; the
    // title may still be empty.
    if (body.isEmpty()) body = QStringLiteral(" ");
    platform_.notifier->show(title, body, readStringArg(arguments, "tag"),
                             [answer](bool shown) { answer->success(shown); });
}

// Any kind other than "photo" and "model", including an empty one, opens the general picker with
// no filter name and no patterns. Without a picker the answer is an empty list, the same as when
// no path comes back.
void DesktopIntegration::pickFiles(const QString& kind, const Answer& answer) {
    if (!platform_.picker) {
        answer->success(EncodableList{});
        return;
    }
    const bool photo = kind == QLatin1String("photo");
    const bool model = kind == QLatin1String("model");
    const QString title = photo   ? QStringLiteral("Фото для отправки")
                          : model ? QStringLiteral("Файл модели")
                                  : QStringLiteral("Файлы для отправки");
    const QStringList patterns =
        photo   ? QStringList{QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                            QStringLiteral("*.webp"), QStringLiteral("*.gif"),  QStringLiteral("*.heic")}
        : model ? QStringList{QStringLiteral("*.gguf")}
                : QStringList{};
    const QString filter = photo ? QStringLiteral("Фото") : model ? QStringLiteral("Модель GGUF") : QString();
    platform_.picker->pick(title, filter, patterns, [answer](const QStringList& paths) {
        EncodableList list;
        for (const QString& path : paths) {
            // Checked before each append, and empty paths don't count: of 25 paths with the third
            // empty, the list gets 1, 2 and 4 to 21, which makes 20.
            if (list.size() == size_t(kMaxPaths)) break;
            if (!path.isEmpty()) list.emplace_back(path);
        }
        answer->success(list);
    });
}

void DesktopIntegration::filesDropped(const QList<QUrl>& urls) {
    EncodableList paths;
    for (const QString& path : localFilePaths(urls)) paths.emplace_back(path);
    // The count is logged before the list is moved into the event. A drop without local files
    // still sends "onDrop", with an empty list.
    qCInfo(lcHost) << "files dropped:" << paths.size();
    tellApplication(*channel_, "onDrop", EncodableMap{{EncodableValue("paths"), EncodableValue(std::move(paths))}});
}

EncodableValue DesktopIntegration::clipboardFiles() {
    EncodableList paths;
    if (!platform_.clipboard) return paths;
    for (const QString& path : localFilePaths(platform_.clipboard->urls())) paths.emplace_back(path);
    return paths;
}

// A missing clipboard and a picture that gives no BMP both answer with a default value, so the
// caller can't tell them apart. A 100 by 50 picture gives 14 + 40 + 100 * 50 * 4 = 20054 bytes.
EncodableValue DesktopIntegration::clipboardImage() {
    if (!platform_.clipboard) return {};
    const std::optional<QByteArray> bmp = bmpFileFromImage(platform_.clipboard->image());
    if (!bmp) return {};
    return std::vector<uint8_t>(bmp->begin(), bmp->end());
}

bool DesktopIntegration::open(const QString& target) {
    if (target.isEmpty() || !platform_.shell) return false;
    if (isLinkTarget(target)) {
        const QUrl url(target);
        return url.isValid() && platform_.shell->openUrl(url);
    }
    // Only a copy the application wrote for other programs is opened, never any path it is given.
    if (!isHandedOverFile(target)) return false;
    // The resolved path goes to the shell, so a symbolic link is opened as the file it leads to,
    // matching the form that isHandedOverFile compared.
    return platform_.shell->openUrl(QUrl::fromLocalFile(QFileInfo(target).canonicalFilePath()));
}

// Both paths are made canonical, so ".." and symbolic links are resolved before they are compared.
// The added slash keeps siblings out: with the folder /home/u/share, the file
// /home/u/share-old/a.txt shares the text but fails. A folder that doesn't exist resolves to an
// empty path, which would leave "/" as the prefix and match every absolute path, hence the isEmpty
// check.
bool DesktopIntegration::isHandedOverFile(const QString& path) const {
    if (platform_.shareFolder.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    const QString folder = QFileInfo(platform_.shareFolder).canonicalFilePath();
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return !folder.isEmpty() && file.isFile() && canonical.startsWith(folder + QLatin1Char('/'));
}

void DesktopIntegration::openWith(const QString& path, const Answer& answer) {
    // QFileInfo::exists follows symbolic links, so a dangling link answers false without reaching
    // the shell.
    if (path.isEmpty() || !QFileInfo::exists(path) || !platform_.shell) {
        answer->success(false);
        return;
    }
    platform_.shell->openWith(path, [answer](bool accepted) { answer->success(accepted); });
}

void DesktopIntegration::reveal(const QString& path, const Answer& answer) {
    if (path.isEmpty() || !QFileInfo::exists(path) || !platform_.shell) {
        answer->success(false);
        return;
    }
    platform_.shell->reveal(path, [answer](bool shown) { answer->success(shown); });
}

// False while no tray has been added, which is why HostWindow adds the late tray before asking.
bool DesktopIntegration::trayVisible() const { return platform_.tray && platform_.tray->isVisible(); }

void DesktopIntegration::ShowAndFocusWindow() {
    // The QPointer turns null once the window is destroyed, so a late tray or hotkey callback does
    // nothing here.
    if (!window_) return;
    // Leaving the minimized state keeps a maximized window maximized.
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->requestActivate();
    qCInfo(lcHost) << "main window brought to the front";
}

}  // namespace orvel::host
