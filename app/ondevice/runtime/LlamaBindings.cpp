/*
 * Opens the llama.cpp shared libraries at run time and fills a table of function pointers, so the
 * program needs no link-time dependency on them. loadLlamaLibrary opens the files and hands their
 * handles to bindLlamaLibrary, which throws LibraryError at the first required function it can't
 * find. The parameter helpers treat the library's context structure as raw bytes: the layout is
 * probed on the default values first, and only then is it known where the thread words may be
 * written.
 */
#include "ondevice/runtime/LlamaBindings.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <type_traits>
#include <utility>

namespace orvel::ondevice {
namespace {

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void* openLibrary(const std::string& path) {
    // RTLD_NOW resolves the library's undefined functions at once, so a mismatch between the files
    // fails here and not in the middle of a request. RTLD_LOCAL keeps its symbols out of the
    // lookups of libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        throw LibraryError(error ? error : "cannot open " + path);
    }
    return handle;
}

void* lookUp(void* library, const char* name) {
    ::dlerror();
    // The pending error was cleared just before, so a message read below belongs to this lookup. A
    // null address counts as missing.
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        const char* error = ::dlerror();
        throw LibraryError(error ? error : std::string("missing ") + name);
    }
    return symbol;
}

// One exported function: where the table keeps it, or nowhere when it is only looked up.
struct Export {
    const char* name;
    // Points into the LlamaBindings being filled, so an entry is of use only while that object
    // stays in place.
    void* slot = nullptr;
};

template <typename F>
Export kept(F& slot, const char* name) {
    // Ensures that the slot is a function pointer as wide as void*, which the byte copy in
    // bindLlamaLibrary depends on.
    static_assert(std::is_function_v<std::remove_pointer_t<F>> && sizeof(F) == sizeof(void*));
    return {name, static_cast<void*>(&slot)};
}

Export lookedUp(const char* name) { return {name}; }

bool inRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

}  // namespace

LlamaBindings loadLlamaLibrary(const std::string& directory) {
    // A bare or relative name would make dlopen depend on the search path or the working
    // directory. An empty string is refused here too, which keeps back() below valid.
    if (directory.empty() || directory.front() != '/') throw LibraryError("llama.cpp folder must be absolute");
    const std::string base = directory.back() == '/' ? directory : directory + "/";
    // ggml-base is the dependency of both; opening it first keeps the loader to this folder.
    if (fileExists(base + "libggml-base.so")) openLibrary(base + "libggml-base.so");
    void* ggml = openLibrary(base + "libggml.so");
    void* llama = openLibrary(base + "libllama.so");
    return bindLlamaLibrary(llama, ggml);
}

