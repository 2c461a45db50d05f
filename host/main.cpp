// The desktop host: owns the process, the main window and the event loop.
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <malloc.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "AppIcon.h"
#include "CommandLine.h"
#include "HostWindow.h"
#include "RendererChoice.h"
#include "SingleInstance.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Threads share two malloc arenas: otherwise each thread that allocates keeps an arena of its own
    // (about twenty by the chat list), each with pages of its own. MALLOC_ARENA_MAX still decides.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
    // The renderer is read while the program starts; a second start never waits for it.
    orvel::host::RendererChoice renderer(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    QApplication::setOrganizationName(QStringLiteral("Orvel"));
    // The data folder's lock is written while the application object connects to the display. Its
    // hand-over socket goes before the application object does.
    std::optional<orvel::host::SingleInstance> instance(std::in_place, orvel::host::hostDataFolder());
    instance->startClaim();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    const QStringList arguments = orvel::host::commandLineArgumentsUtf8(QCoreApplication::arguments());

    // A second start hands its arguments to the program that owns the data folder and ends.
    if (!instance->claim()) return instance->handOver(arguments) ? 0 : 1;

    renderer.apply();
    int status = 0;
    {
        orvel::host::HostWindow window(arguments);
        // Later starts are taken once the window is up.
        QObject::connect(&window, &orvel::host::HostWindow::started, &*instance, &orvel::host::SingleInstance::listen,
                         Qt::SingleShotConnection);
        // The window's icon is drawn and handed to the display once the first frame is on screen:
        // its sizes, converted for the window manager, cost the first frame a few milliseconds.
        QObject::connect(
            &window, &orvel::host::HostWindow::started, &app,
            [] { QApplication::setWindowIcon(orvel::host::appIcon()); }, Qt::SingleShotConnection);

        // A termination request closes the window the same way its close button does, from the first
        // moment the window can be seen.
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
        if (!window.CreateMainWindow(QStringLiteral("Orvel"), QPoint(10, 10), QSize(1280, 800))) return 1;
        QObject::connect(&*instance, &orvel::host::SingleInstance::argumentsReceived, &window,
                         &orvel::host::HostWindow::handOver);
        status = app.exec();
    }
    // Views release their delegates with a deferred delete, parented to the application object when
    // they have no parent; they go now, while the application can still serve fonts and windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    instance.reset();
    return status;
}
