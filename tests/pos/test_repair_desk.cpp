// The repair desk's sales-history lookup and repair statistics over two
// shops with the same codes: what each finds, what the lookup answers, the
// totals, and the statistics printed; shop 2's rows never show.

#include "common/paged_picker.h"
#include "common/w_printview.h"
#include "pos/repair/repair_order_rules.h"
#include "pos/repair/w_bill_wx_find.h"
#include "pos/repair/w_bill_wx_tj.h"
#include "pos/service/shop_session.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace postest;
using pos::w_bill_wx_find;
using pos::w_bill_wx_tj;
using rt::Value;

namespace {

// A sale line of a shop; shop 2 gets the same line with "S2" in its name.
bool saleLine(qint64 iid, const QString& reg, const QDateTime& at, const QString& ph, const QVariant& name,
              const QString& cust = QStringLiteral("C1"), const QString& custName = QStringLiteral("王先生"))
{
    // A null QVariant for name is passed on as an empty Value, not as empty text, so the line has
    // no name at all. Everything else is the same on each line (bill B, product P9, colour 黑, size
    // 128G), which lets the tests tell lines apart by serial and name only.
    return run(db(),
               "INSERT INTO T_BillDetail (IID, RegID, BillNO, NDate, CustID, CustName, ProductID, ProductName, Ph, "
               "Amount, Price, Ys, Size) VALUES (?, ?, 'B', ?, ?, ?, 'P9', ?, ?, 1.5, 1999, '黑', '128G')",
               {iid, reg, at, cust, custName, name.isNull() ? Value() : Value(name.toString()), ph});
}

// A repair line of a shop.
bool repairLine(const QString& iid, const QString& reg, const QDateTime& at, const QString& sender,
                const QString& repairer, const QString& item, const char* amount, const char* money,
                const char* profit)
{
    // The bill number is WX plus the iid, so line "a" shows up in the statistics as WXa. The
    // repairer goes into SalesmanID and the sender into RcdMan, in that order, though the
    // parameters come the other way round. Quantity and money arrive as text and are parsed as
    // decimals, so 1.25 or -4.5 is stored without a detour through floating point; the text must
    // be a valid number, since the parse result is dereferenced at once.
    return run(db(),
               "INSERT INTO T_BillWxDetail (IID, RegID, BillNO, NDate, CK, CustID, CustName, SalesmanID, RcdMan, "
               "ProductID, ProductName, GG, Unit, Amount, InPrice, Price, InMoney, BillMoney, Lr, Rem) VALUES "
               "(?, ?, ?, ?, '门店', 'C1', ?, ?, ?, 'X1', ?, 'G', '次', ?, 5, 20, 5, ?, ?, '')",
               {iid, reg, QStringLiteral("WX") + iid, at, reg == u"1" ? QStringLiteral("王先生") : QStringLiteral("S2客户"),
                repairer, sender, item, Value(*rt::Decimal::parse(QString::fromLatin1(amount))),
                Value(*rt::Decimal::parse(QString::fromLatin1(money))),
                Value(*rt::Decimal::parse(QString::fromLatin1(profit)))});
}

// What one run of the lookup showed and handed back. The defaults describe a cancelled run, so
// they stand when the message carries no picker result.
struct Found {
    QStringList lines; // "ph|productname" of each row, in grid order
    QString text;      // the answer
    bool cancelled = true;
    // Keyed by column name in small letters, such as productname or ph.
    QHash<QString, Value> fields;
};

// Opens the lookup with parm, lets its first search run, then script.
Found find(const QString& parm, const std::function<void(w_bill_wx_find*)>& script)
{
    // The script is registered before the window is opened, because openWithParm comes back only
    // once the modal window has closed. The rows are therefore read inside the script, while the
    // answer is read from the message afterwards.
    Found f;
    clienttest::whenModal([&] {
        // The open event, then the search it posts.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        auto* w = clienttest::openWindow<w_bill_wx_find>(QStringLiteral("w_bill_wx_find"));
        QVERIFY(w);
        // Rows count from 1. A line without a name gives an empty second half, as in "SN100|".
        for (int r = 1; r <= w->dw_find->rowCount(); ++r)
            f.lines << w->dw_find->getItemString(r, QStringLiteral("ph")) + u'|'
                    + w->dw_find->getItemString(r, QStringLiteral("productname"));
        script(w);
        // A script that pressed 确定 or 取消 may have closed the window already; one still live is
        // closed here, otherwise the open call would not return.
        if (w->isLive())
            rt::close(w);
    });
    rt::openWithParm(QStringLiteral("pos::w_bill_wx_find"), Value(parm));
    f.text = rt::message().stringParm.toString();
    // Without a picker result in the message, cancelled stays true and fields stays empty.
    if (const auto* r = rt::message().object<brix::PickerResult>()) {
        f.cancelled = r->cancelled;
        f.fields = r->fields;
    }
    return f;
}

// Answers the preview: prints it, or closes it. A run before it is called
// when the preview is up.
void answerPreview(bool print, int* rows, const std::function<void()>& before = {})
{
    // The script runs after this function has returned, so print, rows and before are captured by
    // value. The int that rows points to belongs to the caller and must outlive the preview.
    clienttest::whenModal([print, rows, before] {
        // The preview is found by its type among the top-level windows; the isLive test passes
        // over one that has been closed.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive()) {
                *rows = p->dw_print->store().rowCount();
                if (before)
                    before();
                print ? p->ue_print() : p->ue_exit();
                return;
            }
        QFAIL("no preview");
    });
}

