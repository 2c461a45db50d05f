/*
 * Holds one grammar text, built on the first call and shared by reference afterwards.
 */
#include "ondevice/runtime/JsonGrammar.h"

namespace orvel::ondevice {

const QString& jsonObjectGrammar() {
    // Whitespace is bounded, at most one space or a newline with 20 indent characters, so the
    // model can't spend its token limit on blanks.
    static const QString grammar = QStringLiteral(
        "root   ::= object\n"
        "value  ::= object | array | string | number | (\"true\" | \"false\" | \"null\") ws\n"
        "object ::= \"{\" ws ( string \":\" ws value (\",\" ws string \":\" ws value)* )? \"}\" ws\n"
        "array  ::= \"[\" ws ( value (\",\" ws value)* )? \"]\" ws\n"
        "string ::= \"\\\"\" ( [^\"\\\\\\x7F\\x00-\\x1F] | \"\\\\\" ([\"\\\\bfnrt] | \"u\" [0-9a-fA-F]{4}) )* \"\\\"\" "
        "ws\n"
        "number ::= (\"-\"? ([0-9] | [1-9] [0-9]{0,15})) (\".\" [0-9]+)? ([eE] [-+]? [0-9] [1-9]{0,15})? ws\n"
        "ws ::= | \" \" | \"\\n\" [ \\t]{0,20}\n");
    return grammar;
}

}  // namespace orvel::ondevice
