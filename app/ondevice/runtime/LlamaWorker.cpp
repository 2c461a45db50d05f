/*
 * Runs a llama.cpp model behind a JSON request interface: "load" creates model and context, "warm"
 * prepares a prompt prefix, "gen" produces text, and "free" drops everything. Load must succeed
 * before warm or gen. The evaluated prefix is kept twice, as a saved byte state and, while
 * memoryHoldsPrefix_ is true, in the context memory itself, so that later prompts starting with it
 * decode only their tail. Text is chosen greedily, under a grammar if one is given. Failures leave
 * handle() as JSON with an error code and not as exceptions.
 */
#include "ondevice/runtime/LlamaWorker.h"

#include <QString>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace orvel::ondevice {
namespace {

using json = nlohmann::json;

std::string decodeUtf8Lossy(const std::string& bytes) {
    // Malformed bytes become U+FFFD. nlohmann::json throws when it dumps a string that isn't valid
    // UTF-8, and generated output may end in the middle of a character.
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString();
}

class Stopwatch {
public:
    std::int64_t ms() const {
        // The steady clock is used because changes of the system time must not distort a duration.
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::optional<std::string> optionalRequestText(const json& request, const char* key) {
    const auto it = request.find(key);
    // A missing key and an explicit null mean the same. Any other non-string value throws, and
    // handle() reports it.
    if (it == request.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

int integer(const json& request, const char* key) {
    const json& value = request.at(key);
    // Refuses 4.0 and "4" alike; accepted values run from 0 to the largest int.
    if (!value.is_number_integer()) throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
    const auto number = value.get<std::int64_t>();
    if (number < 0 || number > std::numeric_limits<int>::max())
        throw std::out_of_range(std::string("\"") + key + "\" is out of range");
    return int(number);
}

// A GGUF file starts with its magic, a known version and sane table counts.
bool looksLikeGguf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    // A file shorter than 24 bytes is refused here.
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    if (std::memcmp(header, "GGUF", 4) != 0) return false;
    const std::uint32_t version = header[4] | header[5] << 8 | header[6] << 16 | std::uint32_t(header[7]) << 24;
    std::uint64_t tensors = 0;
    std::uint64_t entries = 0;
    // Reads both 64-bit counts as little-endian by starting at the highest byte: the tensor count
    // from bytes 8 to 15, the entry count from 16 to 23.
    for (int i = 7; i >= 0; --i) {
        tensors = tensors << 8 | header[8 + i];
        entries = entries << 8 | header[16 + i];
    }
    // At least one tensor is required, while zero entries pass. Both counts must stay below
    // 1048576.
    return (version == 2 || version == 3) && tensors > 0 && tensors < (1u << 20) && entries < (1u << 20);
}

// Frees a grammar sampler when a request ends, however it ends.
struct SamplerGuard {
    const LlamaBindings& b;
    void* sampler = nullptr;
    ~SamplerGuard() {
        if (sampler) b.samplerFree(sampler);
    }
};

}  // namespace

bool isCompleteJsonObject(const std::string& output) {
    std::string text = decodeUtf8Lossy(output);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // A cheap test that spares a full parse after most tokens. Valid JSON that ends in a brace can
    // only be an object: {"a":{"b":1} passes this line but fails the parse, and one more brace
    // completes it.
    if (text.empty() || text.back() != '}') return false;
    return json::accept(text);
}

LlamaWorker::~LlamaWorker() { release(); }

json LlamaWorker::handle(const json& request) {
    try {
        if (!request.is_object()) throw std::invalid_argument("request is not a map");
        // A missing or non-string "op" becomes an empty string and ends as an unknown command.
        const auto op = request.value("op", json()).is_string() ? request["op"].get<std::string>() : std::string();
        if (op == "load") return load(request);
        if (op == "gen") return generate(request);
        if (op == "warm") return warm(request);
        if (op == "free") return release();
        throw WorkerFailure("generate_failed", "неизвестная команда");
    } catch (const WorkerFailure& failure) {
        // Caught ahead of the general handler so that the failure keeps its own code. Other
        // exceptions, even those thrown during load, are reported as generate_failed.
        return {{"error", failure.code}, {"msg", failure.what()}};
    } catch (const std::exception& failure) {
        return {{"error", "generate_failed"}, {"msg", failure.what()}};
    }
}

json LlamaWorker::load(const json& request) {
    // All arguments are read before anything is opened, so a malformed request leaves the worker
    // as it was.
    const std::optional<std::string> lib = optionalRequestText(request, "lib");
    const std::string path = request.at("model").get<std::string>();
    const int ctx = integer(request, "ctx");
    const int batch = integer(request, "batch");
    const int threads = integer(request, "threads");
    // A second load would lose the handles of the first; "free" has to come in between.
    if (model_) throw WorkerFailure("load_failed", "модель уже загружена");
    // The bindings outlive release(), so a later load reuses the library that is already open.
    if (!bindings_) bindings_ = loadLlamaLibrary(lib.value_or(std::string()));
    const LlamaBindings& b = *bindings_;
    if (b.backendLoadAllFromPath) b.backendLoadAllFromPath(lib->c_str());
    b.backendInit();
    if (!looksLikeGguf(path)) throw WorkerFailure("load_failed", "llama.cpp не открыл модель");
    model_ = b.modelLoadFromFile(path.c_str(), b.modelDefaultParams());
    if (!model_) throw WorkerFailure("load_failed", "llama.cpp не открыл модель");
    ContextParamsBlock params = b.contextDefaultParams();
    // Probed while the block still holds the library's defaults, because the writes below would
    // change the words that the probe examines.
    const std::optional<std::size_t> threadOffset = probeContextParamsLayout(params);
    if (!threadOffset) {
        b.modelFree(model_);
        // Must be null again after a failure, or the next load would be refused as already loaded.
        model_ = nullptr;
        throw WorkerFailure("load_failed", "раскладка llama_context_params не распознана — пересобрать привязки: " +
                                               describeParamWords(params));
    }
    contextLength_ = ctx;
    batchSize_ = batch;
    writeParamWord(params, 0, std::uint32_t(ctx));
    writeParamWord(params, 4, std::uint32_t(batch));
    // Both batch words get the size that decodeTokens later uses to cut its chunks.
    writeParamWord(params, 8, std::uint32_t(batch));
    writeParamWord(params, *threadOffset, std::uint32_t(threads));
    writeParamWord(params, *threadOffset + 4, std::uint32_t(threads));
    context_ = b.initFromModel(model_, params);
    if (!context_) {
        b.modelFree(model_);
        model_ = nullptr;
        throw WorkerFailure("load_failed", "не создан контекст (мало памяти?)");
    }
    vocab_ = b.modelGetVocab(model_);
    return {{"ok", true}};
}

json LlamaWorker::release() {
    // The saved state and the prefix tokens belong to the context freed below and must not survive
    // into another model.
    savedState_.clear();
    savedState_.shrink_to_fit();
    savedStateSize_ = 0;
    cachedPrefix_.reset();
    cachedPrefixTokens_.clear();
    memoryHoldsPrefix_ = false;
    if (bindings_) {
        // The context was created from the model, so it is freed first. With nothing loaded both
        // steps are skipped, which makes repeated calls harmless.
        if (context_) bindings_->free(context_);
        if (model_) bindings_->modelFree(model_);
    }
    context_ = nullptr;
    model_ = nullptr;
    vocab_ = nullptr;
    return {{"ok", true}};
}

std::vector<std::int32_t> LlamaWorker::tokenize(const std::string& text) {
    // Outside text sits between U+E000 and U+E001 (UTF-8 EE 80 80 / EE 80 81): it is tokenized
    // without special tokens; the template around it with them. Only the first part adds BOS.
    static const std::string start = "\xEE\x80\x80";
    static const std::string end = "\xEE\x80\x81";
    std::vector<std::int32_t> tokens;
    bool first = true;
    const auto add = [&](const std::string& part, bool special) {
        // An empty part leaves `first` set, so BOS goes to the first part that has text, even if
        // the prompt opens with a marker.
        if (part.empty()) return;
        const auto length = std::int32_t(part.size());
        // With no room for output the library returns the required count as a negative number; the
        // second call then fills a buffer of that size.
        const std::int32_t needed = -bindings_->tokenize(vocab_, part.data(), length, nullptr, 0, first, special);
        if (needed > 0) {
            std::vector<std::int32_t> piece(static_cast<std::size_t>(needed));
            const std::int32_t written =
                bindings_->tokenize(vocab_, part.data(), length, piece.data(), needed, first, special);
            piece.resize(std::size_t(std::max(0, written)));
            tokens.insert(tokens.end(), piece.begin(), piece.end());
        }
        first = false;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(start, at);
        if (open == std::string::npos) {
            add(text.substr(at), true);
            break;
        }
        // Template text up to the marker. "A", U+E000, "hi", U+E001, "B" gives three parts: A and
        // B with special tokens, hi without them.
        add(text.substr(at, open - at), true);
        const std::size_t body = open + start.size();
        const std::size_t close = text.find(end, body);
        // If the closing marker is missing, the rest of the text counts as outside text, so it
        // gains no special tokens.
        add(text.substr(body, close == std::string::npos ? std::string::npos : close - body), false);
        if (close == std::string::npos) break;
        at = close + end.size();
    }
    return tokens;
}

void LlamaWorker::decodeTokens(const std::int32_t* tokens, std::size_t count) {
    // batchGetOne takes a pointer to mutable tokens, while the caller's are const.
    std::vector<std::int32_t> copy(tokens, tokens + count);
    for (std::size_t d = 0; d < count; d += std::size_t(batchSize_)) {
        // 1000 tokens with a batch size of 512 are decoded as 512 and then 488. They continue
        // after what the memory holds, so it must already contain exactly the tokens before them.
        const auto chunk = std::int32_t(std::min(std::size_t(batchSize_), count - d));
        if (bindings_->decode(context_, bindings_->batchGetOne(copy.data() + d, chunk)) != 0)
            throw WorkerFailure("generate_failed", "decode подсказки");
    }
}

void LlamaWorker::clearMemory() {
    // Reset together with the memory, so the flag can't claim a prefix that has been erased.
    memoryHoldsPrefix_ = false;
    bindings_->memoryClear(bindings_->getMemory(context_), true);
}

std::size_t LlamaWorker::savePrefixState(const std::string& prefix) {
    clearMemory();
    const std::vector<std::int32_t> tokens = tokenize(prefix);
    // A prefix that fills the context leaves no room for a prompt. On this return the older saved
    // state stays valid for its own prefix, but the memory is empty.
    if (tokens.empty() || tokens.size() >= std::size_t(contextLength_)) return 0;
    decodeTokens(tokens.data(), tokens.size());
    const std::size_t size = bindings_->stateSeqGetSize(context_, 0);
    if (size > 0) {
        savedState_.assign(size, 0);
        // The number of bytes actually written is kept, since reusePrefixState compares its
        // restore against it.
        savedStateSize_ = bindings_->stateSeqGetData(context_, savedState_.data(), size, 0);
        cachedPrefix_ = prefix;
        cachedPrefixTokens_ = tokens;
        memoryHoldsPrefix_ = true;
    }
    return tokens.size();
}

// Brings the context memory to the cached prefix: when it still holds the prefix, only the earlier
// request's tail is dropped; otherwise the saved state is restored. The prefix's token count, or 0.
std::size_t LlamaWorker::reusePrefixState() {
    const std::size_t count = cachedPrefixTokens_.size();
    // With a prefix of 300 tokens, positions 0 to 299 stay and everything from 300 on is dropped.
    if (memoryHoldsPrefix_ && bindings_->memorySeqRm(bindings_->getMemory(context_), 0, std::int32_t(count), -1))
        return count;
    clearMemory();
    // An incomplete restore returns 0 with the flag still false, and generate() then builds the
    // prefix anew.
    if (bindings_->stateSeqSetData(context_, savedState_.data(), savedStateSize_, 0) != savedStateSize_) return 0;
    memoryHoldsPrefix_ = true;
    return count;
}

namespace {
bool isStrictTokenPrefix(const std::vector<std::int32_t>& prompt, const std::vector<std::int32_t>& cached) {
    // Equality is not enough: at least one prompt token must remain to be decoded, as its logits
    // choose the first output token. Tokens are compared because a text can split differently once
    // more text follows it.
    if (cached.empty() || cached.size() >= prompt.size()) return false;
    return std::equal(cached.begin(), cached.end(), prompt.begin());
}
}  // namespace

json LlamaWorker::warm(const json& request) {
    if (!context_) throw WorkerFailure("not_loaded", "");
    const Stopwatch watch;
    const std::string prefix = request.at("prefix").get<std::string>();
    // The saved state is enough here even if the memory has moved on, because reusePrefixState can
    // restore it.
    if (cachedPrefix_ == prefix && !savedState_.empty()) return {{"ok", true}, {"ms", 0}};
    savePrefixState(prefix);
    return {{"ok", true}, {"ms", watch.ms()}};
}

json LlamaWorker::generate(const json& request) {
    if (!context_) throw WorkerFailure("not_loaded", "");
    const Stopwatch watch;
    const LlamaBindings& b = *bindings_;
    const std::string prompt = request.at("prompt").get<std::string>();
    const std::optional<std::string> prefix = optionalRequestText(request, "prefix");
    const std::optional<std::string> grammar = optionalRequestText(request, "grammar");
    const int max = integer(request, "max");

    const std::vector<std::int32_t> tokens = tokenize(prompt);
    if (tokens.empty()) throw WorkerFailure("generate_failed", "пустая подсказка");
    // Widened to 64 bits so the sum can't overflow. With a context of 4096, 3900 prompt tokens
    // plus 300 for the answer are refused, while a sum of exactly 4096 passes.
    if (std::int64_t(tokens.size()) + max > contextLength_)
        throw WorkerFailure("context_overflow", "подсказка " + std::to_string(tokens.size()) + " + ответ " +
                                                    std::to_string(max) + " > " + std::to_string(contextLength_));

    std::size_t cached = 0;
    if (prefix && cachedPrefix_ == prefix && !savedState_.empty() && isStrictTokenPrefix(tokens, cachedPrefixTokens_))
        cached = reusePrefixState();
    if (cached == 0 && prefix) {
        cached = savePrefixState(*prefix);
        // savePrefixState may have kept an older prefix, or the new one may not match the prompt's
        // tokens. In both cases the prompt is decoded from the start.
        if (!isStrictTokenPrefix(tokens, cachedPrefixTokens_) || cachedPrefix_ != prefix) cached = 0;
    }
    // Removes an earlier request's tokens or a prefix that turned out not to fit.
    if (cached == 0) clearMemory();
    decodeTokens(tokens.data() + cached, tokens.size() - cached);
    const std::int64_t promptMs = watch.ms();

    SamplerGuard sampler{b};
    if (grammar) {
        sampler.sampler = b.samplerInitGrammar(vocab_, grammar->c_str(), "root");
        if (!sampler.sampler) throw WorkerFailure("generate_failed", "грамматика не разобрана");
    }
    const std::int32_t vocabSize = b.vocabNTokens(vocab_);
    std::vector<TokenData> candidates;
    auto sampleNext = [&]() -> std::int32_t {
        const float* logits = b.getLogitsIth(context_, -1);
        std::int32_t best = 0;
        // Greedy choice; on equal logits the lower token id wins.
        for (std::int32_t i = 1; i < vocabSize; ++i)
            if (logits[i] > logits[best]) best = i;
        if (!sampler.sampler) return best;
        TokenData single{best, logits[best], 0};
        // The grammar is tried on the best token alone first, which usually spares a pass over the
        // whole vocabulary. It marks a forbidden token by setting its logit to minus infinity.
        TokenDataArray one{&single, 1, -1, false};
        b.samplerApply(sampler.sampler, &one);
        std::int32_t chosen = best;
        if (single.logit == -std::numeric_limits<float>::infinity()) {
            if (candidates.empty()) candidates.resize(std::size_t(vocabSize));
            // Refilled on each use because the grammar overwrites the logits in place. With logits
            // 2, 5, 3 and token 1 forbidden, the pass below picks token 2.
            for (std::int32_t i = 0; i < vocabSize; ++i) candidates[std::size_t(i)] = {i, logits[i], 0};
            TokenDataArray all{candidates.data(), std::uint64_t(vocabSize), -1, false};
            b.samplerApply(sampler.sampler, &all);
            const TokenData* pick = nullptr;
            for (std::uint64_t i = 0; i < all.size; ++i) {
                const TokenData& entry = all.data[i];
                if (entry.logit == -std::numeric_limits<float>::infinity()) continue;
                if (!pick || entry.logit > pick->logit) pick = &entry;
            }
            if (!pick) throw WorkerFailure("generate_failed", "грамматика запретила все токены");
            chosen = pick->id;
        }
        // Advances the grammar past the chosen token; without it the next check would run against
        // the old position.
        b.samplerAccept(sampler.sampler, chosen);
        return chosen;
    };

    std::string output;
    int generated = 0;
    bool stopped = false;
    char piece[256];
    std::int32_t next = 0;
    while (generated < max) {
        const std::int32_t token = sampleNext();
        if (b.vocabIsEog(vocab_, token)) {
            stopped = true;
            break;
        }
        const std::int32_t n = b.tokenToPiece(vocab_, token, piece, sizeof piece, 0, false);
        if (n > 0) output.append(piece, std::size_t(n));
        ++generated;
        // The closing token needs no decode, since no further logits are wanted.
        if (grammar && isCompleteJsonObject(output)) {
            stopped = true;
            break;
        }
        // The batch refers to this variable by address, so it is declared outside the loop body.
        next = token;
        // Adds the token to the memory and produces the logits that the next sampleNext() reads.
        if (b.decode(context_, b.batchGetOne(&next, 1)) != 0) throw WorkerFailure("generate_failed", "decode ответа");
    }
    // Pieces are joined as bytes and converted once here, so a character split across tokens comes
    // out whole. "cached" also counts a prefix that was first decoded within this request, and
    // "limit" is true when the loop ran out at max.
    return {{"text", decodeUtf8Lossy(output)},
            {"pt", tokens.size()},
            {"ot", generated},
            {"ms", watch.ms()},
            {"pms", promptMs},
            {"cached", cached},
            {"limit", !stopped}};
}

}  // namespace orvel::ondevice
