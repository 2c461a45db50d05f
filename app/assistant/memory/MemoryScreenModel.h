#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"

namespace orvel::assistant {

class AssistantMemory;

// The memory screen ("/memory") and the settings row: the switch, the records newest first with
// their kinds, erasing one or all. Rebuilt from the shared memory at each of its changes.
class MemoryScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // [{id, key, deleteKey, title, subtitle}], newest first.
    Q_PROPERTY(QVariantList records READ records NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // Whether the settings row may open the memory screen.
    Q_PROPERTY(bool screenEnabled READ screenEnabled CONSTANT)
public:
    using ScopedViewModel::ScopedViewModel;
    ~MemoryScreenModel() override;

    bool enabled() const;
    QVariantList records() const;
    QVariantMap texts() const;
    bool screenEnabled() const;

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void forget(const QString& id);
    // Erases every record; `cleared` follows once it is stored.
    Q_INVOKABLE void clearAll();
    // The settings row's long press: the memory screen, while it may open.
    Q_INVOKABLE void openScreen();

signals:
    void changed();
    void textsChanged();
    void cleared();
    // A change could not be stored.
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override {
        emit textsChanged();
        emit changed();
    }

private:
    void run(QCoro::Task<> change, bool announceCleared);

    std::shared_ptr<AssistantMemory> memory_;
    QMetaObject::Connection connection_;
};

// The edit dialog of one record: saving closes it, a refusal stays in the field as its error.
class MemoryEditorModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    using ScopedViewModel::ScopedViewModel;

    QString recordId() const { return recordId_; }
    void setRecordId(const QString& id);
    QString error() const { return error_; }
    QVariantMap texts() const;

    Q_INVOKABLE void save(const QString& text);

signals:
    void changed();
    void saved();

protected:
    void attached() override {}

private:
    QString recordId_;
    QString error_;
};

}  // namespace orvel::assistant
