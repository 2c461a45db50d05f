/*
 * Shows the animated scene as a Qt Quick item and decides when it is worth redrawing. Each clock
 * step is compared with the moment last drawn; a visible difference schedules updatePaintNode, a
 * smaller one lets the clock rest. updatePaintNode has ScenePainter render the layers and turns
 * them into scene graph nodes, or, for the software renderer, hands a quarter-size picture to one
 * node that stretches it while painting. The live flag, the application state, the reduced-motion
 * policy and the item's exposure together gate the clock.
 */
#include "design/backdrop/SceneBackdrop.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGRectangleNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <algorithm>
#include <map>

#include "design/motion/MotionPolicy.h"
#include "design/theme/OrvelTheme.h"

namespace orvel::design {

namespace {

// The scene for a renderer that draws on the processor: each part of the area the window repaints is
// stretched from the quarter-size picture straight into the window, a band of rows at a time, so no
// image of the whole area is kept.
class FlatSceneNode : public QSGRenderNode {
public:
    FlatSceneNode(QQuickWindow* window, const ScenePalette& palette) : window_(window), sparks_(palette) {}

    // Takes over the data of one update. The node persists between updates, so it must be marked
    // dirty or the renderer would keep the old pixels.
    void show(const QImage& quarter, const ScenePalette& palette, QSizeF size, double t, double ratio) {
        quarter_ = quarter;
        if (sparks_.shouldRepaint(ScenePainter(palette))) sparks_ = ScenePainter(palette);
        size_ = size;
        time_ = t;
        ratio_ = ratio;
        markDirty(QSGNode::DirtyMaterial);
    }

    // Nothing to report, because render() brackets its changes to the painter with save and
    // restore.
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), size_); }

    void render(const RenderState* state) override {
        auto* painter = static_cast<QPainter*>(
            window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
        // Until show() has delivered a picture there is nothing to stretch.
        if (!painter || quarter_.isNull()) return;
        const QTransform toWorld = matrix()->toTransform();
        bool invertible = false;
        const QTransform toItem = toWorld.inverted(&invertible);
        // A transform that collapses the item, such as a scale of 0, has no inverse to map the
        // dirty area back with.
        if (!invertible) return;
        const QRegion* clip = state->clipRegion();
        // Without a clip region the item's whole bounding box in the window is repainted.
        const QRegion dirty = clip && !clip->isEmpty() ? *clip : QRegion(toWorld.mapRect(rect()).toAlignedRect());
        const QRect pixels(QPoint(0, 0), (size_ * ratio_).toSize());
        // The left factor applies first: window to item coordinates, then to pixels of the
        // full-size picture.
        const QTransform toPixels = toItem * QTransform::fromScale(ratio_, ratio_);
        // The buffer grows with the picture's width and is not shrunk; drawImage below reads just
        // the part that a band fills.
        if (band_.width() < pixels.width()) band_ = QImage(pixels.width(), kBandRows, QImage::Format_RGB32);
        painter->save();
        painter->setClipRegion(dirty, Qt::ReplaceClip);  // in window coordinates, before the transform
        painter->setTransform(toWorld);
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);  // linear, as the image node was
        for (const QRect& part : dirty) {
            // Rounded outward so that no edge pixel is missed, then cut to the picture; the clip
            // set above holds back the surplus.
            const QRect area = toPixels.mapRect(QRectF(part)).toAlignedRect() & pixels;
            for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
                // QRect::bottom() is the last row inside, hence the + 1. An area with top 10 and
                // height 70 has bottom 79 and is drawn in bands of 32, 32 and 6 rows.
                const QRect band(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top));
                sparks_.renderFlatRegion(quarter_, size_, time_, ratio_, band, band_);
                // The band's pixels are placed in item coordinates, so its position and size are
                // divided by the ratio again.
                painter->drawImage(QRectF(QPointF(band.topLeft()) / ratio_, QSizeF(band.size()) / ratio_), band_,
                                   QRect(QPoint(0, 0), band.size()));
            }
        }
        painter->restore();
    }

private:
    static constexpr int kBandRows = 32;
    QQuickWindow* window_;
    ScenePainter sparks_;
    QImage quarter_;
    QSizeF size_;
    double time_ = 0;
    double ratio_ = 1;
    QImage band_;  // one band's pixels, reused
};

