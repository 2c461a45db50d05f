#include "DesktopIntegration.h"

#include <QFileInfo>

#include "DesktopCalls.h"
#include "HostLog.h"

namespace orvel::host {

using engine::EncodableList;
using engine::EncodableValue;

DesktopIntegration::DesktopIntegration(QWindow* window, engine::BinaryMessenger* messenger, DesktopPlatform platform)
    : window_(window),
      platform_(std::move(platform)),
      channel_(std::make_unique<engine::MethodChannel>(messenger, QString::fromLatin1(kChannel))) {
    channel_->setMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        HandleDesktopCall(call, std::move(result));
    });
}

DesktopIntegration::~DesktopIntegration() {
    channel_->setMethodCallHandler({});
    channel_.reset();
}

void DesktopIntegration::HandleDesktopCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    const QString& method = call.method;
    if (method == QLatin1String("clipboardFiles")) {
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

EncodableValue DesktopIntegration::clipboardFiles() {
    EncodableList paths;
    for (const QString& path : localFilePaths(platform_.clipboard->urls())) paths.emplace_back(path);
    return paths;
}

EncodableValue DesktopIntegration::clipboardImage() {
    const std::optional<QByteArray> bmp = bmpFileFromImage(platform_.clipboard->image());
    if (!bmp) return {};
    return std::vector<uint8_t>(bmp->begin(), bmp->end());
}

bool DesktopIntegration::open(const QString& target) {
    if (target.isEmpty()) return false;
    if (isLinkTarget(target)) {
        const QUrl url(target);
        return url.isValid() && platform_.shell->openUrl(url);
    }
    const QFileInfo file(target);
    if (!file.exists()) return false;
    return platform_.shell->openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void DesktopIntegration::openWith(const QString& path, const Answer& answer) {
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        answer->success(false);
        return;
    }
    platform_.shell->openWith(path, [answer](bool accepted) { answer->success(accepted); });
}

void DesktopIntegration::reveal(const QString& path, const Answer& answer) {
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        answer->success(false);
        return;
    }
    platform_.shell->reveal(path, [answer](bool shown) { answer->success(shown); });
}

void DesktopIntegration::ShowAndFocusWindow() {
    if (!window_) return;
    // Leaving the minimized state keeps a maximized window maximized.
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->requestActivate();
    qCInfo(lcHost) << "main window brought to the front";
}

}  // namespace orvel::host
