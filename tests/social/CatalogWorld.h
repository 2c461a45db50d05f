#pragma once

#include "BookingWorld.h"
#include "design/kit/snacks/SnackQueue.h"
#include "design/kit/snacks/SnackScope.h"
#include "social/catalog/CatalogProviders.h"
#include "social/catalog/HttpCatalogApi.h"

namespace orvel::social::test {

// The live catalog client that counts the replies it has handed on (answers and failures), so a test
// can wait until a late reply has reached the screen.
class CountingCatalogApi final : public data::CatalogApi {
public:
    explicit CountingCatalogApi(std::shared_ptr<data::CatalogApi> inner) : inner_(std::move(inner)) {}
    int started() const { return started_; }
    int handed() const { return *handed_; }

    QCoro::Task<data::CatalogSearchResult> searchCatalog(std::optional<QString> sector, QString text, bool online,
                                                         bool goldOnly, QString sort) override {
        return counted(inner_->searchCatalog(sector, text, online, goldOnly, sort));
    }
    QCoro::Task<data::PlanOffer> fetchBizPlans(std::optional<QString> sector, std::optional<QString> form) override {
        return counted(inner_->fetchBizPlans(sector, form));
    }
    QCoro::Task<data::BizVerification> fetchVerification() override { return counted(inner_->fetchVerification()); }
    QCoro::Task<data::BizVerification> submitInn(QString inn) override { return counted(inner_->submitInn(inn)); }
    QCoro::Task<data::BizVerification> chooseOrg(QString id) override { return counted(inner_->chooseOrg(id)); }
    QCoro::Task<data::BizVerification> confirmPerson() override { return counted(inner_->confirmPerson()); }
    QCoro::Task<data::BizVerification> submitActivity(data::BizActivity activity,
                                                      std::optional<QString> licence) override {
        return counted(inner_->submitActivity(activity, licence));
    }

private:
    template <class T>
    QCoro::Task<T> counted(QCoro::Task<T> task) {
        ++started_;
        std::shared_ptr<int> handed = handed_;
        struct Count {
            std::shared_ptr<int> n;
            ~Count() { ++*n; }
        };
        // Counted as the reply or the failure goes on to the caller, within the same resumption.
        Count count{handed};
        co_return co_await std::move(task);
    }

    std::shared_ptr<data::CatalogApi> inner_;
    int started_ = 0;
    std::shared_ptr<int> handed_ = std::make_shared<int>(0);
};

// A catalog screen of Orvel.Social in a snack scope, offscreen, over the world's provider scope.
class CatalogWorld : public BookingWorld {
protected:
    // Puts the counting client over the live one as the catalog provider's value.
    ProviderOverride countingCatalog() {
        return catalogApiProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<data::CatalogApi> {
            catalog = std::make_shared<CountingCatalogApi>(
                std::make_shared<HttpCatalogApi>(ref.watch(catalogApiClientProvider)));
            return catalog;
        });
    }
    // `properties` are QML property lines of the screen, such as its route arguments.
    void showScreen(const QByteArray& type, const QByteArray& properties = {}, QSize size = QSize(420, 1800)) {
        scope->attachTo(qml.qml().rootContext());
        root = qml.create("import QtQuick\nimport Orvel.Design\nimport Orvel.Social\nSnackScope {\n" + type +
                          " {\nobjectName: \"screen\"\nanchors.fill: parent\n" + properties + "\n}\n}\n");
        ASSERT_TRUE(root);
        ASSERT_TRUE(qml.show(size));
    }
    QString snackText() {
        auto* snacks = qobject_cast<design::SnackScope*>(root);
        return snacks ? snacks->queue()->currentText() : QString();
    }
    // Waits until an item of that name is on screen and the page has laid it out.
    QQuickItem* waitFor(const QString& name, QQuickItem* under = nullptr) {
        orvel::test::spinUntil([&] { return item(name, under) != nullptr; }, 10000);
        qml.settle();
        return item(name, under);
    }
    // Taps the item once the page's layout has caught up with the last change.
    void tap(const QString& name, QQuickItem* under = nullptr) {
        qml.settle();
        BookingWorld::tap(name, under);
    }
    // The heading of the card of that name (a kit card's heading or a swan note card's title).
    QString headingOf(const QString& name) { return cardText(name, "heading", "title"); }
    QString noteOf(const QString& name) { return cardText(name, "note", "metaText"); }
    QString cardText(const QString& name, const char* kitField, const char* noteField) {
        QQuickItem* card = item(name);
        if (!card) return QStringLiteral("<none>");
        const QVariant note = card->property(noteField);
        return (note.isValid() ? note : card->property(kitField)).toString();
    }

    std::shared_ptr<CountingCatalogApi> catalog;  // made by countingCatalog()
};

}  // namespace orvel::social::test
