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

// What the page host's notice says for a failed change or save: a state error's message; an argument
// error in its standard form ("Invalid argument(s): " and the message); any other error's own text.
QString myDayErrorText(std::exception_ptr error);

}  // namespace orvel::organiser
