/*
 * Encodes text as a QR symbol in byte mode, versions 1 to 10 at level M, and paints it. encodeQr
 * picks the smallest version that fits, packs the bits into codewords, adds error correction and
 * hands the result to buildQrMatrix. There Builder draws the fixed patterns, places the data and
 * chooses a mask. That order matters, because placing and masking skip the modules that drawing
 * has marked as fixed. Finished matrices are indexed by row, then column, while Builder's methods
 * take x before y.
 */
#include "account/qr/QrCode.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace orvel {
namespace {

// Level M: error-correction codewords per block and number of blocks, versions 1 to 10.
constexpr std::array<int, 11> kEccPerBlock{0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26};
// Index 0 is a filler in both tables, so the version itself is the index.
constexpr std::array<int, 11> kBlocks{0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5};
constexpr int kMaxVersion = 10;

// Counts the modules left for codewords once the fixed patterns are taken out. Version 1 gives (16
// + 128) * 1 + 64 = 208, which is 26 codewords.
int rawDataModules(int v) {
    int r = (16 * v + 128) * v + 64;
    if (v >= 2) {
        const int a = v / 7 + 2;
        r -= (25 * a - 10) * a - 55;
        // From version 7 on, two version blocks of 18 modules each take space as well.
        if (v >= 7) r -= 36;
    }
    return r;
}

// The division drops leftover modules: version 2 has 359, so 44 codewords and 7 modules without
// data.
int totalCodewords(int v) { return rawDataModules(v) / 8; }
int dataCodewords(int v) { return totalCodewords(v) - kEccPerBlock[v] * kBlocks[v]; }

// GF(256) with x^8 + x^4 + x^3 + x^2 + 1, through logarithm tables of the generator 2.
struct GfTables {
    std::array<uint8_t, 512> exp{};
    std::array<uint8_t, 256> log{};
    GfTables() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<uint8_t>(x);
            log[x] = static_cast<uint8_t>(i);
            x <<= 1;
            // Reduces by the field polynomial as soon as the value leaves eight bits: 0x80 doubles
            // to 0x100 and becomes 0x1D.
            if (x & 0x100) x ^= 0x11D;
        }
        // The repeated half lets gfMultiply add two logarithms, at most 254 + 254 = 508, without a
        // modulo.
        for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    }
};

uint8_t gfMultiply(uint8_t x, uint8_t y) {
    static const GfTables tables;
    // Zero has no logarithm. Its table entry is 0, the same as for 1, so it has to be handled
    // before the lookup.
    if (x == 0 || y == 0) return 0;
    return tables.exp[tables.log[x] + tables.log[y]];
}

// Multiplies (x - 2^i) together for i from 0 to degree - 1. Coefficients run from the highest
// power down, with the leading 1 left out: degree 2 goes from [0, 1] over [1, 1] to [3, 2],
// meaning x^2 + 3x + 2. The degree must be at least 1.
std::vector<uint8_t> rsDivisor(int degree) {
    std::vector<uint8_t> result(degree, 0);
    result[degree - 1] = 1;  // the monomial 1
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            result[j] = gfMultiply(result[j], root);
            if (j + 1 < degree) result[j] ^= result[j + 1];
        }
        root = gfMultiply(root, 0x02);
    }
    return result;
}

// Polynomial long division done as a shift register: the remainder moves one place left per data
// byte, then the divisor scaled by the outgoing term is added by XOR.
std::vector<uint8_t> rsRemainder(const std::vector<uint8_t>& data, const std::vector<uint8_t>& divisor) {
    std::vector<uint8_t> result(divisor.size(), 0);
    for (uint8_t b : data) {
        const uint8_t factor = b ^ result.front();
        std::copy(result.begin() + 1, result.end(), result.begin());
        result.back() = 0;
        for (size_t i = 0; i < result.size(); ++i) result[i] ^= gfMultiply(divisor[i], factor);
    }
    return result;
}

