/*
 * Creates the call host on the model's container and then announces it.
 */
#include "calls/host/IncomingCallHostModel.h"

#include "calls/host/CallHost.h"

namespace orvel::calls {

IncomingCallHostModel::IncomingCallHostModel(QObject* parent) : ScopedViewModel(parent) {}
// Defined here because unique_ptr needs the complete CallHost to delete it.
IncomingCallHostModel::~IncomingCallHostModel() = default;

void IncomingCallHostModel::attached() {
    host_ = std::make_unique<CallHost>(*container());
    emit attachedChanged();
}

}  // namespace orvel::calls
