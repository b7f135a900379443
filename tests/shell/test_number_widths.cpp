// Document numbers show whole in every list, statement and report, however
// long the numbering options make them: on the demo after the admin's
// login, with a prefix and a serial longer than the installation's, every
// window the walk opens; the customer statement with a note numbered so,
// growing as the options grow, its stored template as stored.

#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/shell/clipped_texts.h"
#include "tests/shell/demo_walk.h"

#include <QtTest>

namespace {

const QDate kToday(2026, 12, 29);

bool setOption(const char* id, const QString& value)
{
    return rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"),
                               {value, QString::fromLatin1(id)})
        == 0
        && rt::sqlca().commit() == 0;
}

// The delivery notes' numbering: prefix, serial length, a day's numbers.
bool number(const QString& prefix, int length)
{
    return setOption("6", prefix) && setOption("8", QString::number(length))
        && setOption("9", QStringLiteral("[年][月][日][流水号]"));
}

// The longest shown number of today by those options, with every serial
// digit a 0 and a 9.
QStringList longest(const QString& prefix, int length)
{
    const QString day = kToday.toString(QStringLiteral("yyyyMMdd"));
    return {prefix + day + QString(length, u'0'), prefix + day + QString(length, u'9')};
}

QString attr(const rt::DataStore& ds, const QString& object, const char* property)
{
    QString v = ds.describe(object + u'.' + QLatin1String(property)).trimmed();
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    return v;
}

// The columns of a grid that show document numbers in its rows under a
// heading of their own.
QStringList numberColumns(const rt::DataStore& ds)
{
    QStringList out;
    for (int c = 1; c <= ds.columnCount(); ++c) {
        const QString name = ds.columnName(c);
        const QString db = attr(ds, name, "dbName").section(u'.', -1);
        const bool number = name.compare(u"billno", Qt::CaseInsensitive) == 0
            || name.compare(u"showno", Qt::CaseInsensitive) == 0 || db.compare(u"billno", Qt::CaseInsensitive) == 0
            || db.compare(u"showno", Qt::CaseInsensitive) == 0;
        if (number && attr(ds, name, "Band") == u"detail" && attr(ds, name, "Visible") != u"0"
            && attr(ds, name + QStringLiteral("_t"), "Band") == u"header")
            out << name;
    }
    return out;
}

// "window grid (layout) column: text needs px, has px" for each number
// column too narrow for a text.
QStringList tooNarrow(const QString& window, const rt::DataWindow& dw, const QStringList& texts)
{
    QStringList out;
    const rt::DataStore& ds = dw.dataStore();
    if (!ds.hasLayout())
        return out;
    for (const QString& column : numberColumns(ds)) {
        QFont font(attr(ds, column, "Font.Face").isEmpty() ? QStringLiteral("宋体") : attr(ds, column, "Font.Face"));
        font.setPointSizeF(std::max<qreal>(1, rt::fontPointsFromHeight(attr(ds, column, "Font.Height").toInt())));
        const int weight = attr(ds, column, "Font.Weight").toInt();
        font.setWeight(QFont::Weight(std::clamp(weight > 0 ? weight : 400, 100, 900)));
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
        const QFontMetricsF fm(font);
        const int border = attr(ds, column, "Border").toInt();
        const int frame = (border == 5 || border == 6) ? 2 : (border >= 1 && border <= 3) ? 1 : 0;
        const qreal width = rt::unitsToPixelsF(attr(ds, column, "Width").toDouble(), rt::Axis::X) - 2 * frame;
        for (const QString& text : texts) {
            qreal needs = 0;
            if (!shelltest::inkFits(fm, text, width, attr(ds, column, "Alignment").toInt(), &needs))
                out << QStringLiteral("%1 %2 (%3) %4: %5 needs %6 px, has %7 px")
                           .arg(window, dw.objectName(), dw.dataObject(), column, text)
                           .arg(needs, 0, 'f', 1)
                           .arg(width, 0, 'f', 1);
        }
    }
    return out;
}

// Opens the customer statement for December, walked as the walk opens it,
// and runs look on it.
void onStatement(const rt::WalkPlan& plan, const std::function<void(rt::Window&, rt::DataWindow&)>& look)
{
    rt::walkWindow(QStringLiteral("w_rpt_dzd"), rt::CloseWay::Close, plan, [&](rt::Window& w) {
        auto* from = w.findChild<rt::DatePicker*>(QStringLiteral("dp_start"));
        auto* to = w.findChild<rt::DatePicker*>(QStringLiteral("dp_end"));
        QVERIFY(from && to);
        from->setValue(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        to->setValue(QDateTime(kToday, QTime(23, 59, 59)));
        w.triggerEvent(QStringLiteral("ue_refresh"));
        QCoreApplication::processEvents();
        auto* grid = w.findChild<rt::DataWindow*>(QStringLiteral("dw_rpt"));
        QVERIFY(grid);
        look(w, *grid);
    });
}

QByteArray storedStatement()
{
    QByteArray text;
    rt::sqlca().selectBlob(QStringLiteral("SELECT DwSyntax FROM T_Bill_Style WHERE ReportDw = '对账单'"), {}, text);
    return text;
}

} // namespace

