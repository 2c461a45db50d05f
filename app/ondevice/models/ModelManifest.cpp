/*
 * Turns manifest JSON into model specs, fetches a manifest within a time limit, reads the
 * computer's total memory and picks a model that fits it. Parsing is strict: one bad entry throws
 * and rejects the whole manifest. The fetch turns that, like a failed request, into none, so its
 * caller can go on with the manifest it has. The choice depends only on the manifest, the memory
 * figure and the ratio passed in.
 */
#include "ondevice/models/ModelManifest.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/async/Spawn.h"
#include "data/net/ApiClient.h"
#include "data/realtime/Completer.h"

namespace orvel::ondevice {
namespace {

using json = nlohmann::json;

// Takes fractional numbers too and cuts them toward zero: 3.9 gives 3 and -3.9 gives -3.
qint64 truncated(const json& value) {
    if (!value.is_number()) throw json::type_error::create(302, "number expected", &value);
    const double number = value.get<double>();
    // The bound lies just under 2^53, so whole numbers within it are exact as a double and the
    // cast to qint64 cannot overflow.
    if (!std::isfinite(number) || std::abs(number) > 9.0e15) throw ManifestFormatError("число вне пределов");
    return qint64(std::trunc(number));
}

QString text(const json& value) { return QString::fromStdString(value.get<std::string>()); }

// A missing key and a null both give none; a value of another type than string throws.
std::optional<QString> optionalText(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return text(*it);
}

}  // namespace

bool isSafeFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]{1,128}$"));
    // The pattern admits no slash, and the check for a leading dot also refuses "..", so a name
    // cannot point to another directory.
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1Char('.'));
}

