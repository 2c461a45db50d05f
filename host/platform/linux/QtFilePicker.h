#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include "platform/FilePicker.h"

namespace orvel::host {

// The file-open dialog of Qt: the desktop portal's or the desktop's own where the platform theme
// provides one, else Qt's dialog. Shown modal over `window`.
class QtFilePicker : public QObject, public FilePicker {
public:
    explicit QtFilePicker(QWindow* window, QObject* parent = nullptr);
    ~QtFilePicker() override;

    void pick(const QString& title, const QString& filterName, const QStringList& patterns, Done done) override;
    // The dialog on screen, or null.
    QFileDialog* dialog() const { return dialog_; }

private:
    QPointer<QWindow> window_;
    QPointer<QFileDialog> dialog_;
};

}  // namespace orvel::host
