/*
 * Turns the state of a shared OnDeviceModelController into the texts, flags and numbers that QML
 * binds to. Values are computed on each read rather than stored, so a single changed() signal is
 * enough to make the bindings read them again. The button methods check their own visibility
 * condition first, then start a coroutine on the controller, whose signals bring the outcome back
 * here. The one piece of text kept in the panel is the note about a missing file picker.
 */
#include "ondevice/panel/OnDeviceModelPanel.h"

#include <QPointer>

#include "core/async/Spawn.h"
#include "core/host/DesktopEventHub.h"
#include "core/host/DesktopProviders.h"
#include "core/text/AppStrings.h"
#include "ondevice/panel/ModelPanelTexts.h"

namespace orvel::ondevice {

namespace text = model_panel;

void OnDeviceModelPanel::attached() { setController(container()->read(onDeviceModelProvider)); }

void OnDeviceModelPanel::setController(std::shared_ptr<OnDeviceModelController> controller) {
    // Without this the previous controller, which others may still hold, would go on refreshing
    // this panel and clearing its note.
    if (controller_) disconnect(controller_.get(), nullptr, this, nullptr);
    controller_ = std::move(controller);
    if (controller_) {
        connect(controller_.get(), &OnDeviceModelController::stateChanged, this, [this] {
            // The note about the picker belongs to the state it was raised in. Progress signals
            // leave it alone.
            pickerNote_.clear();
            emit changed();
        });
        connect(controller_.get(), &OnDeviceModelController::progressChanged, this, &OnDeviceModelPanel::changed);
    }
    // Emitted for a null controller too, so that bindings drop the values of the previous one.
    emit changed();
}

std::optional<ModelSpec> OnDeviceModelPanel::spec() const {
    if (!controller_ || !controller_->lastChoice()) return std::nullopt;
    return controller_->lastChoice()->spec;
}

OnDeviceState OnDeviceModelPanel::state() const {
    // Without a controller the state is serverOnly. The methods below rely on this: once state()
    // is needsDownload, failed or any other value, controller_ is not null and may be
    // dereferenced.
    return controller_ ? controller_->state() : OnDeviceState::serverOnly;
}

QString OnDeviceModelPanel::sectionLabel() const { return uiText({u"Модель", u"Model"}); }
bool OnDeviceModelPanel::hasModel() const { return spec().has_value(); }
QString OnDeviceModelPanel::title() const { return spec() ? text::displayName(*spec()) : QString(); }
QString OnDeviceModelPanel::stateWord() const { return text::stateWord(state()); }
QString OnDeviceModelPanel::sizeText() const { return spec() ? text::sizeText(spec()->size) : QString(); }

QString OnDeviceModelPanel::note() const {
    switch (state()) {
        case OnDeviceState::serverOnly:
            // The memory text is left for one case: a controller that is enabled but has no chosen
            // model.
            if (!controller_ || !controller_->enabled() || hasModel())
                return uiText({u"На этом компьютере модель не ставится — помощник работает через сервер Orvel.",
                               u"The model can't be installed on this computer — the assistant works through the Orvel "
                               u"server."});
            return uiText({u"Памяти этого компьютера мало для модели — помощник работает через сервер Orvel.",
                           u"Not enough memory on this computer for the model — the assistant works through the Orvel "
                           u"server."});
        case OnDeviceState::needsDownload:
        case OnDeviceState::failed:
            // The order sets the priority: the picker note answers the user's latest click, then
            // comes the controller's error, then the reason a chosen model can't be downloaded,
            // and last the plain "not installed" text.
            if (!pickerNote_.isEmpty()) return pickerNote_;
            if (controller_->lastError()) return text::errorText(*controller_->lastError());
            if (spec() && !controller_->canDownload()) return text::noDigestNote(*spec());
            return uiText({u"Модель не установлена — помощник работает через сервер Orvel.",
                           u"No model is installed — the assistant works through the Orvel server."});
        case OnDeviceState::loading:
            return uiText({u"Запускаем модель…", u"Starting the model…"});
        case OnDeviceState::ready:
            return uiText({u"Готово: просьбы понимаются на этом компьютере.",
                           u"Done: requests are understood on this computer."});
        case OnDeviceState::downloading:
            // No note while downloading; progressText() describes that state.
            break;
    }
    return {};
}

QString OnDeviceModelPanel::noteStyle() const {
    const OnDeviceState s = state();
    if (s == OnDeviceState::ready) return QStringLiteral("success");
    // Must follow the order in note(): "error" applies just when the picker note or the last error
    // is shown, so the no-digest note stays "plain".
    if ((s == OnDeviceState::needsDownload || s == OnDeviceState::failed) &&
        (controller_->lastError() || !pickerNote_.isEmpty()))
        return QStringLiteral("error");
    return QStringLiteral("plain");
}

bool OnDeviceModelPanel::showDownload() const {
    return (state() == OnDeviceState::needsDownload || state() == OnDeviceState::failed) && controller_->canDownload();
}

bool OnDeviceModelPanel::showChoose() const {
    return (state() == OnDeviceState::needsDownload || state() == OnDeviceState::failed) && hasModel();
}

QString OnDeviceModelPanel::chooseLabel() const { return uiText({u"Выбрать файл модели…", u"Choose the model file…"}); }

bool OnDeviceModelPanel::showRetry() const {
    // Only a runtime failure can be retried this way, because retry() calls refresh() and not
    // download().
    return state() == OnDeviceState::failed && controller_->lastError() &&
           controller_->lastError()->kind == ModelFailure::Kind::runtime;
}

QString OnDeviceModelPanel::retryLabel() const { return uiText({u"Запустить модель снова", u"Start the model again"}); }

QString OnDeviceModelPanel::downloadLabel() const {
    // U+2011 is a non-breaking hyphen, which keeps "Wi‑Fi" from being split at a line end.
    return uiText({u"Скачать (%1, по Wi\u2011Fi)", u"Download (%1, over Wi\u2011Fi)"}).arg(sizeText());
}

bool OnDeviceModelPanel::showProgress() const { return state() == OnDeviceState::downloading; }

double OnDeviceModelPanel::fraction() const {
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive to the end of the method.
    const auto& progress = controller_ ? controller_->progress() : std::optional<DownloadProgress>();
    // An unknown total would otherwise divide by zero. With 512 of 2048 bytes done the result is
    // 0.25.
    if (!progress || progress->total <= 0) return -1;
    return double(progress->done) / double(progress->total);
}

QString OnDeviceModelPanel::progressText() const {
    return text::progressText(controller_ ? controller_->progress() : std::nullopt);
}

QString OnDeviceModelPanel::stopLabel() const { return uiText({u"Остановить", u"Stop"}); }

void OnDeviceModelPanel::download() {
    // QML can invoke this at any time, so the button's condition is checked again here.
    if (!controller_ || !showDownload()) return;
    std::shared_ptr<OnDeviceModelController> controller = controller_;
    // The controller goes in as a parameter, not a capture: parameters are copied into the
    // coroutine frame, while captures die with the temporary lambda at the first suspension. The
    // shared_ptr also keeps the controller alive if the panel goes away.
    spawn([](std::shared_ptr<OnDeviceModelController> c) -> QCoro::Task<> { co_await c->download(); }(controller),
          QStringLiteral("ondevice.download"));
}

void OnDeviceModelPanel::stop() {
    if (controller_) controller_->cancelDownload();
}

void OnDeviceModelPanel::retry() {
    if (!controller_ || !showRetry()) return;
    spawn([](std::shared_ptr<OnDeviceModelController> c) -> QCoro::Task<> { co_await c->refresh(); }(controller_),
          QStringLiteral("ondevice.retry"));
}

void OnDeviceModelPanel::chooseFile() {
    if (!controller_ || !showChoose()) return;
    std::shared_ptr<DesktopEventHub> hub = container() ? container()->read(desktopEventHubProvider) : nullptr;
    // The panel may be destroyed while the picker is open, so the coroutine holds it weakly and
    // tests it before use.
    QPointer<OnDeviceModelPanel> self(this);
    spawn(
        [](QPointer<OnDeviceModelPanel> self, std::shared_ptr<DesktopEventHub> hub,
           std::shared_ptr<OnDeviceModelController> controller) -> QCoro::Task<> {
            std::optional<QStringList> paths;
            if (hub) {
                // Awaited in a statement of its own (GCC 12: core/async/Spawn.cpp).
                QCoro::Task<std::optional<QStringList>> picking = hub->pickFiles(QStringLiteral("model"));
                paths = co_await std::move(picking);
            }
            // No value means there was no hub or no picker to ask; an empty list means that
            // nothing was picked and needs no message.
            if (!paths) {
                if (self) {
                    self->pickerNote_ = uiText({u"Окна выбора файла здесь нет — перетащите файл модели в окно Orvel.",
                                                u"There's no file picker here — drop the model file onto the Orvel "
                                                u"window."});
                    emit self->changed();
                }
                co_return;
            }
            if (paths->isEmpty()) co_return;
            // Runs even if the panel is gone by now, since the coroutine owns a share of the
            // controller. Only the first path is imported.
            co_await controller->importModelFile(paths->first());
        }(self, std::move(hub), controller_),
        QStringLiteral("ondevice.choose"));
}

}  // namespace orvel::ondevice
