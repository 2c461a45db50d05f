#pragma once

#include <QCoroTask>
#include <QString>

namespace orvel::calls {

// Runs a screen's fire-and-forget step whose failure changes nothing on screen: the failure is dropped.
void runIgnoringFailure(QCoro::Task<> task, const QString& source);

}  // namespace orvel::calls
