/*
 * Loads the organiser's document from the preferences, keeps the shared copy in memory and writes
 * it back whole after each change. startLoad must have succeeded before change can run, because a
 * change works on the loaded document. Listeners hear of a new document before its write has
 * finished. Failures reach the user through myDayErrorText, which turns short refusal messages
 * into full sentences.
 */
#include "assistant/organiser/MyDayStore.h"

#include <QPointer>

#include "assistant/AssistantLog.h"
#include "assistant/organiser/MyDayErrors.h"
#include "assistant/organiser/MyDayJson.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"

namespace orvel::organiser {

// Needs a non-null exception pointer, as rethrowing a null one is undefined. The organiser's own
// two types must be caught before std::exception, their base, or refusals would show their short
// text instead of a sentence.
QString myDayErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const MyDayStateError& e) {
        return e.message();
    } catch (const MyDayArgumentError& e) {
        return refusalSentence(e.message());
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return uiText({u"Что-то пошло не так", u"Something went wrong"});
    }
}

// The keys must equal the thrown messages letter for letter. A message without a row is
// capitalised and closed with a full stop, so "нет записи" becomes "Нет записи." in either
// interface language.
QString refusalSentence(const QString& message) {
    static const std::pair<const char16_t*, TextPair> sentences[] = {
        {u"пустая заметка", {u"Заметка пустая: напишите её текст.", u"The note is empty: write its text."}},
        {u"нужны название и время ЧЧ:ММ",
         {u"Нужны название и время в виде ЧЧ:ММ, например 09:00.",
          u"Enter a title and a time as HH:MM, for example 09:00."}},
        {u"калории вне пределов", {u"Калории — это число не меньше нуля.", u"Calories are a number of zero or more."}},
        {u"вес вне пределов", {u"Вес должен быть от 20 до 400 кг.", u"The weight must be between 20 and 400 kg."}},
        {u"пустое дело", {u"Напишите, что нужно сделать.", u"Write what needs doing."}},
        {u"нужно название", {u"Нужно название.", u"Enter a title."}},
        {u"нужны название и число 1–31",
         {u"Нужны название и число месяца от 1 до 31.", u"Enter a title and a day of the month from 1 to 31."}},
        {u"сумма вне пределов",
         {u"Такая сумма не подходит: проверьте число.", u"That amount doesn't fit: check the number."}},
        {u"значение вне пределов",
         {u"Такое значение не подходит: проверьте число.", u"That value doesn't fit: check the number."}},
    };
    for (const auto& [key, sentence] : sentences)
        if (message == QStringView(key)) return uiText(sentence);
    if (message.isEmpty()) return uiText({u"Так не получится.", u"That doesn't work."});
    return message.front().toUpper() + message.mid(1) + QLatin1Char('.');
}

QCoro::Task<MyDayDocument> loadMyDay(std::shared_ptr<AsyncPreferences> preferences) {
    const std::optional<QJsonValue> stored = co_await preferences->get(QLatin1String(kMyDayKey));
    // No stored value is a first start, not an error, while a value that is not a string is damage
    // and must not be mistaken for an empty document.
    if (!stored) co_return MyDayDocument{};
    if (!stored->isString()) throw MyDayStateError(QStringLiteral("записи повреждены: TypeError"));
    co_return parseMyDayDocument(stored->toString().toUtf8());
}

// The document is taken by value and turned into text before the wait, so later changes in memory
// can't mix into this write.
QCoro::Task<> saveMyDay(std::shared_ptr<AsyncPreferences> preferences, MyDayDocument document) {
    const QString text = QString::fromUtf8(serializeMyDayDocument(document));
    const bool written = co_await preferences->set(QLatin1String(kMyDayKey), text);
    if (!written)
        throw std::runtime_error(uiText({u"Не удалось сохранить записи", u"Couldn't save your notes"}).toStdString());
}

MyDayStore::MyDayStore(std::shared_ptr<AsyncPreferences> preferences, std::function<QDateTime()> clock)
    : preferences_(std::move(preferences)), clock_(std::move(clock)) {}

MyDayStore::~MyDayStore() = default;

void MyDayStore::startLoad() {
    // Idle and Failed pass, which is what makes a retry after a failure possible. The status is
    // set before the task is spawned, so a second call returns here.
    if (status_ == Status::Loaded || status_ == Status::Loading) return;
    status_ = Status::Loading;
    emit statusChanged();
    spawn(load(), QStringLiteral("organiser"));
}

QCoro::Task<> MyDayStore::load() {
    // The store may be destroyed while the read is waiting, and the QPointer then becomes null.
    // The generation number marks this read, so that a newer one makes its result stale.
    QPointer<MyDayStore> self(this);
    const quint64 generation = ++loadGeneration_;
    std::optional<MyDayDocument> loaded;
    // A failed read is logged by error type only and leaves loaded empty, which leads to Failed
    // below instead of an exception leaving the task.
    try {
        loaded = co_await loadMyDay(preferences_);
    } catch (...) {
        QString type;
        describeError(std::current_exception(), &type);
        qCWarning(lcAssistant).noquote() << "the organiser's records did not load:" << type;
    }
    // self is tested first because loadGeneration_ belongs to the store and can't be read once the
    // store is gone.
    if (!self || generation != loadGeneration_) co_return;
    if (loaded) {
        document_ = std::move(loaded);
        status_ = Status::Loaded;
    } else {
        status_ = Status::Failed;
    }
    // The document is already in place here, so a listener that sees Loaded can use it at once.
    emit statusChanged();
    if (document_) emit documentChanged();
}

// The change runs on a copy, so if it throws, the shared document and its listeners are untouched.
// There is no wait between taking the copy and putting it back, so each change builds on the one
// before, even while earlier writes are pending. The store itself is not used after the final
// wait.
QCoro::Task<> MyDayStore::change(Change change) {
    if (!document_) throw MyDayStateError(uiText({u"Записи ещё не открыты", u"Your notes aren't open yet"}));
    MyDayDocument next = *document_;
    change(next, clock_());  // a refused change leaves the document as it was
    document_ = next;
    emit documentChanged();
    co_await saveMyDay(preferences_, std::move(next));
}

const Provider<std::shared_ptr<AsyncPreferences>> myDayPreferencesProvider(
    QStringLiteral("myDayPreferencesProvider"),
    [](Ref&) { return std::make_shared<AsyncPreferences>(processPreferences()); });

const Provider<std::shared_ptr<MyDayStore>> myDayStoreProvider(QStringLiteral("myDayStoreProvider"), [](Ref& ref) {
    return std::make_shared<MyDayStore>(ref.watch(myDayPreferencesProvider), ref.watch(clockProvider));
});

}  // namespace orvel::organiser
