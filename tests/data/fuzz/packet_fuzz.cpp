// libFuzzer target: decoding either fails with FormatError or gives text that encodes back to the
// same payload bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/packet/PacketCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray packet(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const orvel::data::PacketCodec codec;
    try {
        const QString text = codec.decodePacket(packet);
        if (codec.encodePacket(text).mid(4) != packet.mid(4)) std::abort();
    } catch (const orvel::data::FormatError&) {}
    return 0;
}