// Splits the data into blocks, the longer ones last, and interleaves them. Version 10 has 346
// codewords in 5 blocks, so shortLen is 69 and longCount 1; less 26 for correction, the data
// blocks hold 43, 43, 43, 43 and 44 bytes. The data must be exactly dataCodewords(version) long,
// as the slices are cut without a check.
std::vector<uint8_t> addErrorCorrection(const std::vector<uint8_t>& data, int version) {
    const int blocks = kBlocks[version];
    const int ecc = kEccPerBlock[version];
    const int total = totalCodewords(version);
    const int shortLen = total / blocks;
    const int longCount = total % blocks;
    const auto divisor = rsDivisor(ecc);
    std::vector<std::vector<uint8_t>> dataBlocks, eccBlocks;
    size_t k = 0;
    for (int i = 0; i < blocks; ++i) {
        const int len = shortLen - ecc + (i < blocks - longCount ? 0 : 1);
        std::vector<uint8_t> block(data.begin() + k, data.begin() + k + len);
        k += len;
        eccBlocks.push_back(rsRemainder(block, divisor));
        dataBlocks.push_back(std::move(block));
    }
    std::vector<uint8_t> out;
    out.reserve(total);
    // Runs one step past the short length for the longer blocks; the size test skips the short
    // ones there. Interleaving spreads local damage over several blocks.
    for (int i = 0; i <= shortLen - ecc; ++i)
        for (const auto& block : dataBlocks)
            if (i < static_cast<int>(block.size())) out.push_back(block[i]);
    for (int i = 0; i < ecc; ++i)
        for (const auto& block : eccBlocks) out.push_back(block[i]);
    return out;
}

