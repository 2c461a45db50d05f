// The desktop host: owns the process, the main window and the event loop.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "CommandLine.h"
#include "HostWindow.h"
#include "RendererChoice.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    orvel::host::chooseSceneGraphBackend(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    QApplication::setOrganizationName(QStringLiteral("Orvel"));
    QApplication::setQuitOnLastWindowClosed(true);

    orvel::host::HostWindow window(orvel::host::commandLineArgumentsUtf8(QCoreApplication::arguments()));
    if (!window.CreateMainWindow(QStringLiteral("Orvel"), QPoint(10, 10), QSize(1280, 800))) return 1;

    // A termination request closes the window the same way its close button does.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&window]() {
            char byte;
            [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
            window.Close();
            QCoreApplication::quit();
        });
        std::signal(SIGTERM, onTerminate);
        std::signal(SIGINT, onTerminate);
    }
    return app.exec();
}
