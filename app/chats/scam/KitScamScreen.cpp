/*
 * Shows the fraud report dialog and turns its closing value into an answer. confirmReport opens
 * the QML component and suspends until the route ends; the dialog closes itself through
 * FraudReportQml, whose map or plain false is what the coroutine then reads.
 */
#include "chats/scam/KitScamScreen.h"

#include "chats/conversation/QuickConversationUi.h"
#include "design/kit/Kit.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel::chats {

QCoro::Task<std::optional<bool>> KitScamScreen::confirmReport(FraudReportDialog dialog) {
    // context_ becomes null once the item is destroyed; that gives the same empty answer as a
    // cancel.
    QQmlComponent* component = context_ ? chatsComponent(context_, "FraudReportDialog") : nullptr;
    if (!component) co_return std::nullopt;
    const QVariantMap properties{{QStringLiteral("objectName"), QStringLiteral("report-dialog")},
                                 {QStringLiteral("title"), dialog.title},
                                 {QStringLiteral("text"), dialog.text},
                                 {QStringLiteral("alsoBlockLabel"), dialog.alsoBlockLabel},
                                 {QStringLiteral("cancelLabel"), dialog.cancelLabel},
                                 {QStringLiteral("confirmLabel"), dialog.confirmLabel}};
    QPointer<design::PageRoute> route = design::Kit().showDialog(context_, component, properties);
    const QVariant result = co_await design::routeResult(route);
    // The dialog closes with its also-block choice when the user reports, with false on cancel.
    const QVariantMap answer = result.toMap();
    // A cancel sends plain false, which toMap() turns into an empty map, so "report" reads as
    // false. An engaged result therefore means a report was confirmed, and its bool is the
    // also-block choice.
    if (!answer.value(QStringLiteral("report")).toBool()) co_return std::nullopt;
    co_return answer.value(QStringLiteral("alsoBlock")).toBool();
}

bool FraudReportQml::report(QQuickItem* dialog, bool alsoBlock) const {
    return design::popWithResult(
        dialog, QVariantMap{{QStringLiteral("report"), true}, {QStringLiteral("alsoBlock"), alsoBlock}});
}

bool FraudReportQml::cancel(QQuickItem* dialog) const { return design::popWithResult(dialog, false); }

}  // namespace orvel::chats
