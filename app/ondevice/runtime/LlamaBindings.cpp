#include "ondevice/runtime/LlamaBindings.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>

namespace orvel {
namespace {

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void* openLibrary(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        throw LibraryError(error ? error : "cannot open " + path);
    }
    return handle;
}

void* lookUp(void* library, const char* name) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        const char* error = ::dlerror();
        throw LibraryError(error ? error : std::string("missing ") + name);
    }
    return symbol;
}

template <typename F>
void bind(F& slot, void* library, const char* name) {
    slot = reinterpret_cast<F>(lookUp(library, name));
}

bool inRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

}  // namespace

LlamaBindings loadLlamaLibrary(const std::string& directory) {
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
    void* unused = nullptr;
    bind(b.backendInit, llama, "llama_backend_init");
    bind(b.modelDefaultParams, llama, "llama_model_default_params");
    bind(b.contextDefaultParams, llama, "llama_context_default_params");
    unused = lookUp(llama, "llama_sampler_chain_default_params");
    bind(b.modelLoadFromFile, llama, "llama_model_load_from_file");
    bind(b.modelFree, llama, "llama_model_free");
    bind(b.initFromModel, llama, "llama_init_from_model");
    bind(b.free, llama, "llama_free");
    bind(b.modelGetVocab, llama, "llama_model_get_vocab");
    bind(b.tokenize, llama, "llama_tokenize");
    bind(b.tokenToPiece, llama, "llama_token_to_piece");
    bind(b.vocabIsEog, llama, "llama_vocab_is_eog");
    bind(b.batchGetOne, llama, "llama_batch_get_one");
    bind(b.decode, llama, "llama_decode");
    bind(b.getMemory, llama, "llama_get_memory");
    bind(b.memoryClear, llama, "llama_memory_clear");
    bind(b.stateSeqGetSize, llama, "llama_state_seq_get_size");
    bind(b.stateSeqGetData, llama, "llama_state_seq_get_data");
    bind(b.stateSeqSetData, llama, "llama_state_seq_set_data");
    unused = lookUp(llama, "llama_sampler_chain_init");
    unused = lookUp(llama, "llama_sampler_chain_add");
    unused = lookUp(llama, "llama_sampler_init_greedy");
    bind(b.samplerInitGrammar, llama, "llama_sampler_init_grammar");
    unused = lookUp(llama, "llama_sampler_sample");
    bind(b.getLogitsIth, llama, "llama_get_logits_ith");
    bind(b.vocabNTokens, llama, "llama_vocab_n_tokens");
    bind(b.samplerApply, llama, "llama_sampler_apply");
    bind(b.samplerAccept, llama, "llama_sampler_accept");
    bind(b.samplerFree, llama, "llama_sampler_free");
    (void)unused;
    if (ggml) {
        ::dlerror();
        if (void* loader = ::dlsym(ggml, "ggml_backend_load_all_from_path"))
            b.backendLoadAllFromPath = reinterpret_cast<void (*)(const char*)>(loader);
    }
    return b;
}

std::uint32_t readParamWord(const ContextParamsBlock& block, std::size_t offset) {
    if (offset > block.bytes.size() - 4) throw std::out_of_range("offset outside the parameter block");
    return std::uint32_t(block.bytes[offset]) | std::uint32_t(block.bytes[offset + 1]) << 8 |
           std::uint32_t(block.bytes[offset + 2]) << 16 | std::uint32_t(block.bytes[offset + 3]) << 24;
}

void writeParamWord(ContextParamsBlock& block, std::size_t offset, std::uint32_t value) {
    if (offset > block.bytes.size() - 4) throw std::out_of_range("offset outside the parameter block");
    for (int i = 0; i < 4; ++i) block.bytes[offset + i] = std::uint8_t(value >> (8 * i));
}

std::optional<std::size_t> probeContextParamsLayout(const ContextParamsBlock& defaults) {
    if (!inRange(readParamWord(defaults, 4), 32, 1048576) || !inRange(readParamWord(defaults, 8), 32, 1048576) ||
        !inRange(readParamWord(defaults, 12), 1, 256))
        return std::nullopt;
    constexpr std::pair<std::size_t, std::size_t> candidates[] = {{16, 24}, {28, 40}};
    for (const auto& [threads, enums] : candidates) {
        const std::uint32_t single = readParamWord(defaults, threads);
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

}  // namespace orvel
