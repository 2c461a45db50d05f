#pragma once

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <cmath>

#include "support/QuickFinders.h"

namespace orvel::test {

// What a shown swan note card looks like: the swan at 18 px left of its title, the title text, and
// the thin border in the title's green at 45 % only when highlighted. Empty when it looks so, else
// what differs.
inline QString noteCardLookFault(QQuickItem* card, const QString& title, bool highlighted) {
    if (!card || !card->isVisible()) return QStringLiteral("no card shown");
    QQuickItem* swan = findVisibleItem(card, QStringLiteral("note-swan"));
    QQuickItem* heading = findVisibleItem(card, QStringLiteral("note-title"));
    QQuickItem* surface = findVisibleItem(card, QStringLiteral("note-surface"));
    if (!swan || !heading || !surface) return QStringLiteral("not a swan note card");
    if (swan->width() != 18 || swan->height() != 18) return QStringLiteral("the swan is not 18 px");
    if (swan->mapToScene({swan->width(), 0}).x() > heading->mapToScene({0, 0}).x())
        return QStringLiteral("the swan is not left of the title");
    if (heading->property("text").toString() != title)
        return QStringLiteral("title \"%1\"").arg(heading->property("text").toString());
    const QObject* pen = surface->property("border").value<QObject*>();
    if (!pen) return QStringLiteral("the card has no border");
    const double border = pen->property("width").toDouble();
    const QColor green = heading->property("color").value<QColor>();
    const QColor line = pen->property("color").value<QColor>();
    if (highlighted != (border == 1)) return QStringLiteral("border %1 px").arg(border);
    if (highlighted && (line.rgb() != green.rgb() || std::abs(line.alphaF() - 0.45) > 0.01))
        return QStringLiteral("border colour %1").arg(line.name(QColor::HexArgb));
    return {};
}

}  // namespace orvel::test
