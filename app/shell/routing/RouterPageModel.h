#pragma once

#include <QAbstractListModel>
#include <QPointer>

#include "shell/routing/RouteTable.h"

namespace orvel::shell {

class Router;

// The router's pages as a list model that changes row by row (pages keep their delegates while
// others are pushed or popped above them).
class RouterPageModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles {
        KeyRole = Qt::UserRole + 1,
        ScreenRole,
        NameRole,
        LocationRole,
        ArgumentsRole,
        ScreenArgumentsRole,
        BranchRole,
        IsTopRole
    };

    explicit RouterPageModel(Router* router, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void sync();

    QPointer<Router> router_;
    QList<RoutePage> pages_;
};

}  // namespace orvel::shell
