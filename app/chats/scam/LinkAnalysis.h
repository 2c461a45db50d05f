#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvel::chats {

enum class LinkLevel { green, yellow, red };

struct LinkRating {
    LinkLevel level = LinkLevel::green;
    QStringList reasons;  // reason codes in the order found
};

// The registrable domains of the brands fraudsters imitate most, and our own.
const QSet<QString>& brandDomains();
// Host names known to be malicious (empty in this build).
const QSet<QString>& threatHosts();

// Domain-like words of the text, in order; file names are skipped, trailing punctuation is cut.
QStringList extractLinks(const QString& text);
// Rates one address by its text alone; nothing is fetched or resolved.
LinkRating analyzeLink(const QString& link);
// The last two dot-separated labels; a host with fewer is returned as it is.
QString registrableDomain(const QString& host);
// The text with look-alike letters and digits folded to one Latin form.
QString homoglyphSkeleton(const QString& text);

}  // namespace orvel::chats
