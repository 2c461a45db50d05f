#pragma once

#include <QString>
#include <optional>

#include "core/text/TextTypes.h"
#include "ondevice/controller/OnDeviceModelController.h"

namespace orvel::ondevice::model_panel {

// "1,2 ГБ" / "1,2 GB": GiB with one decimal and a comma in both languages.
QString sizeText(qint64 bytes);
QString sizeNumber(qint64 bytes);
// The model entry's name, else "Orvel " + the size in the id ("2b" → "Orvel 2B"), else "Orvel".
QString displayName(const ModelSpec& spec);
QString stateWord(OnDeviceState state);
QString errorText(const ModelFailure& failure);
// Why a model whose digest is not known is not downloaded, and what to do instead.
QString noDigestNote(const ModelSpec& spec);
// The line under the progress bar.
QString progressText(const std::optional<DownloadProgress>& progress);

}  // namespace orvel::ondevice::model_panel
