#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/async/Clock.h"
#include "ondevice/runtime/LlmRuntime.h"

namespace orvel::data {
class ApiClient;
}

namespace orvel::ondevice {

// One model of the manifest.
struct ModelSpec {
    QString id;
    std::optional<QString> name;
    QString file;
    qint64 size = 0;
    QString sha256;
    qint64 minRamBytes = 0;
    qint64 rank = 0;
    PromptFormat format = PromptFormat::chatmlNoThink;
    std::optional<QString> loraFile;
    std::optional<QString> loraSha256;
    std::optional<qint64> loraSize;
    bool enabled = true;
    int ctx = 1024;
};

struct ModelManifest {
    QList<ModelSpec> models;
    qint64 version = 0;
};

// A manifest entry that breaks a rule: the message names the entry.
class ManifestFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 1 to 128 letters, digits, ".", "_" or "-", not starting with ".".
bool isSafeFileName(const QString& name);
bool isSha256Hex(const QString& text);

// Fails with ManifestFormatError or, for a missing key or a wrong type, nlohmann's type error.
ModelSpec parseModelSpec(const nlohmann::json& object);
ModelManifest parseModelManifest(const nlohmann::json& object);

const ModelManifest& builtInModelManifest();

// GET /brain/v1/models/manifest within `limitMs`: the fetched manifest when it has models and another
// version than `current`'s, else none; every failure and the time-out give none.
QCoro::Task<std::optional<ModelManifest>> fetchModelManifest(std::shared_ptr<data::ApiClient> client,
                                                             qint64 currentVersion, TimerFactory& timers,
                                                             qint64 limitMs = 5000);

struct MemoryInfo {
    qint64 totalBytes = 0;  // 0 when unknown
};

// The installed memory from /proc/meminfo; 0 when it cannot be read.
MemoryInfo readMemoryInfo(const QString& meminfoPath = QStringLiteral("/proc/meminfo"));

struct ModelChoice {
    std::optional<ModelSpec> spec;
    QString reason;
};

// The enabled model of highest rank that fits the memory (minimum × ratio); entries that need an
// adapter are never chosen, since the runtime loads one model file only.
ModelChoice chooseModel(double ratio, const ModelManifest& manifest, MemoryInfo memory);

}  // namespace orvel::ondevice
