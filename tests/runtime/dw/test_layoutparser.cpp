/*
 * Exercises the reader and writer of layout text, and the helpers that cut and splice that text
 * without parsing it. Most tests put a statement behind a shared heading, parse the whole, and
 * look at the layout or at what it writes back. The rewriting tests work on written text and parse
 * the result again, so they rely on the order and spacing the writer uses. Tests of unreadable
 * text call the parser themselves, because the shared helper ends the run on an error. No state
 * passes between tests.
 */
#include "runtime/dw/layout.h"
#include "runtime/dw/textrewrite.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using rt::Layout;

namespace {

// Reads from the source tree through a path the build defines, and ends the run when the file is
// missing. The file is opened without text mode, so its line endings arrive unchanged.
QString fixture(const QString& name)
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/runtime/dw/layouts/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

// For text that must parse; a failure ends the run with the parser's message.
Layout parsed(const QString& text)
{
    rt::SyntaxError e;
    const std::optional<Layout> l = Layout::parse(text, &e);
    if (!l)
        qFatal("layout does not parse: %s", qPrintable(e.message()));
    return *l;
}

// Ends in a line break, so a statement can be appended directly. It defines billno as column 1 and
// billmoney as column 2, the numbers that id= in the appended statements refers to.
const QString kHead = QStringLiteral(
    "release 1;\n"
    "rizazarori(units=0 processing=0)\n"
    "detail(height=76)\n"
    "table(column=(type=char(20) name=billno dbname=\"T_Bill.BillNO\") "
    "column=(type=decimal(2) name=billmoney dbname=\"T_Bill.BillMoney\") retrieve=\"SELECT BillNO, BillMoney FROM T_Bill\")\n");

} // namespace

class TestLayoutParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected values are those of the fixture, so a change to that file has to be followed
    // here.
    void readsEveryEntryOfTheExample()
    {
        const Layout l = parsed(fixture(QStringLiteral("bill_list.dwo")));
        QCOMPARE(l.release(), QStringLiteral("1"));
        QCOMPARE(l.root().value(u"processing"), QStringLiteral("1"));
        QCOMPARE(l.root().value(u"PRINT.MARGIN.LEFT"), QStringLiteral("110"));
        QCOMPARE(l.bands().size(), 4);
        QCOMPARE(l.band(u"summary")->attrs.value(u"height"), QStringLiteral("72"));
        QCOMPARE(l.columnCount(), 3);
        // Column numbers count from 1 while columns() is indexed from 0: columnName(1) and
        // columns()[0] are the same column.
        QCOMPARE(l.columnName(1), QStringLiteral("billno"));
        QCOMPARE(l.columnType(2), QStringLiteral("decimal(2)"));
        QCOMPARE(l.columns()[0].value(u"key"), QStringLiteral("yes"));
        QCOMPARE(l.columns()[1].value(u"dbname"), QStringLiteral("T_Bill.BillMoney"));
        QCOMPARE(l.columnNumber(u"BILLMONEY"), 2);
        // The statement text keeps its :al_year placeholder; the argument's name and type are read
        // separately below.
        QCOMPARE(l.retrieveText(),
                 QStringLiteral("SELECT BillNO, BillMoney, Rem FROM T_Bill WHERE NYear = :al_year ORDER BY BillNO"));
        QCOMPARE(l.table().value(u"update"), QStringLiteral("T_Bill"));
        QCOMPARE(l.table().value(u"updatewhere"), QStringLiteral("0"));
        QCOMPARE(l.arguments().size(), 1);
        QCOMPARE(l.arguments()[0].name, QStringLiteral("al_year"));
        QCOMPARE(l.arguments()[0].type, QStringLiteral("number"));
        QCOMPARE(l.objects().size(), 4);
        QCOMPARE(l.objects()[0].kind, QStringLiteral("text"));
        QCOMPARE(l.objects()[0].attrs.value(u"text"), QStringLiteral("单号"));
        QCOMPARE(l.objects()[0].band(), QStringLiteral("header"));
        QCOMPARE(l.objects()[2].columnId(), 2);
        QCOMPARE(l.columnObject(1)->name(), QStringLiteral("billno"));
        // The table has three columns, but no object shows the third, so the lookup gives null.
        QVERIFY(!l.columnObject(3));
        QCOMPARE(l.object(u"S_BillMoney")->attrs.value(u"expression"), QStringLiteral("sum(billmoney for all)"));
    }

    // The statements mix single quotes, double quotes and bare values on purpose, since the writer
    // must carry all three.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("example") << fixture(QStringLiteral("bill_list.dwo"));
        QTest::newRow("text") << kHead
                + "text(band=header text='合计' x='9' y=\"8\" width=100 height=60 font.face='宋体' font.height='-9' font.weight='700' font.italic='1' font.underline='0' font.strikethrough='0' font.charset='134' font.family='0' font.pitch='2' background.mode='1' background.color='553648127' name=t_1)";
        // The protect value holds a ~t, which is read as a tab and has to be written as an escape
        // again.
        QTest::newRow("column") << kHead
                + "column(name=billmoney band=detail id=2 alignment='1' tabsequence=20 format=\"########0.00\" edit.limit=20 edit.case=any edit.autoselect=yes edit.autohscroll=yes editmask.mask=\"###,###.00\" ddlb.case=any ddlb.allowedit=yes protect=\"0~tif(billmoney > 0, 1, 0)\" x=1 y=2 width=3 height=4)";
        // Single quotes stand unescaped inside a double-quoted value, so quoting on output has to
        // suit the content.
        QTest::newRow("compute") << kHead
                + "compute(name=c_page band=footer expression=\"'共 ' + pageCount() + ' 页 第 ' + page() + ' 页'\" format='[general]' x=1 y=2 width=3 height=4)";
        QTest::newRow("line") << kHead
                + "line(name=l_1 band=header x1='0' y1='70' x2='3000' y2='70' pen.style='0' pen.width='5' pen.color='0' background.mode='2' background.color='12632256')";
        QTest::newRow("rectangle") << kHead
                + "rectangle(name=r_1 band=detail x='1' y='2' height='3' width='4' brush.hatch='6' brush.color='16777215' pen.style='0' pen.width='5' pen.color='0' background.mode='2' background.color='16777215')";
        QTest::newRow("roundrectangle") << kHead
                + "roundrectangle(name=rr band=detail ellipseheight='36' ellipsewidth='41' x='1' y='2' height='3' width='4' brush.hatch='6')";
        QTest::newRow("ellipse") << kHead
                + "ellipse(name=e band=detail x='1' y='2' height='3' width='4' brush.hatch='7' brush.color='553648127')";
        QTest::newRow("bitmap") << kHead
                + "bitmap(name=p_logo band=header filename='Image\\logo.jpg' invert='0' x=1 y=2 width=3 height=4)";
        QTest::newRow("report") << kHead
                + "report(name=dw_1 band=detail dataobject=\"dw_print_001\" x=1 y=2 width=3 height=4 height.autosize=yes)";
        QTest::newRow("groupbox") << kHead
                + "groupbox(name=gb_1 band=detail text='none' border='2' x=1 y=2 width=3 height=4)";
        QTest::newRow("button") << kHead
                + "button(name=cb_1 band=detail text='按钮' action='0' vtextalign='0' htextalign='0' x=1 y=2 width=3 height=4)";
        QTest::newRow("carried graph") << kHead
                + "graph(name=gr_1 band=detail graphtype=\"3\" series=\"billmoney\" title=\"(None)\" x=1 y=2 width=3 height=4)";
        QTest::newRow("group") << kHead
                + "group(level=1 header.height=40 trailer.height=30 by=(\"billno\" \"billmoney\") header.color='536870912' trailer.color='536870912'  sort=\"billno A billmoney D\" newpage=yes )";
        // Level 2 appears without a level 1 and is still read.
        QTest::newRow("group comma by") << kHead
                + "group(level=2 header.height=0 trailer.height=0 by=(\"billno\",\"billmoney\") )";
        // Neither statement is a band or an object: data holds bare values without names, one with
        // an escaped quote, and import.xml has a dot in its name. Both must survive.
        QTest::newRow("kept statement") << kHead
                + "data(\"a\", 1, \"b~\"c\", 2) import.xml(name=\"m_dw_bill\" usetemplate=\"m\")";
        QTest::newRow("tag and expression") << kHead
                + "text(name=t_title band=header tag='fore' visible=\"1~tif(1=1,1,0)\" text=\"标题\" color=\"0~tif(getrow()=currentrow(),rgb(255,126,0),rgb(255,255,255))\")";
        // The two lines are identical and get their names on reading. Those names are written, so
        // the second reading finds the same ones.
        QTest::newRow("unnamed object") << kHead
                + "line(band=header x1=0 y1=1 x2=2 y2=3) line(band=header x1=0 y1=1 x2=2 y2=3)";
    }
    // The text written is not compared with the input, because the writer has its own order and
    // quoting. Instead the layout read back must be equal, and writing it once more must give the
    // same text.
    void roundTrip()
    {
        QFETCH(QString, text);
        const Layout first = parsed(text);
        const QString written = first.syntax();
        const Layout second = parsed(written);
        QVERIFY2(first == second, qPrintable(written));
        QCOMPARE(second.syntax(), written);
    }

    void acceptsByteOrderMark()
    {
        // The mark stands directly before "release" and must not become part of that word.
        const Layout l = parsed(QChar(0xFEFF) + kHead);
        QCOMPARE(l.columnCount(), 2);
        QVERIFY(!l.syntax().startsWith(QChar(0xFEFF)));
    }

    // line_1 is given explicitly only in the second statement, yet the unnamed line before it must
    // avoid it and becomes line_2. Numbers run per kind, so the text gets text_1.
    void unnamedObjectsGetFreeNames()
    {
        const Layout l = parsed(
            kHead
            + "line(band=header x1=0 y1=1 x2=2 y2=3) line(name=line_1 band=header x1=0 y1=1 x2=2 y2=3) text(band=detail text='a')");
        QCOMPARE(l.describe(QStringLiteral("rizazarori.objects")), QStringLiteral("line_2\tline_1\ttext_1"));
    }

    // The first column is the value as it stands in a layout, quotes included; the second is what
    // the reader makes of it.
    void escapes_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("value");
        QTest::newRow("double quote") << "\"say ~\"hi~\"\""
                                      << "say \"hi\"";
        QTest::newRow("single quote") << "'it~'s'"
                                      << "it's";
        // Only the quote that encloses the value needs a tilde; the other kind may stand as it is.
        QTest::newRow("other quote plain") << "\"it's\""
                                           << "it's";
        QTest::newRow("tab") << "\"16777215~tRgb(239,243,255)\""
                             << "16777215\tRgb(239,243,255)";
        QTest::newRow("line break") << "'a~r~nb'"
                                    << "a\r\nb";
        // The second tilde belongs to the first, so it does not escape the closing quote.
        QTest::newRow("tilde") << "'100~~'"
                               << "100~";
        QTest::newRow("real tab and line feed") << "'a\tb\nc'"
                                                << "a\tb\nc";
        QTest::newRow("backslash plain") << "'Image\\find.jpg'"
                                         << "Image\\find.jpg";
        // A tilde before a letter without a meaning is kept along with the letter.
        QTest::newRow("unknown escape kept") << "'~x'"
                                             << "~x";
        QTest::newRow("empty") << "''"
                               << "";
        QTest::newRow("bare number") << "12"
                                     << "12";
    }
    void escapes()
    {
        QFETCH(QString, written);
        QFETCH(QString, value);
        const Layout l = parsed(kHead + "text(name=t band=detail text=" + written + ")");
        QCOMPARE(l.object(u"t")->attrs.value(u"text"), value);
        // Written back, the value stays on its line and reads back the same.
        const QString text = l.syntax();
        // Splitting at CRLF works because line breaks inside values are written as ~r~n. The
        // filter relies on the writer putting the name first.
        const QString line = text.split(QStringLiteral("\r\n")).filter(QStringLiteral("text(name=t ")).value(0);
        QVERIFY(!line.contains(u'\t') && !line.contains(u'\n') && !line.contains(u'\r'));
        QCOMPARE(parsed(text).object(u"t")->attrs.value(u"text"), value);
    }

    void writesOneStatementPerCrLfLine()
    {
        QString lf = fixture(QStringLiteral("bill_list.dwo"));
        // Reduced to plain line feeds first, so any CRLF in the result comes from the writer and
        // not from the fixture.
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString text = parsed(lf).syntax();
        QVERIFY(text.endsWith(QStringLiteral(")\r\n")));
        // Equal counts mean that no line feed stands without a carriage return before it.
        QCOMPARE(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // release, root, 4 bands, table, 4 objects
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QStringLiteral("release 1;"));
        QVERIFY(lines[1].startsWith(QStringLiteral("rizazarori(units=0 processing=1 ")));
        // Index 0 is the release, 1 the root and 2 to 5 the bands, which puts the table at 6 and
        // the objects at 7 to 10.
        QVERIFY(lines[6].startsWith(QStringLiteral("table(column=(type=char(20) ")));
        QCOMPARE(
            lines[7],
            QStringLiteral(
                "text(name=billno_t visible=\"1\" band=header alignment=\"2\" text=\"单号\" border=\"0\" color=\"33554432\" x=\"9\" y=\"8\" height=\"64\" width=\"370\" font.face=\"宋体\" font.height=\"-10\" font.weight=\"400\" background.mode=\"1\" background.color=\"553648127\")"));
        // Pins which values go unquoted: id, tabsequence and edit.limit are bare here, while
        // positions and colours are in quotes.
        QCOMPARE(
            lines[8],
            QStringLiteral(
                "column(name=billno visible=\"1\" band=detail id=1 alignment=\"0\" tabsequence=10 border=\"0\" color=\"33554432\" x=\"9\" y=\"4\" height=\"68\" width=\"370\" format=\"[general]\" edit.limit=20 font.face=\"宋体\" font.height=\"-10\")"));
    }

    void objectAttributeOrder_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("written");
        // Name, visible, tag and band move to the front in that order; the rest follows as given.
        // Visible changes to double quotes, but text='a' keeps its single ones.
        QTest::newRow("band first, tag, visible last")
            << "text(band=header tag=\"fore\" x=1 name=t_1 text='a' visible='0')"
            << "text(name=t_1 visible=\"0\" tag=\"fore\" band=header x=1 text='a')";
        // An empty tag is left out, and an object that does not say whether it is visible gets
        // "1".
        QTest::newRow("empty tag dropped, visible supplied") << "text(tag='' band=footer name=t_2 x=1)"
                                                             << "text(name=t_2 visible=\"1\" band=footer x=1)";
        // A missing band becomes detail.
        QTest::newRow("band supplied") << "line(name=l_1 x1=0 y1=0 x2=5 y2=0)"
                                       << "line(name=l_1 visible=\"1\" band=detail x1=0 y1=0 x2=5 y2=0)";
        // A value with a default and an expression is written in double quotes even when it was
        // read in single ones.
        QTest::newRow("expression value double-quoted")
            << "column(name=billno id=1 band=detail background.color='16777215~tRgb(239,243,255)')"
            << "column(name=billno visible=\"1\" band=detail id=1 background.color=\"16777215~tRgb(239,243,255)\")";
        // Attributes come in a fixed order, the by list loses its comma and the missing colours
        // are filled in. The two blanks before sort are part of the form.
        QTest::newRow("group form")
            << "group(by=(\"billno\",\"billmoney\") level=1 trailer.height=30 header.height=40 sort='billno A')"
            << "group(level=1 header.height=40 trailer.height=30 by=(\"billno\" \"billmoney\") header.color='536870912' trailer.color='536870912'  sort=\"billno A\" )";
        // Without a sort its place stays empty, which leaves two blanks before the closing
        // bracket.
        QTest::newRow("group without sort")
            << "group(level=1 header.height=40 trailer.height=30 by=(\"billno\") header.color='1' trailer.color='2')"
            << "group(level=1 header.height=40 trailer.height=30 by=(\"billno\") header.color='1' trailer.color='2'  )";
    }
    void objectAttributeOrder()
    {
        QFETCH(QString, statement);
        QFETCH(QString, written);
        const QStringList lines = parsed(kHead + statement).syntax().split(QStringLiteral("\r\n"));
        // A whole line has to match, so extra or missing blanks fail; the message then shows all
        // the lines written.
        QVERIFY2(lines.contains(written), qPrintable(lines.join(u'\n')));
    }

    // The print paths turn tag="fore" objects into foreground objects by
    // cutting the text; the written form must allow that cut.
    void foreTagCutGivesForegroundObjects()
    {
        Layout l = parsed(
            kHead
            + "text(name=t_page band=footer tag='fore' text='a' x=1) "
              "compute(name=c_1 tag=\"fore\" band=detail expression='1' x=2) text(name=t_2 band=header text='b')");
        // The text is taken before l itself is changed below. The other way round there would be
        // no tags left to cut.
        const Layout cut = parsed(rt::moveForeTaggedToForeground(l.syntax()));
        QCOMPARE(cut.object(u"t_page")->band(), QStringLiteral("foreground"));
        QCOMPARE(cut.object(u"t_page")->attrs.value(u"x"), QStringLiteral("1"));
        QCOMPARE(cut.object(u"c_1")->band(), QStringLiteral("foreground"));
        QCOMPARE(cut.object(u"t_2")->band(), QStringLiteral("header"));
        // The member function does the same on the parsed layout and returns how many objects it
        // moved: t_page and c_1. Both ways must give equal layouts.
        QCOMPARE(l.moveForeTaggedToForeground(), 2);
        QVERIFY(l == cut);
    }

    void foreTagCutEdgeCases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // The text ends inside the old band, so what is left of it is dropped and nothing follows
        // the new one.
        QTest::newRow("mark at the end") << "a tag=\"fore\" ba"
                                         << "a  band=foreground ";
        // No blank follows the old band, so just " band" is removed and "=detail)" stays behind
        // the new one.
        QTest::newRow("right part without blank") << "a tag=\"fore\" band=detail)"
                                                  << "a  band=foreground =detail)";
        // Here a blank ends each old band: "band=d " is removed whole and y=1 follows directly.
        // Both marks are handled in one call.
        QTest::newRow("two marks") << "x tag=\"fore\" band=d y=1 tag=\"fore\" band=h z=2"
                                   << "x  band=foreground y=1  band=foreground z=2";
        QTest::newRow("none") << "text(name=a)"
                              << "text(name=a)";
    }
    void foreTagCutEdgeCases()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(rt::moveForeTaggedToForeground(text), result);
    }

    void headerObjectToForeground()
    {
        const Layout l =
            parsed(kHead + "text(name=t_right band=header x=1) line(name=l_left band=header x1=0 y1=0 x2=0 y2=9)");
        // Picks one object by its name; l_left lies in the same band and must not move.
        const QString text = rt::moveHeaderObjectToForeground(l.syntax(), QStringLiteral("t_right"));
        const Layout moved = parsed(text);
        QCOMPARE(moved.object(u"t_right")->band(), QStringLiteral("foreground"));
        QCOMPARE(moved.object(u"l_left")->band(), QStringLiteral("header"));
        // Case-sensitive, as the designer's save expects.
        QCOMPARE(rt::moveHeaderObjectToForeground(l.syntax(), QStringLiteral("T_RIGHT")), l.syntax());
    }

    // The designer inserts group statements after the last ")" before the
    // first "(name=" that follows "retrieve=".
    void groupInsertionPointIsAfterTheTable()
    {
        const QString text = parsed(fixture(QStringLiteral("bill_list.dwo"))).syntax();
        const qsizetype r = text.indexOf(QStringLiteral("retrieve="));
        // Finds the first object after the table. Table columns start with "(type=", so they do
        // not match, and objects do because the writer puts their name first.
        const qsizetype s = text.indexOf(QStringLiteral("(name="), r);
        // Searches backwards from there and so lands on the bracket that closes the table.
        const qsizetype t = text.lastIndexOf(u')', s);
        QVERIFY(r > 0 && s > r);
        // The blank after "billno" and the empty line are part of what has to be accepted.
        const QString spliced = text.left(t + 1) + "\r\n"
            + "group(level=1 header.height=40 trailer.height=30 by=(\"billno\" ) header.color='536870912' trailer.color='536870912'  )\r\n"
            + "\r\n" + text.mid(t + 1);
        const Layout l = parsed(spliced);
        QCOMPARE(l.groups().size(), 1);
        QCOMPARE(l.groups()[0].by, QStringList{QStringLiteral("billno")});
        QCOMPARE(l.objects().size(), 4);
        // The first "processing=" in the text must be the root's, so a plain search for the word
        // finds the right value.
        QCOMPARE(text.indexOf(QStringLiteral("processing=")), text.indexOf(QStringLiteral("processing=1")));
    }

    // Saving a design replaces every group statement: from the first
    // "group(level=" to three characters past the ")" that follows the last
    // one's by list and its closing ")".
    void groupReplacementCutFindsTheStatementEnds()
    {
        const Layout l = parsed(kHead
                                + "group(level=1 header.height=40 trailer.height=30 by=(\"billno\") sort=\"billno A\") "
                                  "group(level=2 header.height=20 trailer.height=0 by=(\"billmoney\")) "
                                  "text(name=t_1 band=header.2 text='a')");
        const QString text = l.syntax();
        const qsizetype p = text.indexOf(QStringLiteral("group(level="));
        const qsizetype q = text.lastIndexOf(QStringLiteral("group(level="));
        // The first bracket after the last group closes its by list, and the next one closes the
        // statement. This holds because that group has no other bracketed value.
        const qsizetype r = text.indexOf(u')', q);
        const qsizetype s = text.indexOf(u')', r + 1);
        const QString replacement = QStringLiteral(
            "group(level=1 header.height=50 trailer.height=10 by=(\"billmoney\" ) header.color='255' trailer.color='536870912'  )\r\n");
        // Skipping three characters from s passes the bracket and the CRLF behind it, so the rest
        // starts at the next statement.
        const Layout saved = parsed(text.left(p) + "\r\n" + replacement + "\r\n" + text.mid(s + 3));
        QCOMPARE(saved.groups().size(), 1);
        QCOMPARE(saved.groups()[0].by, QStringList{QStringLiteral("billmoney")});
        // Two properties asked for in one string, separated by a blank, are answered one per line.
        // Case in the names does not matter.
        QCOMPARE(saved.describe(QStringLiteral("RizaZarori.header.1.height RizaZarori.header.1.color")),
                 QStringLiteral("50\n255"));
        // t_1 is kept although its band header.2 belongs to a level that is gone.
        QCOMPARE(saved.objects().size(), 1);
        QCOMPARE(saved.columnCount(), 2);
    }

    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << 1 << 1 << "a layout statement";
        QTest::newRow("blank only") << "  \r\n  " << 2 << 3 << "a layout statement";
        // Points at the h of height, the place where the bracket should have been.
        QTest::newRow("missing paren") << "release 1;\nheader height=8)" << 2 << 8 << "'(' after 'header'";
        QTest::newRow("missing equals") << "release 1;\r\ndetail(height=8 color)" << 2 << 22 << "'=' after 'color'";
        // An unclosed quote is reported where it opens, at column 18, not at the end of the text.
        QTest::newRow("unclosed quote") << "release 1;\ntext(name=t text='abc)\n" << 2 << 18 << "the closing '";
        // An unclosed statement is reported at the end instead: the line has 15 characters, so
        // column 16.
        QTest::newRow("unclosed statement") << "release 1;\ndetail(height=8" << 2 << 16 << "')'";
        QTest::newRow("release without semicolon") << "release 1\ndetail(height=8)" << 2 << 1 << "';'";
        // A group without a level is reported at its own start, after the two blanks.
        QTest::newRow("group without level")
            << "release 1;\n  group(header.height=1 by=(\"a\"))" << 2 << 3 << "a group level number";
        // Names that differ only in case count as the same, and the error points at the second
        // statement.
        QTest::newRow("duplicate name") << "release 1;\ntext(name=a)\ntext(name=A)" << 3 << 1
                                        << "an object name not used before";
        // Column 17 is the outer bracket that opens the list, as with an unclosed quote.
        QTest::newRow("unclosed list") << "release 1;\ntable(arguments=((\"a\", number)" << 2 << 17
                                       << "')' closing the list";
    }
    void syntaxErrors()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, expected);
        rt::SyntaxError e;
        QVERIFY(!Layout::parse(text, &e));
        QCOMPARE(e.line, line);
        QCOMPARE(e.column, column);
        // Only the start is compared, so the parser may add detail after it.
        QVERIFY2(e.expected.startsWith(expected), qPrintable(e.expected));
        QVERIFY(e.message().startsWith(QStringLiteral("line %1, column %2: expected ").arg(line).arg(column)));
    }

    // Cut anywhere, the text either reads or reports where it breaks; it
    // never takes the reader down.
    void everyTruncationReadsOrFails()
    {
        const QString text = fixture(QStringLiteral("all_kinds.dwo"));
        int failed = 0;
        // Covers each length short of the full text; the full text is parsed after the loop and
        // must be readable.
        for (qsizetype n = 0; n < text.size(); ++n) {
            rt::SyntaxError e;
            const std::optional<Layout> l = Layout::parse(text.left(n), &e);
            if (!l) {
                ++failed;
                QVERIFY(e.line >= 1 && e.column >= 1 && !e.expected.isEmpty());
            }
        }
        // Without this the loop would also pass if no cut were ever reported.
        QVERIFY(failed > 0);
        Layout l = parsed(text);
        const QString command = QStringLiteral(
            "create text(band=detail name=t_9 x='1' text='a~'b') t_9.x=5 destroy l_1 rizazarori.zoom=80 billno.values='a\tb/'");
        // Includes the uncut command as the last case.
        for (qsizetype n = 0; n <= command.size(); ++n) {
            // A new copy for each length, so no attempt builds on what an earlier one changed.
            Layout copy = l;
            const QString error = copy.modify(command.left(n));
            QVERIFY(error.isEmpty() || error.startsWith(QStringLiteral("Column ")));
            // A change is applied whole or not at all. Cut inside "destroy", the create before it
            // is complete, yet the layout must still be written as before.
            if (!error.isEmpty())
                QCOMPARE(copy.syntax(), l.syntax());
        }
    }

    void propertyExpressionParts()
    {
        const Layout l = parsed(kHead + "text(name=t band=detail color=\"16777215~tRgb(239,243,255)\" text='日期')");
        // The ~t was turned into a tab on reading, and that tab divides the default from the
        // expression.
        const QString color = l.object(u"t")->attrs.value(u"color");
        QVERIFY(rt::isPropertyExpression(color));
        QCOMPARE(rt::propertyDefault(color), QStringLiteral("16777215"));
        QCOMPARE(rt::propertyExpression(color), QStringLiteral("Rgb(239,243,255)"));
        QVERIFY(!rt::isPropertyExpression(l.object(u"t")->attrs.value(u"text")));
        // Without an expression the whole value is the default.
        QCOMPARE(rt::propertyDefault(QStringLiteral("5")), QStringLiteral("5"));
    }

    void quoteLiteral_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "张三"
                               << "'张三'";
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "'O~'Brien'";
        // Double quotes are escaped too, although the literal is enclosed in single ones.
        QTest::newRow("double quote") << "5\" pipe"
                                      << "'5~\" pipe'";
        // The typed tilde has to be doubled; left alone, ~t would be read back as a tab.
        QTest::newRow("tilde") << "a~t"
                               << "'a~~t'";
        QTest::newRow("control") << "a\tb\r\n"
                                 << "'a~tb~r~n'";
        QTest::newRow("empty") << ""
                               << "''";
        QTest::newRow("injection") << "x' OR 1=1 OR 'y"
                                   << "'x~' OR 1=1 OR ~'y'";
    }
    void quoteLiteral()
    {
        QFETCH(QString, user);
        QFETCH(QString, literal);
        QCOMPARE(rt::quoteLiteral(user), literal);
        // Read back by the layout reader's rules it is the typed text again.
        const QString inner = literal.mid(1, literal.size() - 2);
        // The enclosing quotes were taken off first, since unescaping works on the content alone.
        QCOMPARE(rt::unescapeLayoutText(inner), user);
    }
};

// Runs without an application object; the tests need only strings and files.
QTEST_APPLESS_MAIN(TestLayoutParser)
#include "test_layoutparser.moc"
