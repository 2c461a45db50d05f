// Registers the account area's screen models with the QML module Orvel.Account.
#include "account/AccountQmlTypes.h"

#include <QQmlEngine>
#include <QtQml/qqmlmoduleregistration.h>

#include "account/contacts/ContactDialogs.h"
#include "account/contacts/ContactsModel.h"
#include "account/devices/DevicesModel.h"
#include "account/invites/InvitesModel.h"
#include "account/link/ComputerLinkModel.h"
#include "account/link/PhoneLinkModel.h"
#include "account/profile/ProfileModel.h"
#include "account/qr/QrCodeView.h"
#include "account/settings/OnDeviceAiModel.h"
#include "account/settings/SettingsModel.h"
#include "account/settings/SettingsTiles.h"
#include "account/signin/CodeBoxesModel.h"
#include "account/signin/PhoneSignInModel.h"
#include "account/signin/ProfileNameModel.h"
#include "account/signin/SmsResendCountdown.h"

// The name is the module URI with its dot turned into an underscore, the form Qt's generated QML
// plug-ins look for. Keep it in the global namespace and in step with the URI, or the plug-in will
// not link.
void qml_register_types_Orvel_Account() {
    using namespace orvel::account;
    constexpr const char* uri = "Orvel.Account";
    // qmlRegisterType lets QML create the object itself, so each class registered this way needs a
    // constructor that can be called without arguments.
    qmlRegisterType<PhoneSignInModel>(uri, 1, 0, "PhoneSignInModel");
    qmlRegisterType<ProfileNameModel>(uri, 1, 0, "ProfileNameModel");
    qmlRegisterType<CodeBoxesModel>(uri, 1, 0, "CodeBoxesModel");
    // QML may name this type, for example for a property, but creating one fails with the message
    // given here. Its QML name also differs from the C++ class: SmsResendCountdown appears as
    // SmsResendCountdownModel.
    qmlRegisterUncreatableType<SmsResendCountdown>(uri, 1, 0, "SmsResendCountdownModel", "made by the sign-in model");
    qmlRegisterType<QrCodeView>(uri, 1, 0, "QrCodeView");
    qmlRegisterType<ComputerLinkModel>(uri, 1, 0, "ComputerLinkModel");
    qmlRegisterType<PhoneLinkModel>(uri, 1, 0, "PhoneLinkModel");
    qmlRegisterType<DevicesModel>(uri, 1, 0, "DevicesModel");
    qmlRegisterType<InvitesModel>(uri, 1, 0, "InvitesModel");
    qmlRegisterType<ProfileModel>(uri, 1, 0, "ProfileModel");
    qmlRegisterType<SettingsModel>(uri, 1, 0, "SettingsModel");
    qmlRegisterType<OnDeviceAiModel>(uri, 1, 0, "OnDeviceAiModel");
    qmlRegisterType<StorageCacheTileModel>(uri, 1, 0, "StorageCacheTileModel");
    qmlRegisterType<AssistantVoiceTileModel>(uri, 1, 0, "AssistantVoiceTileModel");
    qmlRegisterType<LicencesModel>(uri, 1, 0, "LicencesModel");
    qmlRegisterType<ContactsModel>(uri, 1, 0, "ContactsModel");
    qmlRegisterType<FindByPhoneModel>(uri, 1, 0, "FindByPhoneModel");
    qmlRegisterType<MessageByIdModel>(uri, 1, 0, "MessageByIdModel");
    // Declares version 1.0 of the module itself, apart from the versions of its types.
    qmlRegisterModule(uri, 1, 0);
}

// Constructed during static initialisation, this hands the function to the QML engine, which runs
// it when the module is imported. Its URI must match the one used inside the function.
static const QQmlModuleRegistration orvelAccountRegistration("Orvel.Account", qml_register_types_Orvel_Account);
