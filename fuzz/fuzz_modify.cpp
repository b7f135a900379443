// Layout text through modify runs: each input line is one modify command,
// applied in turn to a fixed bill list. Invariants checked (a breach
// aborts):
//   - a refused command leaves the layout as it was;
//   - after an accepted one the layout writes text that reads back equal;
//   - describe answers for every object the layout lists, by name.

#include "runtime/dw/layout.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

// The input is replayed as a short series of modify commands on one layout, so accepted changes
// pile up and later commands meet what earlier ones made. The text modify() returns decides what
// is checked: if it is not empty, the layout must equal the copy taken just before; if it is
// empty, check() writes the layout, parses it back and describes its objects.
const char* kBase = R"dw(
release 1;
rizazarori(units=0 processing=1 color=1073741824 print.paper.size=9 print.margin.top=96 print.margin.left=110)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=72 color="536870912")
footer(height=0 color="536870912")
table(column=(type=char(20) updatewhereclause=yes key=yes name=billno dbname="T_Bill.BillNO")
 column=(type=decimal(2) updatewhereclause=yes name=billmoney dbname="T_Bill.BillMoney")
 column=(type=char(40) updatewhereclause=yes name=rem dbname="T_Bill.Rem")
 retrieve="SELECT BillNO, BillMoney, Rem FROM T_Bill WHERE NYear = :al_year ORDER BY BillNO"
 update="T_Bill" updatewhere=0 updatekeyinplace=no arguments=(("al_year", number)))
text(name=billno_t visible="1" band=header alignment="2" text="单号" border="0" color="33554432" x="9" y="8" height="64" width="370" font.face="宋体" font.height="-10" font.weight="400" background.mode="1" background.color="553648127")
column(name=billno visible="1" band=detail id=1 alignment="0" tabsequence=10 border="0" color="33554432" x="9" y="4" height="68" width="370" format="[general]" edit.limit=20 font.face="宋体" font.height="-10")
column(name=billmoney visible="1" band=detail id=2 alignment="1" tabsequence=20 border="0" color="33554432" x="389" y="4" height="68" width="300" format="########0.00" font.face="宋体" font.height="-10")
compute(name=s_billmoney visible="1" band=summary alignment="1" expression="sum(billmoney for all)" format="########0.00" x="389" y="4" height="64" width="300" font.face="宋体" font.height="-10")
)dw";

// Callers rely on this not returning: check() dereferences the parsed layout right after the test
// that calls it.
[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_modify", what, detail); }

// The command serves only to show in a failure message what led to this layout.
void check(const rt::Layout& layout, const QString& command)
{
    const QString text = layout.syntax();
    rt::SyntaxError error;
    const std::optional<rt::Layout> again = rt::Layout::parse(text, &error);
    if (!again)
        fail("written syntax does not parse", command + u'\n' + error.message() + u'\n' + text);
    if (!(*again == layout))
        fail("written syntax reads back different", command + u'\n' + text);
    // At most 32 objects are looked up, which bounds the work when commands keep adding them.
    int n = 0;
    for (const rt::LayoutObject& o : layout.objects()) {
        if (++n > 32)
            break;
        // The name becomes part of a describe path, where dots separate the parts and spaces
        // separate requests, so only plain identifiers are tried.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(o.name()).hasMatch())
            continue;
        if (layout.describe(o.name() + QStringLiteral(".name")) != o.name())
            fail("describe does not know an object the layout lists", command + u'\n' + o.name());
    }
    (void)layout.describe(QStringLiteral("rizazarori.objects rizazarori.column.count rizazarori.bands"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Parsed once and kept for all inputs; without a base there is nothing to test, so a failure
    // aborts.
    static const std::optional<rt::Layout> base = rt::Layout::parse(QString::fromUtf8(kBase));
    if (!base)
        std::abort();
    // Each input starts from its own copy, so a result does not depend on the inputs run before
    // it.
    rt::Layout layout = *base;
    // split() keeps empty parts, so blank lines are run as commands too and count towards the
    // limit of 16.
    const QStringList commands = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    int n = 0;
    for (const QString& command : commands) {
        if (++n > 16)
            break;
        const rt::Layout before = layout;
        const QString answer = layout.modify(command);
        if (!answer.isEmpty()) {
            if (!(layout == before))
                fail("modify reported an error but changed the layout", command + u'\n' + answer);
            // The layout was just found equal to its earlier state, so the next command can go on
            // from it without another round trip.
            continue;
        }
        check(layout, command);
    }
    return 0;
}
