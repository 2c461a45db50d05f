#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel::host {

// The system's dialog for choosing existing files.
class FilePicker {
public:
    // Runs once with the chosen paths in order; empty when cancelled.
    using Done = std::function<void(const QStringList& paths)>;

    virtual ~FilePicker() = default;
    // `patterns` empty: any file; otherwise one filter named `filterName`.
    virtual void pick(const QString& title, const QString& filterName, const QStringList& patterns, Done done) = 0;
};

}  // namespace orvel::host
