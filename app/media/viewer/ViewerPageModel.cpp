/*
 * Presents one attachment and its download to QML as ready values: labels, phase name, progress
 * and a text or table preview. Derived values are not stored: the getters compute them from the
 * item and the download when read, and the download's change signal is passed on so that bindings
 * read again. The preview getters build on one another: preview() picks the form, rows() decodes
 * and parses the bytes, and columns() takes its width from rows().
 */
#include "media/viewer/ViewerPageModel.h"

#include <cmath>

#include "chats/conversation/FileHandoff.h"
#include "core/text/Formatters.h"
#include "media/MediaTexts.h"
#include "media/download/AttachmentDownloadState.h"
#include "media/files/FileKind.h"
#include "media/viewer/FilePreview.h"

namespace orvel::media {

double downloadProgress(qint64 received, qint64 size) {
    if (size <= 0) return 0;
    // The casts come before the division because integer division would give 0 for every
    // incomplete download. The clamp holds the value at 1 if more bytes arrive than the size
    // announced.
    return std::clamp(static_cast<double>(received) / static_cast<double>(size), 0.0, 1.0);
}

QString downloadProgressText(qint64 received, qint64 size) {
    const double progress = downloadProgress(received, size);
    if (progress <= 0) return ruEn("Загрузка…", "Loading…");
    // Rounds to the nearest whole number: 2 of 3 bytes gives 67, while 1 of 1000 gives 0 and still
    // shows the sizes, since the progress itself is above zero.
    const QString percent = QString::number(std::lround(progress * 100));
    if (englishTexts())
        return percent + QStringLiteral("% · ") + formatFileSize(received) + QStringLiteral(" of ") +
               formatFileSize(size);
    return percent + QStringLiteral(" % · ") + formatFileSize(received) + QStringLiteral(" из ") + formatFileSize(size);
}

ViewerPageModel::ViewerPageModel(ViewerItem item, std::shared_ptr<AttachmentDownloadState> download, int themeKind,
                                 QObject* parent)
    : QObject(parent), item_(std::move(item)), download_(std::move(download)), themeKind_(themeKind) {
    // Signal to signal: each change of the download is a change of this page. Qt removes the
    // connection when either object is destroyed.
    connect(download_.get(), &AttachmentDownloadState::changed, this, &ViewerPageModel::changed);
}

bool ViewerPageModel::photo() const { return attachmentFileKind(item_.attachment) == FileKind::photo; }

QString ViewerPageModel::infoLine() const {
    return fileKindLabel(attachmentFileKind(item_.attachment)) + QStringLiteral(" · ") +
           formatFileSize(item_.attachment.size);
}

QString ViewerPageModel::kindIcon() const { return fileKindIcon(attachmentFileKind(item_.attachment)); }

QColor ViewerPageModel::kindColor() const {
    // The theme arrives as a plain int, so it is clamped before the cast; a number out of range
    // picks the first or last kind.
    return fileKindColor(attachmentFileKind(item_.attachment),
                         static_cast<design::OrvelThemeKind>(std::clamp(themeKind_, 0, design::kThemeKindCount - 1)));
}

bool ViewerPageModel::program() const { return chats::isProgramOrShortcut(item_.attachment.name); }

QString ViewerPageModel::programText() const {
    return ruEn("Это программа или ярлык. Из чата не запускаем — так безопаснее.",
                "This is a program or shortcut. We don't run those from chats — it's safer that way.");
}

QString ViewerPageModel::openLabel() const {
    if (attachmentFileKind(item_.attachment) == FileKind::pdf) return ruEn("Открыть PDF", "Open PDF");
    return ruEn("Открыть в…", "Open in…");
}

QString ViewerPageModel::phase() const {
    switch (download_->phase()) {
        case LoadPhase::idle:
            return QStringLiteral("idle");
        case LoadPhase::loading:
            return QStringLiteral("loading");
        case LoadPhase::done:
            return QStringLiteral("done");
        case LoadPhase::failed:
            return QStringLiteral("failed");
    }
    // Reached only if the phase holds a value outside the four cases; without a default label, the
    // compiler can warn when a new one is added.
    return QStringLiteral("idle");
}

double ViewerPageModel::progress() const { return downloadProgress(download_->received(), item_.attachment.size); }

QString ViewerPageModel::progressText() const {
    return downloadProgressText(download_->received(), item_.attachment.size);
}

QString ViewerPageModel::loadLabel() const {
    return ruEn("Загрузить · ", "Download · ") + formatFileSize(item_.attachment.size);
}

QString ViewerPageModel::retryLabel() const { return ruEn("Повторить", "Retry"); }
QString ViewerPageModel::cancelLabel() const { return ruEn("Отменить", "Cancel"); }
QString ViewerPageModel::errorText() const { return download_->errorText(); }
bool ViewerPageModel::hasBytes() const { return download_->bytes().has_value(); }
// Bytes not yet there and an empty file both come out as an empty array; hasBytes() tells them
// apart.
QByteArray ViewerPageModel::bytes() const { return download_->bytes().value_or(QByteArray()); }

QString ViewerPageModel::preview() const {
    // Until the bytes arrive there is no preview of any kind, which also keeps previewText() and
    // rows() empty.
    if (!hasBytes()) return {};
    const FileKind kind = attachmentFileKind(item_.attachment);
    if (kind == FileKind::text) return QStringLiteral("text");
    if (kind == FileKind::table) return QStringLiteral("table");
    return {};
}

// A table passes this check too, so its undivided text is available beside its rows.
QString ViewerPageModel::previewText() const { return preview().isEmpty() ? QString() : decodePreviewText(bytes()); }

QVariantList ViewerPageModel::rows() const {
    QVariantList list;
    if (preview() != u"table") return list;
    const std::vector<QStringList> rows = parseDelimitedText(decodePreviewText(bytes()));
    // The widest row sets the width, and shorter ones are filled with empty cells: rows of 3, 1
    // and 2 cells all leave with 3.
    qsizetype columns = 0;
    for (const QStringList& row : rows) columns = std::max(columns, row.size());
    // Iterates by value because each row is padded, while the parsed rows are const.
    for (QStringList row : rows) {
        while (row.size() < columns) row.append(QString());
        // The QVariant makes the whole row one element of the list, which columns() reads back
        // with toStringList().
        list.append(QVariant(row));
    }
    return list;
}

int ViewerPageModel::columns() const {
    // Decodes and parses the text again on each call. The first row is enough to measure, since
    // rows() has made all of them equally wide.
    const QVariantList all = rows();
    return all.isEmpty() ? 0 : static_cast<int>(all.front().toStringList().size());
}

QString ViewerPageModel::photoLabel() const { return ruEn("Фото", "Photo"); }
QString ViewerPageModel::undecodableText() const {
    return ruEn("Не удалось показать фото", "Couldn't display the photo");
}

void ViewerPageModel::start() { download_->start(); }
void ViewerPageModel::cancel() { download_->cancel(); }

}  // namespace orvel::media
