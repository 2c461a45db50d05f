#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <functional>
#include <memory>

namespace orvel {
class ProviderContainer;
}  // namespace orvel

namespace orvel::chats {
class AttachmentSource;
}

namespace orvel::media {

class AttachmentDownloadState;

// What the viewer hands its file actions: the current item's download, the viewer item (null once
// it closes) and its snack.
struct ViewerContext {
    std::shared_ptr<AttachmentDownloadState> download;
    QPointer<QQuickItem> viewer;
    std::function<void(QString)> showViewerSnack;
    QString chatId;  // the chat the item belongs to
};

// "Открыть в…": programs are refused before anything is written.
QCoro::Task<> openInOtherApp(ViewerContext context, std::shared_ptr<chats::AttachmentSource> source);
// "Сохранить": into Downloads under a free name.
QCoro::Task<> saveFromViewer(ViewerContext context, std::shared_ptr<chats::AttachmentSource> source);
// "Переслать": the same attachment to a chosen chat, nothing uploaded again.
QCoro::Task<> forwardFromViewer(ViewerContext context, ProviderContainer& container);

}  // namespace orvel::media
