// Simplified to traditional characters: the character table alone, the
// length kept, every other character as it was.
#include "runtime/platform/traditional/traditional.h"

#include <QtTest>

class TestTraditional : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!rt::traditionalAvailable())
            QFAIL("the OpenCC character table is not installed (libopencc-data)");
    }
    void converts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("receipt words") << "会员卡余额"
                                       << "會員卡餘額";
        QTest::newRow("document words") << "送货单位及经手人（盖章）："
                                        << "送貨單位及經手人（蓋章）：";
        // The phrase table would choose 髮 here; one character at a time keeps 發.
        QTest::newRow("no phrase choice") << "头发"
                                          << "頭發";
        QTest::newRow("apostrophes kept") << "门'店\""
                                          << "門'店\"";
        QTest::newRow("ascii") << "No. 12-A, x'y"
                               << "No. 12-A, x'y";
        QTest::newRow("already traditional") << "鐵釘"
                                             << "鐵釘";
        QTest::newRow("mixed") << "铁钉 M6×20"
                               << "鐵釘 M6×20";
        QTest::newRow("empty") << ""
                               << "";
    }
    void converts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString out = rt::toTraditional(text);
        QCOMPARE(out, expected);
        QCOMPARE(out.size(), text.size());
    }
    void nullStaysNull()
    {
        QVERIFY(rt::toTraditional(QString()).isNull());
        QVERIFY(!rt::toTraditional(QStringLiteral("")).isNull());
    }
    // A long text of every common simplified character keeps its length.
    void lengthKeptOverTheTable()
    {
        QString all;
        for (char16_t c = 0x4E00; c < 0x9FA6; ++c)
            all += QChar(c);
        const QString out = rt::toTraditional(all);
        QCOMPARE(out.size(), all.size());
        QVERIFY(out != all);
    }
};

QTEST_MAIN(TestTraditional)
#include "test_traditional.moc"
