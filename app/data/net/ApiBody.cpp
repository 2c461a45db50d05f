/*
 * Turns response bytes into a JSON object and, for failed requests, that object into an
 * ApiException. Decoding does not report bad input: empty, malformed or non-UTF-8 bodies become an
 * empty object, from which the exception builder still derives a code and a message. Empty texts
 * count as absent throughout.
 */
#include "data/net/ApiBody.h"

#include "data/net/StrictUtf8.h"

namespace orvel::data {

Json decodeApiBody(QByteArrayView body) {
    if (body.isEmpty()) return Json::object();
    bool ok = false;
    // Only the flag matters here; the parser below reads the raw bytes again.
    decodeUtf8Strict(body, &ok);
    if (!ok) return Json::object();
    std::optional<Json> value = parseBoundedJson(body);
    if (!value) return Json::object();
    if (value->is_object()) return std::move(*value);
    // Callers can rely on an object: the body [1,2] becomes {"data":[1,2]}.
    Json wrapped = Json::object();
    wrapped["data"] = std::move(*value);
    return wrapped;
}

namespace {

bool isText(const Json* value) { return value && value->is_string() && !value->get_ref<const std::string&>().empty(); }

// The value under `key` when it is a non-empty text (an empty one counts as absent).
const Json* textAt(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it != object.end() && isText(&*it) ? &*it : nullptr;
}

// Needs a value that isText or textAt has accepted, as it dereferences without checking.
QString qtext(const Json* value) { return QString::fromStdString(value->get_ref<const std::string&>()); }

}  // namespace

ApiException apiExceptionFromBody(int status, const Json& body, const QString& languageCode) {
    static const Json empty = Json::object();
    const Json* error = nullptr;
    if (body.is_object()) {
        auto it = body.find("error");
        if (it != body.end()) error = &*it;
    }
    // An error that is missing or not an object is replaced by the empty one, so the lookups in it
    // simply find nothing.
    const Json& nested = error && error->is_object() ? *error : empty;
    const bool errorIsText = isText(error);

    // The nested code wins, then a text error, then the top-level code. {"error":"expired"} gives
    // "expired", and an empty object with status 503 gives "http_503".
    QString code;
    if (const Json* c = textAt(nested, "code"))
        code = qtext(c);
    else if (errorIsText)
        code = qtext(error);
    else if (const Json* c = textAt(body, "code"))
        code = qtext(c);
    else
        code = QStringLiteral("http_%1").arg(status);

    // The top-level message counts only beside a text error; otherwise the title is tried, then
    // the general text in the caller's language.
    QString message;
    if (const Json* m = textAt(nested, "message"))
        message = qtext(m);
    else if (const Json* m = errorIsText ? textAt(body, "message") : nullptr)
        message = qtext(m);
    else if (const Json* t = textAt(body, "title"))
        message = qtext(t);
    else
        message = api_text::serverError(languageCode);

    return ApiException(status, code, message);
}

}  // namespace orvel::data
