/*
 * Checks how TemplateStore copies, creates, renames, removes, reads and upgrades the print
 * templates kept in T_Bill_Style. Most cases replace the table's contents through seedRows(), call
 * the store, and then read the table back with plain SQL, so a result is judged by what was stored
 * and not just by the return value. Layout texts are compared whole, since a template has to come
 * back exactly as it was written. The cases about shipped templates leave seedRows() out, because
 * it would delete the rows they look at.
 */
#include "business/templates/template_store.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/seeded_templates.h"
#include "tests/business/templates/templates_fixture.h"

#include <QCryptographicHash>
#include <QFile>

using bizcore::StoredLayout;
using bizcore::TemplateStore;
using rt::Value;
using tmpltest::rows;
using tmpltest::run;
using tmpltest::value;

namespace {

// The text mixes CR LF line ends, ~ escapes, both kinds of quotes and Chinese letters, so an
// equality check on it fails if the store trims, escapes or encodes it differently on the way in
// or out.
const char* kLayout = "release 1;\r\n"
                      "rizazarori(units=0 processing=0)\r\n"
                      "detail(height=76)\r\n"
                      "table(column=(type=char(20) name=a dbname=\"a\") retrieve=\"SELECT 'x' AS a\")\r\n"
                      "text(name=t_title band=detail text=\"恒源~\"商行~\" 'A~~B'\" x=\"0\" y=\"0\" height=\"64\" "
                      "width=\"900\")\r\n";

// Rows of T_Bill_Style for a case: IID, ReportDw, BillType, IsDefault.
bool seedRows(const QString& spec)
{
    // The table is emptied first, the shipped templates included; an empty spec therefore leaves a
    // table without rows.
    QString sql = QStringLiteral("DELETE FROM T_Bill_Style;");
    // Rows are split at semicolons and fields at commas, and the values go into the SQL as they
    // are. A name must therefore hold no comma, semicolon or single quote, and the first three
    // fields must be present.
    for (const QString& r : spec.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = r.split(u',');
        // "2,b,1" gives row 2 of kind 1 with a NULL IsDefault and the style name s2; "1,a,1,1"
        // gives IsDefault '1' and s1. The IID is used twice, which is how cases below can look a
        // row up by style. The geometry is the same for each row.
        sql += QStringLiteral("INSERT INTO T_Bill_Style (IID, ReportDw, BillType, IsDefault, BillWidth, BillHeight, "
                              "BillTop, BillLeft, Row, IsShowSort, StyleName) VALUES (%1, '%2', '%3', %4, '21', '14', "
                              "'0.5', '0.6', '8', 1, 's%1');")
                   .arg(f[0], f[1], f[2], f.value(3).isEmpty() ? QStringLiteral("NULL") : "'" + f[3] + "'");
    }
    return run(sql);
}

} // namespace

