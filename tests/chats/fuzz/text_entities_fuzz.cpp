// libFuzzer target: the entities of any text are in order, never overlap, lie inside the text and
// carry exactly the text they span; links carry an address with a host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chats/entities/TextEntityDetector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QDateTime now(QDate(2026, 3, 14), QTime(9, 15));
    int previousEnd = 0;
    for (const orvel::chats::MessageEntity& e : orvel::chats::detectTextEntities(text, now)) {
        if (e.start < previousEnd || e.end <= e.start || e.end > text.size()) std::abort();
        if (e.text != text.mid(e.start, e.end - e.start)) std::abort();
        if (e.kind == orvel::chats::MessageEntityKind::url && (!e.uri || e.uri->host().isEmpty())) std::abort();
        if (e.kind == orvel::chats::MessageEntityKind::date && !e.date) std::abort();
        previousEnd = e.end;
    }
    return 0;
}
