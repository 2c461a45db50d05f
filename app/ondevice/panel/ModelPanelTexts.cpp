/*
 * Turns model sizes, states, failures and progress into the short Russian or English texts of the
 * model panel. These functions keep no state and do no I/O; each picks a pair of texts and uiText
 * gives the one to show. The failure texts depend on the codes that DownloadError carries, so a
 * new code there gets a general text until it is given a branch here. Sizes go through sizeNumber,
 * which keeps the figures in notes and progress alike.
 */
#include "ondevice/panel/ModelPanelTexts.h"

#include <QRegularExpression>
#include <cmath>

#include "core/text/AppStrings.h"

namespace orvel::ondevice::model_panel {

// Counts in units of 1073741824 bytes with one decimal, so 1610612736 gives "1,5". QString::number
// writes a point whatever the locale, and the comma replaces it in both languages.
QString sizeNumber(qint64 bytes) {
    return QString::number(double(bytes) / 1073741824.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString sizeText(qint64 bytes) { return sizeNumber(bytes) + uiText({u" ГБ", u" GB"}); }

QString displayName(const ModelSpec& spec) {
    if (spec.name) return *spec.name;
    // Without a name, the first number directly followed by "b" or "B" in the id is used:
    // "x-q4-1.5b" gives "Orvel 1.5B", as the 4 has no "b" after it. An id with no such number
    // gives plain "Orvel".
    static const QRegularExpression size(QStringLiteral(R"((\d+(?:\.\d+)?)b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = size.match(spec.id);
    return match.hasMatch() ? QStringLiteral("Orvel ") + match.captured(1) + QStringLiteral("B")
                            : QStringLiteral("Orvel");
}

QString stateWord(OnDeviceState state) {
    // There is no default case, so compilers can warn when a new state is not handled. The failed
    // state leaves the switch and shares the last return with any unlisted value.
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

// The order of the tests matters: the kind of failure comes first, then whether it came from an
// import, and only then the code, because one code can need different words in each case.
QString errorText(const ModelFailure& failure) {
    const QString& code = failure.code;
    if (failure.kind == ModelFailure::Kind::runtime) {
        if (code == QLatin1String("crashed"))
            return uiText({u"Модель несколько раз остановилась с ошибкой. Помощник работает через сервер.",
                           u"The model stopped with an error several times. The assistant works through the server."});
        return uiText({u"Модель не запустилась на этом компьютере. Помощник работает через сервер.",
                       u"The model didn't start on this computer. The assistant works through the server."});
    }
    if (failure.kind == ModelFailure::Kind::other)
        return uiText({u"Не получилось. Помощник работает через сервер.",
                       u"Didn't work. The assistant works through the server."});
    // In an import "size" and "checksum" mean the user picked another model, while in a download
    // they mean the file arrived damaged. This branch always returns, so the texts below are never
    // shown for an import.
    if (failure.fromImport) {
        if (code == QLatin1String("cancelled"))
            return uiText({u"Копирование остановлено — ничего не сохранено.", u"Copying stopped — nothing was kept."});
        if (code == QLatin1String("no_space"))
            return uiText({u"Мало места на этом компьютере — ничего не сохранено.",
                           u"Not enough space on this computer — nothing was kept."});
        if (code == QLatin1String("source_lost"))
            return uiText({u"Файл пропал во время копирования — ничего не сохранено.",
                           u"The file disappeared while copying — nothing was kept."});
        if (code == QLatin1String("size"))
            return uiText(
                {u"Размер файла не тот — это другая модель.", u"The file's size is wrong — it's another model."});
        if (code == QLatin1String("checksum"))
            return uiText({u"Контрольная сумма не совпала — это другая модель. Ничего не сохранено.",
                           u"The checksum doesn't match — it's another model. Nothing was kept."});
        if (code == QLatin1String("not_model"))
            return uiText({u"Этот файл не подошёл: модель не открылась или не ответила. Ничего не сохранено.",
                           u"This file didn't work: the model didn't open or answer. Nothing was kept."});
        return uiText(
            {u"Не получилось скопировать файл. Попробуйте ещё раз.", u"Couldn't copy the file. Please try again."});
    }
    // Comes from checkRecordedDigest, which has already deleted the file, so the user is asked to
    // choose it again.
    if (code == QLatin1String("changed"))
        return uiText({u"Файл модели изменился после установки и удалён. Выберите его снова.",
                       u"The model file changed after it was installed and was deleted. Choose it again."});
    if (code == QLatin1String("no_digest"))
        return uiText({u"Сервер Orvel пока не назвал контрольную сумму модели — скачать её нельзя.",
                       u"The Orvel server hasn't named the model's checksum yet — it can't be downloaded."});
    if (code == QLatin1String("wifi_required"))
        return uiText({u"Нужен Wi\u2011Fi. По мобильному интернету модель не качаем.",
                       u"Wi\u2011Fi is required. We don't download the model over mobile data."});
    // The promise to finish later holds because the part file is kept after this code.
    if (code == QLatin1String("wifi_lost"))
        return uiText({u"Wi\u2011Fi пропал — докачаем, когда он вернётся.",
                       u"Wi\u2011Fi dropped — we'll finish downloading when it's back."});
    if (code == QLatin1String("no_space"))
        return uiText({u"Мало места на этом компьютере.", u"Not enough space on this computer."});
    // Both codes are thrown after the part file has been removed, so a new try starts from the
    // first byte.
    if (code == QLatin1String("checksum") || code == QLatin1String("size"))
        return uiText({u"Файл пришёл с ошибкой и удалён. Попробуйте ещё раз.",
                       u"The file arrived corrupted and was deleted. Please try again."});
    if (code == QLatin1String("insecure_url") || code == QLatin1String("http") || code == QLatin1String("unsupported"))
        return uiText({u"Сервер моделей пока не готов. Помощник работает через сервер.",
                       u"The model server isn't ready yet. The assistant works through the server."});
    if (code == QLatin1String("cancelled")) return uiText({u"Загрузка остановлена.", u"Download stopped."});
    return uiText({u"Не получилось скачать. Попробуйте позже.", u"Couldn't download. Please try again later."});
}

QString noDigestNote(const ModelSpec& spec) {
    // Both values are given to one arg call, which fills the places in a single pass; a file name
    // that itself contains "%2" is left as it is.
    return uiText({u"Сервер Orvel пока не назвал контрольную сумму этой модели, поэтому скачать её нельзя. Выберите "
                   u"файл %1 (%2) на этом компьютере или перетащите его в окно Orvel.",
                   u"The Orvel server hasn't named this model's checksum yet, so it can't be downloaded. Choose the "
                   u"file %1 (%2) on this computer or drop it onto the Orvel window."})
        .arg(spec.file, sizeText(spec.size));
}

QString progressText(const std::optional<DownloadProgress>& progress) {
    // A total of zero or less also stops here, which keeps the division below from dividing by
    // zero.
    if (!progress || progress->total <= 0) return uiText({u"Готовим загрузку…", u"Preparing download…"});
    // Any phase other than "download" gets this text, so the closing "done" report shows it too.
    if (progress->phase != QLatin1String("download")) return uiText({u"Проверяем файл…", u"Checking the file…"});
    // Rounded to the nearest whole, so 995 of 1000 already shows 100. For 536870912 of 2147483648
    // bytes the English text reads "0,5 of 2,0 GB · 25%".
    const int percent = int(std::lround(double(progress->done) / double(progress->total) * 100.0));
    const QString done = sizeNumber(progress->done);
    const QString total = sizeNumber(progress->total);
    return uiText({u"%1 из %2 ГБ · %3 %", u"%1 of %2 GB · %3%"}).arg(done, total, QString::number(percent));
}

}  // namespace orvel::ondevice::model_panel
