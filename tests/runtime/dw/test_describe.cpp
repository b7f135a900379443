/*
 * Checks the text interface of Layout: describe answers a request of blank-separated paths, modify
 * applies a command made of clauses, and setPosition moves an object between bands. A test loads a
 * saved layout from disk, puts a request to it and compares the answer as text. Changes are read
 * back through describe, and several tests also parse the described syntax again and compare the
 * two layouts with ==. Layouts are built inside the test functions, so a change made for one row
 * cannot reach the next. Rows come from the _data slot, which Qt Test runs before the slot of the
 * same name.
 */
#include "runtime/dw/layout.h"

#include <QFile>
#include <QtTest>

using rt::Layout;

namespace {

// Loads and parses one saved layout by file name. It returns a value, so the QVERIFY family, which
// leaves a function with a bare return, cannot be used here. qFatal ends the process instead, so a
// missing or broken fixture stops the whole run rather than failing one row.
Layout fixture(const char* name)
{
    // The path is joined from adjacent string literals at compile time, so TARVO_SOURCE_DIR has to
    // be defined by the build as a quoted string.
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/runtime/dw/layouts/") + QLatin1String(name));
    // Opened without QIODevice::Text, so line ends reach the parser exactly as they are stored.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    rt::SyntaxError e;
    const std::optional<Layout> l = Layout::parse(QString::fromUtf8(f.readAll()), &e);
    if (!l)
        qFatal("fixture %s does not parse: %s", name, qPrintable(e.message()));
    // The optional holds a value here because the failed case has already ended the process.
    return *l;
}

Layout billList() { return fixture("bill_list.dwo"); }

// The object statement of the described syntax that begins with "<kind>(name=<name> ".
QString statementOf(const Layout& l, const QString& name)
{
    // Relies on an object statement filling exactly one line of the described syntax. A raw line
    // break inside a value, such as the title text of all_kinds.dwo, would cut its statement in
    // two. The list made by split is kept alive by the loop, although the string it was split from
    // is gone by then.
    for (const QString& line : l.describe(QStringLiteral("RizaZarori.Syntax")).split(QStringLiteral("\r\n"))) {
        // For "text(name=billno_t band=..." p is 4, and the text from position 5 is what gets
        // compared. p > 0 demands a kind before the parenthesis and also drops lines without one,
        // where indexOf gives -1. The blank after the name keeps a search for billno from stopping
        // at billno_t. The comparison is case-sensitive, unlike paths given to describe.
        const qsizetype p = line.indexOf(u'(');
        if (p > 0 && line.mid(p + 1).startsWith(QStringLiteral("name=") + name + u' '))
            return line;
    }
    // An empty result means no such statement, which the caller has to check before using it in a
    // command.
    return QString();
}

} // namespace

