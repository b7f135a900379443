// A text block grows to hold its lines, and its band with it; a one-line
// text keeps to its width in a smaller font, or wraps and moves what is
// below it down.

#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/text_fit.h"

#include <QFontMetricsF>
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

// A receipt's head: the shop's name over its address and a rule.
const char* kHead = R"(release 1;
rizazarori(units=0 processing=0)
header(height=400)
detail(height=60)
summary(height=0)
footer(height=0)
table(column=(type=char(10) name=a dbname="a"))
text(name=t_title band=header alignment="2" text="" border="0" x="14" y="12" height="100" width="773" font.face="宋体" font.height="-18" font.weight="700")
text(name=t_add band=header alignment="2" text="地址" border="0" x="14" y="128" height="132" width="773" font.face="宋体" font.height="-10")
line(name=l_1 band=header x1="9" y1="300" x2="777" y2="300")
column(name=a band=detail id=1 x="14" y="0" height="60" width="300")
)";

// A list: date, number, customer side by side under their headings, a rule
// under the headings, a page number in the footer, a total under the date.
const char* kList = R"L(release 1;
rizazarori(units=0 processing=0)
header(height=80)
detail(height=64)
summary(height=64)
footer(height=64)
table(column=(type=char(10) name=billdate dbname="billdate") column=(type=char(30) name=showno dbname="showno") column=(type=char(30) name=custname dbname="custname"))
text(name=billdate_t band=header text="日期" border="6" x="0" y="4" height="72" width="330" font.face="宋体" font.height="-9")
text(name=showno_t band=header text="单号" border="6" x="330" y="4" height="72" width="411" font.face="宋体" font.height="-9")
text(name=custname_t band=header text="客户" border="6" x="741" y="4" height="72" width="388" font.face="宋体" font.height="-9")
line(name=l_head band=header x1="0" y1="78" x2="1129" y2="78")
line(name=l_mid band=header x1="330" y1="0" x2="330" y2="78")
column(name=billdate band=detail id=1 border="0" x="4" y="0" height="64" width="322" font.face="宋体" font.height="-9")
column(name=showno band=detail id=2 border="5" x="334" y="0" height="64" width="403" font.face="宋体" font.height="-9")
column(name=custname band=detail id=3 border="0" x="745" y="0" height="64" width="380" font.face="宋体" font.height="-9")
text(name=s_billdate band=summary text="合计" x="0" y="0" height="64" width="300" font.face="宋体" font.height="-9")
compute(name=c_page band=footer expression="page()" x="741" y="0" height="64" width="300" font.face="宋体" font.height="-9")
)L";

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

    void keepsToItsWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points"); // -1: as small as allowed, and wrapped
        QTest::newRow("a name that fits") << "禾丰商贸" << 18;
        QTest::newRow("empty") << "" << 18;
        QTest::newRow("a name in a smaller font") << "杭州禾丰商贸有限公司" << 12;
        QTest::newRow("too long for the smallest") << "杭州市拱墅区禾丰商贸有限公司丰收路第一分店" << -1;
    }
    void keepsToItsWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        rt::DataStore g;
        QCOMPARE(g.create(QString::fromUtf8(kHead)), 1);
        g.modify(QStringLiteral("t_title.Text=") + rt::writeLayoutValue(text, rt::Quote::Single));
        const int set = rt::fitTextWidth(g, QStringLiteral("t_title"), 9);
        QCOMPARE(set, points < 0 ? 9 : points);
        QCOMPARE(g.describe(QStringLiteral("t_title.Font.Height")).toInt(), -set);
        const int height = g.describe(QStringLiteral("t_title.Height")).toInt();
        const int grew = height - 100;
        QCOMPARE(grew > 0, points < 0);
        QCOMPARE(g.describe(QStringLiteral("rizazarori.header.Height")).toInt(), 400 + grew);
        QCOMPARE(g.describe(QStringLiteral("t_add.Y")).toInt(), 128 + grew);
        QCOMPARE(g.describe(QStringLiteral("l_1.Y1")).toInt(), 300 + grew);
        QCOMPARE(g.describe(QStringLiteral("a.Y")).toInt(), 0);
        // Each line of the text is no wider than the object.
        QFont font(QStringLiteral("宋体"));
        font.setPointSize(set);
        font.setBold(true);
        const qreal widthPx = rt::unitsToPixelsF(773, rt::Axis::X);
        if (points > 0)
            QVERIFY(QFontMetricsF(font).horizontalAdvance(text) <= widthPx);
        else
            QVERIFY(rt::unitsToPixelsF(height, rt::Axis::Y)
                    >= rt::wrappedTextHeight(text, QStringLiteral("宋体"), set, 700, widthPx - 2));
    }

    // A number column widens to its longest text, inside its frame; its
    // heading with it; what stands right of it moves as much, a rule that
    // reaches there grows; what stands left of it stays.
    void columnWidensToItsTexts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("grows");
        QTest::newRow("a short number fits") << QStringList{"20261229"} << false;
        QTest::newRow("nothing to show") << QStringList{} << false;
        QTest::newRow("a long number") << QStringList{"XS-20261229999999", "1"} << true;
        QTest::newRow("the widest of several") << QStringList{"1", "XS-20261229999999999", "XS-2026"} << true;
    }
    void columnWidensToItsTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, grows);
        rt::DataStore g;
        QCOMPARE(g.create(QString::fromUtf8(kList)), 1);
        auto at = [&](const char* path) { return g.describe(QString::fromLatin1(path)).toInt(); };
        const QList<const char*> still{"showno.X", "showno_t.X", "billdate.X", "billdate.Width", "s_billdate.X",
                                       "l_head.X1", "l_mid.X1", "l_mid.X2", "custname.Width"};
        QList<int> before;
        for (const char* p : still)
            before << at(p);
        const int grew = rt::fitColumnWidth(g, QStringLiteral("showno"), texts);
        QCOMPARE(grew > 0, grows);
        QCOMPARE(at("showno.Width"), 403 + grew);
        QCOMPARE(at("showno_t.Width"), 411 + grew);
        QCOMPARE(at("custname.X"), 745 + grew);
        QCOMPARE(at("custname_t.X"), 741 + grew);
        QCOMPARE(at("c_page.X"), 741 + grew);
        QCOMPARE(at("l_head.X2"), 1129 + grew);
        for (qsizetype i = 0; i < still.size(); ++i)
            QVERIFY2(at(still[i]) == before[i], still[i]);
        // Each text fits the widened box, the frame of two pixels each side off.
        QFontMetricsF fm(QFont(QStringLiteral("宋体"), 9));
        for (const QString& text : texts)
            QVERIFY(fm.horizontalAdvance(text) <= rt::unitsToPixelsF(at("showno.Width"), rt::Axis::X) - 4);
        // Fitted once, it fits.
        QCOMPARE(rt::fitColumnWidth(g, QStringLiteral("showno"), texts), 0);
    }

    void notATextIsRefused()
    {
        rt::DataStore g;
        QCOMPARE(g.create(QString::fromUtf8(kLayout)), 1);
        QCOMPARE(rt::fitTextHeight(g, QStringLiteral("a")), -1);
        QCOMPARE(rt::fitTextHeight(g, QStringLiteral("nothing")), -1);
        QCOMPARE(rt::fitTextWidth(g, QStringLiteral("a"), 9), -1);
        QCOMPARE(rt::fitColumnWidth(g, QStringLiteral("t_top"), {QStringLiteral("x")}), -1);
        QCOMPARE(rt::fitColumnWidth(g, QStringLiteral("nothing"), {QStringLiteral("x")}), -1);
    }
};

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
