#pragma once

#include <QString>
#include <stdexcept>

namespace orvel::chats {

// A message or caption the repository refuses before anything is written; the text is the Russian
// user text ("Пустое сообщение", ...).
class ChatArgumentError : public std::invalid_argument {
public:
    explicit ChatArgumentError(const QString& text) : std::invalid_argument(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A state the operation cannot run in ("Чат не найден", "Контакт не найден"); nothing is stored.
class ChatStateError : public std::logic_error {
public:
    explicit ChatStateError(const QString& text) : std::logic_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A delivered envelope that is malformed in a way that must not be acknowledged.
class MalformedEnvelopeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orvel::chats
