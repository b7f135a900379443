// Tab-separated import: importString, and importFile on the same bytes
// written to a file (BOMs, GB18030 and UTF-16 decoded as files are).
// Invariants checked (a breach aborts):
//   - an import that fails adds no row;
//   - importFile of the bytes agrees with importString of their decoding;
//   - rows that were imported, written back as tab text and imported into
//     a fresh store, come back with the same values (times and dates as
//     the text writes them) and write the same text again.

#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace {

// Every column type the import converts to.
const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1)
header(height=80)
detail(height=80)
summary(height=80)
table(column=(type=long name=iid dbname="iid")
 column=(type=char(10) name=code dbname="code")
 column=(type=decimal(2) name=price dbname="price")
 column=(type=number name=rate dbname="rate")
 column=(type=datetime name=ndate dbname="ndate")
 column=(type=date name=day dbname="day")
 column=(type=time name=at dbname="at")
 column=(type=char(255) name=rem dbname="rem"))
compute(name=c_total band=summary expression="sum(price for all)" x="9" y="4" height="68" width="300")
)dw";

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_import", what, detail); }

void create(rt::DataStore& ds)
{
    QString error;
    if (ds.create(QString::fromUtf8(kLayout), &error) != 1)
        fail("the layout does not create", error);
}

// One row to start with, so that a failed import shows it added nothing.
int importInto(rt::DataStore& ds, const QString& text)
{
    create(ds);
    ds.insertRow(0);
    const int n = ds.importString(text);
    const int expected = 1 + (n > 0 ? n : 0);
    if (ds.rowCount() != expected)
        fail("the row count does not match what the import reported",
             QString::number(n) + u' ' + QString::number(ds.rowCount()));
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool decoded = false;
    const QString text = rt::decodeText(bytes, &decoded);

    rt::DataStore ds;
    const int n = importInto(ds, decoded ? text : QString::fromUtf8(bytes));

    if (decoded) {
        const QString path = fuzz::scratch().filePath(QStringLiteral("import.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
        f.close();
        rt::DataStore fromFile;
        create(fromFile);
        const int m = fromFile.importFile(path);
        if (m != n)
            fail("importFile and importString disagree", QString::number(m) + u' ' + QString::number(n));
    }

    if (n <= 0)
        return 0;
    // Skip the starting row: it is written back too.
    const QString written = ds.exportText(false);
    rt::DataStore again;
    create(again);
    const int back = again.importString(written);
    if (back != n + 1)
        fail("written rows do not import again",
             QString::number(back) + QStringLiteral(" of ") + QString::number(n + 1) + u'\n' + written);
    // Tab text carries times to the second: a fraction read from the
    // input is not written back, so those compare by what is written.
    if (again.exportText(false) != written)
        fail("written rows write back different", written + QStringLiteral("\n---\n") + again.exportText(false));
    for (int r = 1; r <= back; ++r) {
        for (int c = 1; c <= ds.columnCount(); ++c) {
            if (ds.getItem(r, c).isTemporal())
                continue;
            if (!(again.getItem(r, c) == ds.getItem(r, c)))
                fail("a value changed on the way through tab text",
                     QStringLiteral("row %1 column %2: %3 / %4\n")
                             .arg(r)
                             .arg(c)
                             .arg(ds.getItem(r, c).debugString(), again.getItem(r, c).debugString())
                         + written);
        }
    }
    (void)ds.getItem(1, QStringLiteral("c_total"));
    return 0;
}
