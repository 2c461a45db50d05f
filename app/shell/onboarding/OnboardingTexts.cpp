/*
 * Holds the Russian and English texts of the welcome and onboarding screens and adds them to the
 * application's text lookup. HelloScreenModel and WelcomeTexts call ensureRegistered() in their
 * constructors, and their text() then finds an entry by its key. The two counter texts are not in
 * the table: HelloSteps picks them directly from the header's constants.
 */
#include "shell/onboarding/OnboardingTexts.h"

#include <array>
#include <mutex>

#include "core/text/AppStrings.h"

namespace orvel::shell::onboarding_texts {

namespace {

// Each entry is a key and a pair with Russian first and English second, the same order as in
// counterOf and counterStep. The array takes its size from the list, so an entry can be added
// without updating a count. HelloScreenModel names the "hello.crash.turn..." keys and four
// "hello.push..." status keys as literals, so renaming one of them means changing it there as
// well. "hello.push.notNeeded" and "hello.push.unavailable" read the same but belong to different
// row states.
constexpr std::array kTable{
    TextEntry{"welcome.title", {u"Orvel", u"Orvel"}},
    TextEntry{"welcome.tagline", {u"мессенджер, который делает", u"the messenger that gets things done"}},
    TextEntry{"hello.back", {u"Назад", u"Back"}},
    TextEntry{"hello.skip", {u"Пропустить", u"Skip"}},
    TextEntry{"hello.next", {u"Дальше", u"Next"}},
    TextEntry{"hello.start", {u"Начать", u"Get started"}},
    TextEntry{"hello.step1.title", {u"Orvel", u"Orvel"}},
    TextEntry{"hello.step1.body",
              {u"Мессенджер, в котором помощник делает дела за вас: бронирует, напоминает, подсказывает.",
               u"A messenger where the assistant gets things done for you: books, reminds, suggests."}},
    TextEntry{"hello.step2.title", {u"Помощник\nвсегда первым", u"Your assistant\nalways comes first"}},
    TextEntry{"hello.step2.body",
              {u"Чат с Orvel — сверху списка. Напишите или скажите голосом, что нужно.",
               u"Your chat with Orvel is at the top of the list. Type or say what you need."}},
    TextEntry{"hello.step2.bullet1",
              {u"Забронирует столик и напомнит о брони", u"Books a table and reminds you about it"}},
    TextEntry{"hello.step2.bullet2", {u"Предупредит, если пишет мошенник", u"Warns you if a scammer messages you"}},
    TextEntry{"hello.step2.bullet3", {u"Перед любым действием спросит вас", u"Always asks you before doing anything"}},
    TextEntry{"hello.step2.note",
              {u"Переписка передаётся и хранится в зашифрованном виде на серверах в России.",
               u"Messages are sent and stored encrypted on servers in Russia."}},
    TextEntry{"hello.step3.title", {u"Пара\nразрешений", u"A couple of\npermissions"}},
    TextEntry{
        "hello.step3.body",
        {u"Можно изменить позже в настройках компьютера.", u"You can change these later in your computer's settings."}},
    TextEntry{"hello.push.title", {u"Уведомления", u"Notifications"}},
    TextEntry{"hello.push.subtitle",
              {u"О новых сообщениях, звонках и бронях. Текст сообщений в уведомление не попадает.",
               u"About new messages, calls and bookings. Message text is never shown in notifications."}},
    TextEntry{"hello.push.on", {u"Включены", u"On"}},
    TextEntry{"hello.push.notNeeded", {u"Не нужно", u"Not needed"}},
    TextEntry{"hello.push.off", {u"Выключены", u"Off"}},
    TextEntry{"hello.push.unavailable", {u"Не нужно", u"Not needed"}},
    TextEntry{"hello.push.allow", {u"Разрешить", u"Allow"}},
    TextEntry{"hello.mic.title", {u"Микрофон и камера", u"Microphone & camera"}},
    TextEntry{"hello.mic.subtitle",
              {u"Спросим перед первым звонком или голосовым.", u"We'll ask before your first call or voice message."}},
    TextEntry{"hello.crash.title", {u"Отчёты о сбоях", u"Crash reports"}},
    TextEntry{"hello.crash.subtitle",
              {u"Только на сервер Orvel, без текста сообщений и номеров. Помогает чинить ошибки.",
               u"Sent only to the Orvel server, with no message text or phone numbers. Helps us fix bugs."}},
    TextEntry{"hello.crash.turnOff", {u"Выключить", u"Turn off"}},
    TextEntry{"hello.crash.turnOn", {u"Включить", u"Turn on"}},
};

}  // namespace

// A view of constant data that lives as long as the process, so callers may keep it. Calling this
// does not register anything.
std::span<const TextEntry> table() { return kTable; }

void ensureRegistered() {
    static std::once_flag once;
    // Each new screen object calls this, but only the first call registers the table. A call from
    // another thread at the same moment waits until the registration is done, so the texts are
    // there when it returns.
    std::call_once(once, [] { registerTextTable(kTable); });
}

}  // namespace orvel::shell::onboarding_texts
