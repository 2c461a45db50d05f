// Writes the tiny test model: a llama model in GGUF (version 3) whose blocks add nothing to the
// residual, so each next token depends on the current token alone through a fixed table.
//
// Vocabulary: 0 "<unk>", 1 "<s>", 2 "</s>", then the 256 byte tokens "<0x00>".."<0xFF>".
// Greedy output: after a line feed "OK" and the end token; with the JSON grammar {"k":1};
// "x" and "y" alternate without end.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Also the number of states a token can map to. The follower table uses 11 of them from 0 up, and
// must stay below kOther.
constexpr int kEmbd = 64;
constexpr int kVocab = 259;
constexpr int kOther = kEmbd - 1;  // the state of every token without an entry of its own
constexpr int kEnd = 2;

// The cast keeps bytes above 127 positive: 0xFF becomes 258, where a signed char would give 2, the
// end token. A line feed is 3 + 10 = 13.
int byteToken(char c) { return 3 + static_cast<unsigned char>(c); }

// What follows each token, most preferred first.
std::map<int, std::vector<int>> followers() {
    auto b = byteToken;
    return {
        {b('\n'), {b('O'), b('{')}}, {b('O'), {b('K')}}, {b('K'), {kEnd}},   {b('{'), {b('"')}},
        {b('"'), {b('k'), b(':')}},  {b('k'), {b('"')}}, {b(':'), {b('1')}}, {b('1'), {b('}')}},
        {b('}'), {b('}')}},          {b('x'), {b('y')}}, {b('y'), {b('x')}},
    };
}

// Collects bytes in memory, lowest byte first whatever the host's order, as a little-endian GGUF
// file needs.
class Writer {
public:
    void u8(std::uint8_t v) { out.push_back(char(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(std::uint8_t(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(std::uint8_t(v >> (8 * i)));
    }
    // Copies the bit pattern, as a cast would convert the value: 1.0f is stored as 00 00 80 3F.
    void f32(float v) {
        std::uint32_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, 4);
        u32(bits);
    }
    // The length goes first as 64 bits and no terminator follows, so "llama" takes 8 + 5 = 13
    // bytes.
    void str(const std::string& s) {
        u64(s.size());
        out += s;
    }
    // Counts from the start of this writer's own bytes, so it gives file alignment only on the
    // writer that holds the whole file. 70 bytes grow to 96, and 96 stay 96.
    void pad(std::size_t alignment) {
        while (out.size() % alignment) u8(0);
    }
    std::string out;
};

// GGUF's numbers for metadata value types; readers rely on them, so they cannot be renumbered.
enum : std::uint32_t { kU32 = 4, kI32 = 5, kF32 = 6, kBool = 7, kString = 8, kArray = 9 };

// The first dimension varies fastest: {64, 259} means 259 rows of 64 floats, and column c of row r
// is at r * 64 + c.
struct Tensor {
    std::string name;
    std::vector<std::uint64_t> dims;
    std::vector<float> data;
};

Tensor filled(std::string name, std::vector<std::uint64_t> dims, float value) {
    std::uint64_t count = 1;
    for (auto d : dims) count *= d;
    return {std::move(name), std::move(dims), std::vector<float>(count, value)};
}

}  // namespace

// Everything is assembled in memory and written in one go. Exits with 2 on wrong usage, 1 when
// writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.gguf>\n", argv[0]);
        return 2;
    }
    const auto table = followers();
    std::map<int, int> stateOf;
    // The size is read before the insertion, so states count up from 0 in token order: the line
    // feed (13) gets 0, the double quote (37) gets 1.
    for (const auto& entry : table) stateOf.emplace(entry.first, int(stateOf.size()));

    Tensor embedding = filled("token_embd.weight", {kEmbd, kVocab}, 0);
    for (int token = 0; token < kVocab; ++token) {
        const auto it = stateOf.find(token);
        embedding.data[std::size_t(token * kEmbd + (it == stateOf.end() ? kOther : it->second))] = 1;
    }
    // Row v of the output holds, per state, the logit of v; the final norm scales a one-hot state to 8.
    Tensor output = filled("output.weight", {kEmbd, kVocab}, 0);
    for (const auto& [token, next] : table) {
        // After the scaling by 8 the first follower scores 16 and the second 15, against 0 for the
        // rest. After a line feed "O" wins, but a grammar that forbids it leaves "{" on top.
        float logit = 2.0f;
        for (int v : next) {
            output.data[std::size_t(v * kEmbd + stateOf.at(token))] = logit;
            logit -= 0.125f;
        }
    }
    // Tokens without an entry, the end token among them, lead to the end token.
    output.data[std::size_t(kEnd * kEmbd + kOther)] = 2.0f;

