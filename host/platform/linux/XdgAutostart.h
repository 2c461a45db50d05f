#pragma once

#include <QString>
#include <QStringList>

#include "platform/Autostart.h"

namespace orvel::host {

// Launch at startup as the desktop entry "orvel.desktop" in the user's XDG autostart folder,
// starting the program with "--minimized".
class XdgAutostart : public Autostart {
public:
    // `configHome`: the user's XDG configuration folder; `program`: the absolute path of this program.
    XdgAutostart(QString configHome, QString program);

    bool setEnabled(bool enabled) override;
    bool isEnabled() override;
    QString entryPath() const;

    // The Exec value as the entry file holds it: the quoted program path, then "--minimized".
    static QString execValue(const QString& program);
    // The arguments an Exec value of an entry file stands for; empty when it is malformed.
    static QStringList execArguments(const QString& value);

private:
    QString configHome_;
    QString program_;
};

}  // namespace orvel::host
