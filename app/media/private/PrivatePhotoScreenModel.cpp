/*
 * Opens a private photo on an overlay page of its own and connects what that page needs. The
 * opening function gives a state object its services, wraps it in the model QML reads, pushes the
 * route and starts the state last. The model passes on the state's changes, runs the report
 * question and closes once, whether QML, the route or the expiry asks first. Two painted items
 * draw the decoded picture and the tilted watermark. Coroutines that may outlive the model hold a
 * QPointer to it and check it after waiting.
 */
#include "media/private/PrivatePhotoScreenModel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <cmath>

#include "account/session/ProfileProviders.h"
#include "chats/repository/ChatRepository.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "design/motion/NavigatorScope.h"
#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"
#include "design/painters/PhotoPainter.h"
#include "media/MediaLog.h"
#include "media/MediaTexts.h"
#include "media/private/PhotoReport.h"
#include "media/private/PrivateMediaApi.h"
#include "media/private/PrivatePhotoState.h"
#include "media/private/WipeableBytes.h"

namespace orvel::media {

// The rows span the page's diagonal d in both directions, so the page stays covered at any tilt. A
// 300 × 400 page has d = 500; with text of 100 × 20 the steps are 76 down and 148 across, which
// gives seven rows from y = -250 to y = 206.
std::vector<QPointF> watermarkOrigins(double width, double height, double textWidth, double textHeight) {
    std::vector<QPointF> origins;
    const double d = std::sqrt(width * width + height * height);
    const double rowStep = textHeight + 56;
    const double columnStep = textWidth + 48;
    // A step of zero or less would keep the loops below from ever ending.
    if (rowStep <= 0 || columnStep <= 0) return origins;
    for (double y = -d / 2; y < d / 2; y += rowStep) {
        // Neighbouring rows differ by one in y / rowStep, so the rounded number alternates between
        // odd and even. In the example the first row gives -250 / 76 ≈ -3.29, so k = -3; the next
        // gives -2.
        const long k = std::lround(y / rowStep);
        // The test is != 0 rather than == 1 because -3 % 2 is -1 in C++. The odd row of the
        // example starts at -250 - 74 = -324, the even one at -250; shifting left leaves no gap at
        // the left edge.
        const double start = -d / 2 - (k % 2 != 0 ? columnStep / 2 : 0);
        for (double x = start; x < d / 2; x += columnStep) origins.emplace_back(x, y);
    }
    return origins;
}

PrivatePhotoScreenModel::PrivatePhotoScreenModel(std::unique_ptr<PrivatePhotoState> state, Reporter reporter,
                                                 QObject* parent)
    : QObject(parent), state_(std::move(state)), reporter_(std::move(reporter)) {
    connect(state_.get(), &PrivatePhotoState::changed, this, &PrivatePhotoScreenModel::changed);
    connect(state_.get(), &PrivatePhotoState::expired, this, &PrivatePhotoScreenModel::close);
    if (state_->isPhoto() && state_->holder()) {
        // Off the interface thread; the picture redraws when it is in.
        spawn(
            [](QPointer<PrivatePhotoScreenModel> self, std::shared_ptr<WipeableBytes> holder) -> QCoro::Task<> {
                // Holder and model pointer come in as parameters, which live in the coroutine's
                // frame; captures would be gone with this temporary lambda after the first
                // suspension.
                co_await WipeableBytes::decode(std::move(holder));
                if (self) emit self->changed();
            }(QPointer<PrivatePhotoScreenModel>(this), state_->holder()),
            QStringLiteral("private photo"));
    }
}

// Runs after close() as well, so the state's end() has to bear a second call.
PrivatePhotoScreenModel::~PrivatePhotoScreenModel() { state_->end(); }

QString PrivatePhotoScreenModel::title() const { return state_->title(); }
bool PrivatePhotoScreenModel::hidden() const { return state_->hidden(); }
QString PrivatePhotoScreenModel::hiddenText() const { return state_->hiddenText(); }
bool PrivatePhotoScreenModel::photo() const { return state_->isPhoto(); }
QString PrivatePhotoScreenModel::watermark() const { return state_->watermarkText(); }

QString PrivatePhotoScreenModel::otherKindText() const {
    return ruEn("Видео и голосовые с защитой — в следующей сборке плеера",
                "Protected videos and voice messages are coming in the next player build");
}

void PrivatePhotoScreenModel::setHolding(bool holding) { state_->setHolding(holding); }

void PrivatePhotoScreenModel::setRoute(design::PageRoute* route) {
    route_ = route;
    // A route that finishes for another reason, such as a pop, thus ends the state too.
    if (route) connect(route, &design::PageRoute::finished, this, &PrivatePhotoScreenModel::close);
}

void PrivatePhotoScreenModel::close() {
    if (closed_) return;
    // Set before the route is dismissed: its finished signal leads back into close(), which must
    // then stop at the check above.
    closed_ = true;
    reportAsked_ = false;
    // Ended before `changed` goes out, so QML reads the final state when it refreshes.
    state_->end();
    emit changed();
    if (route_)
        route_->dismiss();
    else if (screen_)
        screen_->deleteLater();
}

// Exposed as a CONSTANT property, so neither the reporter nor the state's mine() may change once
// QML has read it.
bool PrivatePhotoScreenModel::reportable() const { return !state_->mine() && reporter_ != nullptr; }

QVariantMap PrivatePhotoScreenModel::reportTexts() const {
    const PhotoReportDialog dialog = photoReportDialog();
    return {{QStringLiteral("action"), ruEn("Пожаловаться", "Report")},
            {QStringLiteral("title"), dialog.title},
            {QStringLiteral("text"), dialog.text},
            {QStringLiteral("withoutPhoto"), dialog.withoutPhotoLabel},
            {QStringLiteral("attach"), dialog.attachLabel}};
}

void PrivatePhotoScreenModel::confirmAndReportPhoto() {
    // `reporting_` keeps a second question from opening while the first report is still on its
    // way.
    if (!reportable() || state_->ended() || reportAsked_ || reporting_) return;
    reportAsked_ = true;
    emit changed();
}

void PrivatePhotoScreenModel::dismissReport() {
    if (!reportAsked_) return;
    reportAsked_ = false;
    emit changed();
}

void PrivatePhotoScreenModel::answerReport(bool attachPhoto) {
    // An answer counts only while the question is open, so a double click sends one report.
    if (!reportAsked_ || state_->ended()) return;
    reportAsked_ = false;
    reporting_ = true;
    emit changed();
    // A null holder means no consent: reportMessage then posts the report without evidence. The
    // task is moved into the coroutine below, which keeps it alive until it is done.
    QCoro::Task<QString> report = reporter_(attachPhoto ? state_->holder() : nullptr);
    spawn(
        [](QPointer<PrivatePhotoScreenModel> self, QCoro::Task<QString> report) -> QCoro::Task<> {
            QString text;
            try {
                text = co_await std::move(report);
            } catch (...) {
                // Cleared on failure too, or the user could not ask again; the exception then goes
                // on to spawn.
                if (self) self->reporting_ = false;
                throw;
            }
            if (!self) co_return;
            self->reporting_ = false;
            // A screen closed in the meantime gets no snack, though the report itself has run to
            // its end.
            if (!self->state_->ended()) emit self->snack(text);
        }(QPointer<PrivatePhotoScreenModel>(this), std::move(report)),
        QStringLiteral("photo report"));
}

PrivateImage::PrivateImage(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PrivateImage::setScreen(PrivatePhotoScreenModel* screen) {
    // Without this the previous screen would keep triggering repaints of this item.
    if (screen_) disconnect(screen_, nullptr, this, nullptr);
    screen_ = screen;
    if (screen_) connect(screen_, &PrivatePhotoScreenModel::changed, this, [this] { update(); });
    emit screenChanged();
    update();
}

void PrivateImage::paint(QPainter* painter) {
    // A change to hidden arrives through `changed` and update(), and painting nothing then leaves
    // the item empty, so the picture disappears.
    if (!screen_ || screen_->hidden() || !screen_->state().holder()) return;
    design::PhotoPainter{screen_->state().holder()->image(), false}.paint(*painter, size());
}

PrivateWatermarkPainter::PrivateWatermarkPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PrivateWatermarkPainter::setText(const QString& text) {
    // Setting the same text again causes neither a signal nor a repaint.
    if (text == text_) return;
    text_ = text;
    emit textChanged();
    update();
}

void PrivateWatermarkPainter::paint(QPainter* painter) {
    if (text_.isEmpty()) return;
    QFont font = painter->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(QColor(255, 255, 255, 64));
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text_);
    const double h = metrics.height();
    painter->save();
    // The origins are relative to the page's centre, so the painter moves there before it turns;
    // turned first, it would move along the tilted axes.
    painter->translate(width() / 2, height() / 2);
    painter->rotate(-30);
    // The text is measured with the same font it is drawn in; the extra unit of width keeps
    // rounding from clipping the last letter.
    for (const QPointF& origin : watermarkOrigins(width(), height(), w, h))
        painter->drawText(QRectF(origin, QSizeF(w + 1, h)), Qt::AlignLeft | Qt::AlignTop, text_);
    painter->restore();
}

void openPrivatePhotoScreen(QQuickItem* from, ProviderContainer& container, std::shared_ptr<WipeableBytes> holder,
                            data::Attachment attachment, QString chatId, QString messageId, QString authorId,
                            bool mine) {
    design::NavigatorScope* navigator = design::NavigatorScope::root(from);
    QQmlEngine* engine = from ? qmlEngine(from) : nullptr;
    // On the early returns no state has taken the holder over yet, so its bytes are wiped here.
    if (!navigator || !navigator->stack() || !engine) {
        qCWarning(lcMedia) << "the private screen needs a navigator around its item";
        holder->wipeBytes();
        return;
    }
    auto* component = new QQmlComponent(engine);
    component->setData("import Orvel.Media\nPrivatePhotoScreen {}\n",
                       QUrl(QStringLiteral("qrc:/orvel/media/OpenPrivatePhoto.qml")));
    // Anything but ready counts as a failure, a component that is still loading included.
    if (!component->isReady()) {
        qCWarning(lcMedia) << "private screen could not be built:" << component->errorString();
        delete component;
        holder->wipeBytes();
        return;
    }
    // The services and the reporter keep this raw pointer beyond the call, so the container must
    // outlive the screen and the requests it started.
    ProviderContainer* scope = &container;
    PrivatePhotoState::Services services;
    services.guard = container.read(screenGuardProvider);
    services.markViewed = [scope](QString chat, QString message) {
        spawn(markPrivateViewedBestEffort(*scope, chat, message), QStringLiteral("private viewed"));
    };
    services.reportCaptured = [scope](QString chat, QString message, bool recording) {
        spawn(reportPrivateCapturedBestEffort(*scope, chat, message, recording), QStringLiteral("private captured"));
    };
    services.deleteMessage = [scope](QString chat, QString message) {
        // Ids and container are passed as parameters for the same reason as in the constructor:
        // they must survive the waits.
        spawn(
            [](ProviderContainer* c, QString chatId, QString messageId) -> QCoro::Task<> {
                std::shared_ptr<chats::ChatRepository> repository =
                    co_await c->readFuture(chats::chatRepositoryProvider);
                QStringList ids;
                ids.append(messageId);
                co_await repository->deleteMessagesByClientIds(chatId, ids);
            }(scope, chat, message),
            QStringLiteral("private delete"));
    };
    const account::SelfSummary self = container.read(account::selfSummaryProvider);
    services.selfName = self.name;
    services.selfHandle = self.handle;
    services.now = container.read(clockProvider);
    services.timers = container.read(timersProvider);
    // Has to be built before the moves below: it copies the attachment and the ids, which are then
    // given to the state.
    PrivatePhotoScreenModel::Reporter reporter = [scope, attachment, chatId, messageId,
                                                  authorId](std::shared_ptr<WipeableBytes> photo) {
        return reportMessage(*scope, chatId, std::move(photo), attachment, messageId, authorId);
    };
    auto state = std::make_unique<PrivatePhotoState>(std::move(holder), std::move(attachment), std::move(chatId),
                                                     std::move(messageId), mine, std::move(services));
    // Stays valid after the move because the model owns the state from here on.
    PrivatePhotoState* raw = state.get();
    auto* model = new PrivatePhotoScreenModel(std::move(state), std::move(reporter));

    design::PageRoute::Options options;
    options.kind = design::PageRoute::Kind::Overlay;
    options.component = component;
    options.properties = {{QStringLiteral("screen"), QVariant::fromValue(model)}};
    design::PageRoute* route = navigator->stack()->push(std::move(options));
    // Component and model belong to the route from here, so they go when it is deleted, and the
    // model's destructor then ends the state.
    component->setParent(route);
    model->setParent(route);
    model->setRoute(route);
    // Started last, when signals, route and page are connected: an expiry raised at once would
    // find a route to dismiss.
    raw->start();
}

}  // namespace orvel::media
