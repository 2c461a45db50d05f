#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "chats/blocking/KitBlockScreen.h"
#include "chats/scam/ScamCardActions.h"

namespace orvel::chats {

// The warning actions' view of a screen in the QML tree: the block dialog and notices of the kit, and
// the report dialog on the navigator around the item.
class KitScamScreen final : public ScamWarningScreen {
public:
    explicit KitScamScreen(QQuickItem* context) : context_(context), block_(context) {}

    bool isShown() const override { return block_.isShown(); }
    QCoro::Task<std::optional<bool>> confirmBlock(ConfirmBlockDialog dialog) override {
        return block_.confirmBlock(std::move(dialog));
    }
    void showSnack(const QString& text) override { block_.showSnack(text); }
    QCoro::Task<std::optional<bool>> confirmReport(FraudReportDialog dialog) override;

private:
    QPointer<QQuickItem> context_;
    KitBlockScreen block_;
};

// What the report dialog calls to close: with its choice when the user reports, false on cancel.
class FraudReportQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FraudReport)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool report(QQuickItem* dialog, bool alsoBlock) const;
    Q_INVOKABLE bool cancel(QQuickItem* dialog) const;
};

}  // namespace orvel::chats
