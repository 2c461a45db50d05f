#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;

namespace orvel {

// A QR symbol: `size` rows of `size` modules, row-major; true is dark.
struct QrMatrix {
    int size = 0;
    int version = 0;
    int mask = 0;
    std::vector<std::vector<bool>> modules;
};

class QrTooLong : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Byte mode, level M, versions 1 to 10. Throws QrTooLong for texts that do not fit version 10.
// `forcedMask` skips the mask choice (for comparing against other encoders).
QrMatrix encodeQr(const QString& text, std::optional<int> forcedMask = std::nullopt);
// Function patterns, data placement and mask choice for already error-corrected codewords.
QrMatrix buildQrMatrix(int version, const std::vector<uint8_t>& codewords,
                       std::optional<int> forcedMask = std::nullopt);
// Score of one masked symbol: runs of five or more, 2x2 blocks and dark balance (lower is better).
int qrPenalty(const std::vector<std::vector<bool>>& modules, int size);

// Paints the matrix into `box` with a four-module quiet zone.
void paintQrCode(QPainter& painter, const QRectF& box, const QrMatrix& matrix, const QColor& dark, const QColor& light);

}  // namespace orvel
