// libFuzzer target: every extracted link is a non-empty piece of the text, and rating it (or the whole
// text as one address) gives a level with reasons whenever it is not green.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "chats/scam/LinkAnalysis.h"

namespace {

void rate(const QString& link) {
    const orvel::chats::LinkRating r = orvel::chats::analyzeLink(link);
    if (r.level != orvel::chats::LinkLevel::green && r.reasons.isEmpty()) std::abort();
    QStringList reasons = r.reasons;
    if (reasons.removeDuplicates() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const QString& link : orvel::chats::extractLinks(text)) {
        if (link.isEmpty() || !text.contains(link)) std::abort();
        rate(link);
    }
    rate(text);
    orvel::chats::homoglyphSkeleton(text);
    orvel::chats::registrableDomain(text);
    return 0;
}
