#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"

namespace orvel::assistant {

class SpeechListening;

// The listening sheet of the assistant chat's voice input: listens once from the moment it is shown;
// a final non-empty result closes the sheet with its text. Closing the sheet earlier ends the
// recognition.
class VoiceSheetModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool onDeviceOnly READ onDeviceOnly WRITE setOnDeviceOnly NOTIFY onDeviceOnlyChanged)
    // The sheet's item, which the model closes.
    Q_PROPERTY(QQuickItem* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    Q_PROPERTY(QString displayText READ displayText NOTIFY textChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY textChanged)
    Q_PROPERTY(bool showsDone READ showsDone NOTIFY textChanged)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)
public:
    explicit VoiceSheetModel(QObject* parent = nullptr);
    ~VoiceSheetModel() override;

    bool onDeviceOnly() const { return onDeviceOnly_; }
    void setOnDeviceOnly(bool value);
    QQuickItem* sheet() const { return sheet_; }
    void setSheet(QQuickItem* sheet);
    QString displayText() const;
    bool hasError() const { return !error_.isEmpty(); }
    bool showsDone() const { return !heard_.trimmed().isEmpty() && error_.isEmpty(); }
    QString cancelLabel() const;
    QString doneLabel() const;

    Q_INVOKABLE void cancel();
    Q_INVOKABLE void done();

signals:
    void onDeviceOnlyChanged();
    void sheetChanged();
    void textChanged();

protected:
    void attached() override;

private:
    void close(const QVariant& result);
    void failed(std::exception_ptr error);

    bool onDeviceOnly_ = true;
    QPointer<QQuickItem> sheet_;
    QString heard_;
    QString error_;
    bool closed_ = false;
    std::unique_ptr<SpeechListening> listening_;
};

}  // namespace orvel::assistant