LlamaBindings bindLlamaLibrary(void* llama, void* ggml) {
    LlamaBindings b;
    b.llamaHandle = llama;
    b.ggmlHandle = ggml;
    const Export exports[] = {
        kept(b.backendInit, "llama_backend_init"),
        kept(b.modelDefaultParams, "llama_model_default_params"),
        kept(b.contextDefaultParams, "llama_context_default_params"),
        lookedUp("llama_sampler_chain_default_params"),
        kept(b.modelLoadFromFile, "llama_model_load_from_file"),
        kept(b.modelFree, "llama_model_free"),
        kept(b.initFromModel, "llama_init_from_model"),
        kept(b.free, "llama_free"),
        kept(b.modelGetVocab, "llama_model_get_vocab"),
        kept(b.tokenize, "llama_tokenize"),
        kept(b.tokenToPiece, "llama_token_to_piece"),
        kept(b.vocabIsEog, "llama_vocab_is_eog"),
        kept(b.batchGetOne, "llama_batch_get_one"),
        kept(b.decode, "llama_decode"),
        kept(b.getMemory, "llama_get_memory"),
        kept(b.memoryClear, "llama_memory_clear"),
        kept(b.stateSeqGetSize, "llama_state_seq_get_size"),
        kept(b.stateSeqGetData, "llama_state_seq_get_data"),
        kept(b.stateSeqSetData, "llama_state_seq_set_data"),
        lookedUp("llama_sampler_chain_init"),
        lookedUp("llama_sampler_chain_add"),
        lookedUp("llama_sampler_init_greedy"),
        kept(b.samplerInitGrammar, "llama_sampler_init_grammar"),
        lookedUp("llama_sampler_sample"),
        kept(b.getLogitsIth, "llama_get_logits_ith"),
        kept(b.vocabNTokens, "llama_vocab_n_tokens"),
        kept(b.samplerApply, "llama_sampler_apply"),
        kept(b.samplerAccept, "llama_sampler_accept"),
        kept(b.samplerFree, "llama_sampler_free"),
        kept(b.memorySeqRm, "llama_memory_seq_rm"),
    };
    for (const Export& entry : exports) {
        void* symbol = lookUp(llama, entry.name);
        // Copying the bytes avoids a cast from void* to each function type. Entries without a slot
        // only prove that the library exports the name.
        if (entry.slot) std::memcpy(entry.slot, &symbol, sizeof symbol);
    }
    if (ggml) {
        ::dlerror();
        // Optional: if it is absent the pointer stays null, and callers must test it before use.
        if (void* loader = ::dlsym(ggml, "ggml_backend_load_all_from_path"))
            b.backendLoadAllFromPath = reinterpret_cast<void (*)(const char*)>(loader);
    }
    return b;
}

std::uint32_t readParamWord(const ContextParamsBlock& block, std::size_t offset) {
    // With 512 bytes the last valid offset is 508. Subtracting from the size, not adding to the
    // offset, keeps a huge offset from wrapping round. As an example of the byte order, 00 10 00
    // 00 reads as 4096.
    if (offset > block.bytes.size() - 4) throw std::out_of_range("offset outside the parameter block");
    return std::uint32_t(block.bytes[offset]) | std::uint32_t(block.bytes[offset + 1]) << 8 |
           std::uint32_t(block.bytes[offset + 2]) << 16 | std::uint32_t(block.bytes[offset + 3]) << 24;
}

void writeParamWord(ContextParamsBlock& block, std::size_t offset, std::uint32_t value) {
    if (offset > block.bytes.size() - 4) throw std::out_of_range("offset outside the parameter block");
    for (int i = 0; i < 4; ++i) block.bytes[offset + i] = std::uint8_t(value >> (8 * i));
}

std::optional<std::size_t> probeContextParamsLayout(const ContextParamsBlock& defaults) {
    // Plausible values at offsets 4, 8 and 12 are required before either layout is tried.
    if (!inRange(readParamWord(defaults, 4), 32, 1048576) || !inRange(readParamWord(defaults, 8), 32, 1048576) ||
        !inRange(readParamWord(defaults, 12), 1, 256))
        return std::nullopt;
    // Each pair gives the offset of the first thread word and of the first of two words that must
    // both be 0xFFFFFFFF.
    constexpr std::pair<std::size_t, std::size_t> candidates[] = {{16, 24}, {28, 40}};
    for (const auto& [threads, enums] : candidates) {
        const std::uint32_t single = readParamWord(defaults, threads);
        // Two equal thread counts followed by the two all-ones words identify a layout. For
        // example, 4 at offsets 16 and 20 with all ones at 24 and 28 returns 16.
        if (inRange(single, 1, 1024) && single == readParamWord(defaults, threads + 4) &&
            readParamWord(defaults, enums) == 0xFFFFFFFFu && readParamWord(defaults, enums + 4) == 0xFFFFFFFFu)
            return threads;
    }
    return std::nullopt;
}

std::string describeParamWords(const ContextParamsBlock& block) {
    std::string text = "[";
    for (std::size_t offset = 0; offset < 64; offset += 4) {
        if (offset) text += ", ";
        text += std::to_string(readParamWord(block, offset));
    }
    return text + "]";
}

}  // namespace orvel::ondevice
