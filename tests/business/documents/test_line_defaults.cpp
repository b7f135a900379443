// Line defaults from the column settings: the forms each editor reads, the
// conversions by the column's type, and what a failed source or conversion
// leaves.

#include "business/documents/line_defaults.h"

#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

#include <QtTest>

using bizcore::LineDefaultSources;
using bizcore::RecordReader;

namespace {

// Checks how applyLineDefaults turns a column setting's default into a value on one line of a
// dw_bill_det store. The readers built here stand in for the product, purchase and customer
// records. Each keeps its own copy of the row, so it may outlive the hash passed in, and answers
// nullopt for a column the row lacks. Names are lower-cased for the lookup, so the keys must be
// given in lower case. defaults() fills a line with known values, applies one setting and compares
// the cell.
RecordReader reader(const QHash<QString, rt::Value>& row)
{
    return [row](const QString& column) -> std::optional<rt::Value> {
        const auto it = row.constFind(column.toLower());
        if (it == row.constEnd())
            return std::nullopt;
        return *it;
    };
}

} // namespace

class TestLineDefaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }

    // column × type × default × the editor's forms → what the line holds
    void defaults_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("colDefault");
        QTest::addColumn<bool>("purchaseForms"); // the purchase editor's: product and text only
        QTest::addColumn<QString>("expected");   // "~" null, "=" unchanged ("old" / 5)
        QTest::newRow("text") << "rem"
                              << "字符"
                              << " 备用 " << true << "备用";
        // Surrounding blanks are trimmed, as the row above shows, so a default of blanks alone
        // counts as none and does not empty the cell.
        QTest::newRow("blanks only") << "rem"
                                     << "字符"
                                     << "   " << true << "=";
        QTest::newRow("number") << "amount"
                                << "数字"
                                << "12.5" << true << "12.5";
        // Text that does not convert to the column's type leaves the 5 already there, rather than
        // writing null or zero.
        QTest::newRow("no number writes nothing") << "amount"
                                                  << "数字"
                                                  << "十二" << true << "=";
        // A date without a time is stored as midnight of that day.
        QTest::newRow("date") << "scrq"
                              << "日期"
                              << "2026-03-01" << true << "2026-03-01 00:00:00";
        QTest::newRow("no date writes nothing") << "scrq"
                                                << "日期"
                                                << "明天" << true << "=";
        QTest::newRow("product") << "unit"
                                 << "字符"
                                 << "f_getcp(unit)" << true << "箱";
        // The prefix f_getcp has seven characters and whatever follows it is skipped, so a bracket
        // works as well as a parenthesis.
        QTest::newRow("product, any 8th character") << "unit"
                                                    << "字符"
                                                    << "f_getcp[unit]" << true << "箱";
        QTest::newRow("product column missing") << "rem"
                                                << "字符"
                                                << "f_getcp(nosuch)" << true << "=";
        QTest::newRow("purchase line, delivery") << "cd"
                                                 << "字符"
                                                 << "f_getin(cd)" << false << "杭州";
        // With the purchase source off, this form is still recognised: the cell keeps "old" and
        // does not receive the literal "f_getin(cd)".
        QTest::newRow("purchase line skipped") << "cd"
                                               << "字符"
                                               << "f_getin(cd)" << true << "=";
        QTest::newRow("partner, delivery") << "rem"
                                           << "字符"
                                           << "[address]" << false << "示范路1号";
        // Unlike f_getin, a bracketed name loses its meaning when the partner source is off and is
        // written as plain text.
        QTest::newRow("partner form is a text") << "rem"
                                                << "字符"
                                                << "[address]" << true << "[address]";
        QTest::newRow("a column the grid lacks") << "nosuch"
                                                 << "字符"
                                                 << "x" << true << "=";
    }
    void defaults()
    {
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(QString, colDefault);
        QFETCH(bool, purchaseForms);
        QFETCH(QString, expected);
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(QStringLiteral("dw_bill_det")), 1);
        const int row = lines.insertRow(0);
        // Known values make "unchanged" visible. scrq gets none and stays null, which is why its
        // "=" rows resolve to "~".
        lines.setItem(row, QStringLiteral("rem"), QStringLiteral("old"));
        lines.setItem(row, QStringLiteral("cd"), QStringLiteral("old"));
        lines.setItem(row, QStringLiteral("unit"), QStringLiteral("old"));
        lines.setItem(row, QStringLiteral("amount"), rt::Value(rt::Decimal(5)));
        bizcore::ColumnSetting s;
        s.colName = column;
        s.colType = type;
        s.colDefault = colDefault;
        LineDefaultSources src;
        src.product = reader({{"unit", QStringLiteral("箱")}});
        src.purchase = reader({{"cd", QStringLiteral("杭州")}});
        src.customer = reader({{"address", QStringLiteral("示范路1号")}});
        // One flag switches both extra sources: purchaseForms true leaves the product form and
        // plain text only.
        src.withPurchase = !purchaseForms;
        src.withPartner = !purchaseForms;
        // The result is 1 even for rows where nothing is written, such as "blanks only", so it
        // does not tell whether the cell changed.
        QCOMPARE(bizcore::applyLineDefaults(lines, row, {s}, src), 1);
        // There is no such cell to read back; getting through the call with result 1 is the whole
        // check.
        if (column == QLatin1String("nosuch"))
            return;
        const QString before = column == QLatin1String("amount") ? QStringLiteral("5")
            : column == QLatin1String("scrq")                    ? QStringLiteral("~")
                                                                 : QStringLiteral("old");
        QString got = stocktest::cell(lines.getItem(row, column));
        // A fixed pattern shows the time part as well, so the midnight of a converted date is
        // compared too. A null date keeps its "~".
        if (column == QLatin1String("scrq") && got != QLatin1String("~"))
            got = lines.getItem(row, column).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(got, expected == QLatin1String("=") ? before : expected);
    }

    // The store has a layout but no inserted row, so row 1 does not exist and the result is 0
    // instead of 1.
    void noLineNoChange()
    {
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(QStringLiteral("dw_bill_det")), 1);
        QCOMPARE(bizcore::applyLineDefaults(lines, 1, {}, {}), 0);
    }
};

QTEST_MAIN(TestLineDefaults)
#include "test_line_defaults.moc"