// The backdrop's node: holds the glow textures of the direct path, created once per colour and fade,
// or the flat scene of a renderer on the processor.
class SceneNode : public QSGNode {
public:
    ~SceneNode() override {
        // The quads that use these textures do not own them, so they are freed here.
        for (auto& entry : glowTextures) delete entry.second;
    }
    void clear() {
        // The flat node is one of the children deleted below, so its pointer is dropped as well.
        // The glow textures survive for the next update.
        flat = nullptr;
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
    }
    std::map<std::pair<QRgb, double>, QSGTexture*> glowTextures;
    FlatSceneNode* flat = nullptr;
};

void addImage(QQuickWindow* window, QSGNode* parent, const QImage& image, const QRectF& rect) {
    if (image.isNull()) return;
    QSGTexture* texture = window->createTextureFromImage(image);
    if (!texture) return;
    QSGImageNode* node = window->createImageNode();
    node->setTexture(texture);
    // Each update makes a new texture for these layers, and the node frees it when clear() deletes
    // the node.
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    node->setRect(rect);
    parent->appendChildNode(node);
}

}  // namespace

SceneBackdrop::SceneBackdrop(QQuickItem* parent)
    : QQuickItem(parent),
      painter_(scenePaletteFor(OrvelTheme::instance()->kind())),
      clock_(std::make_unique<MotionClock>(kClockStyle, steppedTickers(kStepMs))),
      exposure_(std::make_unique<ItemExposure>(this)) {
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents, true);
    setClip(true);
    bindClock();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        resumed_ = state == Qt::ApplicationActive;
        gateClock();
    });
    connect(&MotionPolicy::instance(), &MotionPolicy::reducedChanged, this,
            [this](bool reduced) { clock_->setReducedMotion(reduced); });
    connect(exposure_.get(), &ItemExposure::shownChanged, this,
            [this](bool shown) { clock_->setTickersEnabled(shown); });
}

SceneBackdrop::~SceneBackdrop() = default;

void SceneBackdrop::bindClock() {
    // A step redraws the scene only when some pixel would change by a colour level or more.
    connect(clock_.get(), &MotionClock::timeChanged, this, [this](double t) {
        // Measured from the last drawing and not from the previous step, so that small changes add
        // up until they are drawn.
        const double change = painter_.visibleChange(size(), drawnTime_, t);
        if (change >= kVisibleLevels) {
            update();
        } else {
            clock_->rest(quietStepsMs(change, t - drawnTime_));
        }
        // Sent on every step, drawn or not, since time() has moved either way.
        emit timeChanged();
    });
}

qint64 SceneBackdrop::quietStepsMs(double change, double since) {
    // The scene drifts smoothly: at the pace of the steps since the last drawing, the change reaches the
    // threshold (threshold - change) / pace later; three quarters of that, in whole steps, come first.
    double quiet = kMaxRestSeconds;
    // Example: 1 level after 0.05 s gives 0.75 * 3 * 0.05 / 1 = 0.1125 s, which the next line cuts
    // to two steps, 100 ms. The caller passes a change below the threshold, which keeps the result
    // positive.
    if (change > 0 && since > 0) quiet = std::min(quiet, 0.75 * (kVisibleLevels - change) * since / change);
    return qint64(quiet * 1000) / kStepMs * kStepMs;
}

void SceneBackdrop::setTickerFactory(TickerFactory tickers) {
    // The old clock takes its connections with it. The new one knows none of the gates, so all of
    // them are applied again below.
    clock_ = std::make_unique<MotionClock>(kClockStyle, std::move(tickers));
    bindClock();
    clock_->setReducedMotion(MotionPolicy::instance().reduced());
    clock_->setTickersEnabled(exposure_->shown());
    gateClock();
}

void SceneBackdrop::gateClock() { clock_->setMayMove(live_ && resumed_); }

void SceneBackdrop::componentComplete() {
    QQuickItem::componentComplete();
    // The signals report changes only, so the clock gets the initial states here, along with a
    // live value set while the item was being created.
    clock_->setReducedMotion(MotionPolicy::instance().reduced());
    clock_->setTickersEnabled(exposure_->shown());
    gateClock();
}

void SceneBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The picture depends on the size alone, so a mere move needs no new one.
    if (newGeometry.size() != oldGeometry.size()) update();
}

