#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

#include "calls/screen/CallScreenRules.h"
#include "calls/session/CallSessionEvents.h"

namespace orvel::calls {

// The remote participants of the call, one tile each (identity, name, cameraOn), in the room's
// order, and how the tiles share the area the view gives them. Rows change one by one, so a tile
// that stays keeps its delegate and a participant who leaves takes only their own.
class CallVideoTiles : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The call screen model owns the video tiles")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(qreal areaWidth READ areaWidth WRITE setAreaWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal areaHeight READ areaHeight WRITE setAreaHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(qreal tileWidth READ tileWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal tileHeight READ tileHeight NOTIFY layoutChanged)
public:
    enum Role { IdentityRole = Qt::UserRole + 1, NameRole, CameraOnRole };
    using NameOf = std::function<QString(const QString& identity)>;

    explicit CallVideoTiles(NameOf nameOf, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    qreal areaWidth() const { return areaWidth_; }
    void setAreaWidth(qreal width);
    qreal areaHeight() const { return areaHeight_; }
    void setAreaHeight(qreal height);
    static constexpr qreal spacing() { return 12; }
    int columns() const { return layout_.columns; }
    qreal tileWidth() const { return layout_.tileWidth; }
    qreal tileHeight() const { return layout_.tileHeight; }
    QStringList identities() const;

    // The room's participants now; an empty identity is nobody the view can show.
    void setParticipants(const std::vector<CallParticipant>& participants);
    void clear() { setParticipants({}); }
    // Names again (the contacts or the language changed).
    void rename();

signals:
    void countChanged();
    void layoutChanged();

private:
    struct Row {
        QString identity;
        QString name;
        bool cameraOn = false;
    };
    void relayout();

    NameOf nameOf_;
    std::vector<Row> rows_;
    qreal areaWidth_ = 0;
    qreal areaHeight_ = 0;
    VideoGridLayout layout_;
};

}  // namespace orvel::calls
