#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace orvel::data {

// The assistant's card record (card JSON version 2), shared by the areas that build or show cards
// (the assistant, the demo away summary, the scam warnings).

struct CardNumber {
    QString v;                    // the value
    QString l;                    // its label
    std::optional<QString> s;     // small text under the value
    std::optional<QString> tone;  // "ok", "bad", "warn" or none
    friend bool operator==(const CardNumber&, const CardNumber&) = default;
};

struct CardAsk {
    std::optional<QString> h;  // heading
    QString t;                 // the question
    friend bool operator==(const CardAsk&, const CardAsk&) = default;
};

struct CardLine {
    QString n;                    // name
    std::optional<QString> q;     // quantity
    std::optional<QString> s;     // price
    std::optional<QString> tone;  // "ok", "bad", "warn" or none
    friend bool operator==(const CardLine&, const CardLine&) = default;
};

struct CardSection {
    QString h;  // heading
    std::vector<CardLine> lines;
    std::optional<QString> tot;  // total
    friend bool operator==(const CardSection&, const CardSection&) = default;
};

// A link button; its target was checked when the card was read and is not kept.
struct CardLink {
    QString text;
    friend bool operator==(const CardLink&, const CardLink&) = default;
};

struct CardAction {
    QString id;
    QString text;
    bool primary = false;
    std::optional<QString> confirm;                // asked before the action runs
    std::optional<nlohmann::ordered_json> intent;  // the intent map the action runs
    std::optional<QString> confirmId;              // set for the service's proposals
    friend bool operator==(const CardAction&, const CardAction&) = default;
};

struct AssistantCard {
    QString title;
    std::optional<QString> kind;  // "booking", "request", "redflag", "summary", ...
    std::optional<QString> tone;  // "info", "ok", "warn", "err" or none
    std::optional<QString> sup;
    std::optional<QString> sub;
    std::vector<CardNumber> nums;
    std::optional<CardAsk> ask;
    std::optional<QString> body;
    std::vector<CardSection> sections;
    std::optional<CardLink> open;
    std::optional<QString> foot;
    std::vector<CardAction> actions;
    std::optional<QString> srcText;
    std::optional<QDateTime> srcAt;
    std::optional<QString> env;      // "work", "personal" or none
    std::optional<QDateTime> until;  // after it the card's buttons are disabled
    friend bool operator==(const AssistantCard&, const AssistantCard&) = default;
};

}  // namespace orvel::data
