// Layout text: parse, write, read back, describe and modify.
//
// The input is layout text; what follows its first NUL byte (or, without
// one, its last line) is also used as a modify command and as a describe
// request. Invariants checked (a breach aborts):
//   - what syntax() writes parses again and compares equal, and writing
//     that again gives the same text;
//   - a modify that reports an error leaves the layout as it was;
//   - a modify that succeeds leaves a layout whose syntax() reads back.

#include "runtime/dw/layout.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_layout", what, detail); }

// Writes the layout, reads it back and checks both agree.
void checkRoundTrip(const rt::Layout& layout, const char* stage)
{
    const QString text = layout.syntax();
    rt::SyntaxError error;
    const std::optional<rt::Layout> again = rt::Layout::parse(text, &error);
    if (!again)
        fail(stage, QStringLiteral("written syntax does not parse: ") + error.message() + u'\n' + text);
    if (!(*again == layout))
        fail(stage, QStringLiteral("written syntax reads back different:\n") + text);
    const QString second = again->syntax();
    if (second != text)
        fail(stage, QStringLiteral("syntax is not stable:\n") + text + QStringLiteral("\n---\n") + second);
}

void describeSome(const rt::Layout& layout, const QString& tail)
{
    QStringList paths = {
        QStringLiteral("RizaZarori.Syntax"),
        QStringLiteral("RizaZarori.Objects"),
        QStringLiteral("rizazarori.column.count"),
        QStringLiteral("RizaZarori.Table.Select"),
        QStringLiteral("RizaZarori.Table.Arguments"),
        QStringLiteral("RizaZarori.Header.Height"),
        QStringLiteral("RizaZarori.detail.color"),
        QStringLiteral("RizaZarori.Bands"),
        QStringLiteral("RizaZarori.Print.Margin.Left RizaZarori.Zoom"),
        QStringLiteral("#1.name #1.dbname #1.coltype #1.x"),
        QStringLiteral("evaluate('1+1', 1)"),
    };
    // The first few objects, by name and with common properties.
    int n = 0;
    for (const rt::LayoutObject& o : layout.objects()) {
        if (++n > 4)
            break;
        const QString name = o.name();
        for (const char* p : {"x", "band", "visible", "text", "expression", "font.face", "color", "id", "name"})
            paths << name + u'.' + QLatin1String(p);
    }
    for (int c = 1; c <= std::min(layout.columnCount(), 3); ++c)
        paths << layout.columnName(c) + QStringLiteral(".dbname ") + layout.columnName(c) + QStringLiteral(".values");
    if (!tail.isEmpty())
        paths << tail;
    for (const QString& p : paths)
        (void)layout.describe(p);
}

void modifyWith(const rt::Layout& layout, const QString& command)
{
    rt::Layout changed = layout;
    const QString answer = changed.modify(command);
    if (!answer.isEmpty()) {
        // A refused run must not change anything.
        if (!(changed == layout))
            fail("modify reported an error but changed the layout", command + QStringLiteral("\n") + answer);
        return;
    }
    checkRoundTrip(changed, "after modify");
    describeSome(changed, QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    QString tail;
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        text = QString::fromUtf8(bytes.left(nul));
        tail = QString::fromUtf8(bytes.mid(nul + 1));
    } else {
        text = QString::fromUtf8(bytes);
        tail = text.mid(text.lastIndexOf(u'\n') + 1).trimmed();
    }

    rt::SyntaxError error;
    const std::optional<rt::Layout> layout = rt::Layout::parse(text, &error);
    if (!layout) {
        (void)error.message();
        return 0;
    }
    checkRoundTrip(*layout, "after parse");
    describeSome(*layout, tail);

    if (!tail.isEmpty()) {
        modifyWith(*layout, tail);
        // An object statement taken as the tail becomes a create clause.
        modifyWith(*layout, QStringLiteral("create ") + tail);
    }
    if (!layout->objects().isEmpty()) {
        const QString first = layout->objects().first().name();
        modifyWith(*layout, QStringLiteral("destroy ") + first);
        if (!tail.isEmpty())
            modifyWith(*layout, first + QStringLiteral(".text=") + tail);
    }
    if (layout->columnCount() > 0)
        modifyWith(*layout, QStringLiteral("destroy column ") + layout->columnName(1));
    return 0;
}
