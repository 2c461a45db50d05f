#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvel::ondevice {

// Blocks that cross the library boundary by value. Both parameter blocks are larger than the
// library's structures: the library reads and writes only its own fields.
struct ModelParamsBlock {
    alignas(8) std::array<std::uint8_t, 256> bytes{};
};
struct ContextParamsBlock {
    alignas(8) std::array<std::uint8_t, 512> bytes{};
};
struct LlamaBatch {
    std::int32_t count = 0;
    void* fields[6] = {};
};
static_assert(sizeof(LlamaBatch) == 56);
struct TokenData {
    std::int32_t id = 0;
    float logit = 0;
    float p = 0;
};
static_assert(sizeof(TokenData) == 12);
struct TokenDataArray {
    TokenData* data = nullptr;
    std::uint64_t size = 0;
    std::int64_t selected = -1;
    bool sorted = false;
};
static_assert(sizeof(TokenDataArray) == 32);

// A library file or an exported function that could not be opened.
class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The llama.cpp functions the worker calls, bound by name.
struct LlamaBindings {
    void* llamaHandle = nullptr;
    void* ggmlHandle = nullptr;

    void (*backendInit)() = nullptr;
    ModelParamsBlock (*modelDefaultParams)() = nullptr;
    ContextParamsBlock (*contextDefaultParams)() = nullptr;
    void* (*modelLoadFromFile)(const char* path, ModelParamsBlock params) = nullptr;
    void (*modelFree)(void* model) = nullptr;
    void* (*initFromModel)(void* model, ContextParamsBlock params) = nullptr;
    void (*free)(void* context) = nullptr;
    const void* (*modelGetVocab)(const void* model) = nullptr;
    std::int32_t (*tokenize)(const void* vocab, const char* text, std::int32_t length, std::int32_t* tokens,
                             std::int32_t capacity, bool addSpecial, bool parseSpecial) = nullptr;
    std::int32_t (*tokenToPiece)(const void* vocab, std::int32_t token, char* buffer, std::int32_t length,
                                 std::int32_t lstrip, bool special) = nullptr;
    bool (*vocabIsEog)(const void* vocab, std::int32_t token) = nullptr;
    LlamaBatch (*batchGetOne)(std::int32_t* tokens, std::int32_t count) = nullptr;
    std::int32_t (*decode)(void* context, LlamaBatch batch) = nullptr;
    void* (*getMemory)(const void* context) = nullptr;
    void (*memoryClear)(void* memory, bool data) = nullptr;
    std::size_t (*stateSeqGetSize)(void* context, std::int32_t sequence) = nullptr;
    std::size_t (*stateSeqGetData)(void* context, std::uint8_t* buffer, std::size_t size,
                                   std::int32_t sequence) = nullptr;
    std::size_t (*stateSeqSetData)(void* context, const std::uint8_t* buffer, std::size_t size,
                                   std::int32_t sequence) = nullptr;
    void* (*samplerInitGrammar)(const void* vocab, const char* grammar, const char* root) = nullptr;
    float* (*getLogitsIth)(void* context, std::int32_t index) = nullptr;
    std::int32_t (*vocabNTokens)(const void* vocab) = nullptr;
    void (*samplerApply)(void* sampler, TokenDataArray* candidates) = nullptr;
    void (*samplerAccept)(void* sampler, std::int32_t token) = nullptr;
    void (*samplerFree)(void* sampler) = nullptr;
    // Drops the sequence's cells from position `from` to `to` (-1: to the end); false when the
    // memory cannot drop part of a sequence.
    bool (*memorySeqRm)(void* memory, std::int32_t sequence, std::int32_t from, std::int32_t to) = nullptr;
    // In ggml, optional.
    void (*backendLoadAllFromPath)(const char* directory) = nullptr;
};

// Opens llama.cpp from `directory` (an absolute folder, the program's own) and binds it. Never
// searches the working directory or the loader's path for the main libraries.
LlamaBindings loadLlamaLibrary(const std::string& directory);

// Looks up the 30 functions in the llama library (every one must exist) and the optional backend
// loader in the ggml library (may be null).
LlamaBindings bindLlamaLibrary(void* llama, void* ggml);

// The little-endian 32-bit word at `offset` of the block; std::out_of_range outside it.
std::uint32_t readParamWord(const ContextParamsBlock& block, std::size_t offset);
void writeParamWord(ContextParamsBlock& block, std::size_t offset, std::uint32_t value);

// The offset of the thread fields in the library's default context parameters, or none when the
// layout is not one of the two known ones.
std::optional<std::size_t> probeContextParamsLayout(const ContextParamsBlock& defaults);

// "[w0, w4, ..., w60]": the first 16 words of the block, for the layout error.
std::string describeParamWords(const ContextParamsBlock& block);

}  // namespace orvel::ondevice
