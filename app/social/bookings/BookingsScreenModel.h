#pragma once

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "core/providers/ScopedViewModel.h"
#include "social/bookings/BookingRows.h"

namespace orvel::social {

// The bookings screen: the active bookings of the service with their cancellation, or the two sample
// bookings without a server. The list loads once when the screen opens and again after each cancel.
class BookingsScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    bool loading() const { return !rows_.has_value(); }
    QVariantList rows() const;
    QVariantMap texts() const;

    Q_INVOKABLE void cancel(const QString& id);
    Q_INVOKABLE void showDirections() { emit notice(comingSoon(0)); }
    Q_INVOKABLE void showReschedule() { emit notice(comingSoon(1)); }

signals:
    void changed();
    // A line for the screen's 4-second notice.
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    friend struct BookingsLoad;
    QString comingSoon(int which) const;
    void load();

    bool demo_ = false;
    std::optional<std::vector<BookingRow>> rows_;
    QStringList cancellable_;
};

}  // namespace orvel::social
