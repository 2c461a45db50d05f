#pragma once

#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"

namespace orvel::calls {

class CallHost;

// Puts the call host into the root's chain once the model has its container.
class IncomingCallHostModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool attached READ hostAttached NOTIFY attachedChanged)
public:
    explicit IncomingCallHostModel(QObject* parent = nullptr);
    ~IncomingCallHostModel() override;

    bool hostAttached() const { return host_ != nullptr; }

signals:
    void attachedChanged();

protected:
    void attached() override;

private:
    std::unique_ptr<CallHost> host_;
};

}  // namespace orvel::calls
