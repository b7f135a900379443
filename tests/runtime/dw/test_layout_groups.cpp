// Group levels of a layout: added innermost, removed with their objects
// (lines too) and the deeper levels renumbered, by lists and sorts set; the
// by list read in either form and written back blank-separated.

#include "runtime/dw/layout.h"

#include <QtTest>

using rt::Layout;

namespace {

// Three levels: by unit, by billno, by productid; an object in each group
// band, a line in the level-2 header, one in the detail.
const char* kThree = R"dw(release 1;
rizazarori(units=0 processing=0)
header(height=40)
detail(height=60)
table(column=(type=char(10) name=unit dbname="t.Unit")
 column=(type=char(20) name=billno dbname="t.BillNO")
 column=(type=char(20) name=productid dbname="t.ProductID")
 column=(type=decimal(2) name=amount dbname="t.Amount")
 retrieve="SELECT Unit, BillNO, ProductID, Amount FROM t")
group(level=1 header.height=40 trailer.height=30 by=("unit") header.color='255' trailer.color='536870912' sort="unit A" )
group(level=2 header.height=50 trailer.height=20 by=("billno") header.color='536870912' trailer.color='65280' )
group(level=3 header.height=10 trailer.height=10 by=("productid") header.color='536870912' trailer.color='536870912' )
text(name=t_h1 visible="1" band=header.1 text="1" x="0" y="0" height="30" width="100")
text(name=t_t1 visible="1" band=trailer.1 text="1" x="0" y="0" height="30" width="100")
text(name=t_h2 visible="1" band=header.2 text="2" x="0" y="0" height="30" width="100")
line(name=l_h2 visible="1" band=header.2 x1="0" y1="40" x2="500" y2="40")
compute(name=c_t2 visible="1" band=trailer.2 expression="sum(amount for group 2)" x="0" y="0" height="30" width="100")
text(name=t_h3 visible="1" band=header.3 text="3" x="0" y="0" height="10" width="100")
text(name=t_t3 visible="1" band=trailer.3 text="3" x="0" y="0" height="10" width="100")
column(name=amount visible="1" band=detail id=4 x="0" y="0" height="60" width="100")
line(name=l_d visible="1" band=detail x1="0" y1="58" x2="500" y2="58")
)dw";

// Ends the whole run when the text does not parse, so a test never works on a missing layout. Use
// it only for text that must be readable.
Layout parsed(const QString& text)
{
    rt::SyntaxError e;
    const std::optional<Layout> l = Layout::parse(text, &e);
    if (!l)
        qFatal("layout does not parse: %s", qPrintable(e.message()));
    return *l;
}

QStringList objectBands(const Layout& l)
{
    QStringList out;
    for (const rt::LayoutObject& o : l.objects())
        out << o.name() + u'@' + o.band();
    return out;
}

// Gives entries such as "1:unit:255". The header colour shows that a renumbered level kept its own
// attributes: only the unit level starts with 255.
QStringList groupsText(const Layout& l)
{
    QStringList out;
    for (const rt::LayoutGroup& g : l.groups())
        out << QStringLiteral("%1:%2:%3").arg(g.level).arg(g.by.join(u','), g.attrs.value(u"header.color"));
    return out;
}

// Parses directly instead of through parsed(), so text that cannot be read back is recorded as a
// test failure and does not end the run.
void readsBackEqual(const Layout& l)
{
    const std::optional<Layout> again = Layout::parse(l.syntax());
    QVERIFY(again);
    QVERIFY(*again == l);
}

} // namespace

