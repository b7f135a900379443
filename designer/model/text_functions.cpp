/*
 * Plain text and file helpers that share no state, so they can be called in any order. The
 * searches work with Qt's positions from 0 and convert where a result or argument counts from 1.
 * The file functions report failure by their return value alone and leave the old content in place
 * when they fail.
 */
#include "designer/model/text_functions.h"

#include <QFile>
#include <algorithm>
#include <QSaveFile>

QString f_sys_replace(const QString& source_string, const QString& replaced_string, const QString& replace_string)
{
    if (source_string.isEmpty())
        return source_string;
    if (replaced_string.isEmpty())
        return source_string;
    // Each search resumes behind the last match, not behind the inserted text, so a replacement
    // that contains the searched text cannot loop. Replacing "aa" by "b" in "aaa" gives "ba".
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = source_string.indexOf(replaced_string, from);
        if (p < 0)
            break;
        out += QStringView(source_string).mid(from, p - from);
        out += replace_string;
        from = p + replaced_string.size();
    }
    out += QStringView(source_string).mid(from);
    return out;
}

QString f_get_token(QString& source, const QString& separator)
{
    const qsizetype p = separator.isEmpty() ? -1 : source.indexOf(separator);
    if (p < 0) {
        const QString all = source;
        source = QStringLiteral("");
        return all;
    }
    const QString head = source.left(p);
    source = source.mid(p + 1);
    return head;
}

QString f_get_err(const QString& dwsyntax, const QString& errmessage)
{
    const qsizetype c = errmessage.indexOf(QStringLiteral("Column "));
    if (c < 0)
        return QString();
    const qsizetype colon = errmessage.indexOf(QStringLiteral(": "), c);
    if (colon < 0)
        return QString();
    bool ok = false;
    const long n = errmessage.mid(c + 7, colon - c - 7).toLong(&ok);
    if (!ok || n < 1)
        return QString();
    // S counts from 1 here; N of 100 or less quotes from the first character.
    const long s = n > 100 ? n - 100 : 1;
    const QString before = dwsyntax.mid(s - 1, std::max<long>(0, n - s - (n > 100 ? 1 : 0)));
    const QString after = dwsyntax.mid(n - 1, 100);
    return QStringLiteral("系统未能充分理解你的操作,以致发生以下误差:") + before + QChar(0x2192) + after
        + QStringLiteral("...建议你重新操作或退出重新编辑.");
}

bool f_sys_blobto_file(const QByteArray& sfilecontent, const QString& sfilename)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing file untouched.
    QSaveFile f(sfilename);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(sfilecontent) != sfilecontent.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

qint32 f_string_rightpos(const QString& as_string1, const QString& as_string2, qint32 al_start, bool ab_overendpos)
{
    if (al_start < 0)
        return 0;
    const qint64 length = as_string1.size();
    qint64 start = al_start == 0 || al_start > length ? length : al_start;
    // Cutting the text first turns the limit into a plain search from the right. For "bc" in
    // "abcabc" with al_start 5, the cut at 5 leaves "abcab" and gives 2; with ab_overendpos the
    // cut moves to 6 and gives 5.
    const qint64 cut = ab_overendpos ? start + as_string2.size() - 1 : start;
    const QString text = as_string1.left(std::max<qint64>(0, cut));
    if (as_string2.isEmpty() || text.size() < as_string2.size())
        return 0;
    const qsizetype last = text.lastIndexOf(as_string2);
    return last < 0 ? 0 : qint32(last + 1);
}

bool f_sys_fileto_blob(const QString& sfilename, QByteArray& sfilecontent)
{
    QFile f(sfilename);
    if (!f.exists())
        return false;
    // A file that cannot be read leaves the blob as it was and says so.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // readAll has no failure result of its own, so the error state is checked before the caller's
    // blob is replaced.
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    sfilecontent = bytes;
    return true;
}
