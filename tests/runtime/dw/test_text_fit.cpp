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

// A roll receipt's figure line: quantity (left-aligned, room on its left),
// price (left-aligned, its neighbour to the right) and amount
// (right-aligned), a total compute alone on its summary line.
const char* kFigures = R"F(release 1;
rizazarori(units=0 processing=0)
header(height=0)
detail(height=144)
summary(height=80)
footer(height=0)
table(column=(type=char(20) name=productname dbname="productname") column=(type=decimal(2) name=amount dbname="amount") column=(type=decimal(2) name=price dbname="price") column=(type=decimal(2) name=billmoney dbname="billmoney"))
column(name=productname band=detail id=1 alignment="0" x="9" y="4" height="60" width="768" font.face="宋体" font.height="-10")
column(name=amount band=detail id=2 alignment="0" x="160" y="76" height="60" width="128" font.face="宋体" font.height="-10")
column(name=price band=detail id=3 alignment="0" x="302" y="76" height="60" width="233" font.face="宋体" font.height="-10")
column(name=billmoney band=detail id=4 alignment="1" x="549" y="76" height="60" width="233" font.face="宋体" font.height="-10")
compute(name=s_amount band=summary alignment="0" expression="sum(amount for all)" x="174" y="10" height="60" width="123" font.face="宋体" font.height="-10")
compute(name=s_billmoney band=summary alignment="1" expression="sum(billmoney for all)" x="549" y="10" height="60" width="233" font.face="宋体" font.height="-10")
)F";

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

    void figureTakesTheRoomBesideIt_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points"); // as set
        QTest::addColumn<QString>("edges"); // "left right" afterwards, "" as designed
        QTest::newRow("fits: left as designed") << "amount" << "12" << 10 << "";
        QTest::newRow("left-aligned, neighbour right: grows left") << "amount" << "99,999" << 10 << "<160 288";
        QTest::newRow("right-aligned, the price trimmed: grows left") << "billmoney" << "236997.63" << 10 << "<549 782";
        QTest::newRow("right-aligned, no room: a smaller face") << "billmoney" << "9999999.99" << 7 << "549 782";
        QTest::newRow("a compute alone on its line: grows right") << "s_amount" << "99,999" << 10 << "174 >297";
        QTest::newRow("no room enough: a smaller face") << "amount" << "9,999,999,999,999" << 7 << "";
    }
    // A figure too wide for its box takes the free room on its line, keeping
    // clear of its neighbours, and only then a smaller face; its text fits.
    void figureTakesTheRoomBesideIt()
    {
        QFETCH(QString, object);
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(QString, edges);
        rt::DataStore g;
        QCOMPARE(g.create(QString::fromUtf8(kFigures)), 1);
        auto at = [&](const QString& path) { return g.describe(path).remove(u'"').toInt(); };
        // The price's box trimmed to its text, as a receipt does, leaves room.
        if (QByteArray(QTest::currentDataTag()).contains("trimmed"))
            g.modify(QStringLiteral("price.Width=100"));
        const int x0 = at(object + ".X"), w0 = at(object + ".Width");
        QCOMPARE(rt::fitFigureText(g, object, {text}, 7), points);
        const int x = at(object + ".X"), right = x + at(object + ".Width");
        if (edges.isEmpty()) {
            if (points == 10)
                QCOMPARE(QList<int>({x, right}), QList<int>({x0, x0 + w0}));
        } else {
            const QStringList e = edges.split(u' ');
            auto check = [](const QString& want, int got) {
                if (want.startsWith(u'<'))
                    return got < want.mid(1).toInt();
                if (want.startsWith(u'>'))
                    return got > want.mid(1).toInt();
                return got == want.toInt();
            };
            QVERIFY2(check(e[0], x) && check(e[1], right), qPrintable(QStringLiteral("%1 %2").arg(x).arg(right)));
        }
        // Never over a neighbour on its line, never past the band's extent.
        QVERIFY(x >= 9 && right <= 782);
        if (object == u"amount")
            QVERIFY(right < at(QStringLiteral("price.X")));
        if (object == u"billmoney")
            QVERIFY(x > at(QStringLiteral("price.X")) + at(QStringLiteral("price.Width")));
        QFont font(QStringLiteral("宋体"));
        font.setPointSizeF(points);
        if (points == 10)
            QVERIFY(QFontMetricsF(font).horizontalAdvance(text) <= rt::unitsToPixelsF(right - x, rt::Axis::X) - 2);
        QCOMPARE(rt::fontPointsFromHeight(at(object + ".Font.Height")), qreal(points));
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
        QCOMPARE(rt::fitFigureText(g, QStringLiteral("t_top"), {QStringLiteral("x")}, 7), -1);
    }
};

QTEST_MAIN(TestTextFit)
#include "test_text_fit.moc"
