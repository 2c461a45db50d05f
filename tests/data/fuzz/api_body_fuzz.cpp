// libFuzzer target: any response body decodes to a JSON object and maps to an error without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/net/ApiBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const orvel::data::Json decoded = orvel::data::decodeApiBody(body);
    if (!decoded.is_object()) std::abort();
    const int status = size > 0 ? 400 + data[0] % 200 : 500;
    const orvel::data::ApiException error = orvel::data::apiExceptionFromBody(status, decoded, QStringLiteral("en"));
    if (error.code().isEmpty() || error.status() != status) std::abort();
    (void)decoded.dump(-1, ' ', false, orvel::data::Json::error_handler_t::strict);  // decoded text is valid UTF-8
    return 0;
}