// Opens the statistics (modal) and runs script on it.
void withStatistics(const std::function<void(w_bill_wx_tj*)>& script)
{
    // A QVERIFY inside the script leaves only the script. ran is set once the window was found, so
    // the check after the open call also reports a script that never got its turn.
    bool ran = false;
    clienttest::whenModal([&] {
        auto* w = clienttest::openWindow<w_bill_wx_tj>(QStringLiteral("w_bill_wx_tj"));
        QVERIFY(w);
        ran = true;
        script(w);
        if (w->isLive())
            rt::close(w);
    });
    rt::open(QStringLiteral("pos::w_bill_wx_tj"));
    QVERIFY(ran);
}

// Bill numbers in grid order, so comparing the list checks the sorting as well as the selection.
QStringList billNos(w_bill_wx_tj* w)
{
    QStringList out;
    for (int r = 1; r <= w->dw_rpt->rowCount(); ++r)
        out << w->dw_rpt->getItemString(r, QStringLiteral("billno"));
    return out;
}

} // namespace

// Each test starts from the sale lines that init puts into both shops. Repair lines are added only
// by the tests that need them, through statisticsLines. The windows are modal, so checks on live
// controls sit in scripts passed to find and withStatistics, and checks on results follow after
// the window has closed.
class TestRepairDesk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(tmpltest::loadLibraries());
        // The windows are opened by name, such as pos::w_bill_wx_tj. A library that fails to load
        // ends the run here with the loader's own error, as Qt Test skips the tests when
        // initTestCase fails.
        const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded, qPrintable(load.error));
    }
    // Qt Test calls this before every test function and again before every data row, so each row
    // sees the lines below afresh.
    void init()
    {
        QVERIFY(fx.setUp());
        const QDate day(2026, 12, 5);
        auto at = [&](int hour) { return QDateTime(day, QTime(hour, 0)); };
        for (const QString& reg : {QStringLiteral("1"), QStringLiteral("2")}) {
            // Shop 1's lines get the ids 1001 to 1006 and shop 2's 2001 to 2006, while serials and
            // times are equal in both. The S1 or S2 in the name is what gives away a row of the
            // wrong shop.
            const qint64 b = reg == u"1" ? 1000 : 2000;
            const QString m = QStringLiteral("S") + reg;
            QVERIFY(saleLine(b + 1, reg, at(9), QStringLiteral("SN100"), m + "手机 A"));
            QVERIFY(saleLine(b + 2, reg, at(10), QStringLiteral("SN200"), m + "手机 B"));
            // Same serial as the first line but two hours later and without a name, so it comes
            // first when SN100 is searched. The serial lookup depends on it for the case where the
            // line found has no name.
            QVERIFY(saleLine(b + 3, reg, at(11), QStringLiteral("SN100"), QVariant()));
            QVERIFY(saleLine(b + 4, reg, at(12), QString(), m + "O'Neil 耳机"));
            // The serial holds an underscore and the name a percent sign, the two SQL wildcards,
            // so the searches can show where each counts as plain text.
            QVERIFY(saleLine(b + 5, reg, at(13), QStringLiteral("SN_9"), m + "充电器 50%"));
            QVERIFY(saleLine(b + 6, reg, at(14), QStringLiteral("SN300"), m + "手机, 白色", QString(), QString()));
        }
        QCOMPARE(db().commit(), 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // Lines of the shop whose serial is the text or whose name contains
    // it, newest first; typed wildcards work in the name only.
    void findsLines_data()
    {
        // The times set in init decide the expected order: 14:00 is SN300, 13:00 SN_9, 12:00 the
        // line without a serial, 11:00 and 9:00 the two SN100, 10:00 SN200.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("a serial, named or not") << "SN100" << QStringList{"SN100|", "SN100|S1手机 A"};
        QTest::newRow("blanks around it") << "  SN200 " << QStringList{"SN200|S1手机 B"};
        QTest::newRow("part of a name")
            << "手机" << QStringList{"SN300|S1手机, 白色", "SN200|S1手机 B", "SN100|S1手机 A"};
        // SN1 begins SN100, but a serial has to match whole, and no name contains SN1.
        QTest::newRow("part of a serial only") << "SN1" << QStringList();
        QTest::newRow("name compared without case") << "o'neil" << QStringList{"|S1O'Neil 耳机"};
        // The percent sign stands for the comma and blank in "S1手机, 白色".
        QTest::newRow("a percent sign is a wildcard in the name")
            << "手机%白" << QStringList{"SN300|S1手机, 白色"};
        QTest::newRow("an underscore is plain in the serial") << "SN_9" << QStringList{"SN_9|S1充电器 50%"};
        // The underscore stands for the single blank before 50%.
        QTest::newRow("an underscore is a wildcard in the name")
            << "S1充电器_50" << QStringList{"SN_9|S1充电器 50%"};
        // The unnamed SN100 line is missing because only names are matched here. The last two
        // rows, S1裤子 and S1衬衫, are not among init's lines; they come with the fixture and sort as
        // the oldest.
        QTest::newRow("an empty text: every named line")
            << "" << QStringList{"SN300|S1手机, 白色", "SN_9|S1充电器 50%", "|S1O'Neil 耳机", "SN200|S1手机 B",
                                 "SN100|S1手机 A", "|S1裤子", "|S1衬衫"};
        QTest::newRow("a quote changes no statement") << "x' OR '1'='1" << QStringList();
        QTest::newRow("another shop's name") << "S2手机" << QStringList();
    }
    void findsLines()
    {
        QFETCH(QString, text);
        const Found f = find(text, [](w_bill_wx_find*) {});
        QTEST(f.lines, "lines");
    }

    // The answer: the chosen line's customer, customer name, product and
    // serial, trimmed, joined by commas; its fields whole; "" otherwise.
    void answers_data()
    {
        // row is the grid row clicked first, with 0 for no click. A row needs its text to find at
        // least that many lines.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("how"); // ok, double, cancel, close
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("name"); // the product name field
        QTest::newRow("确定") << "SN200" << 1 << "ok" << "C1,王先生,S1手机 B,SN200" << "S1手机 B";
        // 手机 finds SN300, SN200 and SN100 in that order, so row 2 is SN200.
        QTest::newRow("double click") << "手机" << 2 << "double" << "C1,王先生,S1手机 B,SN200" << "S1手机 B";
        QTest::newRow("no serial ends with a comma") << "耳机" << 1 << "ok" << "C1,王先生,S1O'Neil 耳机," << "S1O'Neil 耳机";
        // The answer holds four values but splits into five pieces at its commas, because the name
        // contains one. Code that needs the exact name has to read the fields, which is why the
        // test checks them too.
        QTest::newRow("a comma in a name, no customer")
            << "SN300" << 1 << "ok" << ",,S1手机, 白色,SN300" << "S1手机, 白色";
        QTest::newRow("取消 after a click") << "SN200" << 1 << "cancel" << "" << "";
        // No branch of the test handles "close": the script only clicks the row, and find then
        // closes the window.
        QTest::newRow("close box after a click") << "SN200" << 1 << "close" << "" << "";
        QTest::newRow("确定 on an empty grid") << "无此商品" << 0 << "ok" << "" << "";
    }
    void answers()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(QString, how);
        bool stayedOpen = false;
        const Found f = find(text, [&](w_bill_wx_find* w) {
            // The third argument is the row; the other three are fillers.
            if (row > 0)
                w->dw_find->triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(row), Value("")});
            if (how == u"ok") {
                w->cb_ok->click();
                // Read directly after the click, before find closes the window itself. On an empty
                // grid 确定 must leave the window open.
                stayedOpen = row == 0 && w->isLive();
            } else if (how == u"double") {
                w->dw_find->triggerEvent(QStringLiteral("doubleclicked"), {Value(0), Value(0), Value(row), Value("")});
            } else if (how == u"cancel") {
                w->cb_close->click();
            }
        });
        QTEST(f.text, "answer");
        // Text and cancelled flag must agree: an empty answer is a cancelled one and the reverse.
        QCOMPARE(f.cancelled, f.text.isEmpty());
        QTEST(f.fields.value(QStringLiteral("productname")).toString(), "name");
        if (!f.text.isEmpty()) {
            // Colour and size are the picked line's own, whatever the name holds.
            QCOMPARE(f.fields.value(QStringLiteral("ys")).toString(), QStringLiteral("黑"));
            QCOMPARE(f.fields.value(QStringLiteral("size")).toString(), QStringLiteral("128G"));
            // The serial is the last piece after a comma, which holds even when the name has a
            // comma, and gives empty text for the line without a serial.
            QCOMPARE(f.fields.value(QStringLiteral("ph")).toString(), f.text.section(u',', -1));
        }
        if (row == 0)
            QVERIFY(stayedOpen);
    }


    // The editor's serial lookup: the shop's line of the serial, else the
    // line picked in the lookup, its fields whole.
    void serialLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pick"); // the row picked if the lookup opens; 0 cancels
        // "-" and empty text are different results: blanks typed do open the lookup, with nothing
        // in its search field.
        QTest::addColumn<QString>("opened"); // the lookup's search text, "-" when it did not open
        QTest::addColumn<QString>("sale");   // found|custid|custname|productname|ph|ys|size
        QTest::newRow("found") << " SN200 " << 0 << "-" << "1|C1|王先生|S1手机 B|SN200|黑|128G";
        // The newest SN100 line has no name, so it is not taken directly. The lookup opens on the
        // same serial with that line in row 1 and S1手机 A in row 2.
        QTest::newRow("found line without a name: picked")
            << "SN100" << 2 << "SN100" << "1|C1|王先生|S1手机 A|SN100|黑|128G";
        QTest::newRow("no such serial: picked, a comma in the name")
            << "手机" << 1 << "手机" << "1|||S1手机, 白色|SN300|黑|128G";
        // A zero for not found, followed by six empty fields.
        QTest::newRow("cancelled") << "SN999" << 0 << "SN999" << "0||||||";
        QTest::newRow("nothing typed") << "   " << 0 << "" << "0||||||";
    }
    void serialLookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QString opened = QStringLiteral("-");
        clienttest::whenModal([&] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            auto* w = clienttest::openWindow<w_bill_wx_find>(QStringLiteral("w_bill_wx_find"));
            if (!w)
                return; // not opened: the direct lookup found the line
            opened = w->sle_value->text();
            if (pick > 0)
                w->dw_find->triggerEvent(QStringLiteral("doubleclicked"), {Value(0), Value(0), Value(pick), Value("")});
            else
                w->cb_close->click();
        });
        // Comes back only after a lookup it opened has been closed, so opened is final from here
        // on unless the lookup was not needed.
        const pos::SaleOfSerial s = pos::lookUpSerial(typed);
        // The script holds references to this function's locals, so its turn must pass before they
        // go out of scope. It then finds no window and leaves opened at "-".
        if (opened == u"-")
            QCoreApplication::processEvents(); // the lookup did not open: the script's turn passes
        QTEST(opened, "opened");
        QTEST(QStringList({s.found ? "1" : "0", s.custId, s.custName, s.productName, s.ph, s.ys, s.size}).join(u'|'),
              "sale");
        // The message belongs to the end result, not to the opening of the lookup: picking a line
        // there gives no message, while cancelling gives one.
        QCOMPARE(fx.dialogs->messages().texts(),
                 s.found ? QStringList() : QStringList{QStringLiteral("系统中没有该串号的销售信息！")});
    }

    // More lines than the window shows: the 500 newest.
    void newest500()
    {
        // One line a minute from midnight, so M520 is the newest. With 500 rows shown, newest
        // first, the last is 520 - 500 + 1 = M21, and M1 to M20 drop out.
        for (int i = 1; i <= 520; ++i)
            QVERIFY(saleLine(5000 + i, QStringLiteral("1"), QDateTime(QDate(2026, 11, 1), QTime(0, 0)).addSecs(i * 60),
                             QStringLiteral("M%1").arg(i), QStringLiteral("批量手机")));
        QCOMPARE(db().commit(), 0);
        const Found f = find(QStringLiteral("批量"), [](w_bill_wx_find*) {});
        QCOMPARE(f.lines.size(), 500);
        QCOMPARE(f.lines.first(), QStringLiteral("M520|批量手机"));
        QCOMPARE(f.lines.last(), QStringLiteral("M21|批量手机"));
    }

    // The statistics: the shop's lines of the days chosen, oldest first,
    // narrowed by what each filter begins with, compared without case.
    void statistics_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("repairer");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("bills");
        const QDate d1(2026, 12, 1), d5(2026, 12, 5);
        // Line a lies on the first second of 1 December and e on the last second of the 5th, so
        // both ends count. f and g lie one second outside, and h belongs to shop 2.
        QTest::newRow("no filters: both ends of the period")
            << d1 << d5 << "" << "" << "" << QStringList{"WXa", "WXb", "WXc", "WXd", "WXe"};
        QTest::newRow("blanks are no filter")
            << d1 << d5 << "  " << " " << "   " << QStringList{"WXa", "WXb", "WXc", "WXd", "WXe"};
        QTest::newRow("one day") << d5 << d5 << "" << "" << "" << QStringList{"WXd", "WXe"};
        QTest::newRow("end before start") << d5 << d1 << "" << "" << "" << QStringList();
        QTest::newRow("sender begins with") << d1 << d5 << "李" << "" << "" << QStringList{"WXb", "WXc"};
        QTest::newRow("repairer in capitals") << d1 << d5 << "" << "ZH" << "" << QStringList{"WXa", "WXd"};
        QTest::newRow("repairer in small letters") << d1 << d5 << "" << "wang" << "" << QStringList{"WXb", "WXe"};
        // "ang" occurs inside zhang01 and wang02, but neither begins with it.
        QTest::newRow("only a beginning matches") << d1 << d5 << "" << "ang" << "" << QStringList();
        QTest::newRow("a quote in the item") << d1 << d5 << "" << "" << "O'" << QStringList{"WXc"};
        // A leading percent sign lifts the rule that the item must begin with the text: 换屏 and 换外屏
        // both match.
        QTest::newRow("a percent sign is a wildcard") << d1 << d5 << "" << "" << "%屏" << QStringList{"WXa", "WXd"};
        QTest::newRow("a quote changes no statement")
            << d1 << d5 << "" << "' OR '1'='1" << "" << QStringList();
        // The sender and the repairer each leave a and d; only d's item, 换外屏, begins with 换外.
        QTest::newRow("filters together") << d1 << d5 << "王" << "zh" << "换外" << QStringList{"WXd"};
    }
    void statistics()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, sender);
        QFETCH(QString, repairer);
        QFETCH(QString, item);
        QVERIFY(statisticsLines());
        QStringList bills;
        withStatistics([&](w_bill_wx_tj* w) {
            QCOMPARE(w->dw_rpt->rowCount(), 0); // nothing runs before 查询
            // The times of day are there to be ignored. Taken literally, a start of 17:30 would
            // lose line a at midnight, an end of 8:00 would lose e at 23:59:59, and the one-day
            // case would run backwards.
            w->dp_start->setValue(QDateTime(from, QTime(17, 30)));
            w->dp_end->setValue(QDateTime(to, QTime(8, 0)));
            w->sle_kdy->setText(sender);
            w->sle_wxy->setText(repairer);
            w->sle_xm->setText(item);
            w->cb_ok->click();
            bills = billNos(w);
        });
        QTEST(bills, "bills");
    }

    // The period starts at the working month's first day and ends today;
    // totals keep the quantities' fractions.
    void periodAndTotals()
    {
        QVERIFY(statisticsLines());
        withStatistics([&](w_bill_wx_tj* w) {
        QCOMPARE(w->dp_start->value().toDateTime().date(), QDate(2026, 12, 1));
        QCOMPARE(w->dp_end->value().toDateTime().date(), rt::today());
        // The end is moved from today to a fixed day, so the five rows and their totals do not
        // depend on the date of the run.
        w->dp_end->setValue(QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
        w->cb_ok->click();
        QCOMPARE(w->dw_rpt->rowCount(), 5);
        // The totals are read from row 1 though they cover all five rows: 1.25 + 2 + 1 + 2.5 + 1 =
        // 7.75. Money is 25 + 40 + 0 + 50 + 40 = 155, and profit 20 - 4.5 + 0 + 25 + 20 = 60.5.
        QCOMPARE(w->dw_rpt->dataStore().getItemDecimal(1, QStringLiteral("s_amount")), *rt::Decimal::parse(u"7.75"));
        QCOMPARE(w->dw_rpt->dataStore().getItemDecimal(1, QStringLiteral("s_billmoney")), *rt::Decimal::parse(u"155"));
        QCOMPARE(w->dw_rpt->dataStore().getItemDecimal(1, QStringLiteral("s_lr")), *rt::Decimal::parse(u"60.5"));
        QCOMPARE(w->dw_rpt->dataStore().getItemDecimal(1, QStringLiteral("amount")), *rt::Decimal::parse(u"1.25"));
        QCOMPARE(w->dw_rpt->describe(QStringLiteral("inprice.visible")), QStringLiteral("0"));
        // The qualified call takes Qt's own resize, whatever the window's classes declare under
        // that name. Pending events are run so that the picture shows the new size.
        w->QWidget::resize(1500, 680);
        QCoreApplication::processEvents();
        const QString out = tarvo::test::screensFolder();
        QDir().mkpath(out);
        w->grab().save(out + QStringLiteral("/w_bill_wx_tj.png"));
        });
    }

    // 打印 hands the rows to the preview on paper "P"; printed
    // there, the queue "PDF" receives the list.
    void printsThroughQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine");
        QVERIFY(statisticsLines());
        // Made before anything is printed, so that the files counted as new are those of this
        // test.
        const tarvo::test::PdfQueueWatch watch;
        // Stays at -1 when no preview was reached, which differs from a preview with no rows.
        int shown = -1;
        withStatistics([&](w_bill_wx_tj* w) {
        w->dp_end->setValue(QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
        w->cb_ok->click();
        w->dw_rpt->modify(QStringLiteral("rizazarori.print.printername='PDF'"));
        // Registered before the click, as the click opens the modal preview and does not return
        // until it is answered.
        answerPreview(true, &shown);
        w->cb_print->click();
        });
        QCOMPARE(shown, 5);
        QCOMPARE(gs_paper, QStringLiteral("P"));
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("dw_bill_wx_tj"));
        QVERIFY2(!queued.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
        QVERIFY(queued.first().pages >= 1);
    }

    // 打印 prints the list as the other lists print, one page wide (turned
    // when portrait is too narrow), every column whole on the one page of a
    // few lines, under the title; the preview opens at once, with no printer
    // dialog before it, and the totals stand under 金额 and 利润 as their
    // figures do.
    void printFitsThePageWidth()
    {
        QVERIFY(statisticsLines());
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("tj.pdf"));
        int shown = -1;
        int setupsBefore = -1;
        QStringList headings;
        withStatistics([&](w_bill_wx_tj* w) {
            w->dp_end->setValue(QDateTime(QDate(2026, 12, 5), QTime(0, 0)));
            w->cb_ok->click();
            // The expected headings are read from the grid's own heading texts, without the quotes
            // describe may put around them, so the test follows a changed heading.
            for (const char* c : {"ndate", "salesmanid", "productname", "lr", "rem"})
                headings << w->dw_rpt->describe(QString::fromLatin1(c) + QStringLiteral("_t.text")).remove(u'"');
            // Lives to the end of the script and so covers the click below, sending the print to
            // the file.
            const rt::PrintFileScope toFile(pdf);
            // The count is taken while the preview is up and before ue_print runs, so it covers
            // just the time up to the preview.
            answerPreview(true, &shown, [&] { setupsBefore = fx.dialogs->printerSetups(); });
            w->cb_print->click();
        });
        QCOMPARE(shown, 5);
        QCOMPARE(setupsBefore, 0);
        QCOMPARE(gs_paper, QStringLiteral("P"));
        // Each total's right edge is its figures' (155.00 under 25.00 of 金额,
        // 60.50 under 20.00 of 利润).
        const QList<tarvo::test::PdfWordBox> words = tarvo::test::pdfWordBoxes(pdf);
        // Takes the first word box whose text is exactly equal. 25.00 is on the page twice, as
        // line a's money and as line d's profit, so the check on 金额 relies on a's row coming
        // first.
        auto rightOf = [&](const QString& text) {
            for (const tarvo::test::PdfWordBox& b : words)
                if (b.text == text)
                    return b.xMax;
            return -100.0;
        };
        QVERIFY(std::abs(rightOf(QStringLiteral("155.00")) - rightOf(QStringLiteral("25.00"))) < 2);
        // -4.50 is line b's profit and occurs once, so it marks the column without doubt.
        QVERIFY(std::abs(rightOf(QStringLiteral("60.50")) - rightOf(QStringLiteral("-4.50"))) < 2);
        const tarvo::test::QueuedPdf made = tarvo::test::pdfInfo(pdf);
        QCOMPARE(made.pages, 1);
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("维修统计")), qPrintable(text));
        for (const QString& h : std::as_const(headings))
            QVERIFY2(!h.isEmpty() && text.contains(h), qPrintable(h + u'\n' + text));
        // Values from three different rows, c's item, d's item and b's repairer, must appear
        // uncut.
        for (const char* item : {"O'ring 密封", "换外屏", "WANG02"})
            QVERIFY2(text.contains(QString::fromUtf8(item)), qPrintable(text));
    }

    // In English the windows' captions are the language table's.
    void captionsTranslated()
    {
        gv_lang = QStringLiteral("3");
        QString title, sender;
        withStatistics([&](w_bill_wx_tj* w) {
            title = w->title();
            sender = w->st_3->text();
        });
        const Found f = find(QString(), [&](w_bill_wx_find* w) { title += u'|' + w->title() + u'|' + w->cb_ok->text(); });
        // Set back before the comparisons, because a failing QCOMPARE leaves the function at once
        // and would skip it.
        gv_lang = QStringLiteral("1");
        QCOMPARE(title, QStringLiteral("Repair statistics|Find a sale|OK"));
        QCOMPARE(sender, QStringLiteral("Sender:"));
    }

    // Makes a picture of the lookup with its second row chosen; apart from the checks in find, it
    // compares nothing.
    void findScreen()
    {
        find(QStringLiteral("手机"), [](w_bill_wx_find* w) {
            w->dw_find->triggerEvent(QStringLiteral("clicked"), {Value(0), Value(0), Value(2), Value("")});
            QCoreApplication::processEvents();
            const QString out = tarvo::test::screensFolder();
            QDir().mkpath(out);
            w->grab().save(out + QStringLiteral("/w_bill_wx_find.png"));
        });
    }

