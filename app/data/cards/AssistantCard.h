#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The assistant's card record, shared by the areas that build or show cards (the demo away summary,
// the assistant, the scam warnings).
struct CardLine {
    QString text;
    std::optional<QString> tone;  // "warn", "ok", "err" or none
    friend bool operator==(const CardLine&, const CardLine&) = default;
};

struct CardSection {
    QString heading;
    std::vector<CardLine> lines;
    friend bool operator==(const CardSection&, const CardSection&) = default;
};

struct CardAction {
    QString id;
    QString text;
    bool primary = false;
    friend bool operator==(const CardAction&, const CardAction&) = default;
};

struct AssistantCard {
    QString title;
    QString kind;
    QString tone;
    std::optional<QString> sup;  // the upper line
    std::vector<CardSection> sections;
    std::vector<CardAction> actions;
    friend bool operator==(const AssistantCard&, const AssistantCard&) = default;
};

}  // namespace orvel
