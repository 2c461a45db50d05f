// Registers the account area's screen models with the QML module Orvel.Account.
#include "account/AccountQmlTypes.h"

#include <QQmlEngine>
#include <QtQml/qqmlmoduleregistration.h>

#include "account/signin/CodeBoxesModel.h"
#include "account/signin/PhoneSignInModel.h"
#include "account/signin/ProfileNameModel.h"
#include "account/signin/SmsResendCountdown.h"

void qml_register_types_Orvel_Account() {
    using namespace orvel::account;
    constexpr const char* uri = "Orvel.Account";
    qmlRegisterType<PhoneSignInModel>(uri, 1, 0, "PhoneSignInModel");
    qmlRegisterType<ProfileNameModel>(uri, 1, 0, "ProfileNameModel");
    qmlRegisterType<CodeBoxesModel>(uri, 1, 0, "CodeBoxesModel");
    qmlRegisterUncreatableType<SmsResendCountdown>(uri, 1, 0, "SmsResendCountdownModel", "made by the sign-in model");
    qmlRegisterModule(uri, 1, 0);
}

static const QQmlModuleRegistration orvelAccountRegistration("Orvel.Account", qml_register_types_Orvel_Account);
