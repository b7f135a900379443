/*
 * Tests the reminder window for notes due on the current day, the picker of a customer's unpaid
 * notes and the dictionary grid. The window tests load the same six notes, open the window modally
 * and work on it inside a callback. What the callback sees is copied to locals and compared after
 * the window has closed, because a failing QCOMPARE inside a lambda returns from the lambda only
 * and the test would run on. The clock and the session outlive a single test, so cleanup resets
 * both.
 */
#include "business/masterdata/w_fhtx.h"
#include "business/masterdata/w_wlz_cust_select.h"
#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/modal_closer.h"

#include <QMap>

using clienttest::Installation;

namespace {

// The rows sit on the edges of two filters. For a reminder on 2026-03-10, N1 and N6 qualify, while
// N2 is already sent, N3 is due a day later, N4 one second before midnight the day before, and N5
// has no send date. For the unpaid notes of C1, N4 drops out as paid and N6 as another customer's,
// which leaves N1, N2, N3 and N5. Changing a row shifts the expected values of several tests.
const char* kNotes =
    "INSERT INTO T_Bill (IID, BillNO, CustID, CustName, NDate, SendDate, BillStatus, IsSk, BillMoney, ZkMoney, PayMoney, QkMoney) VALUES "
    "(1, 'N1', 'C1', '甲', '2026-03-01 09:00:00', '2026-03-10 15:30:00', '未发货', '未收款', 120.5, 0, 0, 120.5), "
    "(2, 'N2', 'C1', '甲', '2026-03-02 09:00:00', '2026-03-10 00:00:00', '已发货', '未收款', 30, 0, 10, 20), "
    "(3, 'N3', 'C1', '甲', '2026-02-01 09:00:00', '2026-03-11 00:00:00', '未发货', '未收款', 50, 0, 0, -20), "
    "(4, 'N4', 'C1', '甲', '2026-02-05 09:00:00', '2026-03-09 23:59:59', '未发货', '已收款', 10, 0, 10, 0), "
    "(5, 'N5', 'C1', '甲', '2026-02-06 09:00:00', NULL, '未发货', '未收款', 10, 0, 10, NULL), "
    "(6, 'N6', 'C2', '乙', '2026-02-06 09:00:00', '2026-03-10 08:00:00', '未发货', '未收款', 9, 0, 0, 9)";

} // namespace

