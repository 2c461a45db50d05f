/*
 * Gives tests a ready-made photo attachment and a guard that swaps the current string table, then
 * puts the earlier one back on destruction.
 */
#pragma once

#include <QString>

#include "core/text/AppStrings.h"
#include "data/store/Attachment.h"

namespace orvel::test {

// An attachment the record reader accepts.
inline data::Attachment photoAttachment(QString id = QStringLiteral("0123abcd-ef")) {
    data::Attachment a;
    a.id = std::move(id);
    a.name = QStringLiteral("cat.jpg");
    a.size = 2048;
    a.mime = QStringLiteral("image/jpeg");
    a.kind = QStringLiteral("photo");
    return a;
}

// Switches the application language for one scope.
class LanguageScope {
public:
    // The initializer saves the current table before the body replaces it.
    explicit LanguageScope(const AppStrings& table) : previous_(AppStrings::current()) {
        AppStrings::setCurrent(table);
    }
    ~LanguageScope() { AppStrings::setCurrent(previous_); }
    // A copy would restore the table a second time, at its own destruction.
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    // Refers to the earlier table without copying it, so that table must outlive the scope.
    const AppStrings& previous_;
};

}  // namespace orvel::test
