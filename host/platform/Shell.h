#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace orvel::host {

// Hands links and files to the desktop: the default program, a program chooser, the file manager.
class Shell {
public:
    // Runs once with whether the desktop accepted the request.
    using Done = std::function<void(bool accepted)>;

    virtual ~Shell() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // Lets the user choose the program that opens the existing file or folder at `path`.
    virtual void openWith(const QString& path, Done done) = 0;
    // Shows the existing file or folder at `path` selected in a file manager.
    virtual void reveal(const QString& path, Done done) = 0;
};

}  // namespace orvel::host
