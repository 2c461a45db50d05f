#include "platform/linux/QtFilePicker.h"

#include <QFileDialog>

namespace orvel::host {

QtFilePicker::QtFilePicker(QWindow* window, QObject* parent) : QObject(parent), window_(window) {}

QtFilePicker::~QtFilePicker() { delete dialog_; }

void QtFilePicker::pick(const QString& title, const QString& filterName, const QStringList& patterns, Done done) {
    if (dialog_) {
        // One dialog at a time; a second request while it is open chooses nothing.
        done({});
        return;
    }
    auto* dialog = new QFileDialog(nullptr, title);
    dialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!patterns.isEmpty())
        dialog->setNameFilter(filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    if (window_) {
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(window_);
    }
    // Exactly one answer: the chosen files, or none when the dialog closes any other way.
    auto answer = std::make_shared<Done>(std::move(done));
    QObject::connect(dialog, &QFileDialog::filesSelected, this, [answer](const QStringList& files) {
        if (*answer) std::exchange(*answer, nullptr)(files);
    });
    QObject::connect(dialog, &QObject::destroyed, this, [answer]() {
        if (*answer) std::exchange(*answer, nullptr)({});
    });
    // Window-modal over its transient parent, the main window.
    dialog->open();
}

}  // namespace orvel::host
