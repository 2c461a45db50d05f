/*
 * Declares the page object that QML binds to, along with the progress helpers it uses. Properties
 * that depend only on the item are constant, while those that depend on the download share one
 * change signal. The object holds the item by value and the download by shared pointer, and
 * start() and cancel() pass straight to that download.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QVariantList>
#include <memory>

#include "media/viewer/ViewerItems.h"

namespace orvel::media {

class AttachmentDownloadState;
// Declared without its enumerators, which is enough here because this header never names one. The
// underlying type is int by default, so the full definition must not choose another.
enum class LoadPhase;

// "50 % · 150 Б из 300 Б" (the English form has no space before "%"), or "Загрузка…" while
// nothing is known.
QString downloadProgressText(qint64 received, qint64 size);
// received / size in 0..1; 0 for a size of 0 or less.
double downloadProgress(qint64 received, qint64 size);

// One page of the viewer as QML sees it: the item, its download and what the file page shows.
class ViewerPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString attachmentId READ attachmentId CONSTANT)
    Q_PROPERTY(bool photo READ photo CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString infoLine READ infoLine CONSTANT)
    Q_PROPERTY(QString kindIcon READ kindIcon CONSTANT)
    Q_PROPERTY(bool program READ program CONSTANT)
    Q_PROPERTY(QString programText READ programText CONSTANT)
    Q_PROPERTY(QString openLabel READ openLabel CONSTANT)
    // "idle", "loading", "done" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString loadLabel READ loadLabel CONSTANT)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasBytes READ hasBytes NOTIFY changed)
    Q_PROPERTY(QByteArray bytes READ bytes NOTIFY changed)
    // "text", "table" or "" (no preview).
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(QString photoLabel READ photoLabel CONSTANT)
    Q_PROPERTY(QString undecodableText READ undecodableText CONSTANT)
public:
    // `download` must not be null: the constructor connects to it and the getters dereference it
    // without a check.
    ViewerPageModel(ViewerItem item, std::shared_ptr<AttachmentDownloadState> download, int themeKind,
                    QObject* parent = nullptr);

    const ViewerItem& item() const { return item_; }
    // Returns a reference to the member, so a caller that may outlive this page should copy the
    // pointer.
    const std::shared_ptr<AttachmentDownloadState>& download() const { return download_; }
    QString attachmentId() const { return item_.attachment.id; }
    bool photo() const;
    QString fileName() const { return item_.attachment.name; }
    QString infoLine() const;
    QString kindIcon() const;
    bool program() const;
    QString programText() const;
    QString openLabel() const;
    QString phase() const;
    double progress() const;
    QString progressText() const;
    QString loadLabel() const;
    QString retryLabel() const;
    QString cancelLabel() const;
    QString errorText() const;
    bool hasBytes() const;
    QByteArray bytes() const;
    // Depends on the file kind and on the bytes being present, so it can turn from empty to "text"
    // or "table" when the download completes.
    QString preview() const;
    QString previewText() const;
    // Each entry is a string list, and all entries have the same length. Empty unless preview() is
    // "table".
    QVariantList rows() const;
    int columns() const;
    QString photoLabel() const;
    QString undecodableText() const;

    // Uses the theme kind given at construction, so a page that already exists does not follow a
    // later theme change.
    Q_INVOKABLE QColor kindColor() const;
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();

signals:
    // The one notifier for everything tied to the download. Each emission makes bound previews and
    // rows compute again, even when only the received byte count has moved.
    void changed();

private:
    ViewerItem item_;
    // Shared with the viewer model and with other pages showing the same attachment, so cancelling
    // here affects them too. It also keeps the state alive for the getters after the viewer has
    // dropped its own reference.
    std::shared_ptr<AttachmentDownloadState> download_;
    // Kept as received; kindColor() clamps it when it is used.
    int themeKind_;
};

}  // namespace orvel::media
