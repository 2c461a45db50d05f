#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::assistant {

// The assistant tab ("/orvel", Today): the greeting of the hour with the user's first name, today's
// date, the sample agenda in demo mode and the button that opens the assistant chat.
class AssistantTabModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    // Demo mode (no server): the agenda is shown.
    Q_PROPERTY(bool demo READ demo NOTIFY changed)
    // [{key, title, time, note, kind: "plain" | "ok" | "action", icon}]
    Q_PROPERTY(QVariantList agenda READ agenda NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QString greeting() const { return greeting_; }
    QString dateLine() const { return dateLine_; }
    bool demo() const { return demo_; }
    QVariantList agenda() const;
    QVariantMap texts() const;

    // Takes the time again (the tab came into view).
    Q_INVOKABLE void refresh();
    // The ask button: selects the assistant chat on the wide layout, pushes its page otherwise.
    Q_INVOKABLE void ask(bool wideLayout);

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { refresh(); }

private:
    QString greeting_;
    QString dateLine_;
    QString name_;
    bool demo_ = false;
    std::vector<ProviderSubscription> subscriptions_;
};

}  // namespace orvel::assistant
