// Profile (ini) files: read every section and key the text seems to name,
// then write one key back and read again. Invariants checked (a breach
// aborts):
//   - a key that was written reads back as written;
//   - every other key reads as it did before the write;
//   - profileInt agrees with profileString on what is a whole number.

#include "runtime/core/profile.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_profile", what, detail); }

using Names = QList<QPair<QString, QString>>;

// Section and key names as the lines of the text spell them, plus a few
// that are missing; the reader decides which are real.
Names namesIn(const QString& text)
{
    Names out;
    QString section = QStringLiteral("Server");
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString t = raw.trimmed();
        if (t.startsWith(u'[')) {
            section = t.mid(1, t.indexOf(u']') - 1).trimmed();
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0)
            out.append({section, t.left(eq).trimmed()});
        if (out.size() >= 64)
            break;
    }
    out.append({QStringLiteral("Server"), QStringLiteral("ServerName")});
    out.append({QStringLiteral("NoSuchSection"), QStringLiteral("Key")});
    return out;
}

const QString kMissing = QStringLiteral("\x01missing");

QStringList readAll(const QString& file, const Names& names)
{
    QStringList values;
    for (const auto& [section, key] : names) {
        const QString v = rt::profileString(file, section, key, kMissing);
        values.append(v);
        bool whole = false;
        const int n = v.trimmed().toInt(&whole);
        const int got = rt::profileInt(file, section, key, -12345);
        if (whole && n != -12345 && got != n && v != kMissing)
            fail("profileInt disagrees with profileString", section + u'/' + key + u'=' + v);
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // What follows a NUL is the value to write; the rest is the file.
    QString value = QStringLiteral("新值 1");
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        value = QString::fromUtf8(bytes.mid(nul + 1)).trimmed();
        bytes.truncate(nul);
    }
    const QString file = fuzz::scratch().filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    const Names names = namesIn(text);
    const QStringList before = readAll(file, names);

    // Into a key the file has (the first one named), else a new one.
    const QPair<QString, QString> target = names.first();
    const int written = rt::setProfileString(file, target.first, target.second, value);
    if (written != 1 && written != -1)
        fail("setProfileString answered neither 1 nor -1", QString::number(written));
    const QStringList after = readAll(file, names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool same = names[i].first.compare(target.first, Qt::CaseInsensitive) == 0
            && names[i].second.compare(target.second, Qt::CaseInsensitive) == 0;
        if (same && written == 1) {
            if (after[i] != value)
                fail("a written key does not read back",
                     target.first + u'/' + target.second + u'=' + value + QStringLiteral(" read ") + after[i]);
        } else if (after[i] != before[i]) {
            fail("a key the write did not touch changed",
                 names[i].first + u'/' + names[i].second + QStringLiteral(": ") + before[i] + QStringLiteral(" -> ")
                     + after[i]);
        }
    }
    return 0;
}
