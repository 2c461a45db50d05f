/*
 * Feeds the settings screen. Once attached, listeners copy the theme, language, live background,
 * on-device switch and outbox count into fields and signal each change; the getters turn those
 * fields into labels and rows. Choices travel the other way, as spawned tasks on the notifiers,
 * and return through the listeners. Splash vibration is the exception: it has no field or listener
 * and is read from the settings store on demand.
 */
#include "account/settings/SettingsModel.h"

#include <QQmlEngine>

#include "account/settings/AssistantSwitches.h"
#include "account/settings/SettingsTexts.h"
#include "chats/repository/ChatRepositoryProviders.h"
#include "core/async/Spawn.h"
#include "core/navigation/Navigator.h"
#include "core/providers/AppProviders.h"
#include "core/settings/SettingsNotifiers.h"
#include "core/settings/SettingsStore.h"
#include "core/text/AppStrings.h"

namespace orvel::account {
namespace {

const QString kSettingsSource = QStringLiteral("account.settings");
// Indexed by the number of the AppLanguage value, so the order must match both the enum and
// languageLabels.
constexpr const char* kLanguageKeys[] = {"system", "ru", "en"};
// Follows the order of ThemeChoice, as themeLabels and themeHints do; moving an entry in one of
// them alone would pair a key with the wrong label.
constexpr const char* kThemeKeys[] = {"system", "dark", "warm", "day"};

}  // namespace

// The enum value is the array index, with no range check, so a new ThemeChoice needs a label at
// the same position.
QString themeChoiceLabel(ThemeChoice choice) { return uiText(settings_text::themeLabels[int(choice)]); }
QString appLanguageLabel(AppLanguage language) { return uiText(settings_text::languageLabels[int(language)]); }

void SettingsModel::attached() {
    ProviderContainer& c = *container();
    // The subscriptions are kept in a member so that they last as long as the model, whose `this`
    // the callbacks capture.
    subscriptions_.push_back(c.listen(
        themeChoiceProvider,
        [this](const std::optional<ThemeChoice>&, const ThemeChoice& next) {
            theme_ = next;
            emit stateChanged();
        },
        true));
    subscriptions_.push_back(c.listen(
        languageProvider,
        [this](const std::optional<AppLanguage>&, const AppLanguage& next) {
            language_ = next;
            emit stateChanged();
        },
        true));
    subscriptions_.push_back(c.listen(
        liveBackgroundProvider,
        [this](const std::optional<bool>&, const bool& next) {
            liveBackground_ = next;
            emit stateChanged();
        },
        true));
    subscriptions_.push_back(c.listen(
        assistantSwitchesProvider,
        [this](const std::optional<AssistantSwitchState>&, const AssistantSwitchState& next) {
            onDeviceAi_ = next.onDeviceAi;
            emit stateChanged();
        },
        true));
    subscriptions_.push_back(c.listen(
        chats::outboxCountProvider,
        [this](const std::optional<AsyncValue<qint64>>&, const AsyncValue<qint64>& next) {
            // With no value at hand, as during loading or after an error, the last known count
            // stays instead of dropping to zero.
            if (const qint64* n = next.valueOrNull()) outbox_ = *n;
            emit stateChanged();
        },
        true));
}

// Only the off state gets a word; when the switch is on, the row's trailing value is empty.
QString SettingsModel::onDeviceValue() const { return onDeviceAi_ ? QString() : uiText(settings_text::off); }

QString SettingsModel::outboxSubtitle() const {
    return uiText(outbox_ != 0 ? settings_text::waitingSome : settings_text::waitingNone);
}

QVariantList SettingsModel::themeChoices() const {
    QVariantList out;
    // The row number doubles as the enum value: with theme_ at number 2, the third row has the key
    // "warm" and is the selected one. The bound must equal the length of the three arrays read
    // here.
    for (int i = 0; i < 4; ++i)
        out << QVariantMap{{QStringLiteral("key"), QLatin1String(kThemeKeys[i])},
                           {QStringLiteral("label"), uiText(settings_text::themeLabels[i])},
                           {QStringLiteral("subtitle"), uiText(settings_text::themeHints[i])},
                           {QStringLiteral("selected"), int(theme_) == i}};
    return out;
}

QVariantList SettingsModel::languages() const {
    QVariantList out;
    // Keys get a prefix, giving "lang-system", "lang-ru" and "lang-en", in the order
    // selectLanguage() expects its index.
    for (int i = 0; i < 3; ++i)
        out << QVariantMap{{QStringLiteral("key"), QStringLiteral("lang-") + QLatin1String(kLanguageKeys[i])},
                           {QStringLiteral("label"), uiText(settings_text::languageLabels[i])},
                           {QStringLiteral("selected"), int(language_) == i}};
    return out;
}

bool SettingsModel::splashHaptics() const {
    // Without a container there is no store to ask, so the switch reads as on.
    return container() ? container()->read(settingsStoreProvider)->splashHaptics() : true;
}

void SettingsModel::selectLanguage(int index) {
    // The range is checked before the cast, since casting does not reject a number without an
    // enumerator: 0 to 2 pass, 3 or -1 is ignored.
    if (!container() || index < 0 || index > 2) return;
    spawn(container()->notifier(languageProvider).selectLanguage(AppLanguage(index)), kSettingsSource);
}

void SettingsModel::applyThemeChoice(int index) {
    // Four themes allow 0 to 3; this limit has to grow together with the enum and its arrays.
    if (!container() || index < 0 || index > 3) return;
    spawn(selectThemeChoice(*container(), ThemeChoice(index)), kSettingsSource);
}

void SettingsModel::setLiveBackground(bool on) {
    // liveBackground_ is left alone here; it changes when the notifier's new value arrives at the
    // listener.
    if (!container() || on == liveBackground_) return;
    spawn(container()->notifier(liveBackgroundProvider).selectLiveBackground(on), kSettingsSource);
}

void SettingsModel::setSplashHaptics(bool on) {
    if (!container()) return;
    spawn(container()->read(settingsStoreProvider)->saveSplashHaptics(on), kSettingsSource);
    // No listener reports this setting, so the signal is sent by hand, after the save has been
    // started, and makes the screen call splashHaptics() again.
    emit stateChanged();
}

QVariantMap SettingsModel::texts() const {
    namespace t = settings_text;
    QVariantMap out;
    // Pairs of map key and text. The second member is a reference, which is fine because the texts
    // are constants that outlive the call.
    const std::pair<const char*, const TextPair&> all[] = {
        {"title", t::title},
        {"devices", t::devices},
        {"privacy", t::privacy},
        {"notifications", t::notifications},
        {"connectComputer", t::connectComputer},
        {"onDevice", t::onDevice},
        {"chatsFolders", t::chatsFolders},
        {"folders", t::folders},
        {"workMode", t::workMode},
        {"workModeHint", t::workModeHint},
        {"appearance", t::appearance},
        {"language", t::language},
        {"transfer", t::transfer},
        {"transferFeature", t::transferFeature},
        {"waiting", t::waiting},
        {"about", t::about},
        {"licences", t::licences},
        {"verify", t::verify},
        {"blueCheck", t::blueCheck},
        {"theme", t::theme},
        {"background", t::background},
        {"liveBackground", t::liveBackground},
        {"liveBackgroundHint", t::liveBackgroundHint},
        {"reduceMotion", t::reduceMotion},
        {"reduceMotionHint", t::reduceMotionHint},
        {"splash", t::splash},
        {"splashHaptics", t::splashHaptics},
        {"splashHapticsHint", t::splashHapticsHint},
    };
    for (const auto& [key, text] : all) out.insert(QLatin1String(key), uiText(text));
    // Added outside the table because its wording depends on the page stack, not on a fixed
    // constant.
    out.insert(QStringLiteral("back"), backPlace());
    return out;
}

QString SettingsModel::backPlace() const {
    // The back link names the page it goes back to: the profile, or wherever settings was opened from.
    if (container()) {
        const std::shared_ptr<Navigator> navigator = container()->read(navigatorProvider);
        // A missing navigator gives an empty list; the loop then starts at -1, does not run, and
        // the plain "back" text is returned.
        const QStringList pages = navigator ? navigator->pageNames() : QStringList();
        // Searches from the top of the stack and stops above index 0, so pages[i - 1] exists. With
        // "/home", "/profile", "/settings", i starts at 2, matches, and finds the profile at 1.
        for (qsizetype i = pages.size() - 1; i > 0; --i) {
            if (pages[i] != QLatin1String("/settings")) continue;
            if (pages[i - 1] == QLatin1String("/profile")) return uiText(settings_text::profilePlace);
            // Only the topmost settings page counts; an older one further down the stack must not
            // decide the label.
            break;
        }
    }
    return uiText(settings_text::backPlain);
}

}  // namespace orvel::account