class TestNotesAndDict : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        // QtTest runs cleanup after each test function and each data row, even a failed one, so
        // the day fixed by the reminder test can't leak into the next.
        rt::setFixedClock(QDateTime());
    }

    void reminderMatchesTheDayOfSendDate()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kNotes));
        // Nine o'clock lies between the two due times, N6 at 08:00 and N1 at 15:30. Both must
        // show, so a comparison with the present moment instead of the day would lose one of them.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        QStringList shown, previewed;
        QString paper;
        mdtest::runModal<w_fhtx>("w_fhtx", rt::Value(), [&](w_fhtx* w) {
            for (int r = 1; r <= w->dw_tx->rowCount(); ++r)
                shown << w->dw_tx->getItemString(r, "billno");
            // 打印 previews the reminders on the paper named "P".
            gs_paper.clear();
            // The closer has to be armed before the click, since the preview is modal and would
            // otherwise hold up the callback. It also notes the name of the window it closed.
            tarvo::test::closeNextModal(&previewed);
            w->cb_1->triggerClicked();
            paper = gs_paper;
        });
        QCOMPARE(shown, QStringList({"N1", "N6"}));
        QCOMPARE(previewed, QStringList{"w_printview"});
        QCOMPARE(paper, QStringLiteral("P"));
        // Nothing due: it closes inside its opening.
        rt::setFixedClock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
        // The flag stays false only if the callback is never run, which is how a window that
        // closes during its opening shows itself here.
        bool seen = false;
        mdtest::runModal<w_fhtx>("w_fhtx", rt::Value(), [&](w_fhtx*) { seen = true; });
        QVERIFY(!seen);
    }

    // The reminder's grid: 宋体 12 points throughout, the money
    // right-aligned, the row number centred, captions centred (the row
    // number's empty one left), the other cells left.
    void reminderGridTexts_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("alignment"); // 0 left, 1 right, 2 centred
        const struct {
            const char* name;
            const char* alignment;
        } objects[] = {
            {"c_getrow_t", "0"}, {"c_getrow", "2"},  {"showno_t", "2"},    {"showno", "0"},
            {"billdate_t", "2"}, {"billdate", "0"},  {"senddate_t", "2"},  {"senddate", "0"},
            {"custname_t", "2"}, {"custname", "0"},  {"address_t", "2"},   {"address", "0"},
            {"billmoney_t", "2"}, {"billmoney", "1"}, {"rcdman_t", "2"},    {"rcdman", "0"},
        };
        // Each data row is named after its grid object, so a failure report points straight at the
        // wrong cell.
        for (const auto& o : objects)
            QTest::newRow(o.name) << QString::fromLatin1(o.name) << QString::fromLatin1(o.alignment);
    }
    void reminderGridTexts()
    {
        QFETCH(QString, object);
        rt::DataStore grid;
        // No database is needed: describe reads the fonts and alignments from the definition of
        // the grid, without a row retrieved.
        QCOMPARE(grid.setDataObject(QStringLiteral("dw_djtx")), 1);
        QCOMPARE(grid.describe(object + ".font.face"), QStringLiteral("宋体"));
        QCOMPARE(grid.describe(object + ".font.height"), QStringLiteral("-12"));
        // QTEST compares with the "alignment" column of the current data row by itself, which is
        // why that column has no QFETCH.
        QTEST(grid.describe(object + ".alignment"), "alignment");
    }

    void unpaidNotes_data()
    {
        // Ticks are row numbers counted from 1 and separated by spaces; the extra word "cancel"
        // leaves through the other button. With arrears of -20, nothing, 120.5 and 20 in grid
        // order, "1 3 4" gives -20 + 120.5 + 20 = 120.5, and "1 4" gives -20 + 20 = 0, which comes
        // back as an empty result although two rows were ticked.
        QTest::addColumn<QString>("ticks"); // rows ticked, in grid order (by NDate)
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("result");
        // Grid order by NDate: N3, N5, N1, N2.
        QTest::newRow("nothing ticked") << ""
                                        << ""
                                        << "";
        QTest::newRow("one note") << "3"
                                  << "120.5"
                                  << "120.5,N1";
        QTest::newRow("three notes in grid order") << "1 3 4"
                                                   << "120.5"
                                                   << "120.5,N3,N1,N2";
        QTest::newRow("null arrears count as 0") << "2 4"
                                                 << "20"
                                                 << "20,N5,N2";
        QTest::newRow("a zero total is no choice") << "1 4"
                                                   << "0"
                                                   << "";
        QTest::newRow("negative total") << "1"
                                        << "-20"
                                        << "-20,N3";
        QTest::newRow("cancel") << "3 cancel"
                                << "120.5"
                                << "";
    }
    void unpaidNotes()
    {
        QFETCH(QString, ticks);
        QFETCH(QString, money);
        QFETCH(QString, result);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kNotes));
        QString total, count;
        const QString text =
            mdtest::runModal<w_wlz_cust_select>("w_wlz_cust_select", rt::Value("C1"), [&](w_wlz_cust_select* w) {
                bool cancel = false;
                for (const QString& t : ticks.split(' ', Qt::SkipEmptyParts)) {
                    if (t == "cancel")
                        cancel = true;
                    else
                        w->dw_bill->setItem(t.toInt(), "checkit", 1);
                }
                // The expression is described in double quotes, which must go before it can be
                // evaluated as a formula. The result counts the notes retrieved, not those ticked,
                // so it is 4 in every data row.
                count = w->dw_bill->dataStore().evaluate(w->dw_bill->describe("s_billno.expression").remove('"'), 1);
                // Without ticks the total isn't read and stays empty, so the empty money of
                // "nothing ticked" says nothing about the label itself.
                if (!ticks.isEmpty()) {
                    w->fu_select();
                    total = w->st_money->text();
                }
                if (cancel)
                    w->cb_2->triggerClicked();
                else
                    w->cb_1->triggerClicked();
            });
        QCOMPARE(count, QStringLiteral("合计：4"));
        QCOMPARE(total, money);
        QCOMPARE(text, result);
        // The object must be there even when no choice was made. It then reports cancelled, be it
        // through the cancel button, a lack of ticks or a total of zero.
        const UnpaidPickResult* r = rt::message().object<UnpaidPickResult>();
        QVERIFY(r);
        QCOMPARE(r->cancelled, result.isEmpty());
        // Rebuilds the returned text from the parts of the object, for instance 120.5 and the list
        // N3, N1, N2, to prove that both ways of handing over the choice agree.
        if (!result.isEmpty())
            QCOMPARE(r->total.toShortString() + "," + r->billNos.join(','), result);
    }

    // The picker's 合计 row: each total with two decimals, as its lines
    // (the paid and owed ones read "20" and "120.5" under lines of "20.00").
    void unpaidNotesTotalsRow()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kNotes));
        // Maps the name of each computed summary field to its text as rendered. Reading the
        // rendered text matters, because the number format under test is applied there and the
        // bare value wouldn't show it.
        QMap<QString, QString> shown;
        mdtest::runModal<w_wlz_cust_select>("w_wlz_cust_select", rt::Value("C1"), [&](w_wlz_cust_select* w) {
            rt::DataStoreRenderSource source(w->dw_bill->dataStore());
            rt::RenderOptions options;
            options.screen = true;
            rt::Renderer renderer(source, options);
            for (int page = 0; page < renderer.pageCount(); ++page)
                for (const rt::PlacedObject& po : renderer.pageObjects(page))
                    if (po.band == u"summary" && po.object->kind == u"compute")
                        shown[po.object->name()] = renderer.objectText(po);
            // A picture is written only when the variable names a folder; a normal run skips this
            // and never shows the window from here.
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty()) {
                w->show();
                QApplication::processEvents();
                w->grab().save(out + QStringLiteral("/w_wlz_cust_select.png"));
            }
            w->cb_2->triggerClicked();
        });
        // Worked from the four unpaid notes: 50 + 10 + 120.5 + 30 = 210.50 billed, 0 + 10 + 0 + 10
        // = 20.00 paid, and -20 + 120.5 + 20 = 120.50 owed, with the null of N5 adding nothing.
        QCOMPARE(QStringList({shown.value("s_billmoney"), shown.value("s_paymoney"), shown.value("s_qkmoney")}),
                 (QStringList{"210.50", "20.00", "120.50"}));
    }

    void dictionaryGrid()
    {
        Installation db;
        QVERIFY(db.ok);
        // Of these four rows two may come back: the one with a null code and the one with an empty
        // code are left out. Code 2 is inserted before code 1, so the expected "甲乙" also proves
        // the sorting.
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                            "('0097', '0097', '测试', NULL, NULL), ('00970002', '0097', '测试', '2', '乙'), "
                            "('00970001', '0097', '测试', '1', '甲'), ('00970003', '0097', '测试', '', '空')"));
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject("bizcore::dw_dict"), 1);
        ds.setTransObject(rt::sqlca());
        QCOMPARE(ds.retrieve(rt::Value("测试")), 2);
        QCOMPARE(ds.getItemString(1, "name") + ds.getItemString(2, "name"), QStringLiteral("甲乙"));
        QCOMPARE(ds.retrieve(rt::Value("无此字典")), 0);
        // Nothing in this test inserts these six entries; they come with the installed database,
        // so a change to its initial data changes this count.
        QCOMPARE(ds.retrieve(rt::Value("产品属性")), 6);
        QCOMPARE(ds.getItemString(1, "dictname"), QStringLiteral("产品属性"));
    }
};

// The application object must exist before the tests create windows. The return value of qExec is
// the exit code, zero when all tests pass.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestNotesAndDict test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notes_and_dict.moc"
