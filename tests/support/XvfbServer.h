#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

namespace orvel::test {

// An X server of its own for the test (Xvfb on the first free display from :90 to :99), its one
// screen `size` large.
class XvfbServer {
public:
    explicit XvfbServer(QSize size = QSize(1024, 768));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether the Xvfb program exists on this machine at all.
    static bool installed();
    // The display name (":90"); empty when no server could be started.
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

}  // namespace orvel::test
