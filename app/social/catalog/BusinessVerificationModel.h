#pragma once

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include "core/providers/ScopedViewModel.h"
#include "data/demo/CatalogServices.h"

namespace orvel::social {

// The label of a legal form key in the current language; none for an unlisted form.
std::optional<QString> legalFormLabel(const QString& form);

// Business verification ("/business"): shows the step of the server's last verification state and
// sends the user's choice for it. One request runs at a time: while it runs the step's buttons and
// the TIN field's submit do nothing. A local change (entering another TIN) supersedes a request
// still on its way, whose reply is then dropped. A step this client does not know is shown as still
// in progress, never as verified.
class BusinessVerificationModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    // "tin", "choose_org", "confirm_person", "activity", "moderation", "suspended", "verified" or
    // "pending".
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY changed)
    Q_PROPERTY(QVariantList activities READ activities NOTIFY changed)
    Q_PROPERTY(bool activityHint READ activityHint NOTIFY changed)
    Q_PROPERTY(bool licenceShown READ licenceShown NOTIFY changed)
    // The card of the steps that only show a state: title and text.
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    // The plans section's inputs in the verified state (null when absent).
    Q_PROPERTY(QVariant plansSector READ plansSector NOTIFY changed)
    Q_PROPERTY(QVariant plansForm READ plansForm NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QString step() const;
    bool busy() const { return busy_; }
    QString error() const { return error_.value_or(QString()); }
    QVariantList candidates() const;
    QVariantList activities() const;
    bool activityHint() const;
    bool licenceShown() const { return state_.step == QLatin1String("license") && chosen_.has_value(); }
    QString statusTitle() const;
    QString statusText() const;
    QString confirmText() const;
    QVariant plansSector() const;
    QVariant plansForm() const;
    QVariantMap texts() const;

    Q_INVOKABLE void submitTin(const QString& tin);
    Q_INVOKABLE void chooseOrg(const QString& candidateId);
    Q_INVOKABLE void enterOtherTin();
    Q_INVOKABLE void confirmPerson();
    Q_INVOKABLE void chooseActivity(int index);
    Q_INVOKABLE void sendLicence(const QString& licence);

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    friend struct VerificationStepRun;
    using Step = std::function<QCoro::Task<data::BizVerification>(data::CatalogApi&)>;
    // Runs one request unless one is running.
    void runStep(Step step);

    data::BizVerification state_;
    bool busy_ = false;
    std::optional<QString> error_;
    std::optional<data::BizActivity> chosen_;
    int generation_ = 0;
};

}  // namespace orvel::social
