#pragma once

#include <QJSValue>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "design/kit/forms/RefreshModel.h"

namespace orvel::design {

// Pull to refresh around a list. The view reports the list's pull; the refresh is `refresh` (a C++
// handler set on the model, or a script function that may return something with `then`). A failed
// refresh shows a snack.
class RefreshArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvel::design::RefreshModel* model READ model CONSTANT)
    Q_PROPERTY(QJSValue refresh READ refresh WRITE setRefresh NOTIFY refreshChanged)
    Q_PROPERTY(double displacement READ displacement CONSTANT)
public:
    explicit RefreshArea(QQuickItem* parent = nullptr);
    RefreshModel* model() { return &model_; }
    QJSValue refresh() const { return refresh_; }
    void setRefresh(const QJSValue& refresh);
    double displacement() const { return RefreshModel::kDisplacement; }

signals:
    void refreshChanged();

private:
    void runScript();
    void showFailure();

    RefreshModel model_;
    QJSValue refresh_;
};

}  // namespace orvel::design
