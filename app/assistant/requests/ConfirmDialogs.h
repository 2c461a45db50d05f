#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

#include "core/providers/Providers.h"
#include "data/realtime/Completer.h"

namespace orvel::assistant {

// Asks the user a yes/no question; true only for "Да" / "Yes".
using ConfirmYesNo = std::function<QCoro::Task<bool>(QString question)>;

// The open yes/no questions of the assistant, one shown at a time: the chat screen draws the current
// question ("Нет" / "Да") and answers it; closing it any other way is a "no".
class ConfirmDialogs : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
public:
    using QObject::QObject;
    ~ConfirmDialogs() override;

    QCoro::Task<bool> confirmYesNo(QString question);

    bool isOpen() const { return !pending_.empty(); }
    QString question() const { return pending_.empty() ? QString() : pending_.front().question; }

    Q_INVOKABLE void answer(bool yes);
    Q_INVOKABLE void dismiss() { answer(false); }

signals:
    void changed();

private:
    struct Pending {
        QString question;
        data::Completer<bool> answer;
    };
    std::deque<Pending> pending_;
};

extern const Provider<std::shared_ptr<ConfirmDialogs>> confirmDialogsProvider;

}  // namespace orvel::assistant