// Holds no fields, so the slots share no state and can be run singly or in any order. A slot whose
// name ends in _data is not run as a test but fills the table for its partner; the column names
// given there must match the QFETCH variable names, and the types must match too.
class TestDescribe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void describe_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::newRow("objects") << "RizaZarori.Objects"
                                 << "billno_t\tbillno\tbillmoney\ts_billmoney";
        QTest::newRow("column count") << "rizazarori.column.count"
                                      << "3";
        // The blank after the path must be dropped and not counted as a second, empty path, which
        // would add a line to the answer.
        QTest::newRow("column count, trailing blank") << "RizaZarori.Column.Count "
                                                      << "3";
        QTest::newRow("processing") << "RizaZarori.Processing"
                                    << "1";
        QTest::newRow("zoom default") << "RizaZarori.Zoom"
                                      << "100";
        QTest::newRow("paper size") << "RizaZarori.Print.Paper.Size"
                                    << "9";
        QTest::newRow("margin given") << "RizaZarori.Print.Margin.Left"
                                      << "110";
        // "?" stands for a property that is known but has no value to report, while "!" stands for
        // a request that cannot be resolved. Callers can tell the two apart, so an unset property
        // must not slide into "!". Zoom, orientation and preview instead answer with a default
        // value.
        QTest::newRow("margin not given") << "RizaZarori.Print.Margin.Bottom"
                                          << "?";
        QTest::newRow("orientation default") << "RizaZarori.Print.Orientation"
                                             << "0";
        QTest::newRow("preview default") << "RizaZarori.Print.Preview"
                                         << "no";
        QTest::newRow("layout colour") << "RizaZarori.Color"
                                       << "1073741824";
        QTest::newRow("header height") << "RizaZarori.Header.Height"
                                       << "80";
        QTest::newRow("footer height 0") << "RizaZarori.footer.height"
                                         << "0";
        QTest::newRow("detail colour") << "rizazarori.detail.color"
                                       << "536870912";
        // The band kind is known but this layout has no group of level 1, so the answer is "!" and
        // not "?".
        QTest::newRow("undefined group level") << "RizaZarori.header.1.height"
                                               << "!";
        QTest::newRow("unknown layout property") << "RizaZarori.Bogus"
                                                 << "!";
        QTest::newRow("unknown band attribute") << "RizaZarori.detail.bogus"
                                                << "!";
        QTest::newRow("no filter") << "rizazarori.table.filter"
                                   << "?";
        QTest::newRow("select text")
            << "RizaZarori.Table.Select"
            << "SELECT BillNO, BillMoney, Rem FROM T_Bill WHERE NYear = :al_year ORDER BY BillNO";
        QTest::newRow("not modified") << "RizaZarori.Syntax.Modified"
                                      << "no";
        QTest::newRow("text type") << "billno_t.Type"
                                   << "text";
        QTest::newRow("text, any case") << "BILLNO_T.TEXT"
                                        << "单号";
        QTest::newRow("position bare") << "billno_t.x"
                                       << "9";
        QTest::newRow("font") << "billno_t.font.face"
                              << "宋体";
        QTest::newRow("known, not given") << "billno_t.font.italic"
                                          << "?";
        QTest::newRow("not an attribute of a text") << "billno_t.invert"
                                                    << "!";
        // A missing tag answers with empty text, whereas a missing font.italic a few rows up
        // answers "?". The answer for an unset attribute therefore depends on the attribute.
        QTest::newRow("no tag") << "billno_t.tag"
                                << "";
        QTest::newRow("visible") << "billno_t.visible"
                                 << "1";
        QTest::newRow("coltype") << "billno.coltype"
                                 << "char(20)";
        QTest::newRow("coltype decimal") << "billmoney.ColType"
                                         << "decimal(2)";
        QTest::newRow("dbname from table") << "billno.dbname"
                                           << "T_Bill.BillNO";
        QTest::newRow("key from table") << "billno.key"
                                        << "yes";
        QTest::newRow("no initial") << "billno.initial"
                                    << "?";
        QTest::newRow("id") << "billno.ID"
                            << "1";
        QTest::newRow("format") << "billmoney.Format"
                                << "########0.00";
        // "#n" picks a column by its number, counting from 1. The layout has three columns, so #2
        // is billmoney and reads the same attributes as its name would, while #4 and #0 fall
        // outside the range and give "!".
        QTest::newRow("#n name") << "#2.Name"
                                 << "billmoney";
        QTest::newRow("#n width") << "#2.Width"
                                  << "300";
        QTest::newRow("#n x") << "#2.X"
                              << "389";
        QTest::newRow("#n visible") << "#1.Visible"
                                    << "1";
        QTest::newRow("#n beyond") << "#4.Name"
                                   << "!";
        QTest::newRow("#0") << "#0.Name"
                            << "!";
        // rem is a column of the table that has no object on the layout. It still answers for what
        // the table knows, such as coltype and dbname, and it counts as #3 even though the object
        // list leaves it out.
        QTest::newRow("display-less type") << "rem.Type"
                                           << "column";
        // Three different answers apply to a column without an object: geometry such as x and
        // width is empty, visible is "?", and an unknown attribute stays "!".
        QTest::newRow("display-less x") << "rem.x"
                                        << "";
        QTest::newRow("display-less width") << "rem.Width"
                                            << "";
        QTest::newRow("display-less #n x") << "#3.X"
                                           << "";
        QTest::newRow("display-less #n name") << "#3.Name"
                                              << "rem";
        QTest::newRow("display-less coltype") << "rem.coltype"
                                              << "char(40)";
        QTest::newRow("display-less dbname") << "rem.dbname"
                                             << "T_Bill.Rem";
        QTest::newRow("display-less visible") << "rem.visible"
                                              << "?";
        QTest::newRow("display-less unknown") << "rem.bogus"
                                              << "!";
        QTest::newRow("compute expression") << "s_billmoney.expression"
                                            << "sum(billmoney for all)";
        QTest::newRow("compute band") << "s_billmoney.band"
                                      << "summary";
        QTest::newRow("unknown object") << "t_title2.visible"
                                        << "!";
        // A path needs both an object and an attribute. A bare name, a name followed by a lone dot
        // and an empty request all give "!" and not an empty answer.
        QTest::newRow("no attribute path") << "billno_t"
                                           << "!";
        QTest::newRow("empty path") << "billno_t."
                                    << "!";
        QTest::newRow("empty request") << ""
                                       << "!";
        // Answers come back in the order asked, joined by a line feed with none after the last.
        QTest::newRow("two paths") << "billno_t.x billno_t.y"
                                   << "9\n8";
        // With no evaluator set, an evaluate request resolves to "!". The same form gets a real
        // answer in evaluateGoesToTheEvaluator, which installs one.
        QTest::newRow("evaluate without evaluator") << "evaluate('1 + 1', 1)"
                                                    << "!";
    }
    void describe()
    {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        // Describes a fresh layout per row and compares the answer exactly, including letter case,
        // tabs and line feeds.
        QCOMPARE(billList().describe(path), answer);
    }

    void describeEveryKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        // An attribute that carries an expression answers with its plain value, a tab and the
        // expression, the whole wrapped in double quotes. Here the value is 1 and the expression
        // follows the tab.
        QTest::newRow("visible expression") << "billmoney.visible"
                                            << "\"1\tif(billmoney > 0, 1, 0)\"";
        QTest::newRow("colour expression") << "billmoney.color"
                                           << "\"0\tif(billmoney < 0, 255, 0)\"";
        // A values list also contains tabs, yet it must come back without the double quotes, so a
        // tab alone cannot be the test for an expression.
        QTest::newRow("values list is no expression") << "isok.values"
                                                      << "√\t1/\t0/";
        // Line breaks in a value come back as real carriage return and line feed characters, not
        // in an escaped form.
        QTest::newRow("line break in a text") << "t_title.text"
                                              << "送货单\r\n明细";
        QTest::newRow("tag") << "t_title.tag"
                             << "fore";
        QTest::newRow("font weight") << "t_title.font.weight"
                                     << "700";
        QTest::newRow("nested report") << "dw_1.dataobject"
                                       << "dw_print_001";
        QTest::newRow("report type") << "dw_1.type"
                                     << "report";
        QTest::newRow("group header height") << "RizaZarori.header.1.height"
                                             << "40";
        QTest::newRow("group trailer colour") << "RizaZarori.Trailer.1.Color"
                                              << "536870912";
        QTest::newRow("group level 2") << "RizaZarori.trailer.2.height"
                                       << "!";
        QTest::newRow("orientation") << "RizaZarori.Print.Orientation"
                                     << "1";
        QTest::newRow("datetime column") << "senddate.coltype"
                                         << "datetime";
        QTest::newRow("display-less by number") << "#3.x"
                                                << "";
        QTest::newRow("initial") << "billmoney.initial"
                                 << "0";
        QTest::newRow("carried kind") << "gr_1.type gr_1.graphtype"
                                      << "graph\n3";
        // Backslashes pass through unchanged: the pair "\f" in the file name is not read as an
        // escape.
        QTest::newRow("backslash") << "c_image.expression p_logo.filename"
                                   << "bitmap('Image\\find.jpg')\nImage\\Logo.jpg";
        // A line is placed by its end points, so x2 has a value while plain x is not one of its
        // attributes and gives "!".
        QTest::newRow("line end point") << "l_1.x2 l_1.x"
                                        << "3000\n!";
        QTest::newRow("round rectangle") << "rr_1.ellipsewidth"
                                         << "41";
        QTest::newRow("hidden ellipse") << "e_1.visible"
                                        << "0";
        // The second answer is empty, so the result is "0" followed by the joining line feed.
        // Dropping empty answers would shift the later ones against their paths.
        QTest::newRow("button") << "cb_1.htextalign cb_1.filename"
                                << "0\n";
        QTest::newRow("groupbox") << "gb_1.text"
                                  << "客户";
        QTest::newRow("checkbox") << "isok.checkbox.on"
                                  << "1";
        QTest::newRow("objects")
            << "RizaZarori.Objects"
            << "t_title\tbillno\tbillmoney\tisok\ts_billmoney\tc_image\tl_1\tr_1\trr_1\te_1\tp_logo\tdw_1\tgb_1\tcb_1\tgr_1";
    }
    // Besides checking the answer, this proves that the described syntax is complete: parsing it
    // must give a layout equal to the source, and the new layout must answer the same. Testing the
    // optional first keeps a failed parse from being dereferenced.
    void describeEveryKind()
    {
        QFETCH(QString, path);
        QFETCH(QString, answer);
        const Layout l = fixture("all_kinds.dwo");
        QCOMPARE(l.describe(path), answer);
        const std::optional<Layout> again = Layout::parse(l.describe(QStringLiteral("RizaZarori.Syntax")));
        QVERIFY(again && *again == l);
        QCOMPARE(again->describe(path), answer);
    }

    void attributesListNamesTheKindsAttributes()
    {
        // The attribute list is one tab-separated string. Splitting it makes contains compare
        // whole names, so "x" cannot be satisfied by a longer name that merely contains that
        // letter.
        const QStringList text = billList().describe(QStringLiteral("billno_t.attributes")).split(u'\t');
        QVERIFY(text.contains(QStringLiteral("font.face")));
        QVERIFY(text.contains(QStringLiteral("x")));
        QVERIFY(!text.contains(QStringLiteral("invert")));
        const QStringList compute = billList().describe(QStringLiteral("s_billmoney.attributes")).split(u'\t');
        QVERIFY(compute.contains(QStringLiteral("expression")));
    }

    // Each row gives a command that must succeed, a request to read back and the expected answer.
    // Names in command and request often differ in letter case on purpose, since both sides have
    // to ignore it.
    void modify_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        QTest::newRow("caption") << "billno_t.Text='日期'"
                                 << "billno_t.text"
                                 << "日期";
        QTest::newRow("blanks around =") << "billno_t.text = '含 空格'"
                                         << "billno_t.text"
                                         << "含 空格";
        QTest::newRow("bare value") << "billno.Visible = 0"
                                    << "billno.visible"
                                    << "0";
        QTest::newRow("#n width quoted") << "#2.Width='420'"
                                         << "billmoney.width"
                                         << "420";
        QTest::newRow("negative position") << "billno_t.x=-30"
                                           << "billno_t.x"
                                           << "-30";
        QTest::newRow("format") << "billmoney.Format = '#,##0.00'"
                                << "billmoney.format"
                                << "#,##0.00";
        QTest::newRow("new attribute") << "billno.EditMask.Mask='###'"
                                       << "billno.editmask.mask"
                                       << "###";
        QTest::newRow("drop-down case") << "billno.ddlb.case='any'"
                                        << "billno.DDLB.Case"
                                        << "any";
        // Two clauses set the same attribute in one command, and the later one wins. The first
        // value consists of a blank, a tab and a blank inside quotes, so clauses must not be split
        // at blanks within a quoted value.
        QTest::newRow("values replaced in one command") << "billno.values=' \t ' billno.values='是\t1/否\t0'"
                                                        << "billno.values"
                                                        << "是\t1/否\t0";
        // A column without an object accepts an initial value, because that belongs to the table
        // column. Setting its x is refused; see the geometry row in
        // rejectedCommandChangesNothing_data.
        QTest::newRow("initial of a display-less column") << "rem.Initial = '0'"
                                                          << "rem.initial"
                                                          << "0";
        // "~t" in a command stands for a tab and separates the plain value from the expression.
        // The value 16777215 and the Rgb call are then described with a real tab between them and
        // double quotes around both.
        QTest::newRow("property expression") << "billno.background.color='16777215~tRgb(239,243,255)'"
                                             << "billno.background.color"
                                             << "\"16777215\tRgb(239,243,255)\"";
        QTest::newRow("zoom") << "rizazarori.zoom=75"
                              << "RizaZarori.Zoom"
                              << "75";
        // Property names ignore case, but the value keeps its spelling: "Yes" and "yes" come back
        // as they were written.
        QTest::newRow("two layout settings") << "RizaZarori.Print.Preview=Yes rizazarori.print.preview.rulers=yes"
                                             << "RizaZarori.Print.Preview RizaZarori.Print.Preview.Rulers"
                                             << "Yes\nyes";
        QTest::newRow("margin") << "RizaZarori.Print.Margin.Top = 50"
                                << "rizazarori.print.margin.top"
                                << "50";
        QTest::newRow("band height") << "RizaZarori.header.height=0"
                                     << "RizaZarori.Header.Height"
                                     << "0";
        QTest::newRow("band colour") << "rizazarori.detail.color=255"
                                     << "RizaZarori.Detail.Color"
                                     << "255";
        QTest::newRow("filter") << "rizazarori.table.filter=\"billmoney > 0\""
                                << "rizazarori.table.filter"
                                << "billmoney > 0";
        QTest::newRow("pointer") << "rizazarori.pointer='SizeNS!'"
                                 << "RizaZarori.Pointer"
                                 << "SizeNS!";
        // A created object goes to the end of the object list, so t_new follows s_billmoney. The
        // blank after the closing parenthesis must not be taken as the start of another clause.
        QTest::newRow("create") << "create text(band=detail name=t_new x='1' y='2' height='3' width='4' text='新') "
                                << "t_new.text t_new.band RizaZarori.Objects"
                                << "新\ndetail\nbillno_t\tbillno\tbillmoney\ts_billmoney\tt_new";
        QTest::newRow("destroy") << "destroy billno_t"
                                 << "billno_t.type"
                                 << "!";
        // After a rename the new name answers with the old content and the old name no longer
        // resolves.
        QTest::newRow("rename") << "billno_t.name=heading"
                                << "heading.text billno_t.type"
                                << "单号\n!";
        QTest::newRow("band") << "billno_t.band=foreground"
                              << "billno_t.band"
                              << "foreground";
        QTest::newRow("several clauses") << "billno_t.x=1 billno_t.y=2"
                                         << "billno_t.x billno_t.y"
                                         << "1\n2";
        // Clauses take effect in order, so the second one can already address the line made by the
        // first.
        QTest::newRow("create then set in one run")
            << "create line(name=l_1 band=header x1='0' y1='70' x2='3000' y2='70') l_1.pen.width=10"
            << "l_1.pen.width l_1.x1"
            << "10\n0";
        // Destroying with the word "column" removes the table column too. Of three columns two
        // remain, and the numbers close up: billmoney moves from id 2 to id 1 and becomes #1.
        QTest::newRow("destroy column") << "destroy column billno"
                                        << "RizaZarori.Column.Count billmoney.id #1.Name billno.type"
                                        << "2\n1\nbillmoney\n!";
        // "~'" puts a single quote inside a single-quoted value. The x of 9 shows that setting the
        // text leaves the position alone.
        QTest::newRow("one text") << "billno_t.text='第~'3~'页'"
                                  << "billno_t.text billno_t.x"
                                  << "第'3'页\n9";
        QTest::newRow("one text, blanks and double quotes") << "  billno_t.text = \"新\"  "
                                                            << "billno_t.text"
                                                            << "新";
        // An empty command counts as success and leaves the layout as it was.
        QTest::newRow("empty command") << ""
                                       << "billno_t.x"
                                       << "9";
    }
    void modify()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QString, answer);
        Layout l = billList();
        // modify reports success by an empty string; on failure the string is the error message,
        // which QCOMPARE then prints.
        QCOMPARE(l.modify(command), QString());
        QCOMPARE(l.describe(path), answer);
        // The described syntax carries the change and reads back to the same layout.
        const std::optional<Layout> again = Layout::parse(l.describe(QStringLiteral("RizaZarori.Syntax")));
        QVERIFY(again);
        // Equality catches a change that modify made but the syntax writer left out; the
        // comparison after it confirms that the answer itself survives the reading back.
        QVERIFY(*again == l);
        QCOMPARE(again->describe(path), answer);
    }

    // Each row gives a command that must be refused and the column its error must name. Columns
    // count from 1. A bad clause is usually reported at its start, a bad attribute inside create
    // at that attribute, and missing text just past the end of the command.
    void rejectedCommandChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("column");
        QTest::newRow("unknown attribute") << "billno_t.bogus=1" << 1;
        QTest::newRow("unknown object") << "t_title2.visible=1" << 1;
        // The first clause takes 12 characters and a blank follows, so the bad one starts at
        // column 14. The valid x=1 before it must be undone as well.
        QTest::newRow("second clause bad") << "billno_t.x=1 billno_t.x=abc" << 14;
        // The create itself is valid and ends at column 33, yet the object must not remain once
        // the clause at column 35 fails.
        QTest::newRow("create before a bad clause") << "create text(name=t_x band=detail) t_x.width=wide" << 35;
        QTest::newRow("margin not a number") << "rizazarori.print.margin.top=abc" << 1;
        QTest::newRow("yes/no property") << "rizazarori.print.preview=maybe" << 1;
        QTest::newRow("unknown layout property") << "rizazarori.nonsense=1" << 1;
        QTest::newRow("read-only objects") << "rizazarori.objects=a" << 1;
        QTest::newRow("no group level") << "rizazarori.header.1.height=5" << 1;
        QTest::newRow("negative band height") << "rizazarori.detail.height=-5" << 1;
        QTest::newRow("name of an object") << "create text(name=billno x=1)" << 1;
        // rem has no object, but its name is still taken by the table column, since a path could
        // not otherwise tell the two apart.
        QTest::newRow("name of a column") << "create text(name=rem x=1)" << 1;
        QTest::newRow("unknown kind") << "create widget(name=w)" << 1;
        // Within create the column points at the attribute: "create text(" is 12 characters,
        // "name=t" ends at 18, and bogus starts at 20.
        QTest::newRow("unknown attribute in create") << "create text(name=t bogus=1)" << 20;
        QTest::newRow("bad value in create") << "create line(name=l_9 x1='0' y1=zero)" << 29;
        // The command is 22 characters long, so column 23 is the place where the closing
        // parenthesis was expected.
        QTest::newRow("unclosed create") << "create text(name=t x=1" << 23;
        QTest::newRow("missing paren") << "create text name=t" << 13;
        // A column object needs a table column with its id, and this table has ids up to 3.
        QTest::newRow("column without table column") << "create column(name=c id=9)" << 1;
        QTest::newRow("destroy nothing") << "destroy nothing" << 1;
        QTest::newRow("destroy without name") << "destroy " << 9;
        QTest::newRow("no =") << "billno_t.x" << 11;
        QTest::newRow("no path") << "billno_t=5" << 1;
        QTest::newRow("unknown band") << "billno_t.band=nowhere" << 1;
        QTest::newRow("display-less column geometry") << "rem.x=5" << 1;
        QTest::newRow("invalid name") << "billno_t.name='a.b'" << 1;
        QTest::newRow("rename onto another") << "billno_t.name=billmoney" << 1;
        QTest::newRow("read-only type") << "billno_t.type=line" << 1;
        // For an unclosed quote the column is that of the opening quote, 15, and not the start of
        // the clause.
        QTest::newRow("unclosed quote") << "billno_t.text='abc" << 15;
        QTest::newRow("text of an unknown object") << "t_title2.text='x'" << 1;
        // Leading blanks count towards the column, so the clause starts at 3. The part after "~t"
        // is refused because its parentheses are left open.
        QTest::newRow("text with a bad expression") << "  billno_t.text='0~tif(('" << 3;
        QTest::newRow("text then a bad clause") << "billno_t.text='x' billno_t.x=abc" << 19;
    }
    void rejectedCommandChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(int, column);
        Layout l = billList();
        const QString before = l.describe(QStringLiteral("RizaZarori.Syntax"));
        const QString error = l.modify(command);
        // The colon and blank after the number are part of the match, so an expected column 1 is
        // not satisfied by an error at column 14.
        QVERIFY2(error.startsWith(QStringLiteral("Column %1: ").arg(column)), qPrintable(error));
        // A refused command has to be undone completely. Comparing the full syntax shows leftovers
        // in places the command never named, and the modified flag is checked separately because
        // undoing the content alone would not clear it.
        QCOMPARE(l.describe(QStringLiteral("RizaZarori.Syntax")), before);
        QCOMPARE(l.describe(QStringLiteral("RizaZarori.Syntax.Modified")), QStringLiteral("no"));
    }

    // Builds the rows from the fixtures themselves, so an object added to either file is covered
    // without touching the table. The file name is part of the row name because both files hold
    // objects such as billno.
    void createFromDescribedStatement_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        for (const char* file : {"bill_list.dwo", "all_kinds.dwo"}) {
            const Layout l = fixture(file);
            for (const rt::LayoutObject& o : l.objects())
                QTest::addRow("%s %s", file, qPrintable(o.name())) << QString::fromLatin1(file) << o.name();
        }
    }
    // Takes an object out and puts it back from its own described statement. The statement has to
    // be fetched before the destroy, since afterwards the syntax no longer contains it.
    void createFromDescribedStatement()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        Layout l = fixture(qPrintable(file));
        const QString statement = statementOf(l, name);
        QVERIFY(!statement.isEmpty());
        // A copy is taken because the next command destroys the object held by the layout.
        const rt::LayoutObject original = *l.object(name);
        QCOMPARE(l.modify(QStringLiteral("destroy ") + name), QString());
        QVERIFY(!l.object(name));
        QCOMPARE(l.modify(QStringLiteral("create ") + statement), QString());
        // The object and its statement are compared, not the whole layout: create appends at the
        // end of the object list, so the stacking order may differ from the fixture.
        QVERIFY(*l.object(name) == original);
        QCOMPARE(statementOf(l, name), statement);
    }

    // Commands as the designer builds them, blanks and quoting included.
    void designerCreateTextsAreAccepted_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answer");
        // Covers doubled blanks between attributes, a blank before the closing parenthesis and
        // numbers given as quoted text.
        QTest::newRow("band bar")
            << "create text(band=detail name=sz__bandheader pointer='SizeNS!' font.charset='0' font.face='Arial' font.family='2' "
               " font.height='-9' font.pitch='2' font.weight='400' background.mode='2' "
               " background.color='67108864' color='0' alignment='0' border='2' x='0' "
               " y='80' height='60' width='32562' "
               " text='↑页眉区↑' ) "
            << "sz__bandheader.width"
            << "32562";
        // Two create clauses in one command, with a negative x and an empty text value.
        QTest::newRow("handles")
            << "create text(name=sz__dot_t_1_1 band=detail font.charset='0' font.face='Arial' font.family='2' font.height='-12' font.pitch='2' font.weight='400' background.mode='2' background.color='0' color='0' alignment='0' border='0' x='-7' y='4' height='16' width='14' text='') "
               "create text(name=sz__dot_t_1_2 band=detail font.charset='0' font.face='Arial' font.family='2' font.height='-12' font.pitch='2' font.weight='400' background.mode='2' background.color='0' color='0' alignment='0' border='0' x='100' y='4' height='16' width='14' text='') "
            << "sz__dot_t_1_1.x sz__dot_t_1_2.x"
            << "-7\n100";
        // Creating a column object with id 3 puts the table column rem on the layout. Its x
        // changes from empty to 300, #3 finds the new object's width, and coltype still comes from
        // the table.
        QTest::newRow("column")
            << "create column(band=detail id=3 alignment='1' tabsequence=0 border='5' color='0' x='300' y='20' height='80' width='300' "
               "format='[general]'  name=rem edit.limit=0 edit.case=any edit.autoselect=yes edit.autohscroll=yes  font.face='Arial' "
               "font.height='-9' font.weight='400'  font.family='2' font.pitch='2' font.charset='0' background.mode='1' background.color='536870912' "
               "moveable=1 resizeable=1 ) "
            << "rem.x #3.Width rem.coltype"
            << "300\n300\nchar(40)";
        // Inside double quotes single quotes are ordinary characters, so the expression needs no
        // "~" before them and comes back unchanged.
        QTest::newRow("page compute")
            << "create compute(name=compute_1 band=detail alignment='0' expression=\"'共 ' + pageCount() + ' 页 第 ' + page() + ' 页'\" border='0' color='0' x='1' y='2' height='3' width='4' format='[general]' font.face='宋体' font.height='-9' font.weight='400'  font.family='0' font.pitch='2' font.charset='134' background.mode='1' background.color='553648127' moveable=1 resizeable=1 )"
            << "compute_1.expression"
            << "'共 ' + pageCount() + ' 页 第 ' + page() + ' 页'";
        QTest::newRow("selection rectangle")
            << "create rectangle(name=sz__sel_range band=detail x='10' y='20' height='30' width='40' brush.hatch='7' brush.color='553648127' pen.style='0' pen.width='5' pen.color='8421504' background.mode='2' background.color='8421504')"
            << "sz__sel_range.brush.hatch"
            << "7";
        QTest::newRow("assignments with trailing blanks")
            << "billno_t.font.face='黑体' billno_t.background.color='12632256' billno_t.border=2 "
            << "billno_t.font.face billno_t.border"
            << "黑体\n2";
    }
    void designerCreateTextsAreAccepted()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QString, answer);
        Layout l = billList();
        QCOMPARE(l.modify(command), QString());
        QCOMPARE(l.describe(path), answer);
    }

    // A change sets the flag to "yes". Clearing it through modify must neither set it again nor
    // undo the change, hence the last check that x is still 10.
    void modifiedFlagFollowsChangesAndReset()
    {
        Layout l = billList();
        QCOMPARE(l.modify(QStringLiteral("billno_t.x=10")), QString());
        QCOMPARE(l.describe(QStringLiteral("RizaZarori.Syntax.Modified")), QStringLiteral("yes"));
        QCOMPARE(l.modify(QStringLiteral("RizaZarori.Syntax.Modified=No")), QString());
        QCOMPARE(l.describe(QStringLiteral("rizazarori.syntax.modified")), QStringLiteral("no"));
        QCOMPARE(l.describe(QStringLiteral("billno_t.x")), QStringLiteral("10"));
    }

    void evaluateGoesToTheEvaluator_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::newRow("plain") << "evaluate('sum(billmoney for all)', 3)"
                               << "sum(billmoney for all)@3";
        // The function name ignores case, but the expression is handed over untouched, with its
        // leading blank and "#1" intact. The parentheses and inner blanks lie inside the quotes
        // and must not end the request early.
        QTest::newRow("capital, leading blank") << "Evaluate(' max(Len(trim(string(#1))) )', 1)"
                                                << " max(Len(trim(string(#1))) )@1";
        QTest::newRow("escaped quote") << "evaluate('a~'b', 2)"
                                       << "a'b@2";
        QTest::newRow("double-quoted") << "evaluate(\"'第' + page()\", 2)"
                                       << "'第' + page()@2";
        // The row argument is required and has to be a number. Both this row and the next give "!"
        // although an evaluator is installed.
        QTest::newRow("no row") << "evaluate('1')"
                                << "!";
        QTest::newRow("row not a number") << "evaluate('1', x)"
                                          << "!";
        // The blank in 'a b' is inside quotes and does not separate paths, so the request yields
        // two answers, not three.
        QTest::newRow("beside a path") << "billno_t.x evaluate('a b', 1)"
                                       << "9\na b@1";
    }
    void evaluateGoesToTheEvaluator()
    {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        Layout l = billList();
        l.setEvaluator([](const QString& expr, int row) { return expr + u'@' + QString::number(row); });
        QCOMPARE(l.describe(request), answer);
    }

    void rejectedExpressionChangesNothing()
    {
        Layout l = billList();
        // The checker returns an empty string to accept an expression and a message to refuse it.
        // This one only compares the counts of opening and closing parentheses.
        l.setExpressionChecker([](const QString& expr) {
            return expr.count(u'(') == expr.count(u')') ? QString() : QStringLiteral("unbalanced");
        });
        const QString error =
            l.modify(QStringLiteral("s_billmoney.x=5 s_billmoney.Expression=\"sum(billmoney for all\""));
        // "s_billmoney.x=5" takes 15 characters, so the clause with the bad expression starts at
        // column 17. The checker's own message must appear in the error, and the x set before it
        // must go back to 389.
        QVERIFY2(error.startsWith(QStringLiteral("Column 17: ")) && error.contains(QStringLiteral("unbalanced")),
                 qPrintable(error));
        QCOMPARE(l.describe(QStringLiteral("s_billmoney.x")), QStringLiteral("389"));
        // The checker also applies to an expression attached to a plain attribute by "~t". The
        // same text with its parenthesis closed is accepted, which shows that the attribute itself
        // was not the reason for the refusal.
        QVERIFY(!l.modify(QStringLiteral("billno.color='0~tif(billmoney > 0, 255, 0'")).isEmpty());
        QCOMPARE(l.modify(QStringLiteral("billno.color='0~tif(billmoney > 0, 255, 0)'")), QString());
    }

    // The last argument chooses the end of the object list: false moves the object to the front of
    // the list, true to its end. Success returns 1, while an unknown object or a band the layout
    // does not have returns -1. From the order billno_t, billno, billmoney, s_billmoney, the first
    // call brings s_billmoney to the front and the second sends billno_t to the end.
    void setPositionMovesBandAndStacking()
    {
        Layout l = billList();
        QCOMPARE(l.setPosition(QStringLiteral("S_BILLMONEY"), QStringLiteral("foreground"), false), 1);
        QCOMPARE(l.describe(QStringLiteral("RizaZarori.Objects")),
                 QStringLiteral("s_billmoney\tbillno_t\tbillno\tbillmoney"));
        QCOMPARE(l.describe(QStringLiteral("s_billmoney.band")), QStringLiteral("foreground"));
        QCOMPARE(l.setPosition(QStringLiteral("billno_t"), QStringLiteral("header"), true), 1);
        QCOMPARE(l.describe(QStringLiteral("RizaZarori.Objects")),
                 QStringLiteral("s_billmoney\tbillno\tbillmoney\tbillno_t"));
        QCOMPARE(l.setPosition(QStringLiteral("nothing"), QStringLiteral("header"), true), -1);
        QCOMPARE(l.setPosition(QStringLiteral("billno"), QStringLiteral("trailer.1"), true), -1);
    }

    void groupBandsAnswerByLevel()
    {
        Layout l = billList();
        // The bill list has no group, so a group statement is added to its described syntax and
        // the result parsed as a new layout. This also shows that the parser accepts a group after
        // the object statements.
        const QString text = l.describe(QStringLiteral("RizaZarori.Syntax"))
            + "group(level=1 header.height=40 trailer.height=30 by=(\"billno\" ) header.color='255' trailer.color='536870912'  )\r\n";
        std::optional<Layout> g = Layout::parse(text);
        QVERIFY(g);
        QCOMPARE(
            g->describe(QStringLiteral(
                "RizaZarori.header.1.height RizaZarori.trailer.1.height RizaZarori.header.1.color RizaZarori.header.2.height")),
            QStringLiteral("40\n30\n255\n!"));
        // Both clauses depend on group level 1 being defined; without it the same kind of band
        // path is refused. The trailer band may be given height 0 and still take an object.
        QCOMPARE(g->modify(QStringLiteral("RizaZarori.trailer.1.height=0 billno_t.band=trailer.1")), QString());
        QCOMPARE(g->describe(QStringLiteral("RizaZarori.trailer.1.height billno_t.band")),
                 QStringLiteral("0\ntrailer.1"));
    }
};

// Runs the tests without creating an application object, so nothing exercised here may depend on
// one. The moc file is included below because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_APPLESS_MAIN(TestDescribe)
#include "test_describe.moc"