class TestTemplateStore : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row, not just around each function, so
    // the rows of one table do not build on one another.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void copy_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("source");
        // The fields follow the SELECT in copy(), and ~ stands for NULL.
        QTest::addColumn<QString>("expected"); // the new row
        // With no source to take figures from, the geometry is empty and the numbering 0. The row
        // is still made, as number 1 and kind 1.
        QTest::newRow("into an empty table") << "" << 1 << "1|新模板|1|~||||||0|~|测试员|2026-03-14";
        // The source is the default receipt of kind 10. Its geometry is copied, but the copy
        // becomes kind 1, is not a default and has no style name.
        QTest::newRow("source of another kind")
            << "5,收据一,10,1" << 5 << "6|新模板|1|~|21|14|0.5|0.6|8|1|~|测试员|2026-03-14";
        QTest::newRow("source missing") << "5,收据一,10,1" << 9 << "6|新模板|1|~||||||0|~|测试员|2026-03-14";
        // The new key comes after the largest one in the table, 70 + 1 = 71, although the copied
        // row is 3 and lower numbers are free.
        QTest::newRow("largest plus one")
            << "3,a,1,1;70,b,5,1" << 3 << "71|新模板|1|~|21|14|0.5|0.6|8|1|~|测试员|2026-03-14";
    }
    void copy()
    {
        QFETCH(QString, table);
        QFETCH(int, source);
        QFETCH(QString, expected);
        QVERIFY(seedRows(table));
        TemplateStore store;
        int iid = 0;
        QCOMPARE(store.copy(source, QStringLiteral("新模板"), &iid), 1);
        QCOMPARE(rows("SELECT IID, ReportDw, BillType, IsDefault, BillWidth, BillHeight, BillTop, BillLeft, Row, "
                      "IsShowSort, StyleName, Maker, MakeDate FROM T_Bill_Style WHERE ReportDw = '新模板'"),
                 QStringList{expected});
        // The key handed back through the pointer must be that of the stored row; the first field
        // of the expected text is its IID.
        QCOMPARE(QString::number(iid), expected.section(u'|', 0, 0));
    }

    void copyCarriesLayoutUnchanged()
    {
        QVERIFY(seedRows("5,收据一,10,1"));
        TemplateStore store;
        // Written by name, copied by key and read by the key the copy reports, the text passes
        // through three ways of finding a row.
        QVERIFY(store.replaceLayoutByName(QStringLiteral("收据一"), QString::fromUtf8(kLayout)));
        int iid = 0;
        QCOMPARE(store.copy(5, QStringLiteral("副本"), &iid), 1);
        const StoredLayout back = store.layoutById(iid);
        QCOMPARE(int(back.status), int(StoredLayout::Status::Found));
        QCOMPARE(back.text, QString::fromUtf8(kLayout));
    }

    // The designer's 复制: the first free name of the copy's, the source's
    // figures and layout as stored, in one statement the server names.
    void copyAsCopyNames_data()
    {
        // As copyName names them, and more.
        copyNames_data();
        // n-副本 counts as N-副本, so the copy needs the suffix twice.
        QTest::newRow("taken in other letters") << "1,N,1;2,n-副本,1"
                                                << "N-副本-副本";
        // The first free name wins even where a longer one is already held.
        QTest::newRow("a gap kept") << "1,N,1;2,N-副本-副本,1"
                                    << "N-副本";
        QString held = "1,N,1";
        QString name = "N";
        // name grows by one suffix in each pass, so rows 2 to 9 hold N with one to eight suffixes.
        // After the loop name is the eighth, and the expected copy carries a ninth.
        for (int i = 0; i < 8; ++i)
            held += QStringLiteral(";%1,%2,1").arg(i + 2).arg(name += QStringLiteral("-副本"));
        QTest::newRow("the first eight held") << held << name + QStringLiteral("-副本");
    }
    void copyAsCopyNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QVERIFY(seedRows(table));
        TemplateStore store;
        // Row 1 gets a layout first, as seedRows() stores none and the copy's text could not be
        // compared otherwise.
        QVERIFY(store.replaceLayoutById(1, QString::fromUtf8(kLayout)));
        const QString before = value("SELECT COUNT(*) FROM T_Bill_Style");
        QCOMPARE(store.copyAsCopy(1, QStringLiteral("N")), 1);
        // Exactly one row more: searching for a free name must leave nothing else behind.
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QString::number(before.toInt() + 1));
        // Looking the copy up by its expected name checks the name along with the figures.
        QCOMPARE(rows("SELECT BillType, BillWidth, BillHeight, BillTop, BillLeft, Row, IsShowSort, "
                      "COALESCE(IsDefault, '~'), Maker, MakeDate FROM T_Bill_Style WHERE ReportDw = '"
                      + expected + "'"),
                 QStringList{"1|21|14|0.5|0.6|8|1|~|测试员|2026-03-14"});
        QCOMPARE(store.layoutByName(expected).text, QString::fromUtf8(kLayout));
        // Asked for, its name and key are told.
        QString name;
        int iid = 0;
        // The first copy now holds the expected name, so this call has to find another one. Where
        // N-副本-副本 was already held, the two calls give one suffix and then three. That is why the
        // name is checked by key and beginning here.
        QCOMPARE(store.copyAsCopy(1, QStringLiteral("N"), &name, &iid), 1);
        QCOMPARE(rows(QStringLiteral("SELECT ReportDw FROM T_Bill_Style WHERE IID = %1").arg(iid)), QStringList{name});
        QVERIFY(name.startsWith(QStringLiteral("N-副本")));
    }

    // A template still as it was seeded takes the layout shipped now; one
    // a shop designed, and one of another name, stay as they are.
    void upgradeSeededRewritesOnlyTheShippedText()
    {
        // Row 5 has the name to be upgraded. Row 7 will hold the former text under another name,
        // which shows that the text alone does not select a row.
        QVERIFY(seedRows("5,小票,1;7,别的,1"));
        const QString former = QString::fromUtf8(kLayout);
        const QString designed = former
            + QStringLiteral("text(name=t_mine band=detail text=\"我的\" x=\"0\" y=\"0\" "
                             "height=\"64\" width=\"200\")\r\n");
        const QString current = former
            + QStringLiteral("text(name=t_new band=detail text=\"新\" x=\"0\" y=\"0\" "
                             "height=\"64\" width=\"200\")\r\n");
        // A former text is recognised by the SHA-1 of its UTF-8 bytes in lower-case hex; toHex()
        // gives that form.
        const QString sha1 =
            QString::fromLatin1(QCryptographicHash::hash(former.toUtf8(), QCryptographicHash::Sha1).toHex());
        TemplateStore store;
        QVERIFY(store.replaceLayoutById(5, designed));
        QVERIFY(store.replaceLayoutById(7, former));
        QVERIFY(store.upgradeSeeded(QStringLiteral("小票"), {sha1}, current));
        // The designed text has a hash that is not in the list, so the call succeeds and leaves it
        // alone.
        QCOMPARE(store.layoutById(5).text, designed);
        QCOMPARE(store.layoutById(7).text, former);
        QVERIFY(store.replaceLayoutById(5, former));
        QVERIFY(store.upgradeSeeded(QStringLiteral("小票"), {sha1}, current));
        // With the former text back in row 5, both name and hash match and the row is rewritten.
        QCOMPARE(store.layoutById(5).text, current);
        QCOMPARE(store.layoutById(7).text, former);
        // Once upgraded, nothing is left to do.
        QVERIFY(store.upgradeSeeded(QStringLiteral("小票"), {sha1}, current));
        // The current text's hash is not listed either, so running the upgrade again is harmless
        // and still answers true.
        QCOMPARE(store.layoutById(5).text, current);
    }

    // A database seeded before the templates held every figure: the one
    // still as shipped then takes the present layout, the one a shop
    // designed stays; then nothing is left to do.
    void seededTemplatesAsShippedBeforeTakeThePresentLayout()
    {
        // A file that cannot be opened reads as an empty string, which the checks on "release 1;"
        // turn into a failure.
        auto read = [](const char* path) {
            QFile f(tarvo::test::sourcePath(QLatin1String(path)));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString now = read("business/templates/layouts/dw_print_002.dwo");
        const QString before = read("tests/business/templates/fixtures/dw_print_002_as_seeded_before.txt");
        // The two texts must differ, or the upgrade below would pass without having changed
        // anything.
        QVERIFY(now.startsWith(QStringLiteral("release 1;")) && before.startsWith(QStringLiteral("release 1;"))
                && now != before);
        // Every changed seed read from the files the runtime carries: the
        // delivery notes' and the purchase's; the chain's receipt besides.
        QStringList names;
        for (const rt::SeededTemplate& t : rt::seededTemplateChanges(false))
            names << t.reportDw;
        // The names are printed on failure, so a template added to or dropped from the list shows
        // at once. Changing the set of changed seeds means changing this count and the 11 below.
        QVERIFY2(names.size() == 10, qPrintable(names.join(u',')));
        QVERIFY(names.contains(QStringLiteral("送货单(序号)")) && names.contains(QStringLiteral("入库单")));
        QCOMPARE(rt::seededTemplateChanges(true).size(), 11);
        // 发货单(板材) as shipped before its 材积 total took its lines' format.
        const QString plates = read("tests/business/templates/fixtures/dw_print_023_as_seeded_before.txt");
        QVERIFY(plates.startsWith(QStringLiteral("release 1;")));
        // The loop tests something only if the name occurs; the check on names after it makes sure
        // that it does.
        for (const rt::SeededTemplate& t : rt::seededTemplateChanges(false))
            if (t.reportDw == u"发货单(板材)")
                QVERIFY(rt::isFormerSeededText(t, plates) && t.text != plates);
        QVERIFY(names.contains(QStringLiteral("发货单(板材)")));
        TemplateStore store;
        // As a database is seeded now: 送货单(序号) over dw_print_002.
        QCOMPARE(store.layoutByName(QStringLiteral("送货单(序号)")).text, now);
        // On a database that is already up to date the upgrade succeeds and changes nothing.
        QVERIFY(store.upgradeSeededTemplates());
        QCOMPARE(store.layoutByName(QStringLiteral("送货单(序号)")).text, now);
        // One added text object is enough to make the old layout a shop's own, which the upgrade
        // must not overwrite.
        const QString designed = before
            + QStringLiteral("text(name=t_mine band=summary text=\"本店\" x=\"0\" y=\"0\" height=\"64\" "
                             "width=\"200\")\r\n");
        const int seq = store.idByName(QStringLiteral("送货单(序号)"));
        const int three = store.idByName(QStringLiteral("送货单(三联)"));
        // Both keys must exist before they are written to, as the case depends on these two seeded
        // names.
        QVERIFY(seq > 0 && three > 0);
        QVERIFY(store.replaceLayoutById(seq, before));
        QVERIFY(store.replaceLayoutById(three, designed));
        // One call meets both situations: the row with the old shipped text is replaced, the row
        // with the designed text is kept.
        QVERIFY(store.upgradeSeededTemplates());
        QCOMPARE(store.layoutById(seq).text, now);
        QCOMPARE(store.layoutById(three).text, designed);
    }

    void copyRefusesATakenNameOfAnyKind()
    {
        QVERIFY(seedRows("1,送货单,1,1;2,标签一,11,1"));
        TemplateStore store;
        // 标签一 is held by a template of kind 11, yet it blocks a copy of a kind 1 template: names
        // are unique across kinds. The refusal is answered with 0 and the table keeps its two
        // rows.
        QCOMPARE(store.copy(1, QStringLiteral("标签一")), 0);
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QStringLiteral("2"));
        QCOMPARE(store.countNamed(QStringLiteral("标签一")), 1);
        // The second argument is the template's own name, which is left out of the count, so
        // keeping a name is no clash.
        QCOMPARE(store.countNamed(QStringLiteral("标签一"), QStringLiteral("标签一")), 0);
    }

    void namesIgnoreCaseButTheOwnNameIsExact()
    {
        QVERIFY(seedRows("1,Label,1,1"));
        TemplateStore store;
        QCOMPARE(store.countNamed(QStringLiteral("LABEL")), 1);
        // Renaming Label to LABEL only changes its own name's case.
        QCOMPARE(store.countNamed(QStringLiteral("LABEL"), QStringLiteral("Label")), 0);
        // label is not the stored spelling, so the row Label is not taken for the template's own
        // and still counts.
        QCOMPARE(store.countNamed(QStringLiteral("LABEL"), QStringLiteral("label")), 1);
    }

    void createFromLayoutText()
    {
        QVERIFY(seedRows("1,送货单,1,1;7,标签一,11,1"));
        TemplateStore store;
        int iid = 0;
        QCOMPARE(store.create(QStringLiteral("维修单"), QStringLiteral("1"), QString::fromUtf8(kLayout), &iid), 1);
        // The largest key is 7, held by a template of another kind, and the new one is 8.
        QCOMPARE(iid, 8);
        QCOMPARE(
            rows("SELECT IID, BillType, COALESCE(IsDefault, '~'), Maker, MakeDate FROM T_Bill_Style WHERE IID = 8"),
            QStringList({"8|1|~|测试员|2026-03-14"}));
        QCOMPARE(store.layoutByName(QStringLiteral("维修单")).text, QString::fromUtf8(kLayout));
        // A taken name or a text that does not parse makes nothing.
        QCOMPARE(store.create(QStringLiteral("标签一"), QStringLiteral("1"), QString::fromUtf8(kLayout)), 0);
        // The table's bracket is not closed, so the text does not parse and no row is made.
        QCOMPARE(store.create(QStringLiteral("新"), QStringLiteral("1"), QStringLiteral("release 1; table(")), 0);
        // Two seeded rows and the one created; neither refused call left a row behind.
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QStringLiteral("3"));
    }

    // The designer's save-as: the source's kind, geometry with its
    // orientation, shift, lines per page, numbering and base layout; the
    // text given; never the default, and no style name of the source's
    // (格式导入 would rewrite the copy with it).
    void saveAsFromSource()
    {
        QVERIFY(seedRows("1,送货单,6,1"));
        // Neighbouring columns mostly get different values, so figures written to the wrong column
        // show up in the comparison.
        QVERIFY(run("UPDATE T_Bill_Style SET BillWidth = '21', BillHeight = '9', BillTop = '1', BillLeft = '2', "
                    "MoveTop = '3', MoveLeft = '4', Ori = '1', Row = '7', IsShowSort = 1, BaseDw = 'dw_x', "
                    "StyleName = 'dw_Exp_001' WHERE IID = 1"));
        TemplateStore store;
        int iid = 0;
        QCOMPARE(store.saveAs(QStringLiteral("送货单"), QStringLiteral("副本"), QString::fromUtf8(kLayout), &iid), 1);
        // The source is a default with the style name dw_Exp_001; the copy has IsDefault NULL.
        // COALESCE lets the style name be either NULL or empty.
        QCOMPARE(rows("SELECT IID, BillType, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft, Ori, Row, "
                      "IsShowSort, BaseDw, COALESCE(IsDefault, '~'), Maker, COALESCE(StyleName, '') FROM T_Bill_Style "
                      "WHERE ReportDw = '副本'"),
                 QStringList({"2|6|21|9|1|2|3|4|1|7|1|dw_x|~|测试员|"}));
        QCOMPARE(store.layoutByName(QStringLiteral("副本")).text, QString::fromUtf8(kLayout));
        QCOMPARE(store.baseLayoutOf(QStringLiteral("副本")).toString(), QStringLiteral("dw_x"));
        // A taken name, a missing source or a broken text makes nothing.
        QCOMPARE(store.saveAs(QStringLiteral("送货单"), QStringLiteral("副本"), QString::fromUtf8(kLayout)), 0);
        QCOMPARE(store.saveAs(QStringLiteral("无"), QStringLiteral("新"), QString::fromUtf8(kLayout)), 0);
        QCOMPARE(store.saveAs(QStringLiteral("送货单"), QStringLiteral("新"), QStringLiteral("release 1; table(")), 0);
        // The source and its one copy: the three refused calls added nothing.
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QStringLiteral("2"));
    }

    void copyNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "1,N,1"
                              << "N-副本";
        QTest::newRow("taken once") << "1,N,1;2,N-副本,1"
                                    << "N-副本-副本";
        // The names are held by kinds 10 and 2 while N is of kind 1, and they still count as
        // taken, so the third suffix is the first free one.
        QTest::newRow("taken in another kind") << "1,N,1;2,N-副本,10;3,N-副本-副本,2"
                                               << "N-副本-副本-副本";
    }
    void copyNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QVERIFY(seedRows(table));
        bool ok = false;
        // copyName() answers the name alone; ok tells whether the search itself succeeded, so a
        // failed query is not mistaken for a free name.
        QCOMPARE(TemplateStore().copyName(QStringLiteral("N"), &ok), expected);
        QVERIFY(ok);
    }

    void setDefault_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("iid");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("defaults"); // IID:IsDefault of every row
        // Two templates of kind 1, two of kind 10 and one of kind 11; rows 1, 3 and 5 are the
        // defaults of their kinds.
        const QString t = "1,a,1,1;2,b,1;3,c,10,1;4,d,10;5,e,11,1";
        // Row 4 becomes the default of kind 10 and row 3 loses it. A cleared default reads as an
        // empty string, while row 2, which was not touched, keeps its NULL and reads as ~.
        QTest::newRow("receipt") << t << 4 << "10" << true << "1:1 2:~ 3: 4:1 5:1";
        // Kinds are compared whole: choosing row 2 for kind 1 clears row 1 but leaves the defaults
        // of kinds 10 and 11.
        QTest::newRow("delivery, 1 is not 10") << t << 2 << "1" << true << "1: 2:1 3:1 4:~ 5:1";
        // If a kind somehow has two defaults, choosing a third clears both.
        QTest::newRow("two stored defaults") << "1,a,1,1;2,b,1,1;3,c,1" << 3 << "1" << true << "1: 2: 3:1";
        QTest::newRow("already the default") << t << 1 << "1" << true << "1:1 2:~ 3:1 4:~ 5:1";
        // A row that is no template of the kind: the old default stays.
        QTest::newRow("wrong kind keeps old default") << t << 3 << "1" << false << "1:1 2:~ 3:1 4:~ 5:1";
        // The old default must survive a key that does not exist, so it may not be cleared unless
        // the new one can be set.
        QTest::newRow("missing row") << t << 99 << "10" << false << "1:1 2:~ 3:1 4:~ 5:1";
    }
    void setDefault()
    {
        QFETCH(QString, table);
        QFETCH(int, iid);
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QString, defaults);
        QVERIFY(seedRows(table));
        TemplateStore store;
        QCOMPARE(store.setDefault(iid, kind), ok);
        // The whole table is read back in one line, which also shows changes to rows of other
        // kinds.
        QCOMPARE(rows("SELECT IID || ':' || COALESCE(IsDefault, '~') FROM T_Bill_Style ORDER BY IID").join(u' '),
                 defaults);
        QCOMPARE(store.defaultOf(kind), ok ? iid : store.defaultOf(kind));
    }

    void renameAndRemoveTestTheirStatus()
    {
        QVERIFY(seedRows("1,a,1,1;2,b,1"));
        TemplateStore store;
        QVERIFY(store.rename(2, QStringLiteral("c")));
        QVERIFY(!store.rename(2, QStringLiteral("a"))); // the unique name index
        // No row has the key 9; an update that reaches no row is reported as a failure.
        QVERIFY(!store.rename(9, QStringLiteral("z")));
        // Row 2 still has the name from the one successful rename.
        QCOMPARE(rows("SELECT ReportDw FROM T_Bill_Style ORDER BY IID"), QStringList({"a", "c"}));
        QVERIFY(store.remove(2));
        // The row is already gone, so removing it again answers false.
        QVERIFY(!store.remove(2));
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style"), QStringLiteral("1"));
    }

    void geometry()
    {
        QVERIFY(seedRows("1,a,1,1;2,b,1"));
        // The values go in the order width, height, top, left, lines per page.
        QVERIFY(TemplateStore().setGeometry(2, {"24.1", "9.3", "1", "0.2", "6"}));
        // Row 1 keeps its seeded figures, so the change is limited to the key given.
        QCOMPARE(rows("SELECT IID, BillWidth, BillHeight, BillTop, BillLeft, Row FROM T_Bill_Style ORDER BY IID"),
                 QStringList({"1|21|14|0.5|0.6|8", "2|24.1|9.3|1|0.2|6"}));
        int lines = 0, sort = 0;
        QVERIFY(TemplateStore().lineLayout(2, &lines, &sort));
        QCOMPARE(lines, 6);
        // The numbering flag comes from seedRows() and is not among the values setGeometry()
        // takes, so it must still be 1.
        QCOMPARE(sort, 1);
    }

    void layoutReads_data()
    {
        QTest::addColumn<QString>("stored"); // SQL value of DwSyntax; "?" binds the layout as bytes
        QTest::addColumn<int>("status");
        // A NULL and an empty text both mean that there is no layout, as distinct from one that
        // does not parse.
        QTest::newRow("null") << "NULL" << int(StoredLayout::Status::Missing);
        QTest::newRow("empty") << "''" << int(StoredLayout::Status::Missing);
        QTest::newRow("broken") << "'release 1; rizazarori(units=0 detail(height='"
                                << int(StoredLayout::Status::Broken);
        QTest::newRow("as a blob") << "?" << int(StoredLayout::Status::Found);
    }
    void layoutReads()
    {
        QFETCH(QString, stored);
        QFETCH(int, status);
        QVERIFY(seedRows("1,a,1,1"));
        if (stored == QLatin1String("?")) {
            // The layout is bound as bytes and not as text, and must read back like any other.
            // execute() and commit() answer 0 on success.
            const QByteArray bytes("release 1;\nrizazarori(units=0)\ndetail(height=40)\n");
            QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE IID = 1"),
                                         {rt::Value::blob(bytes)}),
                     0);
            QCOMPARE(rt::sqlca().commit(), 0);
        } else {
            QVERIFY(run("UPDATE T_Bill_Style SET DwSyntax = " + stored + " WHERE IID = 1"));
        }
        TemplateStore store;
        // The key, the name a and the style s1 all lead to the same seeded row, so the three reads
        // must agree.
        for (const StoredLayout& l : {store.layoutById(1), store.layoutByName("a"), store.layoutByStyle("s1")})
            QCOMPARE(int(l.status), status);
        // A row that does not exist answers Missing too, the same as a row without a layout.
        QCOMPARE(int(store.layoutById(2).status), int(StoredLayout::Status::Missing));
        // Nothing but a layout that parses reaches the engine.
        rt::DataStore ds;
        QString error;
        // Status 0 is Found. In the other cases createView() answers -1 and the DataStore stays
        // without a layout.
        QCOMPARE(TemplateStore::createView(ds, store.layoutById(1), &error), status == 0 ? 1 : -1);
        QCOMPARE(ds.hasLayout(), status == 0);
    }

    // The template of a style picked on the server answers only the style
    // of that very name; any other is read by its name, as before.
    void pickedStyle_data()
    {
        QTest::addColumn<QString>("reportDw"); // the pick's ReportDw; empty: the list's first
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("height"); // of the layout the window gets
        QTest::newRow("the first, chosen") << ""
                                           << "s1" << 41;
        QTest::newRow("the first picked, another chosen") << ""
                                                          << "s2" << 42;
        QTest::newRow("by its name") << "b"
                                     << "s2" << 42;
        // A name that is not in the list makes the pick fall back to the list's first style, s1.
        QTest::newRow("no such name: the first") << "zz"
                                                 << "s1" << 41;
        // s3 belongs to kind 1 and is not in the list of kind 2, so the pick cannot supply it and
        // it is read by its own name.
        QTest::newRow("a style of another kind") << ""
                                                 << "s3" << 43;
    }
    void pickedStyle()
    {
        QFETCH(QString, reportDw);
        QFETCH(QString, chosen);
        QFETCH(int, height);
        QVERIFY(seedRows("1,a,2;2,b,2;3,c,1"));
        // Each row's layout gets its own height, 41, 42 or 43, so the text tells which row it came
        // from.
        for (int iid : {1, 2, 3})
            QVERIFY(run(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = 'release 1;\nrizazarori(units=0)\n"
                                       "detail(height=%1)\n' WHERE IID = %2")
                            .arg(40 + iid)
                            .arg(iid)));
        const QString list = QStringLiteral("SELECT IID, StyleName, ReportDw FROM T_Bill_Style WHERE BillType = '2' "
                                            "ORDER BY IID");
        TemplateStore store;
        // The subquery and its bound value are given together or left out together, so the number
        // of placeholders matches the values.
        const rt::Transaction::Query picked = store.layoutByPickedStyleRead(
            TemplateStore::firstStylePick(list, reportDw.isEmpty() ? QString() : QStringLiteral("SELECT ?")),
            reportDw.isEmpty() ? QList<Value>{} : QList<Value>{Value(reportDw)});
        // With s2 chosen and no name given, the pick finds s1; the styles differ, so s2 itself is
        // read and the height is 42.
        const StoredLayout got = store.layoutByStyle(chosen, picked);
        QCOMPARE(int(got.status), int(StoredLayout::Status::Found));
        // Passing a pick may save a read but must not change the answer.
        QCOMPARE(got.text, store.layoutByStyle(chosen).text);
        QVERIFY2(got.text.contains(QStringLiteral("height=%1").arg(height)), qPrintable(got.text));
    }

    // A template read again unchanged shares its parse; one changed in
    // between (by another client too) reads as it is now, and breaking it
    // is seen at the next read.
    void layoutReadAgainIsParsedOnce()
    {
        QVERIFY(seedRows("1,a,1,1;2,b,1"));
        // Single quotes in the layout are doubled for the SQL literal. Without a WHERE both rows
        // get the same text, which the shared parse below relies on.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = '%1'")
                        .arg(QString::fromUtf8(kLayout).replace(u'\'', QStringLiteral("''")))));
        TemplateStore store;
        const StoredLayout first = store.layoutById(1), again = store.layoutById(1), other = store.layoutById(2);
        QVERIFY(first.ok() && first.layout);
        // Pointers are compared and not contents: an equal layout parsed a second time would fail
        // here.
        QCOMPARE(again.layout.get(), first.layout.get());
        QCOMPARE(other.layout.get(), first.layout.get()); // the same text
        // The text is changed by SQL behind the store's back, so the store has to notice it from
        // what it reads and not from its own writes.
        QVERIFY(run(
            "UPDATE T_Bill_Style SET DwSyntax = REPLACE(DwSyntax, 'width=\"900\"', 'width=\"950\"') WHERE IID = 1"));
        const StoredLayout changed = store.layoutById(1);
        QVERIFY(changed.ok());
        QVERIFY(changed.layout.get() != first.layout.get());
        QCOMPARE(changed.layout->describe(QStringLiteral("t_title.Width")), QStringLiteral("950"));
        // The earlier result still shows the old width, so a shared parse is replaced and not
        // altered while others hold it.
        QCOMPARE(first.layout->describe(QStringLiteral("t_title.Width")), QStringLiteral("900"));
        rt::DataStore view;
        QCOMPARE(TemplateStore::createView(view, changed), 1);
        QCOMPARE(view.describe(QStringLiteral("t_title.Width")), QStringLiteral("950"));
        QVERIFY(run("UPDATE T_Bill_Style SET DwSyntax = 'release 1; table(' WHERE IID = 1"));
        // Reading twice makes sure that a text known to be broken is reported as broken again,
        // with its error and without a layout.
        for (int i = 0; i < 2; ++i) {
            const StoredLayout broken = store.layoutById(1);
            QCOMPARE(int(broken.status), int(StoredLayout::Status::Broken));
            QVERIFY(!broken.layout && !broken.error.isEmpty());
        }
    }

    void layoutWritesRefuseBrokenText()
    {
        QVERIFY(seedRows("1,a,3;2,b,3"));
        // Both rows share one style name, so a write by style has to reach both.
        QVERIFY(run("UPDATE T_Bill_Style SET StyleName = 'zp' "));
        TemplateStore store;
        QVERIFY(!store.replaceLayoutByStyle(QStringLiteral("zp"), QStringLiteral("release 1; table(")));
        QVERIFY(!store.lastError().isEmpty());
        // The text is refused before anything is written; neither row has a layout yet.
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style WHERE DwSyntax IS NOT NULL"), QStringLiteral("0"));
        QVERIFY(store.replaceLayoutByStyle(QStringLiteral("zp"), QString::fromUtf8(kLayout)));
        QCOMPARE(value("SELECT COUNT(*) FROM T_Bill_Style WHERE DwSyntax IS NOT NULL"), QStringLiteral("2"));
        // A sound layout for a name that no row has is also a failure, since nothing was written.
        QVERIFY(!store.replaceLayoutByName(QStringLiteral("none"), QString::fromUtf8(kLayout)));
    }

    void seededTemplatesParse()
    {
        // Every layout the installation ships reads back and parses.
        const QStringList ids = rows("SELECT IID FROM T_Bill_Style WHERE DwSyntax IS NOT NULL ORDER BY IID");
        // This keeps the loop from passing on an empty list.
        QVERIFY(ids.contains("1"));
        for (const QString& id : ids) {
            const StoredLayout l = TemplateStore().layoutById(id.toInt());
            // The message gives the key and the parser's error, which is enough to find the broken
            // template.
            QVERIFY2(l.ok(), qPrintable(id + ": " + l.error));
        }
    }
};

// These cases open no window, so a QCoreApplication without a display is enough; a case that uses
// widgets would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestTemplateStore)
#include "test_template_store.moc"
