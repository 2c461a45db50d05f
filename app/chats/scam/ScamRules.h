#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

namespace orvel::chats {

// In order of severity.
enum class FraudLevel { normal, suspicious, fraud };

QString fraudLevelName(FraudLevel level);

struct FraudVerdict {
    FraudLevel level = FraudLevel::normal;
    QStringList reasons;       // rule ids and link findings, in order, no repeats
    QStringList explanations;  // Russian explanations, in order, no repeats
    int score = 0;
    bool model = false;  // the on-device model raised the level

    // "FraudVerdict(level, [reasons], score N[, model])", for logs.
    QString toString() const;
    friend bool operator==(const FraudVerdict&, const FraudVerdict&) = default;
};

struct ScamRule {
    QString id;
    int weight = 0;
    QRegularExpression pattern;
    QString explanation;
    bool strong = false;
};

// The weighted patterns in table order, compiled on first use.
const std::vector<ScamRule>& scamRules();

struct ScamRuleConfig {
    int fraudScore = 6;
    int suspiciousScore = 3;
};

struct SenderContext {
    bool inContacts = false;
    bool verifiedBusiness = false;
    bool nameMatchesContact = false;
    bool firstMessage = false;
    bool group = false;

    // Keys in a fixed order: channel, in_contacts, verified_business, name_matches_contact, first_message.
    nlohmann::ordered_json toJson() const;
};

// Lower case, "ё" as "е", repeated Latin or Cyrillic letters collapsed to one.
QString normalizeForRules(const QString& text);
// Normalises the pattern, widens \w to Unicode letters and digits and \s to Unicode white space.
QRegularExpression compileRulePattern(const QString& pattern);

// Scores the text against the rules and its links, corrected for warning phrases and the sender.
FraudVerdict checkMessageRules(const ScamRuleConfig& config, const QString& text, const SenderContext& sender);

}  // namespace orvel::chats
