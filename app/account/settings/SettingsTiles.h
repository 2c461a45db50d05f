#pragma once

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "account/settings/SettingsServices.h"
#include "core/providers/ScopedViewModel.h"
#include "core/settings/SettingsTypes.h"

namespace orvel::account {

// "Память и кэш": the room the media cache takes on disk and in memory, and clearing it.
class StorageCacheTileModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString value READ value NOTIFY stateChanged)  // "…" until first measured
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    QString value() const;
    std::optional<qint64> diskBytes() const { return disk_; }
    QVariantMap texts() const;
    // The dialog's text with the current total.
    Q_INVOKABLE QString confirmText() const;
    // After the dialog answered yes.
    Q_INVOKABLE void clearCache();
    Q_INVOKABLE void refresh();

signals:
    void stateChanged();
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    friend struct CacheSteps;
    qint64 totalBytes() const;

    std::shared_ptr<MediaCacheAccess> cache_;
    std::optional<qint64> disk_;
};

// "Голос помощника": the stored voice, choosing one, and the spoken sample.
class AssistantVoiceTileModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString value READ value NOTIFY stateChanged)
    Q_PROPERTY(QVariantList voices READ voices NOTIFY stateChanged)  // key, label, selected
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    AssistantVoice voice() const;
    QString value() const;
    QVariantList voices() const;
    QVariantMap texts() const;

    // Index in enum order: stores the voice, then plays the sample with it.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void playSample();

signals:
    void stateChanged();
    void notice(const QString& text);

protected:
    void attached() override {}
    void retranslate() override { emit stateChanged(); }
};

// The licences page: the notices registered at start-up.
class LicencesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)  // packages (text), paragraphs (list)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    using QObject::QObject;
    QVariantList entries() const;
    QVariantMap texts() const;
};

}  // namespace orvel::account