private:
    // Repair lines of both shops around 1 to 5 December: a..e of shop 1
    // inside, the others outside the period or of shop 2.
    bool statisticsLines()
    {
        const QDate d1(2026, 12, 1), d5(2026, 12, 5);
        // The inserts are chained, so the first failure stops the rest and the commit runs only
        // when all eight lines are in. Lines a and d differ in the case of the repairer's code, as
        // do b and e, for the filters that compare without case.
        return repairLine("a", "1", QDateTime(d1, QTime(0, 0)), "王五", "zhang01", "换屏", "1.25", "25", "20")
            && repairLine("b", "1", QDateTime(d1.addDays(1), QTime(9, 0)), "李四", "WANG02", "电池", "2", "40", "-4.5")
            && repairLine("c", "1", QDateTime(d1.addDays(2), QTime(9, 0)), "李小", "li03", "O'ring 密封", "1", "0", "0")
            && repairLine("d", "1", QDateTime(d5, QTime(8, 0)), "王五", "ZHANG01", "换外屏", "2.5", "50", "25")
            && repairLine("e", "1", QDateTime(d5, QTime(23, 59, 59)), "赵六", "wang02", "清洁", "1", "40", "20")
            && repairLine("f", "1", QDateTime(d5.addDays(1), QTime(0, 0)), "王五", "zhang01", "换屏", "1", "1", "1")
            && repairLine("g", "1", QDateTime(d1.addDays(-1), QTime(23, 59, 59)), "王五", "zhang01", "换屏", "1", "1", "1")
            && repairLine("h", "2", QDateTime(d1.addDays(1), QTime(9, 0)), "王五", "zhang01", "换屏", "1", "1", "1")
            && db().commit() == 0;
    }

    // Set up in init and torn down in cleanup around each test; its dialogs record the messages
    // and printer setups that the tests count.
    Fixture fx;
};


#include "test_repair_desk.moc"

QTEST_MAIN(TestRepairDesk)
