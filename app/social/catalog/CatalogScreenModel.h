#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "core/providers/ScopedViewModel.h"
#include "data/demo/CatalogServices.h"

namespace orvel::social {

// The words of one catalog card: its note at the right and the paragraph under the name (without the
// check mark, which `mark` names: "gold", "checked" or empty).
struct CatalogCardText {
    QString note;
    QString mark;
    QString line;
};
CatalogCardText catalogCardText(const data::CatalogEntry& entry);

// The catalog search ("/find"): sector, filter and sort chips, and the cards of the last search. Every
// chip tap starts a new search with the filters it leaves, so tapping a chip again also retries a
// failed one; a reply that arrives after a newer search started is dropped.
class CatalogScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The sector key the screen opens with (the route's `sector`); set before the first search runs.
    Q_PROPERTY(QVariant initialSector READ initialSector WRITE setInitialSector NOTIFY changed)
    Q_PROPERTY(QVariantList sectorChips READ sectorChips NOTIFY changed)
    Q_PROPERTY(QVariantList filterChips READ filterChips NOTIFY changed)
    // "loading", "failed", "empty" or "results".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QVariant initialSector() const { return sector_ ? QVariant(*sector_) : QVariant(); }
    void setInitialSector(const QVariant& sector);
    QVariantList sectorChips() const;
    QVariantList filterChips() const;
    QString phase() const;
    QVariantList cards() const;
    QVariantMap texts() const;

    // A sector key, or empty for all sectors.
    Q_INVOKABLE void chooseSector(const QString& key);
    // "online", "gold", "near", "rating" or "price".
    Q_INVOKABLE void toggleFilter(const QString& id);
    Q_INVOKABLE QString bookingNotice() const;

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    friend struct CatalogSearchRun;
    void search();

    std::optional<QString> sector_;
    bool online_ = false;
    bool goldOnly_ = false;
    QString sort_ = QStringLiteral("best");
    bool started_ = false;
    int generation_ = 0;
    bool failed_ = false;
    std::optional<data::CatalogSearchResult> result_;
};

}  // namespace orvel::social