void SceneBackdrop::setKind(int kind) {
    const ScenePainter replacement(scenePaletteFor(themeKindFromIndex(kind)));
    if (!replacement.shouldRepaint(painter_)) return;
    painter_ = replacement;
    // Requested directly, because a paused clock would bring no step to redraw on.
    update();
    emit kindChanged();
}

void SceneBackdrop::setLive(bool live) {
    if (live == live_) return;
    live_ = live;
    // Before completion the gate is left to componentComplete.
    if (isComponentComplete()) gateClock();
    emit liveChanged(live_);
}

SceneBackdrop* SceneBackdrop::enclosing(const QQuickItem* item) {
    // The search starts at the parent, so a backdrop does not count as enclosing itself.
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (auto* backdrop = qobject_cast<SceneBackdrop*>(p)) return backdrop;
    return nullptr;
}

bool SceneBackdrop::isLive(const QQuickItem* scope) {
    const auto* backdrop = qobject_cast<const SceneBackdrop*>(scope);
    return backdrop && backdrop->live();
}

SceneBackdrop* SceneBackdrop::follow(QQuickItem* item, const QObject* current, QMetaObject::Connection& connection,
                                     std::function<void()> onLive) {
    SceneBackdrop* scope = enclosing(item);
    if (scope != current) {
        // Disconnecting an empty connection does nothing, so the first call needs no special case.
        // With no new scope the item stays unconnected. onLive is not called for the scope's
        // present state; isLive tells that.
        QObject::disconnect(connection);
        if (scope) connection = connect(scope, &SceneBackdrop::liveChanged, item, std::move(onLive));
    }
    return scope;
}

// Qt calls this while the GUI thread is blocked, so the members set there can be read and
// drawnTime_ written without a lock.
QSGNode* SceneBackdrop::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* root = static_cast<SceneNode*>(old);
    if (!root) root = new SceneNode;
    QQuickWindow* win = window();
    const QSizeF size(width(), height());
    if (!win || size.isEmpty()) {
        root->clear();
        return root;
    }
    const QRectF area(QPointF(0, 0), size);
    drawnTime_ = clock_->time();
    if (win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // Drawn on the processor: the flat scene, stretched from its quarter-size picture as it is drawn.
        if (!root->flat) {
            // Removes nodes that the layered path may have left.
            root->clear();
            root->flat = new FlatSceneNode(win, palette());
            root->appendChildNode(root->flat);
        }
        root->flat->show(painter_.renderFlatQuarter(size, drawnTime_), palette(), size, drawnTime_,
                         win->effectiveDevicePixelRatio());
        return root;
    }
    // The layered path rebuilds its nodes on each update; just the glow textures are carried over.
    root->clear();
    const SceneLayers layers = painter_.renderLayers(size, drawnTime_, win->effectiveDevicePixelRatio());
    if (layers.quarter) {
        // This base already contains the glows, blended on the processor.
        addImage(win, root, layers.base, area);
    } else {
        QSGRectangleNode* base = win->createRectangleNode();
        base->setRect(area);
        base->setColor(palette().baseColor);
        root->appendChildNode(base);
        for (const SceneLayers::Glow& g : layers.glows) {
            // Glows of a direct palette blend normally: a textured quad under an opacity node.
            const auto key = std::make_pair(g.glow->color.rgba(), g.glow->fadeStop);
            // A new key starts as a null pointer that the next line fills through the reference;
            // if creation fails it stays null and is tried again on the next update.
            QSGTexture*& texture = root->glowTextures[key];
            if (!texture) texture = win->createTextureFromImage(glowImage(g.glow->color, g.glow->fadeStop));
            if (!texture) continue;
            auto* opacity = new QSGOpacityNode;
            opacity->setOpacity(g.place.opacity);
            QSGImageNode* quad = win->createImageNode();
            quad->setTexture(texture);
            quad->setOwnsTexture(false);
            quad->setFiltering(QSGTexture::Linear);
            quad->setRect(g.place.rect);
            opacity->appendChildNode(quad);
            root->appendChildNode(opacity);
        }
    }
    // Children are drawn in the order they were appended: base, glows, sparks, top. addImage skips
    // a layer whose image is null.
    addImage(win, root, layers.sparks, area);
    addImage(win, root, layers.top, area);
    return root;
}

}  // namespace orvel::design
