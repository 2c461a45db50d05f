#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel::shell {

// The welcome screen's texts in the current language.
class WelcomeTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WelcomeTexts(QObject* parent = nullptr);
    Q_INVOKABLE QString text(const QString& key) const;
};

}  // namespace orvel::shell
