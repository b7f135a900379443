/*
 * Looks up and changes named settings held as rows of a data store, and moves those rows to and
 * from a tab-separated text file. Rows keep a text exactly as the file has it, so load and save
 * copy it unchanged, while value and setValue translate between that form and the plain text. One
 * marker row switches the whole store to escaped texts, so each lookup first finds out which form
 * applies.
 */
#include "business/till/till_settings.h"

#include "business/till/till_paths.h"
#include "business/till/till_text.h"
#include "client/globals.h"
#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"

#include <QDir>
#include <QFileInfo>

namespace bizcore {

QString tillPath(const QString& relative)
{
    if (gs_path.isEmpty())
        return rt::resolvePath(relative);
    QString r = relative;
    r.replace(u'\\', u'/');
    return rt::resolvePath(QDir(gs_path).filePath(r));
}

QString TillSettings::filePath() { return tillPath(QStringLiteral("PosSet.txt")); }

rt::DataStore& TillSettings::store()
{
    // Made on first use and kept in the global, so later calls get the same object.
    if (!gds_posset) {
        gds_posset = new rt::DataStore;
        gds_posset->setDataObject(QStringLiteral("dw_Pos_Set"));
    }
    return *gds_posset;
}

namespace {

// The file's texts are escaped when it carries the mark, as a row of its own.
bool escaped(const rt::DataStore& settings)
{
    // All rows are searched, since setValue appends the mark behind the existing settings.
    for (int r = 1; r <= settings.rowCount(); ++r)
        if (settings.getItemString(r, QStringLiteral("keyname")) == tilltext::kEscapedMark)
            return true;
    return false;
}

QString plain(const rt::DataStore& settings, int r, const char* column, bool isEscaped)
{
    const QString stored = settings.getItemString(r, QString::fromLatin1(column));
    return isEscaped ? tilltext::unescape(stored) : stored;
}

int findRow(const rt::DataStore& settings, const QString& name, bool isEscaped)
{
    for (int r = 1; r <= settings.rowCount(); ++r) {
        // The mark is no setting, so a lookup must not return it as one.
        if (isEscaped && settings.getItemString(r, QStringLiteral("keyname")) == tilltext::kEscapedMark)
            continue;
        if (plain(settings, r, "keyname", isEscaped).compare(name, Qt::CaseInsensitive) == 0)
            return r;
    }
    // Rows count from 1, which leaves 0 free to mean "not found".
    return 0;
}

} // namespace

QString TillSettings::value(const rt::DataStore& settings, const QString& name)
{
    const bool isEscaped = escaped(settings);
    const int r = findRow(settings, name, isEscaped);
    return r ? plain(settings, r, "keydata", isEscaped) : QString();
}

QString TillSettings::value(const QString& name) { return value(store(), name); }

void TillSettings::setValue(rt::DataStore& settings, const QString& name, const QString& value)
{
    bool isEscaped = escaped(settings);
    // A backslash alone does not trigger the change. Once it happens, old rows must be escaped
    // too: a plain "C:\new" becomes "C:\\new", or unescape would read its "\n" as a line break.
    if (!isEscaped && (tilltext::needsEscape(name) || tilltext::needsEscape(value))) {
        // The first text the plain form cannot carry: every row takes the
        // escaped form, and the mark is a row of its own.
        for (int r = 1; r <= settings.rowCount(); ++r)
            for (const char* c : {"keyname", "keydata"})
                settings.setItem(r, QString::fromLatin1(c),
                                 tilltext::escape(settings.getItemString(r, QString::fromLatin1(c))));
        const int mark = settings.insertRow(0);
        settings.setItem(mark, QStringLiteral("keyname"), tilltext::kEscapedMark);
        settings.setItem(mark, QStringLiteral("keydata"), QString());
        isEscaped = true;
    }
    // The lambda copies isEscaped, so it has to come after the conversion above has set it.
    auto stored = [isEscaped](const QString& v) { return isEscaped ? tilltext::escape(v) : v; };
    int r = findRow(settings, name, isEscaped);
    if (!r) {
        r = settings.insertRow(0);
        settings.setItem(r, QStringLiteral("keyname"), stored(name));
    }
    settings.setItem(r, QStringLiteral("keydata"), stored(value));
}

// Writes the rows as stored, without escaping here; a setting "A" of "1" becomes "A", a tab, "1"
// and CR LF.
bool TillSettings::save(const rt::DataStore& settings, QString* error, const QString& path)
{
    QString text;
    for (int r = 1; r <= settings.rowCount(); ++r)
        text += settings.getItemString(r, QStringLiteral("keyname")) + u'\t'
            + settings.getItemString(r, QStringLiteral("keydata")) + QStringLiteral("\r\n");
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !rt::writeTextFile(path, text)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool TillSettings::load(rt::DataStore& settings, const QString& path)
{
    // The rows go before the file is read, so a failed read leaves the store empty as well.
    settings.reset();
    if (!QFileInfo::exists(path))
        return true;
    bool ok = false;
    const QString text = rt::readTextFile(path, &ok);
    if (!ok)
        return false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The line end after the last row yields an empty piece, which must not become a row.
        if (line.isEmpty())
            continue;
        // Only the first tab separates; further ones stay in the value. A line without a tab is a
        // name with an empty value, so a bare "#escaped" still counts as the mark.
        const qsizetype tab = line.indexOf(u'\t');
        const int r = settings.insertRow(0);
        settings.setItem(r, QStringLiteral("keyname"), (tab < 0 ? line : line.left(tab)).toString());
        settings.setItem(r, QStringLiteral("keydata"), tab < 0 ? QString() : line.mid(tab + 1).toString());
    }
    return true;
}

// Reads the store in memory, so a value set there is seen before it is saved.
QString f_poskey(const QString& name) { return TillSettings::value(name); }

} // namespace bizcore
