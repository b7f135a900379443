// The processing window's commands that only a name reaches, on shop 1 of
// two shops with the same numbers: the column settings of the repair kind
// (a shop is told that the chain's settings are not its to change, the
// office changes them), the parts grid laid out by the line settings, and
// the production order's print; shop 2's rows stay as they were.

#include "business/templates/w_bill_set.h"
#include "client/globals.h"
#include "pos/repair/w_bill_wx_wxgl.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/print_queues.h"
#include "tests/support/program_folder.h"

#include <QApplication>

using namespace postest;
using pos::w_bill_wx_wxgl;
using rt::Value;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Opens the window by name on the order of that key and runs script in it.
void processing(const QString& key, const std::function<void(w_bill_wx_wxgl*)>& script)
{
    clienttest::whenModal([script] {
        settle();
        auto* w = clienttest::openWindow<w_bill_wx_wxgl>(QStringLiteral("w_bill_wx_wxgl"));
        QVERIFY(w);
        script(w);
        if (w->isLive())
            rt::close(w);
    });
    rt::message().clear();
    rt::openWithParm(QStringLiteral("w_bill_wx_wxgl"), Value(key));
}

bool storeOrder(const QString& reg)
{
    return run(db(),
               "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO, NYear, NMonth, NDate, CustID, CustName, Ck) "
               "VALUES (?, ?, '202612100001', 'WX202612100001', 2026, 12, ?, 'C1', ?, '门店')",
               {reg + QStringLiteral("-K"), reg, QDateTime(QDate(2026, 12, 10), QTime(9, 0)),
                QStringLiteral("S") + reg + QStringLiteral("会员")})
        && run(db(),
               "INSERT INTO t_bill_sc (IID, RegID, BillNO, ShowNO, NDate, CustName) VALUES (?, ?, 'SC7', 'SC7', ?, ?)",
               {reg.toInt(), reg, QDateTime(QDate(2026, 12, 10), QTime(9, 0)), QStringLiteral("S") + reg})
        && run(db(),
               "INSERT INTO t_billscdetail (IID, RegID, BillNO, ProductID, ProductName, Amount, Price, SortID) "
               "VALUES (?, ?, 'SC7', 'P1', ?, 2, 5, 1)",
               {reg.toInt() * 10, reg, QStringLiteral("S") + reg + QStringLiteral("产品")});
}

QString shop2()
{
    QString all;
    for (const char* t : {"T_Bill_Wx", "T_BillWxDetail", "t_bill_sc", "t_billscdetail"})
        all +=
            rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = '2' ORDER BY IID").arg(QString::fromLatin1(t)));
    return all;
}

} // namespace

class TestRepairWxglCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(storeOrder(QStringLiteral("1")) && storeOrder(QStringLiteral("2")) && db().commit() == 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        rt::setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        gs_userid = QStringLiteral("admin");
    }
    void cleanup()
    {
        rt::setFixedClock(QDateTime());
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // "ue_set" by name: "项目设置" lists the repair head's and lines' rows;
    // a shop's save is told the settings are the chain's and writes
    // nothing, the office's writes them; the shared lists are read again.
    void columnSettings_data()
    {
        QTest::addColumn<int>("shop");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("a shop") << 1 << "品牌型号" << QStringList{"项目设置由总部统一维护，分店不能保存！"};
        QTest::newRow("the office") << 0 << "机型" << QStringList{};
    }
    // The line commands move the current part line; 新增 takes the cell
    // being typed and appends a line numbered by its place.
    void linesMoveAndAdd()
    {
        QStringList seen;
        processing(QStringLiteral("1-K"), [&](w_bill_wx_wxgl* w) {
            w->dw_det->reset();
            for (int i = 1; i <= 3; ++i)
                w->dw_det->setItem(w->dw_det->insertRow(0), QStringLiteral("productname"),
                                   QStringLiteral("件%1").arg(i));
            w->dw_det->setRow(2);
            for (const char* e : {"ue_first", "ue_end", "ue_prev", "ue_next"}) {
                w->triggerEvent(QString::fromLatin1(e));
                seen << QString::number(w->dw_det->getRow());
            }
            w->dw_det->setRow(1);
            w->dw_det->setColumn(QStringLiteral("rem"));
            w->dw_det->setText(QStringLiteral("加急"));
            w->cb_ins->triggerClicked();
            seen << w->dw_det->getItemString(1, QStringLiteral("rem")) + u'|' + QString::number(w->dw_det->rowCount())
                    + u'|' + w->dw_det->getItemString(4, QStringLiteral("sortid"));
            w->markUnchanged();
        });
        QCOMPARE(seen, (QStringList{"1", "3", "2", "3", "加急|4|4"}));
    }

    void columnSettings()
    {
        QFETCH(int, shop);
        gv_regid = shop;
        QString kind;
        int head = -1, lines = -1, shared = -1;
        processing(QStringLiteral("1-K"), [&](w_bill_wx_wxgl* w) {
            w->triggerEvent(QStringLiteral("ue_set"));
            auto* set = qobject_cast<w_bill_set*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_set")));
            QVERIFY(set);
            kind = set->is_type;
            head = set->dw_main->rowCount();
            lines = set->dw_det->rowCount();
            shared = gds_col_m ? gds_col_m->rowCount() : -1;
            const int r = set->dw_main->find(QStringLiteral("colname = 'Rem1'"), 1, head);
            QVERIFY(r > 0);
            set->dw_main->setItem(r, QStringLiteral("cnname"), QStringLiteral("机型"));
            set->triggerEvent(QStringLiteral("ue_save"));
            if (set->isLive())
                rt::close(set);
        });
        QCOMPARE(kind, QStringLiteral("SC"));
        QCOMPARE(QString::number(head), rows(db(), "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '13'"));
        QCOMPARE(QString::number(lines), rows(db(), "SELECT COUNT(*) FROM T_Bill_Col WHERE TableFlag = '14'"));
        QCOMPARE(shared, head);
        QTEST(fx.dialogs->messages().texts(), "told");
        QTEST(rows(db(), "SELECT CnName FROM T_Bill_Col WHERE TableFlag = '13' AND ColName = 'Rem1'"), "stored");
        gv_regid = 1;
    }

    // The parts grid by the line settings: the setting's ColLen is the width.
    void lineLayout()
    {
        QString width, hidden;
        processing(QStringLiteral("1-K"), [&](w_bill_wx_wxgl* w) {
            QCOMPARE(w->fu_setdw(), 1);
            width = w->dw_det->describe(QStringLiteral("productname.width"));
            hidden = w->dw_det->describe(QStringLiteral("zkmoney.visible"));
        });
        QCOMPARE(width, rows(db(), "SELECT ColLen FROM T_Bill_Col WHERE TableFlag = '14' AND ColName = 'ProductName'"));
        QCOMPARE(hidden, QStringLiteral("0"));
    }

    // The shop's production order printed from here too, marked printed;
    // a text to traditional characters.
    void print()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, BaseDw, DwSyntax, Row, BillType) "
                    "SELECT 1691, '1', StyleName, ReportDw, BaseDw, DwSyntax, Row, BillType FROM T_Bill_Style "
                    "WHERE RegID = '' AND ReportDw = '生产单'")
                && run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'") && db().commit() == 0);
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), QByteArray("[Print]\r\nPrinter=PDF\r\n")));
        const QString before = shop2();
        const tarvo::test::PdfQueueWatch watch;
        int result = -1;
        QString big;
        processing(QStringLiteral("1-K"), [&](w_bill_wx_wxgl* w) {
            result = w->fu_print(QStringLiteral("SC7"));
            big = w->fu_gbtobig(QStringLiteral("维修"));
        });
        QCOMPARE(result, 1);
        QCOMPARE(rows(db(), "SELECT IsPrint FROM t_bill_sc WHERE RegID = '1'"), QStringLiteral("已打印"));
        const tarvo::test::QueuedPdf made =
            watch.firstMatching([](const tarvo::test::QueuedPdf& q) { return q.path.contains(QStringLiteral("SC7")); });
        QVERIFY2(!made.path.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
        if (rt::traditionalAvailable())
            QCOMPARE(big, QStringLiteral("維修"));
        QCOMPARE(shop2(), before);
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairWxglCommands)
#include "test_repair_wxgl_commands.moc"
