#pragma once

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "account/link/DeviceLinkApi.h"
#include "core/async/Clock.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The computer's side of linking ("/link-pc"): asks for a link when the screen opens, shows it as a
// QR code and a code, polls every `pollIntervalMs` (one poll in flight at most) until the phone
// approves, and fails after the link's lifetime. Every result that arrives after the screen closed or
// after a newer link was asked for is dropped; closing the screen stops both timers.
class ComputerLinkModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(int pollIntervalMs READ pollIntervalMs WRITE setPollIntervalMs NOTIFY pollIntervalChanged)
    Q_PROPERTY(bool hasTicket READ hasTicket NOTIFY stateChanged)
    // The link URL for the QR code; empty when the server's token is not one the phone can open.
    Q_PROPERTY(QString qrText READ qrText NOTIFY stateChanged)
    Q_PROPERTY(QString code READ code NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY stateChanged)
    Q_PROPERTY(bool pollTimerRunning READ pollTimerRunning NOTIFY stateChanged)
    Q_PROPERTY(bool expiryTimerRunning READ expiryTimerRunning NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr int kDefaultPollIntervalMs = 2000;

    explicit ComputerLinkModel(QObject* parent = nullptr);
    ~ComputerLinkModel() override;

    int pollIntervalMs() const { return pollIntervalMs_; }
    void setPollIntervalMs(int ms);
    bool hasTicket() const { return ticket_.has_value(); }
    QString qrText() const { return qrText_; }
    QString code() const { return ticket_ ? formatLinkCode(ticket_->code) : QString(); }
    QString error() const { return error_.value_or(QString()); }
    bool polling() const { return polling_; }
    bool pollTimerRunning() const { return pollTimer_ != nullptr; }
    bool expiryTimerRunning() const { return expiryTimer_ != nullptr; }
    QVariantMap texts() const;

    // "Показать новый код" (also run when the screen opens).
    Q_INVOKABLE void startDeviceLink();
    // One poll tick.
    void pollDeviceLink();

signals:
    void pollIntervalChanged();
    void stateChanged();
    void textsChanged();

protected:
    void attached() override;
    void retranslate() override { emit textsChanged(); }

private:
    friend struct ComputerLinkSteps;
    void stopTimers();
    void armPollTimer();
    void failDeviceLink(const QString& message);
    void showTicket(LinkTicket ticket);

    int pollIntervalMs_ = kDefaultPollIntervalMs;
    std::optional<LinkTicket> ticket_;
    QString qrText_;
    std::optional<QString> error_;
    bool polling_ = false;
    quint64 generation_ = 0;
    TimerFactory* timers_ = &systemTimers();
    std::unique_ptr<TimerHandle> pollTimer_;
    std::unique_ptr<TimerHandle> expiryTimer_;
};

}  // namespace orvel::account