    std::vector<Tensor> tensors;
    tensors.push_back(std::move(embedding));
    tensors.push_back(filled("output_norm.weight", {kEmbd}, 1));
    tensors.push_back(std::move(output));
    tensors.push_back(filled("blk.0.attn_norm.weight", {kEmbd}, 1));
    // All are square because the feed-forward length equals kEmbd and there are as many key/value
    // heads as query heads.
    for (const char* name : {"attn_q", "attn_k", "attn_v", "attn_output", "ffn_gate", "ffn_up", "ffn_down"})
        tensors.push_back(filled(std::string("blk.0.") + name + ".weight", {kEmbd, kEmbd}, 0));
    tensors.push_back(filled("blk.0.ffn_norm.weight", {kEmbd}, 1));

    // The position in this list is the token id, so the three names here must match the 3 that
    // byteToken adds.
    std::vector<std::string> tokens = {"<unk>", "<s>", "</s>"};
    for (int byte = 0; byte < 256; ++byte) {
        char name[8];
        std::snprintf(name, sizeof name, "<0x%02X>", byte);
        tokens.emplace_back(name);
    }

    Writer w;
    int entries = 0;
    // Metadata is gathered apart because the header states the number of entries before the first
    // of them.
    Writer kv;
    // Every entry starts here, which keeps the count right; a value of the given type must follow
    // at once.
    auto key = [&](const std::string& name, std::uint32_t type) {
        kv.str(name);
        kv.u32(type);
        ++entries;
    };
    auto u32 = [&](const std::string& name, std::uint32_t v) {
        key(name, kU32);
        kv.u32(v);
    };
    key("general.architecture", kString);
    kv.str("llama");
    key("general.name", kString);
    kv.str("orvel-tiny");
    // Has to agree with the 32 used for the offsets and the padding below.
    u32("general.alignment", 32);
    u32("llama.context_length", 4096);
    u32("llama.embedding_length", kEmbd);
    u32("llama.block_count", 1);
    u32("llama.feed_forward_length", kEmbd);
    u32("llama.attention.head_count", 4);
    u32("llama.attention.head_count_kv", 4);
    u32("llama.rope.dimension_count", kEmbd / 4);
    u32("llama.vocab_size", kVocab);
    key("llama.attention.layer_norm_rms_epsilon", kF32);
    kv.f32(1e-5f);
    key("tokenizer.ggml.model", kString);
    kv.str("llama");
    // An array is written as element type, count, then elements. The scores and types below run
    // parallel to the tokens, one per id.
    key("tokenizer.ggml.tokens", kArray);
    kv.u32(kString);
    kv.u64(tokens.size());
    for (const auto& t : tokens) kv.str(t);
    key("tokenizer.ggml.scores", kArray);
    kv.u32(kF32);
    kv.u64(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) kv.f32(0);
    key("tokenizer.ggml.token_type", kArray);
    kv.u32(kI32);
    kv.u64(tokens.size());
    // Type 2 marks the unknown token, 3 the two control tokens and 6 the byte tokens.
    for (std::size_t i = 0; i < tokens.size(); ++i) kv.i32(i == 0 ? 2 : i < 3 ? 3 : 6);
    u32("tokenizer.ggml.unknown_token_id", 0);
    u32("tokenizer.ggml.bos_token_id", 1);
    u32("tokenizer.ggml.eos_token_id", kEnd);
    key("tokenizer.ggml.add_bos_token", kBool);
    kv.u8(1);
    key("tokenizer.ggml.add_space_prefix", kBool);
    kv.u8(0);

    w.out = "GGUF";
    w.u32(3);
    w.u64(tensors.size());
    w.u64(std::uint64_t(entries));
    w.out += kv.out;
    // Offsets count from the start of the data section, not of the file.
    std::uint64_t offset = 0;
    for (const auto& t : tensors) {
        w.str(t.name);
        w.u32(std::uint32_t(t.dims.size()));
        for (auto d : t.dims) w.u64(d);
        w.u32(0);  // F32
        w.u64(offset);
        offset += t.data.size() * 4;
        // Rounds up to the next multiple of 32, just as pad does in the data loop: 100 becomes 131
        // / 32 * 32 = 128. The two must stay in step or readers find the wrong floats.
        offset = (offset + 31) / 32 * 32;
    }
    w.pad(32);
    for (const auto& t : tensors) {
        for (float v : t.data) w.f32(v);
        w.pad(32);
    }

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(w.out.data(), std::streamsize(w.out.size()));
    // A file that could not be opened ends here too, since writing to it leaves the stream failed.
    return file.good() ? 0 : 1;
}