// Each test parses its own layout from the text above, so changes made in one cannot reach
// another.
class TestLayoutGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addInnermost()
    {
        Layout l = parsed(QString::fromUtf8(kThree));
        QString why;
        // The return value is the new level's number, one past the three present. The names are
        // given in any case and kept in the table's spelling, AMOUNT becoming amount.
        QCOMPARE(l.addGroup({QStringLiteral("AMOUNT"), QStringLiteral("unit")}, &why), 4);
        const rt::LayoutGroup* g = l.group(4);
        QVERIFY(g);
        QCOMPARE(g->by, (QStringList{"amount", "unit"}));
        // Nothing inherited from the level above: no height, no colour, no sort.
        QCOMPARE(g->attrs.value(u"header.height"), QStringLiteral("0"));
        // Level 3 above has heights of 10, so a copied height would show up here.
        QCOMPARE(g->attrs.value(u"trailer.height"), QStringLiteral("0"));
        QCOMPARE(g->attrs.value(u"header.color"), QStringLiteral("536870912"));
        QCOMPARE(g->attrs.value(u"trailer.color"), QStringLiteral("536870912"));
        QVERIFY(!g->attrs.contains(u"sort"));
        // The text searched for stops after the trailer colour, so it does not depend on how the
        // statement closes.
        QVERIFY(l.syntax().contains(QStringLiteral(
            "group(level=4 header.height=0 trailer.height=0 by=(\"amount\" \"unit\") header.color='536870912' "
            "trailer.color='536870912'")));
        readsBackEqual(l);
        // The first group of a layout without any.
        Layout plain = parsed(QString::fromUtf8(kThree).section(QStringLiteral("group(level=1"), 0, 0)
                              + QStringLiteral("column(name=amount band=detail id=4 x=0 y=0 height=60 width=100)\n"));
        // The text was cut before the first group statement, which also removed the objects, so
        // one column was put back. Numbering starts at 1, and the reason argument may be left out.
        QCOMPARE(plain.addGroup({QStringLiteral("billno")}), 1);
        QVERIFY(plain.describe(QStringLiteral("rizazarori.header.1.height")) == u"0");
    }

    void addRefused_data()
    {
        QTest::addColumn<QStringList>("by");
        QTest::newRow("no column") << QStringList{};
        // t_h1 exists as an object but not as a table column. The valid unit in front of it does
        // not save the list: one bad name refuses it all.
        QTest::newRow("not a column of the table") << QStringList{"unit", "t_h1"};
    }
    void addRefused()
    {
        QFETCH(QStringList, by);
        Layout l = parsed(QString::fromUtf8(kThree));
        // Taken before the call, to show that a refusal leaves the written layout exactly as it
        // was.
        const QString before = l.syntax();
        QString why;
        QCOMPARE(l.addGroup(by, &why), 0);
        QVERIFY(!why.isEmpty());
        QCOMPARE(l.syntax(), before);
    }

    // Level n goes with every object of its two bands, lines too; deeper
    // levels move up one with their objects; the others keep theirs.
    void remove_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("objects");
        // Only t_h3 and t_t3 go. No level lies deeper, so nothing is renumbered.
        QTest::newRow("the innermost") << 3 << QStringList{"1:unit:255", "2:billno:536870912"}
                                       << QStringList{"t_h1@header.1", "t_t1@trailer.1", "t_h2@header.2",
                                                      "l_h2@header.2", "c_t2@trailer.2", "amount@detail",
                                                      "l_d@detail"};
        // The three objects of level 2 go, the line among them, and t_h3 moves from header.3 to
        // header.2.
        QTest::newRow("the middle one: the third becomes the second")
            << 2 << QStringList{"1:unit:255", "2:productid:536870912"}
            << QStringList{"t_h1@header.1",  "t_t1@trailer.1", "t_h3@header.2",
                           "t_t3@trailer.2", "amount@detail",  "l_d@detail"};
        // Both remaining levels move up. The detail objects belong to no level and stay where they
        // are.
        QTest::newRow("the outermost") << 1 << QStringList{"1:billno:536870912", "2:productid:536870912"}
                                       << QStringList{"t_h2@header.1", "l_h2@header.1",  "c_t2@trailer.1",
                                                      "t_h3@header.2", "t_t3@trailer.2", "amount@detail",
                                                      "l_d@detail"};
    }
    void remove()
    {
        QFETCH(int, level);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, objects);
        Layout l = parsed(QString::fromUtf8(kThree));
        // An empty string means success; otherwise the text returned is the reason.
        QCOMPARE(l.removeGroup(level), QString());
        // Groups and objects are compared separately, since a level could be renumbered while its
        // objects kept the old band.
        QCOMPARE(groupsText(l), groups);
        QCOMPARE(objectBands(l), objects);
        readsBackEqual(l);
    }

    void removeOutOfRange_data()
    {
        QTest::addColumn<int>("level");
        // With three levels the valid range is 1 to 3, so 0 and 4 are the nearest numbers outside
        // it.
        QTest::newRow("0") << 0;
        QTest::newRow("one past the innermost") << 4;
        QTest::newRow("negative") << -1;
    }
    void removeOutOfRange()
    {
        QFETCH(int, level);
        Layout l = parsed(QString::fromUtf8(kThree));
        const QString before = l.syntax();
        // Here a reason must come back, and the layout must stay unchanged.
        QVERIFY(!l.removeGroup(level).isEmpty());
        QCOMPARE(l.syntax(), before);
    }

    // Runs its steps on one layout, so later calls see what earlier ones set; the read-back at the
    // end covers the sum of them.
    void byAndSort()
    {
        Layout l = parsed(QString::fromUtf8(kThree));
        QCOMPARE(l.setGroupBy(2, {QStringLiteral("billno"), QStringLiteral("Unit")}), QString());
        QCOMPARE(l.group(2)->by, (QStringList{"billno", "unit"}));
        // An empty list, an unknown column and a level that does not exist are each refused with a
        // reason.
        QVERIFY(!l.setGroupBy(2, {}).isEmpty());
        QVERIFY(!l.setGroupBy(2, {QStringLiteral("nowhere")}).isEmpty());
        QVERIFY(!l.setGroupBy(9, {QStringLiteral("unit")}).isEmpty());
        // Either form of keys, a trailing comma too, is written "a A, b D".
        QCOMPARE(l.setGroupSort(2, QStringLiteral("billno A, amount d, ")), QString());
        QCOMPARE(l.group(2)->attrs.value(u"sort"), QStringLiteral("billno A, amount D"));
        // Without commas the words are taken in pairs, column then direction, and the comma is
        // added on storing.
        QCOMPARE(l.setGroupSort(2, QStringLiteral("billno D unit A")), QString());
        QCOMPARE(l.group(2)->attrs.value(u"sort"), QStringLiteral("billno D, unit A"));
        // Only a direction the sort knows is accepted; X is refused although the column exists.
        QVERIFY(!l.setGroupSort(2, QStringLiteral("billno X")).isEmpty());
        QVERIFY(!l.setGroupSort(2, QStringLiteral("nowhere A")).isEmpty());
        // Level 1 starts with a sort of "unit A". Setting no keys succeeds and removes the
        // attribute altogether instead of leaving it empty.
        QCOMPARE(l.setGroupSort(1, QString()), QString());
        QVERIFY(!l.group(1)->attrs.contains(u"sort"));
        readsBackEqual(l);
    }

    // A by list separated by commas, with a trailing one, or by blanks reads
    // the same and is written blank-separated.
    void byListForms_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("blanks") << "\"unit\" \"billno\"";
        QTest::newRow("commas") << "\"unit\",\"billno\"";
        QTest::newRow("comma and blank, trailing comma") << "\"unit\", \"billno\", ";
        // No quotes at all: the commas alone separate the names, and the last one must not add an
        // empty name.
        QTest::newRow("bare with commas") << "unit,billno,";
    }
    void byListForms()
    {
        QFETCH(QString, by);
        QString text = QString::fromUtf8(kThree);
        // Only level 1 groups by unit alone, so the replacement touches a single statement.
        text.replace(QStringLiteral("by=(\"unit\")"), QStringLiteral("by=(") + by + u')');
        const Layout l = parsed(text);
        QCOMPARE(l.group(1)->by, (QStringList{"unit", "billno"}));
        // Names are written in quotes even when they were read bare.
        QVERIFY(l.syntax().contains(QStringLiteral("by=(\"unit\" \"billno\")")));
    }
};

QTEST_MAIN(TestLayoutGroups)
#include "test_layout_groups.moc"
