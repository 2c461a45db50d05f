#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace orvel::assistant {

// The memory commands a request may be, in Russian.
struct ListMemoryCommand {
    friend bool operator==(const ListMemoryCommand&, const ListMemoryCommand&) = default;
};
struct ForgetAllCommand {
    friend bool operator==(const ForgetAllCommand&, const ForgetAllCommand&) = default;
};
struct ForgetAboutCommand {
    QString text;
    friend bool operator==(const ForgetAboutCommand&, const ForgetAboutCommand&) = default;
};
// An explicit request to remember (relatesToPrevious false), a correction or a standing rule (true).
struct RememberCommand {
    QString text;
    bool relatesToPrevious = false;
    friend bool operator==(const RememberCommand&, const RememberCommand&) = default;
};
// A first-person statement that something has changed; negated when it no longer holds.
struct ImplicitFactCommand {
    QString text;
    bool negated = false;
    friend bool operator==(const ImplicitFactCommand&, const ImplicitFactCommand&) = default;
};

using MemoryCommand =
    std::variant<ListMemoryCommand, ForgetAllCommand, ForgetAboutCommand, RememberCommand, ImplicitFactCommand>;

std::optional<MemoryCommand> classifyMemoryCommand(const QString& text);
std::optional<ImplicitFactCommand> detectImplicitFact(const QString& text);

}  // namespace orvel::assistant
