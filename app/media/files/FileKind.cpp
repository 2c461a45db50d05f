/*
 * Sorts an attachment into one kind and gives that kind a label, a colour and an icon. The
 * attachment's declared kind is asked first and the extension of its name second. The three
 * look-ups then work from the kind, plus the app language or the theme, and keep no state, so they
 * can be called in any order.
 */
#include "media/files/FileKind.h"

#include <QStringList>

#include "core/text/AppStrings.h"
#include "design/theme/ColorTokens.h"

namespace orvel::media {

// The declared kind wins over the name: a "voice" attachment called note.pdf is audio. With
// another declared kind the extension decides, so the extension "xlsx" gives excel.
FileKind attachmentFileKind(const data::Attachment& attachment) {
    if (attachment.kind == u"photo") return FileKind::photo;
    if (attachment.kind == u"video") return FileKind::video;
    if (attachment.kind == u"voice") return FileKind::audio;
    struct Group {
        QStringList extensions;
        FileKind kind;
    };
    // Built once, on the first call. The first group that holds the extension wins; no extension
    // is listed twice, so the order of the groups doesn't matter until one is. The entries are
    // lower case and contains() compares case-sensitively, so the extension must arrive in lower
    // case and without its dot to match.
    static const Group groups[] = {
        {{"pdf"}, FileKind::pdf},
        {{"doc", "docx", "rtf", "odt", "pages"}, FileKind::word},
        {{"xls", "xlsx", "xlsm", "ods", "numbers"}, FileKind::excel},
        {{"ppt", "pptx", "odp", "key"}, FileKind::slides},
        {{"txt", "md", "log", "json", "xml", "yaml", "yml", "ini"}, FileKind::text},
        {{"csv", "tsv"}, FileKind::table},
        {{"zip", "rar", "7z", "tar", "gz", "tgz", "bz2", "xz"}, FileKind::archive},
        {{"mp3", "m4a", "aac", "ogg", "opus", "wav", "flac"}, FileKind::audio},
        {{"mp4", "mov", "webm", "mkv", "avi"}, FileKind::video},
        {{"jpg", "jpeg", "png", "webp", "gif", "heic", "bmp"}, FileKind::photo},
        {{"exe", "msi", "bat", "cmd", "apk", "dmg", "ps1", "vbs", "js", "scr", "lnk", "jar"}, FileKind::app},
    };
    const QString extension = data::fileExtensionOf(attachment.name);
    if (extension.isEmpty()) return FileKind::other;
    for (const Group& g : groups)
        if (g.extensions.contains(extension)) return g.kind;
    return FileKind::other;
}

QString fileKindLabel(FileKind kind) {
    // Read on each call, so a label fetched before a language switch stays in the old language
    // until it is asked for again.
    const bool en = AppStrings::current().language() == TextLanguage::En;
    auto pick = [en](const char* ru, const char* english) {
        return en ? QString::fromUtf8(english) : QString::fromUtf8(ru);
    };
    switch (kind) {
        case FileKind::photo:
            return pick("Фото", "Photo");
        case FileKind::video:
            return pick("Видео", "Video");
        case FileKind::audio:
            return pick("Аудио", "Audio");
        case FileKind::pdf:
            return QStringLiteral("PDF");
        case FileKind::word:
            return pick("Документ Word", "Word document");
        case FileKind::excel:
            return pick("Таблица Excel", "Excel spreadsheet");
        case FileKind::slides:
            return pick("Презентация", "Presentation");
        case FileKind::text:
            return pick("Текст", "Text");
        case FileKind::table:
            return pick("Таблица CSV", "CSV table");
        case FileKind::archive:
            return pick("Архив", "Archive");
        case FileKind::app:
            return pick("Программа", "Program");
        case FileKind::other:
            // There is no default case, so a compiler that warns about unhandled enumerators can
            // point out a newly added kind here.
            break;
    }
    return pick("Файл", "File");
}

QColor fileKindColor(FileKind kind, design::OrvelThemeKind theme) {
    const design::ColorTokens& c = design::colorTokensFor(theme);
    switch (kind) {
        case FileKind::pdf:
        case FileKind::app:
            return c.danger;
        case FileKind::word:
            return c.violetInk;
        case FileKind::excel:
        case FileKind::table:
            return c.success;
        case FileKind::slides:
            return c.warning;
        // Photo, video, audio, text, archive and other share the accent colour, and a newly added
        // kind would silently join them.
        default:
            return c.accent;
    }
}

QString fileKindIcon(FileKind kind) {
    switch (kind) {
        case FileKind::photo:
            return QStringLiteral("card");
        case FileKind::video:
            return QStringLiteral("video");
        case FileKind::audio:
            return QStringLiteral("vol");
        case FileKind::archive:
            return QStringLiteral("bag");
        case FileKind::app:
            return QStringLiteral("alert");
        case FileKind::table:
        case FileKind::excel:
            return QStringLiteral("receipt");
        // Pdf, word, slides, text and other get the plain file glyph.
        default:
            return QStringLiteral("file");
    }
}

}  // namespace orvel::media
