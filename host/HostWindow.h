#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

namespace orvel::engine {
class Engine;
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

private:
    static constexpr int kContentTimeoutMs = 15000;
    void RegisterPlugins();
    void showAccordingToArguments();

    QStringList arguments_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::ViewController> view_;
    std::unique_ptr<DesktopIntegration> desktop_;
    std::unique_ptr<VoicePlayer> voice_;
    qint64 framesDrawn_ = 0;
};

}  // namespace orvel::host
