#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace orvel::calls {

class CallHost;

// Puts the call host into the root's chain; finds the provider container through the QML context.
class IncomingCallHostModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)
public:
    explicit IncomingCallHostModel(QObject* parent = nullptr);
    ~IncomingCallHostModel() override;

    bool attached() const { return host_ != nullptr; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void attachedChanged();

private:
    std::unique_ptr<CallHost> host_;
};

}  // namespace orvel::calls
