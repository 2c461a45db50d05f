/*
 * Turns launch at login on and off by writing or removing a desktop entry, and reads the entry
 * back to tell whether it starts this program. The Exec line has two layers: arguments are quoted
 * first, then the whole value is escaped as a desktop entry string. execValue() applies them in
 * that order and execArguments() undoes them in reverse, so a change to one needs its match in the
 * other. The file is the only state; each call looks at it afresh.
 */
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "HostLog.h"

namespace orvel::host {

namespace {

constexpr qint64 kMaxEntrySize = 64 * 1024;

// Characters the value of a desktop entry key escapes with a backslash.
QString escapeValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // The second character is consumed along with the backslash, so an escaped backslash
        // followed by "n" yields those two characters and not a line break.
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + QString(next);
    }
    return out;
}

// One argument of an Exec line, always quoted; a literal "%" is written "%%".
QString quoteArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
        // Field codes begin with "%" in an Exec line, so a folder "50%" must be written as "50%%".
        if (c == QLatin1Char('%')) out += QLatin1Char('%');
    }
    return out + QLatin1Char('"');
}

// The value of `key` in the [Desktop Entry] group, or none.
std::optional<QString> entryValue(const QString& text, const QString& key) {
    bool inGroup = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other group header ends the search area, so an Exec key of a desktop action is
            // not mistaken for the entry's own.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first match wins. The whole name is compared, so "#Exec" and localized keys such as
        // "Name[de]" do not match the plain key.
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

}  // namespace

XdgAutostart::XdgAutostart(QString configHome, QString program)
    : configHome_(std::move(configHome)), program_(std::move(program)) {}

QString XdgAutostart::entryPath() const {
    return QDir(configHome_).filePath(QStringLiteral("autostart/orvel.desktop"));
}

QString XdgAutostart::execValue(const QString& program) {
    // For /opt/a$b quoting gives "/opt/a\$b", and escaping then doubles the backslash to
    // "/opt/a\\$b".
    return escapeValue(quoteArgument(program) + QStringLiteral(" --minimized"));
}

QStringList XdgAutostart::execArguments(const QString& value) {
    const QString line = unescapeValue(value);
    QStringList arguments;
    QString current;
    // Kept apart from `current` so that an empty pair of quotes still counts as an argument.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                // Within quotes a backslash makes the next character literal, so an escaped quote
                // does not end the argument.
                current += line.at(++i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // A quote left open makes the whole line malformed, and no part of it is returned.
    if (quoted) return {};
    if (inArgument) arguments << current;
    for (QString& argument : arguments) argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

bool XdgAutostart::setEnabled(bool enabled) {
    const QString path = entryPath();
    if (!enabled) {
        // An entry that does not exist already counts as disabled, so turning off twice succeeds.
        const bool removed = !QFileInfo::exists(path) || QFile::remove(path);
        if (!removed) qCWarning(lcHost) << "autostart entry cannot be removed";
        return removed;
    }
    if (program_.isEmpty() || !QDir().mkpath(QFileInfo(path).path())) return false;
    // QSaveFile writes to a temporary file and replaces the entry on commit, so a failure leaves
    // the former entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvel\nExec=") + execValue(program_) +
                         QStringLiteral("\nTerminal=false\n");
    file.write(text.toUtf8());
    // commit() also fails when an earlier write did, so this one result covers both.
    const bool written = file.commit();
    if (!written) qCWarning(lcHost) << "autostart entry cannot be written";
    return written;
}

bool XdgAutostart::isEnabled() {
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxEntrySize) return false;
    const QString text = QString::fromUtf8(file.readAll());
    // Hidden=true means the entry is to be treated as if it were deleted, even though the file
    // exists.
    if (entryValue(text, QStringLiteral("Hidden")) == QStringLiteral("true")) return false;
    const std::optional<QString> exec = entryValue(text, QStringLiteral("Exec"));
    if (!exec) return false;
    const QStringList arguments = execArguments(*exec);
    if (arguments.isEmpty() || program_.isEmpty()) return false;
    if (arguments.first() == program_) return true;
    // Different paths can name the same program through symbolic links, so resolved paths are
    // compared. A missing file resolves to an empty path, which must not count as a match.
    const QString named = QFileInfo(arguments.first()).canonicalFilePath();
    return !named.isEmpty() && named == QFileInfo(program_).canonicalFilePath();
}

}  // namespace orvel::host
