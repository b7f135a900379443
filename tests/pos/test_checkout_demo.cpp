// The chain demo's till sales, made as the console makes them (each shop as
// its own login): every receipt printed once on the shop's copy of the
// chain's receipt template, so each sale stands printed.

#include "tests/pos/pos_fixture.h"
#include "tests/pos/chain_demo.h"

using namespace postest;

class TestCheckoutDemo : public QObject {
    Q_OBJECT

private slots:
    void salesOfTheDemoArePrinted();
};

void TestCheckoutDemo::salesOfTheDemoArePrinted()
{
    ChainDemo demo;
    QString why;
    QVERIFY2(demo.make(&why), qPrintable(why));
    rt::Transaction& t = demo.owner;
    QCOMPARE(rows(t,
                  "SELECT RegID, IsPrint, COUNT(*) FROM T_Bill WHERE IsPos = 1 AND NDate < '2026-03-03' "
                  "GROUP BY RegID, IsPrint ORDER BY RegID, IsPrint"),
             QStringLiteral("1|已打印|4\n2|已打印|4"));
}

QTEST_MAIN(TestCheckoutDemo)
#include "test_checkout_demo.moc"