// True means the module at column x, row y is flipped. Masks outside 0 to 6 fall to the last
// formula, so callers must keep to 0 to 7.
bool maskBit(int mask, int x, int y) {
    switch (mask) {
        case 0:
            return (x + y) % 2 == 0;
        case 1:
            return y % 2 == 0;
        case 2:
            return x % 3 == 0;
        case 3:
            return (x + y) % 3 == 0;
        case 4:
            return (x / 3 + y / 2) % 2 == 0;
        case 5:
            return x * y % 2 + x * y % 3 == 0;
        case 6:
            return (x * y % 2 + x * y % 3) % 2 == 0;
        default:
            return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// Runs of five or more in one line of 0/1 bytes, `step` apart; branch-free, as module colours are
// close to random.
int runPenalty(const uint8_t* line, int count, int step) {
    int score = 0;
    int run = 1;
    for (int i = 1; i < count; ++i) {
        const int same = line[i * step] == line[(i - 1) * step];
        // A run is scored when the colour changes: five modules cost 3, eight cost 6. The next
        // line then restarts the count at 1.
        score += (1 - same) * (run >= 5) * (run - 2);
        run = run * same + 1;
    }
    // The last run has no colour change after it, so it is scored here.
    return score + (run >= 5) * (run - 2);
}

// The penalty of a row-major symbol of 0/1 bytes (see qrPenalty).
int flatPenalty(const uint8_t* m, int size) {
    int score = 0;
    // Rows are read with step 1 and columns with step size, so one function serves both.
    for (int a = 0; a < size; ++a) score += runPenalty(m + a * size, size, 1) + runPenalty(m + a, size, size);
    long dark = 0;
    int blocks = 0;
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = m + y * size;
        for (int x = 0; x < size; ++x) dark += row[x];
        // The last row has no row below it; going on would read past the symbol.
        if (y + 1 == size) break;
        const uint8_t* next = row + size;
        for (int x = 0; x + 1 < size; ++x) {
            const int sum = row[x] + row[x + 1] + next[x] + next[x + 1];
            // Squares of 2 by 2 may overlap, so a one-coloured area of 3 by 2 counts twice.
            blocks += (sum == 0) | (sum == 4);
        }
    }
    score += 3 * blocks;
    const long total = static_cast<long>(size) * size;
    // Divided by total, this is the distance from half dark in steps of five percent, rounded up
    // below. With 250 dark of 441 it is 5000 - 4410 = 590, which makes 2 steps and costs 20.
    const long deviation = std::labs(20 * dark - 10 * total);
    score += static_cast<int>(10 * ((deviation + total - 1) / total));
    return score;
}

// One symbol under construction. The calls have to come in the order drawFunctionPatterns,
// placeData, finish; the side length runs from 21 modules at version 1 to 57 at version 10.
class Builder {
public:
    explicit Builder(int version)
        : version_(version), size_(version * 4 + 17), dark_(size_ * size_, 0), function_(size_ * size_, 0) {}

    // Also marks the module as fixed, which is why placeData and applyMask write to dark_
    // directly.
    void set(int x, int y, bool dark) {
        dark_[y * size_ + x] = dark;
        function_[y * size_ + x] = 1;
    }

    void drawFunctionPatterns() {
        // The timing lines come first because the finder patterns must overwrite their ends.
        for (int i = 0; i < size_; ++i) {
            set(6, i, i % 2 == 0);
            set(i, 6, i % 2 == 0);
        }
        drawFinder(3, 3);
        drawFinder(size_ - 4, 3);
        drawFinder(3, size_ - 4);
        const auto positions = alignmentPositions();
        const int n = static_cast<int>(positions.size());
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // These three corners already hold finder patterns.
                if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0)) continue;
                drawAlignment(positions[i], positions[j]);
            }
        // Mask 0 is a placeholder: the call reserves the format modules before data is placed, and
        // finish writes the real value.
        drawFormatBits(0);
        drawVersion();
    }

    void drawFinder(int cx, int cy) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= size_ || y >= size_) continue;
                // Distance from the centre makes square rings: 2 is the light ring inside the
                // finder, 4 the light separator around it. The part of the separator beyond the
                // symbol's edge is skipped above.
                const int d = std::max(std::abs(dx), std::abs(dy));
                set(x, y, d != 2 && d != 4);
            }
    }

    void drawAlignment(int cx, int cy) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) set(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }

    std::vector<int> alignmentPositions() const {
        if (version_ == 1) return {};
        const int a = version_ / 7 + 2;
        // Positions are filled from the far edge backwards, with the first fixed at 6. Version 7
        // has a = 3 and step 2 * (70 / 8) = 16, giving 6, 22 and 38.
        const int step = 2 * ((8 * version_ + 3 * a + 5) / (4 * a - 4));
        std::vector<int> out(a);
        out[0] = 6;
        for (int i = a - 1, pos = size_ - 7; i >= 1; --i, pos -= step) out[i] = pos;
        return out;
    }

    void drawFormatBits(int mask) {
        const int data = (0b00 << 3) | mask;  // level M
        int rem = data;
        for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
        // Five data bits and ten check bits. Level M with mask 0 is zero throughout before the
        // final XOR, which keeps such a format from being drawn entirely light.
        const int bits = ((data << 10) | rem) ^ 0x5412;
        auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
        for (int i = 0; i <= 5; ++i) set(8, i, bit(i));
        set(8, 7, bit(6));
        set(8, 8, bit(7));
        set(7, 8, bit(8));
        for (int i = 9; i < 15; ++i) set(14 - i, 8, bit(i));
        // Starts the second copy, split between the other two finders, so the format can be read
        // if the first is damaged.
        for (int i = 0; i < 8; ++i) set(size_ - 1 - i, 8, bit(i));
        for (int i = 8; i < 15; ++i) set(8, size_ - 15 + i, bit(i));
        set(8, size_ - 8, true);
    }

    void drawVersion() {
        if (version_ < 7) return;
        int rem = version_;
        for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
        // Six version bits and twelve check bits, drawn twice below with the coordinates swapped.
        const long bits = (static_cast<long>(version_) << 12) | rem;
        for (int i = 0; i < 18; ++i) {
            const bool b = ((bits >> i) & 1) != 0;
            const int a = size_ - 11 + i % 3, c = i / 3;
            set(c, a, b);
            set(a, c, b);
        }
    }

    // Walks two-column strips from right to left in a zigzag, taking the bits of each codeword
    // from the highest down.
    void placeData(const std::vector<uint8_t>& codewords) {
        size_t i = 0;
        const size_t totalBits = codewords.size() * 8;
        for (int right = size_ - 1; right >= 1; right -= 2) {
            // Column 6 is the vertical timing line, so the strips shift one to the left from here
            // on.
            if (right == 6) right = 5;
            for (int vert = 0; vert < size_; ++vert)
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j;
                    // The rightmost strip goes up and directions alternate: in version 1, right =
                    // 20 gives 21 & 2 = 0, upward, and right = 18 gives 19 & 2 = 2, downward.
                    const bool upward = ((right + 1) & 2) == 0;
                    const int y = upward ? size_ - 1 - vert : vert;
                    // Modules left after the last bit stay light until the mask is applied.
                    if (function_[y * size_ + x] || i >= totalBits) continue;
                    dark_[y * size_ + x] = (codewords[i >> 3] >> (7 - static_cast<int>(i & 7))) & 1;
                    ++i;
                }
        }
    }

    // Being an XOR, a second call with the same mask restores the data, which finish relies on.
    void applyMask(int mask) {
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x)
                if (!function_[y * size_ + x] && maskBit(mask, x, y)) dark_[y * size_ + x] ^= 1;
    }

    QrMatrix finish(std::optional<int> forcedMask) {
        int chosen = 0;
        if (forcedMask) {
            chosen = *forcedMask;
        } else {
            int best = 1 << 30;
            for (int mask = 0; mask < 8; ++mask) {
                applyMask(mask);
                // The format modules count in the score too, so they must match the mask being
                // tried.
                drawFormatBits(mask);
                const int score = flatPenalty(dark_.data(), size_);
                // The strict comparison keeps the lowest mask on a tie.
                if (score < best) {
                    best = score;
                    chosen = mask;
                }
                applyMask(mask);
            }
        }
        applyMask(chosen);
        // The trials leave the format bits of mask 7 behind, so they are drawn again for the
        // chosen one.
        drawFormatBits(chosen);
        QrMatrix out{size_, version_, chosen, std::vector<std::vector<bool>>(size_, std::vector<bool>(size_))};
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) out.modules[y][x] = dark_[y * size_ + x] != 0;
        return out;
    }

