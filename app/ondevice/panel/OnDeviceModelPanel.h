#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "core/providers/ScopedViewModel.h"
#include "ondevice/controller/OnDeviceModelController.h"

namespace orvel::ondevice {

// The model block of the AI screen: the chosen model with its size and state, why the assistant
// works through the server, download progress with a stop button, the download button and the
// last error in words.
class OnDeviceModelPanel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sectionLabel READ sectionLabel NOTIFY changed)
    Q_PROPERTY(bool hasModel READ hasModel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString stateWord READ stateWord NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString noteStyle READ noteStyle NOTIFY changed)
    Q_PROPERTY(bool showDownload READ showDownload NOTIFY changed)
    Q_PROPERTY(QString downloadLabel READ downloadLabel NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString stopLabel READ stopLabel NOTIFY changed)
    Q_PROPERTY(bool showChoose READ showChoose NOTIFY changed)
    Q_PROPERTY(QString chooseLabel READ chooseLabel NOTIFY changed)
    Q_PROPERTY(bool showRetry READ showRetry NOTIFY changed)
    Q_PROPERTY(QString retryLabel READ retryLabel NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;
    // For tests and hosts that hold the controller already.
    void setController(std::shared_ptr<OnDeviceModelController> controller);

    QString sectionLabel() const;
    bool hasModel() const;
    QString title() const;
    QString stateWord() const;
    QString sizeText() const;
    QString note() const;
    QString noteStyle() const;  // "plain", "error" or "success"
    bool showDownload() const;
    QString downloadLabel() const;
    bool showProgress() const;
    double fraction() const;  // -1 while unknown
    QString progressText() const;
    QString stopLabel() const;
    bool showChoose() const;
    QString chooseLabel() const;
    bool showRetry() const;
    QString retryLabel() const;

    Q_INVOKABLE void download();
    Q_INVOKABLE void stop();
    // Opens the host's file picker for the model file and imports the file picked.
    Q_INVOKABLE void chooseFile();
    // Starts the model again after it failed.
    Q_INVOKABLE void retry();

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    std::optional<ModelSpec> spec() const;
    OnDeviceState state() const;

    std::shared_ptr<OnDeviceModelController> controller_;
    // Said once the host turned out to have no file picker, until the state changes.
    QString pickerNote_;
};

}  // namespace orvel::ondevice
