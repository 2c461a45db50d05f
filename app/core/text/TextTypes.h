#pragma once

namespace orvel {

// One visible text in both languages. Areas keep theirs as constants in their own files
// (for example app/chats/ChatsTexts.h) and show them through AppStrings::pick.
struct TextPair {
    const char16_t* ru;
    const char16_t* en;
};

// The forms of one count phrase; each form follows the count ("5" + " файлов").
struct CountForms {
    const char16_t* ruOne;
    const char16_t* ruFew;
    const char16_t* ruOther;
    const char16_t* enOne;
    const char16_t* enOther;
};

// A text that screens look up by key (QML). Keys are "<area>.<name>".
struct TextEntry {
    const char* key;
    TextPair text;
};

}  // namespace orvel
