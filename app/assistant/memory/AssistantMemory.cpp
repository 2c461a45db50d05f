/*
 * Keeps the assistant's notes in memory and mirrors them to one stored JSON document. Each
 * operation that changes the list first waits for the shared load, then edits records_ without
 * suspending, and finally calls save, which queues the write behind earlier ones. New text is
 * normalised and screened before it is matched against existing notes, so a restated note replaces
 * its older form instead of piling up. memorySnapshot reads the current state without waiting and
 * ranks notes for a query.
 */
#include "assistant/memory/AssistantMemory.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "assistant/AssistantLog.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/storage/SecureStore.h"
#include "core/text/AppStrings.h"
#include "data/session/SessionProviders.h"

namespace orvel::assistant {
namespace {

using Json = nlohmann::ordered_json;

constexpr TextPair kMemoryOff{u"память выключена", u"memory is turned off"};
constexpr TextPair kAlreadyDeleted{u"запись уже удалена", u"that note was already deleted"};

// A missing key and a value of another type both give none, so load can skip such an item without
// an exception.
std::optional<QString> textField(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

// store_ must be declared before documents_: members are initialised in declaration order, and the
// second initialiser moves the pointer away.
AssistantMemory::AssistantMemory(std::shared_ptr<SecureStore> store, QString key, NowMs now)
    : store_(store), documents_(std::move(store)), key_(std::move(key)), now_(std::move(now)) {
    // Starts out completed, so the first save has no earlier write to wait for.
    lastWrite_.complete();
}

QCoro::Task<> AssistantMemory::ensureLoaded() {
    // Holds the object alive while the coroutine is suspended, here and in the operations below.
    // It requires that the object is already owned by a shared_ptr.
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    if (!loadStarted_) {
        // Set before the load is spawned, so a call arriving during the load joins it instead of
        // reading the document again.
        loadStarted_ = true;
        // The pointer is a parameter and not a capture: parameters are copied into the coroutine
        // frame, while captures would die with the temporary lambda at the first suspension.
        spawn(
            [](std::shared_ptr<AssistantMemory> memory) -> QCoro::Task<> {
                try {
                    QCoro::Task<> loading = memory->load();
                    co_await std::move(loading);
                    memory->loadDone_.complete();
                } catch (...) {
                    // Set before the completer fails, so waiters woken by the failure already see
                    // the memory as unavailable.
                    memory->unavailable_ = true;
                    memory->loadDone_.failWith(std::current_exception());
                    emit memory->changed();
                }
            }(self),
            QStringLiteral("assistant memory load"));
    }
    QCoro::Task<> waiting = loadDone_.future();
    co_await std::move(waiting);
}

QCoro::Task<> AssistantMemory::load() {
    if (!store_) co_return;
    QCoro::Task<std::optional<QString>> reading = documents_.read(key_);
    const std::optional<QString> text = co_await std::move(reading);
    // Nothing stored yet: the list stays empty and the memory stays on.
    if (!text || text->isEmpty()) co_return;
    Json doc;
    try {
        doc = Json::parse(text->toStdString());
    } catch (const Json::parse_error&) {
        // Not a document at all: the memory starts empty and switched on.
        emit changed();
        co_return;
    }
    if (!doc.is_object()) co_return;
    const auto on = doc.find("on");
    // Only an explicit false switches the memory off; a missing "on" or a value such as "no"
    // leaves it on.
    enabled_ = !(on != doc.end() && on->is_boolean() && !on->get<bool>());
    const auto items = doc.find("items");
    if (items != doc.end() && !items->is_null()) {
        // Throwing makes the whole load fail. Later operations then stop at ensureLoaded, so none
        // of them can overwrite the stored document.
        if (!items->is_array()) throw std::runtime_error("the memory document's items are not a list");
        for (const Json& item : *items) {
            if (int(records_.size()) >= kMaxRecords) break;
            if (!item.is_object()) continue;
            const std::optional<QString> id = textField(item, "id");
            const std::optional<QString> t = textField(item, "t");
            const std::optional<QString> k = textField(item, "k");
            const std::optional<MemoryKind> kind = k ? memoryKindFromName(*k) : std::nullopt;
            // An incomplete item is dropped alone and the rest still load. Stored texts pass the
            // same screening as new ones.
            if (!id || !t || !kind || memoryRefusalReason(*t)) continue;
            // Defaults for the optional fields. An update time of 0 makes a note without one the
            // oldest, so it is first in line when makeRoom evicts.
            MemoryRecord record{*id, *t, *kind, false, 0, 1};
            if (const auto p = item.find("p"); p != item.end() && p->is_boolean()) record.alwaysApply = p->get<bool>();
            if (const auto u = item.find("u"); u != item.end() && u->is_number_integer())
                record.updatedAt = u->get<qint64>();
            if (const auto v = item.find("v"); v != item.end() && v->is_number_integer())
                record.revision = v->get<int>();
            records_.push_back(std::move(record));
        }
    }
    emit changed();
}

// Writes the short keys that load reads back. The ordered JSON type keeps "on" ahead of "items"; a
// fresh memory gives {"on":true,"items":[]}.
QString AssistantMemory::documentText() const {
    Json items = Json::array();
    for (const MemoryRecord& r : records_)
        items.push_back({{"id", r.id.toStdString()},
                         {"t", r.text.toStdString()},
                         {"k", memoryKindName(r.kind).toStdString()},
                         {"p", r.alwaysApply},
                         {"u", r.updatedAt},
                         {"v", r.revision}});
    const Json doc = {{"on", enabled_}, {"items", std::move(items)}};
    return QString::fromStdString(doc.dump());
}

QCoro::Task<> AssistantMemory::save() {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    emit changed();
    if (!store_) co_return;
    // Taken before the wait below, so each queued write carries the state as of its own change,
    // not a later one.
    const QString text = documentText();
    // One write at a time, in the order of the changes: a slow earlier write can never land last.
    data::Completer<void> mine;
    data::Completer<void> previous = lastWrite_;
    // No suspension lies between reading the old tail and replacing it, so two saves can never
    // wait on the same predecessor. With saves A, B and C, B waits for A and C waits for B.
    lastWrite_ = mine;
    QCoro::Task<> waiting = previous.future();
    co_await std::move(waiting);
    try {
        QCoro::Task<> writing = documents_.write(key_, text);
        co_await std::move(writing);
    } catch (...) {
        // A failed write must still release its successor, or every later save would wait forever.
        // The error goes to this caller alone.
        mine.complete();
        throw;
    }
    mine.complete();
}

QString AssistantMemory::newId() {
    // The counter separates ids made within one millisecond: at time 1000 the first two are "rs-0"
    // and "rs-1".
    return QString::number(now_(), 36) + QLatin1Char('-') + QString::number(counter_++, 36);
}

MemoryRecord AssistantMemory::newRecord(const QString& text) {
    return {newId(), text, classifyMemoryKind(text), isAlwaysApplied(text), now_(), 1};
}

// Keeps the id and raises the revision, but derives the kind and the always-apply flag afresh,
// since new wording may change either.
MemoryRecord AssistantMemory::replaced(const MemoryRecord& old, const QString& text) const {
    return {old.id, text, classifyMemoryKind(text), isAlwaysApplied(text), now_(), old.revision + 1};
}

int AssistantMemory::findByTopic(const QString& topic) const {
    // A note without a topic yields none, which never equals the topic sought. The first match
    // wins, and -1 means no match.
    for (int i = 0; i < int(records_.size()); ++i)
        if (memoryTopicKey(records_[std::size_t(i)].text) == topic) return i;
    return -1;
}

// Finds the note that a new text restates, trying the most specific test first: same topic, then
// same form apart from digits, then shared words. Returns -1 when the text counts as new.
int AssistantMemory::findReplaced(const QString& text) const {
    if (const std::optional<QString> topic = memoryTopicKey(text)) {
        const int found = findByTopic(*topic);
        if (found >= 0) return found;
    }
    // Without a digit in the new text this test is skipped, and the word comparison below decides.
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        const QString blind = digitBlindForm(text);
        for (int i = 0; i < int(records_.size()); ++i)
            if (digitBlindForm(records_[std::size_t(i)].text) == blind) return i;
    }
    const MemoryWords words = memoryTokens(text, false);
    // With fewer than two words an overlap score says little, so just an equal text, ignoring
    // case, counts.
    if (words.size() < 2) {
        const QString lower = text.toLower();
        for (int i = 0; i < int(records_.size()); ++i)
            if (records_[std::size_t(i)].text.toLower() == lower) return i;
        return -1;
    }
    int best = -1;
    double bestOverlap = 0.6;
    for (int i = 0; i < int(records_.size()); ++i) {
        const double overlap = wordOverlap(words, memoryTokens(records_[std::size_t(i)].text, false));
        // The threshold itself is accepted, and a tie goes to the later note: overlaps of 0.7,
        // 0.65 and 0.7 select the third.
        if (overlap >= bestOverlap) {
            bestOverlap = overlap;
            best = i;
        }
    }
    return best;
}

// Must run before a note is appended, so that the list never exceeds the limit. At 200 notes it
// evicts the one with the oldest update among those not marked always-apply; equal times evict the
// earlier entry. If all are always-apply, the first in the list goes.
void AssistantMemory::makeRoom() {
    if (int(records_.size()) < kMaxRecords) return;
    auto victim = records_.end();
    for (auto it = records_.begin(); it != records_.end(); ++it)
        if (!it->alwaysApply && (victim == records_.end() || it->updatedAt < victim->updatedAt)) victim = it;
    records_.erase(victim == records_.end() ? records_.begin() : victim);
}

QCoro::Task<MemorySaveResult> AssistantMemory::remember(QString input) {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    const QString text = normalizeMemoryText(input);
    // Screening comes before the switch, so a refused text gets its own reason even while the
    // memory is off.
    if (std::optional<QString> reason = memoryRefusalReason(text)) co_return MemorySaveResult{std::nullopt, reason};
    if (!enabled_) co_return MemorySaveResult{std::nullopt, uiText(kMemoryOff)};
    // The index holds only until the next suspension, so the list is updated before save is
    // awaited.
    const int found = findReplaced(text);
    MemoryRecord stored;
    if (found < 0) {
        makeRoom();
        stored = newRecord(text);
        records_.push_back(stored);
    } else if (records_[std::size_t(found)].text == text) {
        // An identical text is answered with the existing note and is not saved, so its revision
        // and update time stay as they were.
        co_return MemorySaveResult{records_[std::size_t(found)], std::nullopt};
    } else {
        stored = replaced(records_[std::size_t(found)], text);
        records_[std::size_t(found)] = stored;
    }
    QCoro::Task<> saving = save();
    co_await std::move(saving);
    // Returns the local copy, because other operations may have changed the list while the write
    // was pending.
    co_return MemorySaveResult{stored, std::nullopt};
}

QCoro::Task<bool> AssistantMemory::rememberImplicit(QString input, bool negated) {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    const QString text = normalizeMemoryText(input);
    const std::optional<QString> topic = memoryTopicKey(text);
    // Stricter than remember: a text without a recognised topic is ignored, and every refusal is a
    // plain false, with no reason given.
    if (!enabled_ || memoryRefusalReason(text) || !topic) co_return false;
    const int found = findByTopic(*topic);
    // A negated fact removes the note on its topic and stores nothing in its place.
    if (negated) {
        if (found < 0) co_return false;
        records_.erase(records_.begin() + found);
    } else if (found < 0) {
        makeRoom();
        records_.push_back(newRecord(text));
    } else if (records_[std::size_t(found)].text == text) {
        co_return false;
    } else {
        records_[std::size_t(found)] = replaced(records_[std::size_t(found)], text);
    }
    QCoro::Task<> saving = save();
    co_await std::move(saving);
    co_return true;
}

QCoro::Task<std::vector<MemoryRecord>> AssistantMemory::forgetAbout(QString text) {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    const MemoryWords query = memoryTokens(text);
    std::vector<MemoryRecord> removed;
    if (query.empty()) co_return removed;
    // A one-word query needs that word, and a longer one needs two shared words. A three-word
    // query sharing one word removes a note only if the overlap reaches 0.5.
    const std::size_t needed = query.size() == 1 ? 1 : 2;
    std::vector<MemoryRecord> kept;
    for (const MemoryRecord& record : records_) {
        const MemoryWords words = memoryTokens(record.text);
        std::size_t shared = 0;
        for (const QString& w : query) shared += words.count(w);
        if (shared >= needed || wordOverlap(query, words) >= 0.5)
            removed.push_back(record);
        else
            kept.push_back(record);
    }
    // With no match the list is untouched, so there is nothing to write.
    if (removed.empty()) co_return removed;
    records_ = std::move(kept);
    QCoro::Task<> saving = save();
    co_await std::move(saving);
    co_return removed;
}

QCoro::Task<> AssistantMemory::forgetRecord(QString id) {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    // An unknown id removes nothing, yet the save still runs and emits the signal.
    std::erase_if(records_, [&](const MemoryRecord& r) { return r.id == id; });
    QCoro::Task<> saving = save();
    co_await std::move(saving);
}

QCoro::Task<std::optional<QString>> AssistantMemory::editText(QString id, QString input) {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    const QString text = normalizeMemoryText(input);
    if (std::optional<QString> reason = memoryRefusalReason(text)) co_return reason;
    // Looked up after the load and by id, so a note deleted meanwhile is reported instead of
    // edited. No search for similar notes is made, so an edit never merges two entries.
    const auto it = std::find_if(records_.begin(), records_.end(), [&](const MemoryRecord& r) { return r.id == id; });
    if (it == records_.end()) co_return uiText(kAlreadyDeleted);
    *it = replaced(*it, text);
    QCoro::Task<> saving = save();
    co_await std::move(saving);
    co_return std::nullopt;
}

QCoro::Task<> AssistantMemory::clearAll() {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    // The on/off switch is kept; clearing affects the notes alone.
    records_.clear();
    QCoro::Task<> saving = save();
    co_await std::move(saving);
}

QCoro::Task<> AssistantMemory::setEnabled(bool enabled) {
    const std::shared_ptr<AssistantMemory> self = shared_from_this();
    QCoro::Task<> loading = ensureLoaded();
    co_await std::move(loading);
    // Switching off keeps the notes: they are hidden from snapshots and return when the memory is
    // switched on again.
    enabled_ = enabled;
    QCoro::Task<> saving = save();
    co_await std::move(saving);
}

QStringList AssistantMemory::memorySnapshot(const QString& query, int charBudget, int itemBudget) const {
    if (!enabled_ || records_.empty()) return {};
    const MemoryWords words = memoryTokens(query);
    std::vector<std::pair<double, const MemoryRecord*>> scored;
    for (const MemoryRecord& record : records_) {
        // Always-apply is worth ten matching words, so such notes normally lead whatever the query
        // is.
        double score = record.alwaysApply ? 100 : 0;
        for (const QString& w : memoryTokens(record.text)) score += words.count(w) ? 10 : 0;
        // Recency just breaks ties: a time of 1.7e12 ms adds 0.017, far below the 10 for a single
        // matching word.
        score += double(record.updatedAt) / 1e14;
        scored.emplace_back(score, &record);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList out;
    qsizetype used = 0;
    for (const auto& [score, record] : scored) {
        // Stops at the first note that does not fit, without trying shorter ones further down.
        // With 1750 of 1800 characters used, a text of 60 ends the list.
        if (out.size() >= itemBudget || used + record->text.size() > charBudget) break;
        out << record->text;
        used += record->text.size();
    }
    return out;
}

QString assistantMemoryKey(const std::optional<QString>& userId) {
    QString key = QStringLiteral("ov.assistant.memory.v1");
    // Each user gets a separate document: id "42" gives "ov.assistant.memory.v1.42", and the bare
    // key serves the signed-out state.
    if (userId) key += QLatin1Char('.') + *userId;
    return key;
}

const Provider<std::shared_ptr<AssistantMemory>> assistantMemoryProvider(
    QStringLiteral("assistantMemoryProvider"), [](Ref& ref) {
        const std::optional<Identity> identity = ref.watch(data::identityProvider);
        std::shared_ptr<SecureStore> store = ref.watch(data::secureStoreProvider);
        // Read and not watched, so replacing the clock does not rebuild the memory.
        const std::function<QDateTime()> clock = ref.read(clockProvider);
        auto memory = std::make_shared<AssistantMemory>(
            std::move(store), assistantMemoryKey(identity ? std::optional<QString>(identity->userId) : std::nullopt),
            [clock] { return clock().toMSecsSinceEpoch(); });
        // Loads in the background; a failure leaves the memory unavailable.
        spawn(
            [](std::shared_ptr<AssistantMemory> m) -> QCoro::Task<> {
                try {
                    QCoro::Task<> loading = m->ensureLoaded();
                    co_await std::move(loading);
                } catch (const std::runtime_error&) {
                    // The memory stays unavailable; its screen says so.
                } catch (...) {
                    QString type;
                    describeError(std::current_exception(), &type);
                    // Logs the error's type and not its message.
                    qCWarning(lcAssistant).noquote() << "the memory failed to load unexpectedly:" << type;
                }
            }(memory),
            QStringLiteral("assistant memory"));
        return memory;
    });

}  // namespace orvel::assistant
