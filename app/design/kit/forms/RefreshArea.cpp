/*
 * Connects the refresh model to a script function and to the snack queue. The model's
 * refreshRequested leads to runScript(), which reports back through finish(), at once or later
 * through RefreshOutcome; the model's failed signal leads to showFailure(). Each path has to end
 * in finish(), or the model stays refreshing.
 */
#include "design/kit/forms/RefreshArea.h"

#include <QJSEngine>
#include <QPointer>

#include "design/DesignLog.h"
#include "design/kit/KitTexts.h"
#include "design/kit/snacks/SnackScope.h"

namespace orvel::design {
namespace {

// Receives the outcome of a script refresh that answered with something awaitable.
class RefreshOutcome : public QObject {
    Q_OBJECT
public:
    explicit RefreshOutcome(RefreshModel* model) : model_(model) {}
    Q_INVOKABLE void resolve() { done(true); }
    Q_INVOKABLE void reject() { done(false); }

private:
    void done(bool ok) {
        // Only the first outcome counts; later calls before the deferred deletion do nothing.
        if (finished_) return;
        finished_ = true;
        if (model_) model_->finish(ok);
        deleteLater();
    }
    // The answer may settle after the area and its model are gone.
    QPointer<RefreshModel> model_;
    bool finished_ = false;
};

}  // namespace

RefreshArea::RefreshArea(QQuickItem* parent) : QQuickItem(parent) {
    connect(&model_, &RefreshModel::refreshRequested, this, &RefreshArea::runScript);
    connect(&model_, &RefreshModel::failed, this, &RefreshArea::showFailure);
}

void RefreshArea::setRefresh(const QJSValue& refresh) {
    refresh_ = refresh;
    emit refreshChanged();
}

void RefreshArea::runScript() {
    if (!refresh_.isCallable()) {
        // With nothing to run the refresh counts as successful, which ends the indicator.
        model_.finish(true);
        return;
    }
    const QJSValue result = refresh_.call();
    if (result.isError()) {
        qCWarning(lcDesign) << "refresh failed";
        model_.finish(false);
        return;
    }
    QJSEngine* engine = qjsEngine(this);
    // A plain return value has nothing to wait for, so the refresh is already complete.
    if (!engine || !result.isObject() || !result.property(QStringLiteral("then")).isCallable()) {
        model_.finish(true);
        return;
    }
    // Wire the answer's then(ok, failed) to the model through small closures.
    auto* outcome = new RefreshOutcome(&model_);
    const QJSValue bind = engine->evaluate(
        QStringLiteral("(function(o) { return [function() { o.resolve(); }, function() { o.reject(); }]; })"));
    const QJSValue pair = bind.call({engine->newQObject(outcome)});
    QJSValue then = result.property(QStringLiteral("then"));
    const QJSValue r = then.callWithInstance(result, {pair.property(0), pair.property(1)});
    // If then() itself fails, the callbacks may never run, so the failure is reported here. Should
    // one have run already, outcome still exists because deleteLater() waits for the event loop,
    // and finished_ ignores this call.
    if (r.isError()) outcome->reject();
}

void RefreshArea::showFailure() {
    if (SnackScope* scope = SnackScope::nearest(this))
        scope->queue()->show(kittext::refreshFailed());
    else
        qCWarning(lcDesign) << "no snack scope for a failed refresh";
}

}  // namespace orvel::design

#include "RefreshArea.moc"
