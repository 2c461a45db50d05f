#pragma once

#include <QObject>

namespace orvel {

// Tells views that the application's texts are now in another language. The shell announces it at
// the end of the frame in which the language changed; view models and the kit take their texts again.
class LanguageChanges : public QObject {
    Q_OBJECT
public:
    static LanguageChanges& instance();
    void announce() { emit changed(); }

signals:
    void changed();

private:
    LanguageChanges() = default;
};

}  // namespace orvel
