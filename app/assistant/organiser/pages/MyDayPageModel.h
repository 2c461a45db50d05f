#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "assistant/organiser/MyDayStore.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::organiser {

// What every organiser page shares: the shared document (loading, failed or shown), the change
// callback that applies a change and saves, the notice for a refused change or failed save, and the
// router's push for the page's links. Finds its provider container when QML completes it, or is
// given one. Pages rebuild their data from the document and the current time.
class MyDayPageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)  // "loading", "failed", "shown"
    Q_PROPERTY(QVariantMap hostTexts READ hostTexts NOTIFY changed)
public:
    explicit MyDayPageModel(QObject* parent = nullptr);
    ~MyDayPageModel() override;

    void attach(ProviderContainer& container);
    void classBegin() override {}
    void componentComplete() override;

    QString status() const;
    QVariantMap hostTexts() const;
    const MyDayDocument* document() const { return store_ ? store_->document() : nullptr; }
    QDateTime now() const;

    // Clears the failed state and reads the document again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void pushRoute(const QString& location) const;

    // Applies the change to the shared document and saves; a failure becomes a notice while the page lives.
    void changeMyDay(MyDayStore::Change change);

signals:
    void statusChanged();
    void changed();
    void notice(const QString& text);

protected:
    // Recomputes the page's values from document() and now(); called with a document only.
    virtual void rebuild() = 0;

private:
    void refresh();

    ProviderContainer* container_ = nullptr;
    std::shared_ptr<MyDayStore> store_;
};

}  // namespace orvel::organiser
