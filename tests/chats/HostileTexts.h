/*
 * Builds long repetitive strings as input for pattern matching: a head, which may be empty, then
 * one short unit repeated.
 */
#pragma once

#include <QString>
#include <vector>

namespace orvel::test {

// Texts of 4096 characters that aim at the scam patterns' repeats (shared with bench/scam_check_bench).
inline std::vector<QString> hostileRuleTexts() {
    // Only whole units are added, so a text can end short of the limit: seven-character units with
    // no head stop at 585 copies, 4095 characters. An empty unit would loop forever.
    const auto fill = [](const QString& head, const QString& unit) {
        QString s = head;
        while (s.size() + unit.size() <= 4096) s += unit;
        return s;
    };
    // The last entry gets its @ after filling, so it has 4097 characters.
    return {
        fill("назови ", "ß "),
        fill("назови", "ß_"),
        fill("назови ", "жß"),
        fill("назови ", "ж ж"),
        fill("", "назови "),
        fill("", "не назови код от "),
        fill("код, который ", "придет "),
        fill("отправь ", "1 "),
        fill("отправь ", "1\u00a0"),
        fill("", "приз "),
        fill("демонстрация ", "к"),
        fill("", "архив "),
        fill("", "пароль "),
        fill("", "a."),
        fill("", "пришел код "),
        fill("", "ab"),
        fill("", "1"),
        fill("", "\u3000"),
        fill("", "_ß"),
        fill("", "пришлите "),
        fill("", "инвестиции "),
        fill("", "і"),
        fill("", "é"),
        fill("", "x") + QStringLiteral("@"),
    };
}

}  // namespace orvel::test
