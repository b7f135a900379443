// The XML row form of importString (<NewDataSet><Table><col>…</col>
// </Table>…), as the web data service sends it. Invariants checked (a
// breach aborts):
//   - an import that fails adds no row;
//   - rows that were imported, written back as XML rows and imported into a
//     fresh store, come back with the same values (times to the second).

#include "runtime/dw/datastore.h"

#include "fuzz/support.h"

#include <QByteArray>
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

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_xmlrows", what, detail); }

void create(rt::DataStore& ds)
{
    QString error;
    if (ds.create(QString::fromUtf8(kLayout), &error) != 1)
        fail("the layout does not create", error);
}

// Characters XML 1.0 cannot carry even as references (what a tab text
// import may give): such rows have no XML form to go back through.
bool xmlCanHold(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c) && !(i + 1 < s.size() && s.at(i + 1).isLowSurrogate()))
            return false;
        if (QChar::isLowSurrogate(c) && !(i > 0 && s.at(i - 1).isHighSurrogate()))
            return false;
    }
    return true;
}

// Line ends would be normalised by the reader unless written as references.
QString escaped(const QString& s)
{
    QString out = s.toHtmlEscaped();
    out.replace(u'\r', QStringLiteral("&#13;"));
    return out;
}

// The rows as the service writes them; a null is a missing element.
QString xmlRows(const rt::DataStore& ds)
{
    QString out = QStringLiteral("<NewDataSet>");
    for (int r = 1; r <= ds.rowCount(); ++r) {
        out += QStringLiteral("<Table>");
        for (int c = 1; c <= ds.columnCount(); ++c) {
            const rt::Value v = ds.getItem(r, c);
            if (v.isNull())
                continue;
            const QString name = ds.describe(QStringLiteral("#%1.name").arg(c));
            out += u'<' + name + u'>' + escaped(v.toString()) + QStringLiteral("</") + name + u'>';
        }
        out += QStringLiteral("</Table>");
    }
    return out + QStringLiteral("</NewDataSet>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    rt::DataStore ds;
    create(ds);
    ds.insertRow(0);
    const int n = ds.importString(text);
    if (ds.rowCount() != 1 + (n > 0 ? n : 0))
        fail("the row count does not match what the import reported", QString::number(n));
    if (n <= 0)
        return 0;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        for (int c = 1; c <= ds.columnCount(); ++c) {
            if (!xmlCanHold(ds.getItem(r, c).toString()))
                return 0;
        }
    }
    const QString written = xmlRows(ds);
    rt::DataStore again;
    create(again);
    const int back = again.importString(written);
    if (back != ds.rowCount())
        fail("written rows do not import again", QString::number(back) + u'\n' + written);
    for (int r = 1; r <= back; ++r) {
        for (int c = 1; c <= ds.columnCount(); ++c) {
            // Times are written to the second, as the service writes them.
            const rt::Value a = again.getItem(r, c), b = ds.getItem(r, c);
            if (b.isTemporal() ? a.toString() != b.toString() : !(a == b))
                fail("a value changed on the way through XML rows",
                     QStringLiteral("row %1 column %2: %3 / %4\n")
                             .arg(r)
                             .arg(c)
                             .arg(ds.getItem(r, c).debugString(), again.getItem(r, c).debugString())
                         + written);
        }
    }
    return 0;
}
