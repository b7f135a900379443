// A text block grows to hold its lines, and its band with it.

#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/text_fit.h"

#include <QtTest>

namespace {

const char* kLayout = R"(release 1;
rizazarori(units=0 processing=0)
header(height=0)
detail(height=60)
summary(height=200)
footer(height=0)
table(column=(type=char(10) name=a dbname="a"))
text(name=t_top band=summary alignment="0" text="合计" border="0" x="10" y="4" height="60" width="400" font.face="宋体" font.height="-10")
text(name=t_rem band=summary alignment="0" text="" border="0" x="10" y="80" height="100" width="763" font.face="宋体" font.height="-12")
)";

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void growsToItsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("grows");
        QTest::newRow("one line fits") << "会员卡号：0001" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("lines with empty lines between")
            << "现金：100.00\n\n会员卡号：0001\n\n本次积分：10\n\n累计积分：110\n\n谢谢惠顾\n\n地址：\n\n电话：" << true;
        QTest::newRow("one long line wraps") << QString(60, QChar(0x5B57)) << true;
    }
    void growsToItsLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, grows);
        rt::DataStore g;
        QCOMPARE(g.create(QString::fromUtf8(kLayout)), 1);
        g.modify(QStringLiteral("t_rem.Text=") + rt::writeLayoutValue(text, rt::Quote::Single));
        const int grew = rt::fitTextHeight(g, QStringLiteral("t_rem"));
        const int height = g.describe(QStringLiteral("t_rem.Height")).toInt();
        const int band = g.describe(QStringLiteral("rizazarori.summary.Height")).toInt();
        QCOMPARE(grew > 0, grows);
        QCOMPARE(height - 100, grew);
        QCOMPARE(band - 200, grew);
        // What the renderer needs for that many lines fits the grown box.
        const qreal needed =
            rt::wrappedTextHeight(text, QStringLiteral("宋体"), 12, 400, rt::unitsToPixelsF(763, rt::Axis::X));
        QVERIFY(rt::unitsToPixelsF(height, rt::Axis::Y) >= needed);
        // The text above it is left as it was.
        QCOMPARE(g.describe(QStringLiteral("t_top.Height")), QStringLiteral("60"));
    }

    void notATextIsRefused()
    {
        rt::DataStore g;
        QCOMPARE(g.create(QString::fromUtf8(kLayout)), 1);
        QCOMPARE(rt::fitTextHeight(g, QStringLiteral("a")), -1);
        QCOMPARE(rt::fitTextHeight(g, QStringLiteral("nothing")), -1);
    }
};

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