private:
    int version_;
    int size_;
    std::vector<uint8_t> dark_;  // row-major, 1 = dark
    std::vector<uint8_t> function_;
};

}  // namespace

// Expects codewords already interleaved with their error correction. Bits beyond the symbol's
// capacity are ignored.
QrMatrix buildQrMatrix(int version, const std::vector<uint8_t>& codewords, std::optional<int> forcedMask) {
    if (version < 1 || version > kMaxVersion) throw std::invalid_argument("QR version out of range");
    if (forcedMask && (*forcedMask < 0 || *forcedMask > 7)) throw std::invalid_argument("QR mask out of range");
    Builder builder(version);
    builder.drawFunctionPatterns();
    builder.placeData(codewords);
    return builder.finish(forcedMask);
}

QrMatrix encodeQr(const QString& text, std::optional<int> forcedMask) {
    const QByteArray bytes = text.toUtf8();
    // Length is counted in UTF-8 bytes, so a Cyrillic letter takes two.
    const int n = static_cast<int>(bytes.size());
    int version = 0;
    for (int v = 1; v <= kMaxVersion; ++v) {
        // Mode, length field and payload in bits; the length field grows to 16 bits at version 10.
        // Version 1 holds 128 bits, so 14 bytes fit with 124 and 15 bytes need version 2. The
        // limit is 213 bytes.
        const int needed = 4 + (v <= 9 ? 8 : 16) + 8 * n;
        if (8 * dataCodewords(v) >= needed) {
            version = v;
            break;
        }
    }
    if (version == 0) throw QrTooLong(QStringLiteral("Слишком длинный текст для QR (%1 байт)").arg(n).toStdString());

    const int capacityBits = 8 * dataCodewords(version);
    std::vector<bool> bits;
    auto append = [&bits](uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
    };
    append(0b0100, 4);
    append(static_cast<uint32_t>(n), version <= 9 ? 8 : 16);
    for (char c : bytes) append(static_cast<uint8_t>(c), 8);
    // Ends the payload with up to four zero bits, then fills the last byte. Two bytes of text make
    // 28 bits, and the terminator brings them to 32.
    append(0, std::min<int>(4, capacityBits - static_cast<int>(bits.size())));
    append(0, (8 - static_cast<int>(bits.size()) % 8) % 8);
    std::vector<uint8_t> data(bits.size() / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) data[i >> 3] |= static_cast<uint8_t>(1 << (7 - (i & 7)));
    // Unused capacity is filled with 0xEC and 0x11 in turn; the XOR switches between them.
    for (uint8_t pad = 0xEC; static_cast<int>(data.size()) < dataCodewords(version); pad ^= 0xEC ^ 0x11)
        data.push_back(pad);
    return buildQrMatrix(version, addErrorCorrection(data, version), forcedMask);
}

// The matrix must have at least size rows and size columns, as it is read unchecked.
int qrPenalty(const std::vector<std::vector<bool>>& m, int size) {
    std::vector<uint8_t> flat(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) flat[y * size + x] = m[y][x] ? 1 : 0;
    return flatPenalty(flat.data(), size);
}

void paintQrCode(QPainter& painter, const QRectF& box, const QrMatrix& matrix, const QColor& dark,
                 const QColor& light) {
    painter.fillRect(box, light);
    if (matrix.size <= 0) return;
    // The 8 stands for a light margin of four modules on both sides: version 1 in a box 290 wide
    // gets modules of 10 and starts at 40. The scale comes from the width alone, so the box should
    // be square.
    const qreal m = box.width() / (matrix.size + 8);
    painter.setPen(Qt::NoPen);
    // Pen and brush stay changed afterwards, so a caller that needs the old ones has to save the
    // painter. The squares below are drawn 0.4 larger so that neighbours overlap without seams.
    painter.setBrush(dark);
    for (int r = 0; r < matrix.size; ++r)
        for (int c = 0; c < matrix.size; ++c)
            if (matrix.modules[r][c])
                painter.drawRect(QRectF(box.left() + (c + 4) * m, box.top() + (r + 4) * m, m + 0.4, m + 0.4));
}

}  // namespace orvel
