#pragma once

#include <QString>
#include <QVariantMap>

#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The profile-name screen ("/welcome") that a new account passes once: saves "first last" as the
// profile name, or skips.
class ProfileNameModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY namesChanged)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY namesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    static constexpr int kMaxFieldLength = 40;

    using ScopedViewModel::ScopedViewModel;

    const QString& firstName() const { return firstName_; }
    const QString& lastName() const { return lastName_; }
    // Each field keeps at most 40 characters.
    void setFirstName(const QString& name);
    void setLastName(const QString& name);
    bool busy() const { return busy_; }
    const QString& error() const { return error_; }
    QVariantMap texts() const;

    // "welcome-next" and the last-name field's submit (nothing while busy).
    Q_INVOKABLE void save();
    // "welcome-later" (inactive while busy).
    Q_INVOKABLE void later();

    // The name to save: both parts trimmed, joined by a blank, trimmed again.
    static QString joinedName(const QString& first, const QString& last);

signals:
    void namesChanged();
    void stateChanged();

protected:
    void retranslate() override { emit stateChanged(); }
    void attached() override {}

private:
    friend struct ProfileNameSave;
    void setBusy(bool busy, QString error);

    QString firstName_;
    QString lastName_;
    bool busy_ = false;
    QString error_;
};

}  // namespace orvel::account
