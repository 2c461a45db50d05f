/*
 * Converts attachments between their JSON form and the Attachment record. Reading is strict about
 * id, name and size, where a bad value refuses the whole record, and lenient about the other
 * fields, where a bad value is dropped or replaced by a default. Stored text passes through
 * parseStoredAttachment, which adds the JSON parsing and then applies the same rules as
 * attachmentFromJson.
 */
#include "data/store/Attachment.h"

#include <QRegularExpression>
#include <cmath>

namespace orvel::data {
namespace {

using nlohmann::json;

// Only a JSON true counts: 1, "true" and a missing key all read as false.
bool isExactlyTrue(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

// Fractions are cut toward zero, so 30.7 reads as 30; a value that is not a number gives none.
std::optional<qint64> integerOf(const json& v) {
    if (v.is_number_integer()) {
        // An unsigned value above INT64_MAX would turn negative in the signed read below.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The bound lies just under 2^63 (about 9.22e18), because converting a double outside the
        // qint64 range is undefined behaviour.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18) return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

QString textOf(const json& v) { return QString::fromStdString(v.get<std::string>()); }

}  // namespace

std::optional<PrivateMediaOptions> parsePrivateOptions(const json& value) {
    if (!value.is_object()) return std::nullopt;
    PrivateMediaOptions o;
    qint64 ttl = 0;
    if (auto it = value.find("ttl_s"); it != value.end()) ttl = integerOf(*it).value_or(0);
    o.viewOnce = isExactlyTrue(value, "view_once");
    // An unsupported limit is replaced by the stricter view-once rule instead of being ignored: a
    // ttl_s of 10 ends as viewOnce with ttlSeconds 0.
    if (ttl != 0 && ttl != 5 && ttl != 30 && ttl != 60) {
        o.viewOnce = true;
        ttl = 0;
    }
    o.ttlSeconds = int(ttl);
    o.noForward = isExactlyTrue(value, "no_forward");
    o.noSave = isExactlyTrue(value, "no_save");
    o.noCopy = isExactlyTrue(value, "no_copy");
    // Keeps the rule that the options are never all off: {} and {"ttl_s": 0} both read as an
    // attachment without private options.
    if (!o.viewOnce && !o.noForward && !o.noSave && !o.noCopy && o.ttlSeconds == 0) return std::nullopt;
    return o;
}

// Flags that are off are left out, which parsePrivateOptions reads back as off. The ordered type
// keeps the keys in the order they are added here.
nlohmann::ordered_json privateOptionsToJson(const PrivateMediaOptions& o) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (o.viewOnce) out["view_once"] = true;
    if (o.ttlSeconds > 0) out["ttl_s"] = o.ttlSeconds;
    if (o.noForward) out["no_forward"] = true;
    if (o.noSave) out["no_save"] = true;
    if (o.noCopy) out["no_copy"] = true;
    return out;
}

std::optional<Attachment> attachmentFromJson(const json& value) {
    static const QRegularExpression idForm(QStringLiteral("^[0-9a-fA-F-]{8,64}$"));
    static const QRegularExpression thumbForm(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    if (!value.is_object()) return std::nullopt;
    const auto id = value.find("id");
    const auto name = value.find("name");
    const auto size = value.find("size");
    if (id == value.end() || !id->is_string() || name == value.end() || !name->is_string() || size == value.end() ||
        !size->is_number())
        return std::nullopt;
    Attachment a;
    a.id = textOf(*id);
    // The id is matched as a whole, so a single character outside hex digits and hyphens refuses
    // the record.
    if (!idForm.match(a.id).hasMatch()) return std::nullopt;
    const auto bytes = integerOf(*size);
    // The limit is inclusive: 104857600 bytes pass and 104857601 do not.
    if (!bytes || *bytes < 0 || *bytes > kMaxAttachmentBytes) return std::nullopt;
    // The name is cleaned on every read, so an empty or unusable one becomes the placeholder name
    // and does not refuse the record.
    a.name = sanitizeFileName(textOf(*name));
    a.size = *bytes;
    a.mime = QStringLiteral("application/octet-stream");
    if (auto mime = value.find("mime"); mime != value.end() && mime->is_string()) {
        const QString m = textOf(*mime);
        // A longer type is not shortened; the generic one set above stays.
        if (m.size() <= 100) a.mime = m;
    }
    a.kind = QStringLiteral("file");
    if (auto kind = value.find("kind"); kind != value.end() && kind->is_string()) {
        const QString k = textOf(*kind);
        // An unknown kind such as "sticker" stays "file", so later code meets only the four listed
        // values.
        if (k == u"file" || k == u"photo" || k == u"video" || k == u"voice") a.kind = k;
    }
    if (auto priv = value.find("private"); priv != value.end()) a.privateOptions = parsePrivateOptions(*priv);
    if (auto thumb = value.find("thumb"); thumb != value.end() && thumb->is_string()) {
        const QString t = textOf(*thumb);
        // The length is checked first, which spares the pattern from running over oversized text.
        // A thumb that fails either test is dropped and the attachment is still accepted.
        if (t.size() <= 4096 && thumbForm.match(t).hasMatch()) a.thumb = t;
    }
    return a;
}

// Writes the fields as they are, without checking them. Absent options and thumb get no key at
// all, not a null.
nlohmann::ordered_json attachmentToJson(const Attachment& a) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["id"] = a.id.toStdString();
    out["name"] = a.name.toStdString();
    out["size"] = a.size;
    out["mime"] = a.mime.toStdString();
    out["kind"] = a.kind.toStdString();
    if (a.privateOptions) out["private"] = privateOptionsToJson(*a.privateOptions);
    if (a.thumb) out["thumb"] = a.thumb->toStdString();
    return out;
}

std::optional<Attachment> parseStoredAttachment(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty()) return std::nullopt;
    json value;
    try {
        value = json::parse(stored->toStdString());
    } catch (const json::parse_error&) {
        return std::nullopt;
    }
    // Valid JSON such as [] or 5 parses without an error and is turned away here.
    if (!value.is_object()) return std::nullopt;
    try {
        return attachmentFromJson(value);
    } catch (const json::type_error&) {
        return std::nullopt;
    } catch (const json::out_of_range&) {
        return std::nullopt;
    }
}

}  // namespace orvel::data
