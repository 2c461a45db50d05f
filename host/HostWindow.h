#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

namespace orvel::engine {
class Engine;
class ModulePreload;
class ViewController;
}  // namespace orvel::engine

namespace orvel::host {

class DesktopIntegration;
class VoicePlayer;

// The main window: starts the engine with the application, registers the plug-ins and shows the
// window once the content is in place (unless started minimized and the tray icon can bring it back).
class HostWindow : public QObject {
    Q_OBJECT
public:
    explicit HostWindow(QStringList entryArguments, QObject* parent = nullptr);
    ~HostWindow() override;

    // Creates the window, the engine and the application; false when any of them fails.
    bool CreateMainWindow(const QString& title, QPoint origin, QSize size);
    void ShowMainWindow();
    void Close();
    // Arguments of a later start: the window comes to the front unless they ask for "--minimized".
    void handOver(const QStringList& arguments);
    engine::ViewController* view() const { return view_.get(); }

signals:
    // The start is over: the first frame is on screen, or the window was left minimized or hidden.
    void started();

private:
    static constexpr int kContentTimeoutMs = 15000;
    static constexpr int kStartedFallbackMs = 1000;
    void RegisterPlugins();
    void showAccordingToArguments();
    void announceStarted();
    void addTrayAndHotkey();

    QStringList arguments_;
    // The application module, loading on a thread of its own while the window and the engine are made.
    std::unique_ptr<engine::ModulePreload> preload_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::ViewController> view_;
    std::unique_ptr<DesktopIntegration> desktop_;
    std::unique_ptr<VoicePlayer> voice_;
    qint64 framesDrawn_ = 0;
    bool started_ = false;
    bool trayAndHotkeyAdded_ = false;
};

}  // namespace orvel::host
