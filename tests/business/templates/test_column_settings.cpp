/*
 * Checks how the column settings kept in T_Bill_Col are loaded, upgraded and applied to a grid.
 * The apply and totals tests build a DataStore from layout(), hand it rows made with row() and
 * read the outcome back through prop(), so they need no seeded settings. The other tests work on
 * the seeded table of a new Installation, change single rows by SQL and compare what
 * ColumnSettings and colFormat then give. The counts and positions expected here depend on that
 * seed and on the spacing in layout().
 */
#include "business/templates/column_settings.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "tests/business/masterdata/masterdata_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using bizcore::ColumnSetting;
using bizcore::ColumnSettings;
using clienttest::Installation;

namespace {

// Five columns with headings, as the customer grids have them.
QString layout()
{
    // The order of the columns in the table part fixes their ids, which the detail columns below
    // refer to, so this list and the loop must name them in the same order.
    QString text = QStringLiteral(
        "release 1;\nrizazarori(units=0 processing=1)\nheader(height=80)\ndetail(height=76)\n"
        "table(column=(type=char(20) name=custid dbname=\"custid\")\n"
        " column=(type=char(20) name=rem1 dbname=\"rem1\")\n column=(type=char(20) name=rem2 dbname=\"rem2\")\n"
        " column=(type=char(20) name=rem3 dbname=\"rem3\")\n column=(type=char(20) name=rem4 dbname=\"rem4\"))\n");
    // Each column is 300 wide with a gap of 9, so they start at 9, 318, 627, 936 and 1245; the
    // totals test relies on rem3 at 936.
    int x = 9;
    int id = 1;
    for (const char* c : {"custid", "rem1", "rem2", "rem3", "rem4"}) {
        text +=
            QStringLiteral("text(name=%1_t band=header text=\"设计%1\" x=\"%2\" y=\"4\" height=\"72\" width=\"300\")\n")
                .arg(QLatin1String(c))
                .arg(x);
        // The id counts up once per column, from 1 for custid to 5 for rem4.
        text += QStringLiteral("column(name=%1 band=detail id=%2 x=\"%3\" y=\"4\" height=\"64\" width=\"300\")\n")
                    .arg(QLatin1String(c))
                    .arg(id++)
                    .arg(x);
        x += 309;
    }
    return text;
}

// The arguments are ordered by how often the tests need them, not as the struct has them: the mask
// comes fourth here but seventh in ColumnSetting. Keep the two orders apart when adding a field,
// since most members are strings and a swap would still compile.
ColumnSetting row(const QString& name, const rt::Value& len, const QString& caption = QString(),
                  const QString& mask = QString(), const QString& editType = QString(), const QString& dict = QString(),
                  const QString& initial = QString())
{
    return ColumnSetting{name, caption, len, editType, dict, initial, mask, QString()};
}

// Takes off one pair of outer quotes, so that a value described as "300" and one described as 300
// compare alike; quotes inside the text stay.
QString prop(rt::DataStore& ds, const QString& p)
{
    QString v = ds.describe(p);
    if (v.startsWith('"') && v.endsWith('"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

// As the seed writes a value: numbers in their shortest form.
QString cellOf(const rt::Value& v)
{
    // A null gets its own mark and so cannot pass for an empty text.
    if (v.isNull())
        return QStringLiteral("~");
    return v.isNumber() ? v.toDecimal().toShortString() : v.toString();
}

// The name is compared exactly, case included; without a row named Price the result is an empty
// string, which fails the comparison in the caller.
QString priceMask(const ColumnSettings& settings)
{
    for (const ColumnSetting& r : settings.rows())
        if (r.colName == u"Price")
            return r.showFormat;
    return {};
}

} // namespace

// QtTest passes data columns by metatype, which addColumn and QFETCH need for this list. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<ColumnSetting>)

class TestColumnSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }

    void apply_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QList<ColumnSetting>>("rows");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("expected"); // visible, width, heading, mask, values, initial
        const rt::Value none;
        // Flag 9 multiplies ColLen by 10: 8 becomes a width of 80.
        QTest::newRow("shown ten times as wide") << "9" << QList<ColumnSetting>{row("Rem1", 8, "电话")} << "rem1"
                                                 << QStringList{"1", "80", "电话", "", "", ""};
        // Flag 2 has the factor 1, so 80 has to be stored to get the same width.
        QTest::newRow("other flags: ColLen as it is") << "2" << QList<ColumnSetting>{row("Rem1", 80, "电话")} << "rem1"
                                                      << QStringList{"1", "80", "电话", "", "", ""};
        // A hidden column is left otherwise untouched: width 300 and the designed heading remain,
        // and 不用 is not written.
        QTest::newRow("0 hides and keeps the heading") << "9" << QList<ColumnSetting>{row("Rem2", 0, "不用")} << "rem2"
                                                       << QStringList{"0", "300", "设计rem2", "", "", ""};
        QTest::newRow("null hides") << "9" << QList<ColumnSetting>{row("Rem2", none, "不用")} << "rem2"
                                    << QStringList{"0", "300", "设计rem2", "", "", ""};
        QTest::newRow("a fixed column can go") << "9" << QList<ColumnSetting>{row("CustID", 0)} << "custid"
                                               << QStringList{"0", "300", "设计custid", "", "", ""};
        // The mask is set even though the column is hidden, unlike the heading x.
        QTest::newRow("hidden with a mask") << "9" << QList<ColumnSetting>{row("Rem3", 0, "x", "###")} << "rem3"
                                            << QStringList{"0", "300", "设计rem3", "###", "", ""};
        QTest::newRow("a mask of blanks is none") << "9" << QList<ColumnSetting>{row("Rem3", 5, "x", "   ")} << "rem3"
                                                  << QStringList{"1", "50", "x", "", "", ""};
        // Both rows name Rem4; the second gives 12 × 10 = 120 and its own heading.
        QTest::newRow("a later row wins") << "9" << QList<ColumnSetting>{row("Rem4", 5, "先"), row("Rem4", 12, "后")}
                                          << "rem4" << QStringList{"1", "120", "后", "", "", ""};
        // The blanks around the name are dropped before the column is looked up, so the setting
        // still reaches rem1.
        QTest::newRow("trimmed name shows; stored name hides")
            << "9" << QList<ColumnSetting>{row(" Rem1 ", 6, "带空格")} << "rem1"
            << QStringList{"1", "60", "带空格", "", "", ""};
        QTest::newRow("a quote in a caption is text") << "9" << QList<ColumnSetting>{row("Rem1", 6, "O'Neil\" x")}
                                                      << "rem1" << QStringList{"1", "60", "O'Neil\" x", "", "", ""};
        // Put unchecked into a modify command, this name would hide rem1. It matches no column,
        // and neither does Nope, so rem1 keeps its design.
        QTest::newRow("a command hidden in a name changes nothing")
            << "9" << QList<ColumnSetting>{row("rem1.visible=0 rem2", 6, "x"), row("Nope", 6, "x")} << "rem1"
            << QStringList{"1", "300", "设计rem1", "", "", ""};
        // The dictionary name is trimmed before the lookup. Each entry uses the name both as shown
        // text and as value, parted by a tab, with a slash between entries. The heading row with
        // null code and name and the entry with an empty code are left out.
        QTest::newRow("drop-down of a dictionary")
            << "9" << QList<ColumnSetting>{row("Rem1", 6, "颜色", "", "选择", " 测试色 ")} << "rem1"
            << QStringList{"1", "60", "颜色", "", "红\t红/绿\t绿/蓝\t蓝", ""};
        // The slash separates entries in the list, so the one inside 1/2箱 is escaped with a
        // backslash; unescaped it would split the name in two.
        QTest::newRow("a name with a slash is one entry")
            << "9" << QList<ColumnSetting>{row("Rem1", 6, "规格", "", "选择", "测试规格")} << "rem1"
            << QStringList{"1", "60", "规格", "", "1\\/2箱\t1\\/2箱/整箱\t整箱", ""};
        // The trailing blank makes this a different edit type, so no list is attached, although
        // dictionary and column names are trimmed.
        QTest::newRow("edit type compared as stored")
            << "9" << QList<ColumnSetting>{row("Rem1", 6, "颜色", "", "选择 ", "测试色")} << "rem1"
            << QStringList{"1", "60", "颜色", "", "", ""};
        // The only entry of 空 has an empty code and is left out, which leaves nothing to list.
        QTest::newRow("empty dictionary: no drop-down")
            << "9" << QList<ColumnSetting>{row("Rem1", 6, "颜色", "", "选择", "空")} << "rem1"
            << QStringList{"1", "60", "颜色", "", "", ""};
        QTest::newRow("initial value") << "9" << QList<ColumnSetting>{row("Rem1", 6, "级", "", "", "", "普通")}
                                       << "rem1" << QStringList{"1", "60", "级", "", "", "普通"};
        // Mask and list are both present at the end: setting one does not remove the other.
        QTest::newRow("the mask comes last")
            << "9" << QList<ColumnSetting>{row("Rem1", 6, "颜色", "!!", "选择", "测试色")} << "rem1"
            << QStringList{"1", "60", "颜色", "!!", "红\t红/绿\t绿/蓝\t蓝", ""};
    }
    void apply()
    {
        QFETCH(QString, flag);
        QFETCH(QList<ColumnSetting>, rows);
        QFETCH(QString, column);
        QFETCH(QStringList, expected);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                            "('0098', '0098', '测试色', NULL, NULL), ('00980001', '0098', '测试色', '1', '红'), "
                            "('00980002', '0098', '测试色', '2', '绿'), ('00980003', '0098', '测试色', '3', '蓝'), "
                            "('00980004', '0098', '测试色', '', '无码'), ('00970001', '0097', '空', '', '无码'), "
                            "('0096', '0096', '测试规格', NULL, NULL), ('00960001', '0096', '测试规格', '1', '1/2箱'), "
                            "('00960002', '0096', '测试规格', '2', '整箱')"));
        rt::DataStore grid;
        QString error;
        QCOMPARE(grid.create(layout(), &error), 1);
        ColumnSettings settings(flag);
        settings.setRows(rows);
        settings.apply(grid);
        // The row is inserted after apply because an initial value goes only into rows created
        // later; the last element of seen reads it from this row.
        const int r = grid.insertRow(0);
        QStringList seen{prop(grid, column + ".visible"), prop(grid, column + ".width"),
                         prop(grid, column + "_t.text"),  prop(grid, column + ".editmask.mask"),
                         prop(grid, column + ".values"),  grid.getItemString(r, column)};
        // describe answers "?" for a property without a value and "!" for an invalid one; both
        // count as empty here. The comparison takes the whole text, so the mask "!!" survives.
        for (QString& s : seen)
            if (s == "?" || s == "!")
                s.clear();
        QCOMPARE(seen, expected);
        // The heading must appear and vanish together with its column.
        QCOMPARE(prop(grid, column + "_t.visible"), expected.at(0));
        // Other columns keep their design.
        if (column != "custid")
            QCOMPARE(prop(grid, "custid.visible"), QStringLiteral("1"));
    }

    void loadsOneFlagInSortOrder()
    {
        Installation db;
        QVERIFY(db.ok);
        ColumnSettings nine(QStringLiteral("9"));
        QCOMPARE(nine.widthFactor(), 10);
        QCOMPARE(nine.load(), 37);
        QCOMPARE(nine.rows().first().colName, QStringLiteral("CustID"));
        QCOMPARE(nine.rows().last().colName, QStringLiteral("Rem"));
        QVERIFY(db.exec("UPDATE T_Bill_Col SET SortID = 0 WHERE TableFlag = '9' AND ColName = 'Rem'"));
        // A second load replaces the rows instead of adding to them, so the count stays 37 while
        // the new SortID brings Rem to the front.
        QCOMPARE(nine.load(), 37);
        QCOMPARE(nine.rows().first().colName, QStringLiteral("Rem"));
        QCOMPARE(ColumnSettings(QStringLiteral("2")).widthFactor(), 1);
    }

    // A column's total stays under it when columns go or change width: the
    // 合计 of rem3 is under rem3, wherever the settings put rem3.
    void totalsFollowTheirColumns_data()
    {
        QTest::addColumn<QList<ColumnSetting>>("rows");
        QTest::addColumn<QStringList>("expected"); // rem3.x, s_rem3.x, s_rem3.width
        QTest::newRow("as designed") << QList<ColumnSetting>{} << QStringList{"936", "936", "300"};
        // Each hidden column gives up its 300 and the gap of 9: 936 - 2 × 309 = 318.
        QTest::newRow("two before it hidden")
            << QList<ColumnSetting>{row("Rem1", 0), row("Rem2", 0)} << QStringList{"318", "318", "300"};
        // Rem1 shrinks from 300 to 10 × 10 = 100, which moves rem3 left by 200 to 736; rem3 itself
        // becomes 40 × 10 = 400 wide and its total with it.
        QTest::newRow("one before it narrower, itself wider")
            << QList<ColumnSetting>{row("Rem1", 10, "a"), row("Rem3", 40, "c")} << QStringList{"736", "736", "400"};
    }
    void totalsFollowTheirColumns()
    {
        QFETCH(QList<ColumnSetting>, rows);
        QFETCH(QStringList, expected);
        Installation db;
        QVERIFY(db.ok);
        QString text = layout();
        // layout() has no summary band, and the total needs one to stand in.
        text.replace(QStringLiteral("detail(height=76)\n"), QStringLiteral("detail(height=76)\nsummary(height=70)\n"));
        text += QStringLiteral("compute(name=s_rem3 band=summary expression=\"count(rem3 for all)\" x=\"936\" y=\"4\" "
                               "height=\"64\" width=\"300\")\n");
        rt::DataStore grid;
        QString error;
        QCOMPARE(grid.create(text, &error), 1);
        // The second argument sets the width factor to 10, where flag 2 alone would give 1.
        ColumnSettings settings(QStringLiteral("2"), 10);
        settings.setRows(rows);
        // Without settings only the closing of gaps runs; on a grid that is already evenly spaced
        // it must move nothing.
        if (rows.isEmpty())
            bizcore::closeGridGaps(grid);
        else
            settings.apply(grid);
        QCOMPARE((QStringList{prop(grid, "rem3.x"), prop(grid, "s_rem3.x"), prop(grid, "s_rem3.width")}), expected);
    }

    // The customer grid's seeded widths fit their headings: a heading of n
    // characters gets n × 12 px at least, a code column its codes.
    void seededCustomerWidthsFitTheirHeadings()
    {
        Installation db;
        QVERIFY(db.ok);
        ColumnSettings nine(QStringLiteral("9"));
        QCOMPARE(nine.load(), 37);
        for (const ColumnSetting& r : nine.rows()) {
            const int width = nine.widthOf(r);
            if (width <= 0)
                continue; // hidden
            // The integer division rounds down, so a width just short of the limit fails. A
            // heading of four characters needs 4 × 12 + 4 = 52 px: width 240 gives 52 and passes,
            // 230 gives 50 and does not.
            const int pixels = width * 7 / 32;
            QVERIFY2(pixels >= int(r.cnName.trimmed().size()) * 12 + 4,
                     qPrintable(QStringLiteral("%1: %2 px").arg(r.colName).arg(pixels)));
        }
        // CustID is held to its codes as well as its heading: 64 px take a width of at least 293.
        for (const ColumnSetting& r : nine.rows())
            if (r.colName == u"CustID")
                QVERIFY(nine.widthOf(r) * 7 / 32 >= 8 * 8); // eight digits of a code
    }

    // A database seeded before the line columns' masks and widths changed:
    // a setting still as shipped then takes its value as shipped now, the
    // first time the settings are read; one a user changed stays. A new
    // database is seeded with the values the upgrade gives.
    void formerSeededSettingsUpgraded()
    {
        Installation db;
        QVERIFY(db.ok);
        // Reads the stored cell straight from the table, past ColumnSettings, so that reading it
        // cannot set off the upgrade. A missing row gives "none" and so differs from a null.
        auto value = [&](const rt::ShippedSetting& s) {
            QList<rt::Value> v;
            rt::sqlca().selectInto(
                QStringLiteral("SELECT %1 FROM T_Bill_Col WHERE TableFlag = ? AND ColName = ?").arg(s.column),
                {rt::Value(s.tableFlag), rt::Value(s.colName)}, v);
            return v.isEmpty() ? QStringLiteral("none") : cellOf(v.first());
        };
        const QList<rt::ShippedSetting>& changes = rt::shippedSettingChanges();
        // With an empty list the loops below would check nothing and still pass.
        QVERIFY(!changes.isEmpty());
        for (const rt::ShippedSetting& s : changes)
            QCOMPARE(value(s), cellOf(s.now));
        // Every setting back as seeded before, then two changed by a user.
        for (const rt::ShippedSetting& s : changes)
            QVERIFY(db.exec(QStringLiteral("UPDATE T_Bill_Col SET %1 = %2 WHERE TableFlag = '%3' AND ColName = '%4'")
                                .arg(s.column,
                                     s.shipped.isNumber() ? cellOf(s.shipped) : u'\'' + s.shipped.toString() + u'\'',
                                     s.tableFlag, s.colName)));
        // These two values differ from the shipped ones, which is how the upgrade tells that a
        // user has set them.
        QVERIFY(db.exec("UPDATE T_Bill_Col SET ColLen = 400 WHERE TableFlag = '2' AND ColName = 'Amount'"));
        QVERIFY(db.exec("UPDATE T_Bill_Col SET ShowFormat = '0.000' WHERE TableFlag = '4' AND ColName = 'Price'"));
        QVERIFY(rt::isFormerShippedSetting("2", "Price", "ShowFormat", rt::Value(QStringLiteral("#,##0.00"))));

        // Loading flag 2 has to upgrade the listed settings of every flag; the loop below goes
        // through all of them, not only those of flag 2.
        ColumnSettings delivery(QStringLiteral("2"));
        QVERIFY(delivery.load() > 0);
        for (const rt::ShippedSetting& s : changes) {
            QString expected = cellOf(s.now);
            if (s.tableFlag == u"2" && s.colName == u"Amount" && s.column == u"ColLen")
                expected = QStringLiteral("400");
            if (s.tableFlag == u"4" && s.colName == u"Price" && s.column == u"ShowFormat")
                expected = QStringLiteral("0.000");
            QCOMPARE(value(s), expected);
        }
        // The rows in memory must carry the new values as well: upgrading the table after reading
        // it would leave the old ones here.
        for (const ColumnSetting& r : delivery.rows())
            QVERIFY2(!bizcore::holdsFormerShippedSetting("2", r), qPrintable(r.colName));
        // Price was put back to "#,##0.00" above, so this mask can only come from the upgrade.
        QCOMPARE(priceMask(delivery), QStringLiteral("##,##0.00"));
    }

    void formatOfTheKindsOwnRow()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("UPDATE T_Bill_Col SET ShowFormat = '0.0000' WHERE TableFlag = '4' AND ColName = 'Price'"));
        QVERIFY(db.exec("UPDATE T_Bill_Col SET ShowFormat = NULL WHERE TableFlag = '6' AND ColName = 'Price'"));
        QCOMPARE(bizcore::colFormat("4", "Price"), QStringLiteral("0.0000"));
        // The change to flag 4 must not show under another flag with the same column name.
        QVERIFY(bizcore::colFormat("2", "Price") != QStringLiteral("0.0000"));
        // The row exists but its format is null, so the fallback is given; the next check gets it
        // for a name that has no row at all.
        QCOMPARE(bizcore::colFormat("6", "Price", "#,##0.00"), QStringLiteral("#,##0.00"));
        QCOMPARE(bizcore::colFormat("9", "Nothing", "0"), QStringLiteral("0"));
    }

    // Within an opening the settings and their formats come from the one
    // read of the whole table its first trip carries, as the reads of each
    // would give them: a flag's rows in their order, a name without regard
    // to case, an empty format the fallback, a name's first flag.
    void anOpeningReadsTheSettingsOnce()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("UPDATE T_Bill_Col SET SortID = 0 WHERE TableFlag = '9' AND ColName = 'Rem'"));
        QVERIFY(db.exec("UPDATE T_Bill_Col SET ShowFormat = '0.0000' WHERE TableFlag = '4' AND ColName = 'Price'"));
        QVERIFY(db.exec("UPDATE T_Bill_Col SET ShowFormat = NULL WHERE TableFlag = '6' AND ColName = 'Price'"));
        // Collects everything a caller can learn: the count at index 0, the 37 rows at 1 to 37,
        // then five formats from index 38. It runs once outside and once inside an opening, and
        // the two lists must be equal.
        const auto read = [] {
            ColumnSettings nine(QStringLiteral("9"));
            QStringList out{QString::number(nine.load())};
            for (const ColumnSetting& r : nine.rows())
                out << r.colName + u'|' + r.cnName + u'|' + cellOf(r.colLen) + u'|' + r.showFormat;
            out << bizcore::colFormat("4", "price") << bizcore::colFormat("6", "Price", "#,##0.00")
                << bizcore::colFormat("9", "Nothing", "0") << bizcore::colFormat("Price")
                << bizcore::colFormat("amount");
            return out;
        };
        const QStringList outside = read();
        QCOMPARE(outside.at(1).section(u'|', 0, 0), QStringLiteral("Rem"));
        // Index 38 is the format of "price" under flag 4, found although the table spells it
        // Price.
        QCOMPARE(outside.at(38), QStringLiteral("0.0000"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("OpeningReads.json"));
        rt::OpeningReads::setFile(file);
        // Reads remembered from earlier would change what this opening records, so it starts with
        // none.
        rt::OpeningReads::forget();
        {
            rt::OpeningReads opening(rt::sqlca(), QStringLiteral("test::settings"));
            QCOMPARE(read(), outside);
        }
        // The file is looked at only after the block has ended the opening. The path is reset
        // because the temporary folder goes away with this test.
        rt::OpeningReads::setFile(QString());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList made;
        const QJsonObject openings =
            QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("openings")).toObject();
        for (const QJsonValue& r : openings.value(QStringLiteral("test::settings")).toArray())
            made << r.toObject().value(QStringLiteral("sql")).toString();
        // One load and five format lookups must add up to a single statement, and the next check
        // shows that it reads the whole table, not one flag.
        QCOMPARE(made.size(), 1);
        QVERIFY2(made.first().contains(QStringLiteral("FROM T_Bill_Col WHERE 1 = 1 ORDER BY")),
                 qPrintable(made.first()));
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before the test object and outlive it, so it is declared
    // first.
    rt::Application app(argc, argv);
    TestColumnSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_column_settings.moc"
