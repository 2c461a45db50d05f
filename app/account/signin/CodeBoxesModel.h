#pragma once

#include <QObject>
#include <QString>

namespace orvel::account {

// The rules of the code boxes: digits only, at most `length` of them, one box per digit, and one
// `completed` each time the text becomes exactly `length` digits long.
class CodeBoxesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int length READ length WRITE setLength NOTIFY lengthChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int boxWidth READ boxWidth NOTIFY lengthChanged)
    Q_PROPERTY(int boxGap READ boxGap NOTIFY lengthChanged)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY textChanged)
public:
    using QObject::QObject;

    int length() const { return length_; }
    void setLength(int length);
    const QString& text() const { return text_; }
    // Keeps the digits of `raw`, cut to `length`.
    void setText(const QString& raw);

    // 44 wide with 7 on each side below five digits, else 38 with 5.
    int boxWidth() const { return length_ < 5 ? 44 : 38; }
    int boxGap() const { return length_ < 5 ? 7 : 5; }
    // The box the next digit fills.
    int activeIndex() const { return int(text_.size()); }

    Q_INVOKABLE QString digitAt(int index) const;
    // The keyboard's submit: completes when all digits are there.
    Q_INVOKABLE void submit();

    static QString filterCode(const QString& raw, int length);

signals:
    void lengthChanged();
    void textChanged();
    void completed(const QString& code);

private:
    int length_ = 4;
    QString text_;
};

}  // namespace orvel::account
