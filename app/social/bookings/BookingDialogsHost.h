#pragma once

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"
#include "social/bookings/BookingDialogs.h"

namespace orvel::social {

// The assistant chat's booking layer: gives it the container's booking dialogs and counts it as a
// shown chat while it lives.
class BookingDialogsHost : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::social::BookingDialogs* dialogs READ dialogs NOTIFY dialogsChanged)
public:
    using ScopedViewModel::ScopedViewModel;
    ~BookingDialogsHost() override;

    BookingDialogs* dialogs() const { return dialogs_.get(); }

signals:
    void dialogsChanged();

protected:
    void attached() override;

private:
    std::shared_ptr<BookingDialogs> dialogs_;
};

}  // namespace orvel::social
