#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "chats/conversation/ChatFileSender.h"
#include "chats/conversation/ComposerFiles.h"

namespace orvel::test {

// Records what the chat screen hands to the media side and answers as told.
class FakeFileSender : public chats::ChatFileSender {
public:
    struct PickedCall {
        QString chatId;
        std::vector<chats::PickedFile> files;
        bool asFiles = false;
        QString caption;
    };
    QList<QStringList> pathBatches;
    std::vector<PickedCall> pickedBatches;
    chats::FileBatchResult answer;

    QCoro::Task<chats::FileBatchResult> sendPickedFiles(QString, QStringList paths) override {
        pathBatches << paths;
        co_return answer;
    }
    QCoro::Task<chats::FileBatchResult> sendFilesToChat(QString chatId, std::vector<chats::PickedFile> files,
                                                        bool asFiles, QString caption) override {
        pickedBatches.push_back({chatId, std::move(files), asFiles, caption});
        co_return answer;
    }
};

// The screen around the attachment flows: notices as a list, the sheet answering as told.
class FakeConversationUi : public chats::ConversationUi {
public:
    bool shown = true;
    bool lookedAt = true;  // the window active and the chat visible
    QStringList notices;
    int hidden = 0;
    std::vector<chats::ConfirmFilesRequest> sheets;
    std::optional<chats::ConfirmFilesAnswer> sheetAnswer;

    bool isShown() const override { return shown; }
    bool isLookedAt() const override { return shown && lookedAt; }
    void showNotice(const QString& text) override { notices << text; }
    void hideNotice() override { ++hidden; }
    QCoro::Task<std::optional<chats::ConfirmFilesAnswer>> confirmFiles(chats::ConfirmFilesRequest request) override {
        sheets.push_back(std::move(request));
        co_return sheetAnswer;
    }
};

}  // namespace orvel::test
