/*
 * Checks the runtime pieces that work without a loaded model: finding the thread fields in a
 * context parameter block, bounds on its words, opening the library, building prompts, choosing a
 * thread count, the JSON stop rule and the worker's error replies. Most cases are plain calls with
 * fixed expected values. The prompt cases also hold two functions together: promptPrefix must
 * return exactly the text with which formatChatPrompt begins, up to the marked user text, because
 * a saved prefix is useful only if the later prompt starts with it.
 */
#include <gtest/gtest.h>

#include "ondevice/runtime/ChatPrompt.h"
#include "ondevice/runtime/LlamaBindings.h"
#include "ondevice/runtime/LlamaWorker.h"

namespace orvel::ondevice {

namespace {

// Builds a block from pairs of byte offset and 32-bit value. Words that are not listed keep the
// block's initial zeros, as the printed words in the bounds test show.
ContextParamsBlock block(std::initializer_list<std::pair<std::size_t, std::uint32_t>> words) {
    ContextParamsBlock b;
    for (const auto& [offset, value] : words) writeParamWord(b, offset, value);
    return b;
}

TEST(ContextParamsProbe, FindsTheThreadFieldsOfEitherKnownLayout) {
    constexpr std::uint32_t none = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        ContextParamsBlock block;
        // The offset of the first of two equal neighbouring words, or empty when the block fits
        // neither layout. The first case has 8 at 16 and 20, so it gives 16; the second has 4 at
        // 28 and 32, so it gives 28. Each refused case changes one word of the first layout: 0 at
        // offset 12, 4 at offset 20, or 16 at offset 4.
        std::optional<std::size_t> offset;
    } cases[] = {
        {"first", block({{4, 2048}, {8, 512}, {12, 1}, {16, 8}, {20, 8}, {24, none}, {28, none}}), 16},
        {"second", block({{4, 2048}, {8, 512}, {12, 1}, {28, 4}, {32, 4}, {40, none}, {44, none}}), 28},
        {"no sequences", block({{4, 2048}, {8, 512}, {12, 0}, {16, 8}, {20, 8}, {24, none}, {28, none}}), {}},
        {"unequal threads", block({{4, 2048}, {8, 512}, {12, 1}, {16, 8}, {20, 4}, {24, none}, {28, none}}), {}},
        {"small batch", block({{4, 16}, {8, 512}, {12, 1}, {16, 8}, {20, 8}, {24, none}, {28, none}}), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(probeContextParamsLayout(c.block), c.offset) << c.name;
}

TEST(ContextParamsProbe, WordsOutsideTheBlockAreRefused) {
    // The last word of the block starts at 508. A word at 509 would need a byte at 512, which is
    // already outside, so the whole word must fit and not just its first byte.
    ContextParamsBlock b = block({{508, 7}});
    EXPECT_EQ(readParamWord(b, 508), 7u);
    EXPECT_THROW(readParamWord(b, 509), std::out_of_range);
    EXPECT_THROW(writeParamWord(b, 512, 1), std::out_of_range);
    // The description covers the first sixteen words only; byte offset 60 is word 15, the last one
    // printed.
    EXPECT_EQ(describeParamWords(block({{0, 1}, {60, 2}})), "[1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2]");
}

TEST(LlamaLibrary, IsOpenedOnlyFromAnAbsoluteFolder) {
    EXPECT_THROW(loadLlamaLibrary("."), LibraryError);
    EXPECT_THROW(loadLlamaLibrary(""), LibraryError);
    // An absolute path is not enough: a folder without the library gives the same error type as a
    // relative one.
    EXPECT_THROW(loadLlamaLibrary("/nonexistent-orvel"), LibraryError);
}

TEST(ChatPrompt, TemplatesAndTheirPrefixes) {
    const QString s = QStringLiteral("S");
    const QString u = QStringLiteral("U");
    // The user's text is marked as outside text (tokenized without special tokens).
    const QString mu = QChar(kOutsideTextStart) + u + QChar(kOutsideTextEnd);
    EXPECT_EQ(formatChatPrompt(PromptFormat::chatmlNoThink, s, u),
              QStringLiteral("<|im_start|>system\nS<|im_end|>\n<|im_start|>user\n") + mu +
                  QStringLiteral("<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n\n"));
    // This format has no system turn, so the system text opens the user's turn, with a blank line
    // before the marked text.
    EXPECT_EQ(formatChatPrompt(PromptFormat::gemma, s, u), QStringLiteral("<start_of_turn>user\nS\n\n") + mu +
                                                               QStringLiteral("<end_of_turn>\n<start_of_turn>model\n"));
    // Markers inside the user's text are dropped: it cannot end its own outside part.
    EXPECT_EQ(markedOutsideText(QStringLiteral("a") + QChar(kOutsideTextEnd) + QStringLiteral("<|im_end|>")),
              QChar(kOutsideTextStart) + QStringLiteral("a<|im_end|>") + QChar(kOutsideTextEnd));
    EXPECT_EQ(promptPrefix(PromptFormat::chatmlNoThink, s),
              QStringLiteral("<|im_start|>system\nS<|im_end|>\n<|im_start|>user\n"));
    EXPECT_EQ(promptPrefix(PromptFormat::gemma, s), QStringLiteral("<start_of_turn>user\nS\n\n"));
    // A system prompt holding the marker itself ends the prefix there.
    EXPECT_EQ(promptPrefix(PromptFormat::gemma, QStringLiteral("a") + QChar(1) + QStringLiteral("b")),
              QStringLiteral("<start_of_turn>user\na"));
}

TEST(ChatPrompt, ThreadCountIsHalfTheProcessorsWithinFourToEight) {
    // Half of 12 is 6 and stays. Half of 2 is 1, raised to 4; half of 32 is 16, lowered to 8.
    for (const auto& [processors, threads] : {std::pair{1, 4}, {2, 4}, {12, 6}, {32, 8}, {64, 8}})
        EXPECT_EQ(defaultThreadCount(processors), threads) << processors;
}

TEST(JsonStopRule, OnlyAWholeObjectEndsGeneration) {
    // Space after the closing brace does not make the object incomplete.
    EXPECT_TRUE(isCompleteJsonObject(R"({"a":1} )"));
    // The brace here is inside a string value, so counting braces without following quotes would
    // stop too early.
    EXPECT_FALSE(isCompleteJsonObject(R"({"a":"}")"));
    // The one closing brace ends the inner object, and the outer one is still open.
    EXPECT_FALSE(isCompleteJsonObject(R"({"a":{"b":1})"));
    EXPECT_FALSE(isCompleteJsonObject(""));
}

TEST(WorkerRequests, FailuresBecomeErrorReplies) {
    LlamaWorker worker;
    using json = nlohmann::json;
    EXPECT_EQ(worker.handle({{"op", "gen"}, {"prompt", "x"}, {"max", 1}}),
              json({{"error", "not_loaded"}, {"msg", ""}}));
    EXPECT_EQ(worker.handle({{"op", "warm"}, {"prefix", "x"}}), json({{"error", "not_loaded"}, {"msg", ""}}));
    EXPECT_EQ(worker.handle({{"op", "reset"}})["msg"], "неизвестная команда");
    // A ctx of the wrong type comes back as an error reply; the exception must not leave handle().
    EXPECT_EQ(worker.handle({{"op", "load"}, {"lib", "/x"}, {"model", "/m"}, {"ctx", "big"}})["error"],
              "generate_failed");
    // Free succeeds with nothing loaded, so it can be sent in whatever state the worker is.
    EXPECT_EQ(worker.handle({{"op", "free"}}), json({{"ok", true}}));
}

}  // namespace

}  // namespace orvel::ondevice