class TestNumberWidths : public QObject {
    Q_OBJECT
    shelltest::DemoWalk m_walk;

private Q_SLOTS:
    void initTestCase()
    {
        m_walk.start([] { rt::setFixedClock(QDateTime(kToday, QTime(12, 0))); });
    }
    void cleanupTestCase() { m_walk.stop(); }

    // The longest options of all: a prefix and ten serial digits. Every
    // number column of every window shows its longest number whole.
    void everyNumberColumnHoldsTheLongestNumber()
    {
        const QString prefix = QStringLiteral("XS-");
        QVERIFY(number(prefix, 10));
        const QStringList texts = longest(prefix, 10);
        QStringList narrow;
        int columns = 0;
        for (const QString& cls : rt::registeredWindows()) {
            if (!m_walk.plan.entries.value(cls.toLower()).notWalked.isEmpty())
                continue;
            rt::walkWindow(cls, rt::CloseWay::Close, m_walk.plan, [&](rt::Window& w) {
                for (const rt::DataWindow* dw : w.findChildren<rt::DataWindow*>())
                    if (dw->isVisible() && dw->width() > 40 && dw->height() > 40) {
                        columns += int(numberColumns(dw->dataStore()).size());
                        narrow += tooNarrow(cls, *dw, texts);
                    }
            });
        }
        QVERIFY(columns > 20);
        if (!narrow.isEmpty())
            qInfo().noquote() << "\n" << narrow.join(u'\n');
        QVERIFY2(narrow.isEmpty(), qPrintable(QStringLiteral("%1 number columns too narrow").arg(narrow.size())));
        QVERIFY(number(QString(), 4));
    }

    // A note numbered under a serial of five shows whole on the customer
    // statement; the number column grows when the serial grows, and the
    // template stored for the statement stays as it is stored.
    void statementGrowsWithTheSerial()
    {
        // The statement's template stored with the built-in layout: the
        // width the user's design gives its number column.
        rt::DataStore builtIn;
        QCOMPARE(builtIn.setDataObject(QStringLiteral("dw_rpt_dzd")), 1);
        const int designed = attr(builtIn, QStringLiteral("showno"), "Width").toInt();
        QCOMPARE(rt::sqlca().updateBlob(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE ReportDw = '对账单'"),
                                        builtIn.layout()->syntax().toUtf8()),
                 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const QByteArray stored = storedStatement();
        QVERIFY(!stored.isEmpty());

        // A note of today numbered under a serial of five, its number as the
        // numbering wrote it.
        QVERIFY(number(QString(), 5));
        const QString no = QStringLiteral("2026122900001");
        QVERIFY(rt::sqlca().execute(
                    QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, "
                                   "CustID, CustName, BillMoney, YsMoney, PayMoney, QkMoney, IsCancel, IsPos) VALUES "
                                   "(9001, ?, ?, 2026, 12, 4, '2026-12-29 12:00:00', '2026-12-29 00:00:00', "
                                   "'2026-12-29 00:00:00', '100001', '好邻居便利店', 6, 6, 0, 6, 0, 0)"),
                    {no, no})
                == 0);
        QVERIFY(rt::sqlca().execute(
                    QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, CustName, ProductID, "
                                   "ProductName, Amount, Price, BillMoney, IsCancel) VALUES (9001, ?, "
                                   "'2026-12-29 12:00:00', '100001', '好邻居便利店', '0001', '矿泉水', 2, 3, 6, 0)"),
                    {no})
                == 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        int atFive = 0, atTen = 0;
        onStatement(m_walk.plan, [&](rt::Window&, rt::DataWindow& dw) {
            QVERIFY(dw.rowCount() > 0);
            QStringList shown;
            for (int row = 1; row <= dw.rowCount(); ++row)
                shown << dw.getItemString(row, QStringLiteral("showno"));
            QVERIFY(shown.contains(no));
            QCOMPARE(shelltest::clippedTable(shelltest::clippedIn(QStringLiteral("w_rpt_dzd"), dw)), QString());
            QCOMPARE(tooNarrow(QStringLiteral("w_rpt_dzd"), dw, longest(QString(), 5)), QStringList());
            atFive = attr(dw.dataStore(), QStringLiteral("showno"), "Width").toInt();
        });
        QVERIFY(number(QString(), 10));
        onStatement(m_walk.plan, [&](rt::Window&, rt::DataWindow& dw) {
            QCOMPARE(tooNarrow(QStringLiteral("w_rpt_dzd"), dw, longest(QString(), 10)), QStringList());
            atTen = attr(dw.dataStore(), QStringLiteral("showno"), "Width").toInt();
        });
        QVERIFY2(designed <= atFive && atFive < atTen,
                 qPrintable(QStringLiteral("designed %1, at five %2, at ten %3").arg(designed).arg(atFive).arg(atTen)));
        QCOMPARE(storedStatement(), stored);
        QVERIFY(number(QString(), 4));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestNumberWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_number_widths.moc"
