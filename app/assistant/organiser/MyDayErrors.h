#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace orvel::organiser {

// A refused value: the message is a short Russian text for the user.
class MyDayArgumentError : public std::invalid_argument {
public:
    explicit MyDayArgumentError(const QString& message)
        : std::invalid_argument(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The document is not in a state that allows the change (no health consent, damaged records).
class MyDayStateError : public std::logic_error {
public:
    explicit MyDayStateError(const QString& message) : std::logic_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What the page host says for a failed change or save: a state error's message; a refused value as a
// sentence in the interface language; any other error's own text.
QString myDayErrorText(std::exception_ptr error);
// The sentence for a refused value's short message.
QString refusalSentence(const QString& message);

}  // namespace orvel::organiser