bool isSha256Hex(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

ModelSpec parseModelSpec(const json& object) {
    // This lenient id serves the error messages only, so they can name an entry whose id is
    // missing or is a number. The strict read below still throws for such an entry.
    const auto idIt = object.find("id");
    const QString id = idIt == object.end() || idIt->is_null() ? QStringLiteral("null")
                       : idIt->is_string()                     ? text(*idIt)
                                                               : QString::fromStdString(idIt->dump());
    // Lower-cased before the check, as isSha256Hex refuses capitals; digests are thus stored in
    // one form.
    const QString sha = text(object.at("sha256")).toLower();
    if (!isSha256Hex(sha)) throw ManifestFormatError(("sha256 модели " + id + " не похожа на сумму").toStdString());
    std::optional<QString> loraSha = optionalText(object, "lora_sha256");
    if (loraSha) {
        *loraSha = loraSha->toLower();
        if (!isSha256Hex(*loraSha))
            throw ManifestFormatError(("sha256 адаптера " + id + " не похожа на сумму").toStdString());
    }
    const QString file = text(object.at("file"));
    const std::optional<QString> loraFile = optionalText(object, "lora_file");
    if (!isSafeFileName(file) || (loraFile && !isSafeFileName(*loraFile)))
        throw ManifestFormatError(("недопустимое имя файла " + id).toStdString());

    ModelSpec spec;
    spec.id = text(object.at("id"));
    spec.name = optionalText(object, "name");
    spec.file = file;
    spec.size = truncated(object.at("size"));
    if (spec.size < 0) throw ManifestFormatError(("размер модели " + id + " меньше нуля").toStdString());
    spec.sha256 = sha;
    const json& ram = object.at("min_ram_gb");
    if (!ram.is_number()) throw json::type_error::create(302, "number expected", &ram);
    // Unlike the truncated fields, this one keeps fractions: 1.5 becomes 1610612736 bytes.
    spec.minRamBytes = qint64(std::llround(ram.get<double>() * 1073741824.0));
    spec.rank = truncated(object.at("rank"));
    const auto format = object.find("format");
    // A missing or unknown format is no error; it falls back to chatmlNoThink.
    spec.format = format != object.end() && format->is_string() && *format == "gemma" ? PromptFormat::gemma
                                                                                      : PromptFormat::chatmlNoThink;
    spec.loraFile = loraFile;
    spec.loraSha256 = loraSha;
    // From here on, a missing or null field leaves the default of ModelSpec in place.
    if (const auto it = object.find("lora_size"); it != object.end() && !it->is_null()) spec.loraSize = truncated(*it);
    if (const auto it = object.find("enabled"); it != object.end() && !it->is_null()) spec.enabled = it->get<bool>();
    if (const auto it = object.find("ctx"); it != object.end() && !it->is_null()) {
        const qint64 ctx = truncated(*it);
        // The range, 1 to 1048576, is checked before the value is narrowed to int.
        if (ctx < 1 || ctx > 1 << 20) throw ManifestFormatError(("ctx модели " + id + " вне пределов").toStdString());
        spec.ctx = int(ctx);
    }
    return spec;
}

// Exceptions from an entry pass straight through, so a caller gets a complete manifest or none. An
// empty list is accepted here and turned down by fetchInto.
ModelManifest parseModelManifest(const json& object) {
    ModelManifest manifest;
    const json& models = object.at("models");
    if (!models.is_array()) throw json::type_error::create(302, "models is not a list", &models);
    for (const json& entry : models) {
        if (!entry.is_object()) throw json::type_error::create(302, "model is not a map", &entry);
        manifest.models.append(parseModelSpec(entry));
    }
    if (const auto it = object.find("version"); it != object.end() && !it->is_null()) manifest.version = truncated(*it);
    return manifest;
}

const ModelManifest& builtInModelManifest() {
    // The published digests of these files are not known to this build; a download of them ends in
    // "checksum" until a fetched manifest (or a later build) names them.
    static const ModelManifest manifest = [] {
        auto entry = [](const char* id, const char* file, qint64 size, qint64 gib, qint64 rank, bool enabled) {
            ModelSpec spec;
            spec.id = QString::fromLatin1(id);
            spec.file = QString::fromLatin1(file);
            spec.size = size;
            // Whole GiB to bytes: 6 gives 6442450944.
            spec.minRamBytes = gib * 1073741824LL;
            spec.rank = rank;
            spec.enabled = enabled;
            return spec;
        };
        ModelManifest m;
        // The first entry is disabled and chooseModel skips it, so at ratio 1 a computer with less
        // than 6 GiB gets no model from this list.
        m.models = {entry("qwen3.5-0.8b-q4", "Qwen3.5-0.8B-Q4_K_M.gguf", 532517120, 4, 1, false),
                    entry("qwen3.5-2b-q4", "Qwen3.5-2B-Q4_K_M.gguf", 1280835840, 6, 2, true),
                    entry("qwen3.5-4b-q4", "Qwen3.5-4B-Q4_K_M.gguf", 2740937888, 8, 3, true)};
        return m;
    }();
    return manifest;
}

namespace {

// Takes its arguments by value because it is spawned on its own and may still run after the
// time-out has settled the answer.
QCoro::Task<> fetchInto(data::Completer<std::optional<ModelManifest>> answer, std::shared_ptr<data::ApiClient> client,
                        qint64 currentVersion) {
    try {
        const QString path = QStringLiteral("/brain/v1/models/manifest");
        const json body = co_await client->apiGet(path);
        ModelManifest manifest = parseModelManifest(body);
        // Versions are compared for difference, not order, so a server can also bring back a lower
        // one. An empty list never replaces the current manifest.
        if (manifest.models.isEmpty() || manifest.version == currentVersion)
            answer.complete(std::nullopt);
        else
            answer.complete(std::move(manifest));
    } catch (const std::exception&) {
        // A failed request and a manifest that does not parse end the same way, without waiting
        // for the deadline.
        answer.complete(std::nullopt);
    }
}

}  // namespace

QCoro::Task<std::optional<ModelManifest>> fetchModelManifest(std::shared_ptr<data::ApiClient> client,
                                                             qint64 currentVersion, TimerFactory& timers,
                                                             qint64 limitMs) {
    if (!client) co_return std::nullopt;
    // The first of the answer and the time-out settles it; a late answer is dropped.
    data::Completer<std::optional<ModelManifest>> answer;
    // The timer starts before the request, so the limit covers all of it. The timer and the fetch
    // each hold a copy of the same completer.
    const std::unique_ptr<TimerHandle> deadline =
        timers.singleShot(limitMs, [answer]() mutable { answer.complete(std::nullopt); });
    spawn(fetchInto(answer, std::move(client), currentVersion), QStringLiteral("ondevice.manifest"));
    QCoro::Task<std::optional<ModelManifest>> waiting = answer.future();
    co_return co_await std::move(waiting);
}

MemoryInfo readMemoryInfo(const QString& meminfoPath) {
    QFile file(meminfoPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Multiline mode lets the anchors match at a line inside the text. At most 15 digits are
    // taken, so the later multiplication by 1024 stays within qint64.
    static const QRegularExpression line(QStringLiteral(R"(^MemTotal:\s+(\d{1,15})\s+kB\s*$)"),
                                         QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(file.read(65536)));
    if (!match.hasMatch()) return {};
    // The file counts in units of 1024 bytes: 16303428 kB gives 16694710272.
    return {match.captured(1).toLongLong() * 1024};
}

// Returns a reason in both cases, with a model only when one fits. The ratio scales each model's
// memory need: at 0.9 and 7.6 GiB, the built-in 8 GiB entry needs 7.2, so it fits and wins by rank
// over the 6 GiB one.
ModelChoice chooseModel(double ratio, const ModelManifest& manifest, MemoryInfo memory) {
    if (memory.totalBytes < 1) return {std::nullopt, QStringLiteral("память устройства неизвестна — только сервер")};
    QList<ModelSpec> candidates;
    for (const ModelSpec& spec : manifest.models)
        if (spec.enabled && !spec.loraFile && double(memory.totalBytes) >= double(spec.minRamBytes) * ratio)
            candidates.append(spec);
    // Highest rank first; the stable sort lets the manifest's order decide between equal ranks.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ModelSpec& a, const ModelSpec& b) { return a.rank > b.rank; });
    if (candidates.isEmpty()) return {std::nullopt, QStringLiteral("мало памяти для модели — только сервер")};
    return {candidates.front(),
            QStringLiteral("память %1 ГБ → %2")
                .arg(QString::number(double(memory.totalBytes) / 1073741824.0, 'f', 1), candidates.front().id)};
}

}  // namespace orvel::ondevice
