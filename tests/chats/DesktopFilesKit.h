#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "chats/conversation/AttachmentSource.h"
#include "core/host/DesktopEventHub.h"
#include "support/FakeHost.h"
#include "support/FakeTime.h"

namespace orvel::test {

// The file service over a scripted desktop host, with its share and Downloads folders in a
// temporary directory and a clock that moves only when told to.
struct DesktopFilesKit {
    chats::FilePlaces places() {
        chats::FilePlaces p;
        p.shareFolder = temp.filePath(QStringLiteral("orvel_share"));
        p.downloadsFolder = [this] { return downloadsFolder; };
        p.clock = &time;
        return p;
    }
    QStringList shareFiles() const {
        return QDir(temp.filePath(QStringLiteral("orvel_share"))).entryList(QDir::Files | QDir::Hidden);
    }
    // The one call the host got for `method`; null when there were none or several.
    const engine::MethodCall* onlyCall(const QString& method) const {
        const engine::MethodCall* found = nullptr;
        for (const engine::MethodCall& call : host.calls()) {
            if (call.method != method) continue;
            if (found) return nullptr;
            found = &call;
        }
        return found;
    }
    QString textArgument(const engine::MethodCall& call, const char* key) const {
        const engine::EncodableValue* value = call.arguments.find(key);
        return value ? value->asString().value_or(QString()) : QString();
    }

    engine::EngineMessenger messenger;
    FakeHost host{messenger, QStringLiteral("orvel/desktop")};
    std::shared_ptr<DesktopEventHub> hub = std::make_shared<DesktopEventHub>(messenger.appSide());
    QTemporaryDir temp;
    QString downloadsFolder = temp.filePath(QStringLiteral("Downloads"));
    FakeTime time{QDateTime::currentDateTime()};
    std::shared_ptr<chats::AttachmentSource> files = std::make_shared<chats::AttachmentSource>(hub, places());
};

}  // namespace orvel::test
