// A print grid in traditional characters: which objects and cells change.
#include "business/documents/print_big.h"
#include "runtime/dw/datastore.h"

#include <QtTest>

namespace {

// Apart from t_last, the texts carry the same words, so a changed or unchanged text points to its
// visibility alone. The columns vary by type as well: pname is a shown char column, secret a
// hidden one, qty a number and ndate a date.
const char* kLayout =
    "release 1;\n"
    "rizazarori(units=0 processing=0)\n"
    "header(height=200)\n"
    "detail(height=72)\n"
    "table(column=(type=char(50) name=pname dbname=\"pname\")\n"
    " column=(type=decimal(2) name=qty dbname=\"qty\")\n"
    " column=(type=char(50) name=secret dbname=\"secret\")\n"
    " column=(type=datetime name=ndate dbname=\"ndate\"))\n"
    "text(name=t_shown band=header text=\"发货单\" x=\"0\" y=\"0\" height=\"64\" width=\"400\")\n"
    "text(name=t_hidden band=header visible=\"0\" text=\"发货单\" x=\"0\" y=\"70\" height=\"64\" width=\"400\")\n"
    "text(name=t_expr band=header visible=\"1~tif(1 = 1, 1, 0)\" text=\"发货单\" x=\"500\" y=\"0\" height=\"64\" width=\"400\")\n"
    "compute(name=c_words band=header expression=\"'发货'\" x=\"500\" y=\"70\" height=\"64\" width=\"400\")\n"
    "column(name=pname band=detail id=1 x=\"0\" y=\"0\" height=\"64\" width=\"400\")\n"
    "column(name=qty band=detail id=2 x=\"400\" y=\"0\" height=\"64\" width=\"200\")\n"
    "column(name=secret band=detail id=3 visible=\"0\" x=\"600\" y=\"0\" height=\"64\" width=\"200\")\n"
    "column(name=ndate band=detail id=4 x=\"800\" y=\"0\" height=\"64\" width=\"200\")\n"
    "text(name=t_last band=header text=\"门'店\" x=\"1000\" y=\"0\" height=\"64\" width=\"400\")\n"
    "\n";

} // namespace

class TestPrintBig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsVisibleTextsAndCharColumns()
    {
        // The rows go in before the conversion, because setBig changes the cells a grid holds at
        // that moment as well as its layout.
        rt::DataStore grid;
        QCOMPARE(grid.create(QString::fromUtf8(kLayout)), 1);
        // Text, null and the empty string. The conversion must keep the last two apart: a null
        // cell turned into an empty string, or the reverse, would fail the checks on rows 2 and 3.
        const QList<rt::Value> names{rt::Value(QStringLiteral("铁钉")), rt::Value(), rt::Value(QStringLiteral(""))};
        for (const rt::Value& n : names) {
            const int r = grid.insertRow(0);
            grid.setItem(r, QStringLiteral("pname"), n);
            grid.setItem(r, QStringLiteral("qty"), rt::Value(rt::Decimal(3)));
            grid.setItem(r, QStringLiteral("secret"), rt::Value(QStringLiteral("机密")));
        }
        QCOMPARE(bizcore::setBig(grid), 1);

        struct Case {
            const char* request;
            const char* expected;
        };
        // Each request is a describe expression with the value it must give after setBig. The
        // request is plain ASCII and the expected text UTF-8, hence the two different conversions
        // in the loop.
        const Case cases[] = {
            {"t_shown.Text", "發貨單"},       // visible text
            {"t_hidden.Text", "发货单"},      // hidden
            {"t_last.Text", "門'店"},         // the last object, its apostrophe kept
            {"c_words.Expression", "'发货'"}, // another kind
        };
        for (const Case& c : cases)
            QCOMPARE(grid.describe(QString::fromLatin1(c.request)), QString::fromUtf8(c.expected));
        // Visibility by an expression is not the plain "1".
        QVERIFY(grid.describe(QStringLiteral("t_expr.Text")).contains(QStringLiteral("发货单")));

        QCOMPARE(grid.getItemString(1, QStringLiteral("pname")), QStringLiteral("鐵釘"));
        QVERIFY(grid.getItem(2, QStringLiteral("pname")).isNull());
        QCOMPARE(grid.getItem(3, QStringLiteral("pname")), rt::Value(QStringLiteral("")));
        // The secret column is char like pname but not visible, so its cells keep the simplified
        // text; qty shows that a decimal passes through unchanged.
        QCOMPARE(grid.getItemString(1, QStringLiteral("secret")), QStringLiteral("机密"));
        QCOMPARE(grid.getItemDecimal(1, QStringLiteral("qty")), rt::Decimal(3));
    }

    void gridWithoutRowsOrLayout()
    {
        rt::DataStore grid;
        QCOMPARE(bizcore::setBig(grid), 1); // no layout: nothing to do
        // The same grid now gets a layout but still no rows. The texts must be converted all the
        // same, so the work on the layout cannot depend on a row being there.
        QCOMPARE(grid.create(QString::fromUtf8(kLayout)), 1);
        QCOMPARE(bizcore::setBig(grid), 1);
        QCOMPARE(grid.describe(QStringLiteral("t_shown.Text")), QStringLiteral("發貨單"));
    }
};

QTEST_MAIN(TestPrintBig)
#include "test_print_big.moc"
