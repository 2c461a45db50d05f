#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "core/providers/Providers.h"

namespace orvel::media {

// The files the user sent from this computer, one per attachment id in a folder private to the
// user, so that they open, save and "open in…" without the network, in demo mode too.
class OwnFiles {
public:
    explicit OwnFiles(QString folder);

    // Writes the bytes under `id` (0600); false when they could not be kept.
    bool keep(const QString& id, const QByteArray& bytes);
    // None when nothing is kept under `id`.
    std::optional<QByteArray> read(const QString& id) const;
    const QString& folder() const { return folder_; }

private:
    // Empty for an id that is not a plain name.
    QString pathOf(const QString& id) const;

    QString folder_;
};

// The folder "own-files" in the data folder.
extern const Provider<std::shared_ptr<OwnFiles>> ownFilesProvider;

}  // namespace orvel::media
