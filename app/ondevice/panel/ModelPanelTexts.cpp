#include "ondevice/panel/ModelPanelTexts.h"

#include <QRegularExpression>
#include <cmath>

#include "core/text/AppStrings.h"

namespace orvel::ondevice::model_panel {

QString sizeNumber(qint64 bytes) {
    return QString::number(double(bytes) / 1073741824.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString sizeText(qint64 bytes) { return sizeNumber(bytes) + uiText({u" ГБ", u" GB"}); }

QString displayName(const ModelSpec& spec) {
    if (spec.name) return *spec.name;
    static const QRegularExpression size(QStringLiteral(R"((\d+(?:\.\d+)?)b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = size.match(spec.id);
    return match.hasMatch() ? QStringLiteral("Orvel ") + match.captured(1) + QStringLiteral("B")
                            : QStringLiteral("Orvel");
}

QString stateWord(OnDeviceState state) {
    switch (state) {
        case OnDeviceState::serverOnly:
            return uiText({u"на сервере", u"on the server"});
        case OnDeviceState::needsDownload:
            return uiText({u"не скачан", u"not downloaded"});
        case OnDeviceState::downloading:
            return uiText({u"скачивается", u"downloading"});
        case OnDeviceState::loading:
            return uiText({u"загружается", u"loading"});
        case OnDeviceState::ready:
            return uiText({u"на этом компьютере", u"on this computer"});
        case OnDeviceState::failed:
            break;
    }
    return uiText({u"ошибка", u"error"});
}

QString errorText(const ModelFailure& failure) {
    if (failure.kind == ModelFailure::Kind::runtime)
        return uiText({u"Модель не запустилась на этом компьютере. Помощник работает через сервер.",
                       u"The model didn't start on this computer. The assistant works through the server."});
    if (failure.kind == ModelFailure::Kind::other)
        return uiText({u"Не получилось. Помощник работает через сервер.",
                       u"Didn't work. The assistant works through the server."});
    const QString& code = failure.code;
    if (code == QLatin1String("wifi_required"))
        return uiText({u"Нужен Wi\u2011Fi. По мобильному интернету модель не качаем.",
                       u"Wi\u2011Fi is required. We don't download the model over mobile data."});
    if (code == QLatin1String("wifi_lost"))
        return uiText({u"Wi\u2011Fi пропал — докачаем, когда он вернётся.",
                       u"Wi\u2011Fi dropped — we'll finish downloading when it's back."});
    if (code == QLatin1String("no_space"))
        return uiText({u"Мало места на этом компьютере.", u"Not enough space on this computer."});
    if (code == QLatin1String("checksum") || code == QLatin1String("size"))
        return uiText({u"Файл пришёл с ошибкой и удалён. Попробуйте ещё раз.",
                       u"The file arrived corrupted and was deleted. Please try again."});
    if (code == QLatin1String("insecure_url") || code == QLatin1String("http") || code == QLatin1String("unsupported"))
        return uiText({u"Сервер моделей пока не готов. Помощник работает через сервер.",
                       u"The model server isn't ready yet. The assistant works through the server."});
    if (code == QLatin1String("cancelled")) return uiText({u"Загрузка остановлена.", u"Download stopped."});
    return uiText({u"Не получилось скачать. Попробуйте позже.", u"Couldn't download. Please try again later."});
}

QString progressText(const std::optional<DownloadProgress>& progress) {
    if (!progress || progress->total <= 0) return uiText({u"Готовим загрузку…", u"Preparing download…"});
    if (progress->phase != QLatin1String("download")) return uiText({u"Проверяем файл…", u"Checking the file…"});
    const int percent = int(std::lround(double(progress->done) / double(progress->total) * 100.0));
    const QString done = sizeNumber(progress->done);
    const QString total = sizeNumber(progress->total);
    return uiText({u"%1 из %2 ГБ · %3 %", u"%1 of %2 GB · %3%"}).arg(done, total, QString::number(percent));
}

}  // namespace orvel::ondevice::model_panel
