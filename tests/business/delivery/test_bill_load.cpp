// Loading stored notes into the delivery-note editor, moving through its
// list of notes, find, copy and the new line.

#include "business/delivery/w_bill_copy.h"
#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_list.h"
#include "business/documents/opened_from_row.h"
#include "business/templates/w_bill_set.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;
using rt::Decimal;
using rt::Value;

namespace {

// The find dialog's answers, one per open, and what each open was handed.
QList<bizcore::ListFind>& findAnswers()
{
    // The class registry creates the find window by name, so a test has no pointer through which
    // to give it an answer. These function-level lists are the meeting point: the test fills this
    // one, and FindStandIn takes from it.
    static QList<bizcore::ListFind> answers;
    return answers;
}
QList<bizcore::FindFor>& findOpeners()
{
    // Lives on from test to test, so a test that counts the openings has to clear it first.
    static QList<bizcore::FindFor> openers;
    return openers;
}

// An answer of conditions (values bound) and a date filter.
bizcore::ListFind found(const bizcore::ListStatement& condition, const QString& filter)
{
    // A default ListFind counts as a cancelled dialog, so the flag has to be switched off for a
    // real answer.
    bizcore::ListFind f;
    f.cancelled = false;
    f.condition = condition;
    f.dateFilter = filter;
    // The text form carries (0=0) whatever the condition is. An editor that searched by this text,
    // and not by the bound condition, would find every note within the dates and fail the find
    // test.
    f.text = QStringLiteral("(0=0)|") + filter;
    return f;
}

// Takes the find dialog's place under the registered name test_bill_find. On opening it records
// what the opener passed and picks the next queued answer; it then closes by itself and hands the
// answer back through rt::message, so no test has to press a button.
class FindStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        // The opener's request has to be read here, since close clears the message.
        if (const bizcore::FindFor* f = rt::message().object<bizcore::FindFor>())
            findOpeners() << *f;
        // With an empty queue the window behaves like a cancelled dialog.
        m_answer = findAnswers().isEmpty() ? bizcore::ListFind() : findAnswers().takeFirst();
        // The zero timer fires from the event loop, after open has returned, so the window is not
        // closed while it is still opening.
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }
    void close() override
    {
        // Cleared first, so that nothing from the opening stays beside the answer. The text goes
        // out as the parameter and the full ListFind as the object.
        rt::message().clear();
        rt::message().setParm(Value(m_answer.text));
        rt::message().setObject(m_answer);
    }

private:
    bizcore::ListFind m_answer;
};

// Runs act on the next window that goes modal.
void onNextModal(std::function<void(rt::Window*)> act)
{
    // The event that opens a modal window blocks until that window closes. So onNextModal is
    // called before the event, and act runs inside the window's own event loop; act has to close
    // the window, or the test would wait there.
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        // A modal widget that is not an rt::Window is passed over and counts as one more try.
        if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            act(w);
        } else if (++*tries > 3000) {
            // 3000 tries at 20 ms are about a minute. After that the timer goes, so it cannot act
            // on a window opened by a much later test.
            timer->deleteLater();
        }
    });
    timer->start();
}

// The parse result is dereferenced at once, so the text must be a valid number.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// The find dialog's date filter over two days, both included.
QString dateFilter(const QDate& from, const QDate& to)
{
    // The upper bound is 23:59:59 because midnight would drop notes dated later on the last day.
    // The text starts with a blank and holds the date part alone; other conditions travel
    // separately as bound values.
    return QStringLiteral(" SendDate >= ") + Value(QDateTime(from, QTime(0, 0))).toString()
        + QStringLiteral(" AND SendDate <= ") + Value(QDateTime(to, QTime(23, 59, 59))).toString();
}

} // namespace

// Most tests store notes through store, open the editor on one of them or on a blank form, trigger
// an event by name and compare the boxes with what was stored. Answers to message boxes are queued
// in fx.dialogs before the event that asks. Modal dialogs are worked through onNextModal or the
// FindStandIn window.
class TestBillLoad : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;

    // With no parm the editor opens on a new note; otherwise parm is the IID of a stored note, as
    // text. A second call makes w point to the newer window.
    void openEditor(const QString& parm = {})
    {
        w = (parm.isEmpty() ? rt::open(QStringLiteral("w_bill_edit"))
                            : rt::openWithParm(QStringLiteral("w_bill_edit"), Value(parm)))
                .as<w_bill_edit>();
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
    }

    // A stored note of customer cust dated date with the given lines.
    qint64 store(const QString& cust, const QString& name, const QDate& date, const QList<deliverytest::Line>& ls,
                 std::function<void(bizcore::delivery::BillHead&)> more = {})
    {
        // The head's total is summed from the lines' own billmoney, so the stored head and lines
        // agree without the test having to give a sum.
        auto lines = deliverytest::lines(ls);
        Decimal total(0);
        for (int r = 1; r <= lines->rowCount(); ++r)
            total += lines->getItemDecimal(r, QStringLiteral("billmoney"));
        auto h = deliverytest::head(cust, name, total);
        h.date = date;
        // Runs last before the save, so it can override whatever was filled in above, the date and
        // the total included.
        if (more)
            more(h);
        const auto res = fx.save(h, *lines);
        if (!res.ok)
            qWarning() << "store:" << res.message;
        // 0 marks a failed save; the reason goes to the test log as a warning.
        return res.ok ? res.iid : 0;
    }

private slots:
    void initTestCase()
    {
        // The registry is global to the process, so the class is added just once under this name.
        if (!rt::ClassRegistry::global().findClass(QStringLiteral("test_bill_find"))) {
            rt::ClassEntry e;
            e.name = QStringLiteral("test_bill_find");
            e.library = QStringLiteral("tests");
            e.kind = rt::ClassKind::Window;
            // A new window for every opening, since FindStandIn takes its answer in open.
            e.openMode = rt::OpenMode::NewInstance;
            e.factory = [] { return static_cast<QObject*>(new FindStandIn); };
            rt::ClassRegistry::global().addClass(e);
        }
    }
    void init()
    {
        QVERIFY(fx.setUp());
        gv_year = 2017;
        gv_month = 12;
        // Several names are chosen for the find test: one has a quote, one a percent sign and one
        // a bar. 150号店 is there because 50% used as a pattern matches it too. The doubled quote is
        // SQL's way to write a single one.
        QVERIFY(
            run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Price) VALUES "
                "(1, 'P1', '钢管', '根', 12.5), (2, 'P2', '角钢', '根', 30);"
                "INSERT INTO T_Customer (IID, CustID, CustName, Address, Tel, LinkMan, Zk, AccMoney, SellMoney, "
                "PayMoney) VALUES (1, '1001', '示例五金店', '示例路1号', '0000-0000000', '王', 0, 80, 200, 120),"
                "(2, '1002', 'O''Brien商行', '', '', '', 0, 0, 0, 0), (3, '1003', '50%折扣店', '', '', '', 0, 0, 0, 0),"
                "(4, '1004', 'A|B公司', '', '', '', 0, 0, 0, 0), (5, '1005', '150号店', '', '', '', 0, 0, 0, 0)"));
    }
    void cleanup()
    {
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        // The find and copy tests log in as u1. These are globals that outlive a test, so the
        // administrator is put back for the next one.
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
        fx.tearDown();
    }

    // The head object reads the note by its key, its status and printed
    // mark among the columns; its update settings name T_Bill by IID and
    // leave the money, store and later custom columns out.
    void headObject()
    {
        const qint64 iid =
            store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 6), {{"P1", "钢管", "3", "12.5"}});
        QVERIFY(iid > 0);
        // Written by SQL after the save, so that the two columns hold values that the save did not
        // put there.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET BillStatus = '已审核', IsPrint = '1' WHERE IID = %1").arg(iid)));
        rt::DataStore head;
        QCOMPARE(head.setDataObject(QStringLiteral("dw_bill")), 1);
        QCOMPARE(head.describe(QStringLiteral("rizazarori.column.count")).toInt(), 49);
        head.setTransObject(rt::sqlca());
        // A key without a note gives 0 rows and no error; the right key gives exactly one.
        QCOMPARE(head.retrieve(rt::Value(iid + 1000)), 0);
        QCOMPARE(head.retrieve(rt::Value(iid)), 1);
        QCOMPARE(head.getItemString(1, QStringLiteral("billno")), rows("SELECT BillNO FROM T_Bill").value(0));
        QCOMPARE(head.getItemString(1, QStringLiteral("billstatus")), QStringLiteral("已审核"));
        QCOMPARE(head.getItemString(1, QStringLiteral("isprint")), QStringLiteral("1"));
        // Three changes of different kinds: billstatus belongs to the columns the object writes,
        // zk and rem6 do not. Just the first may reach T_Bill.
        head.setItem(1, QStringLiteral("billstatus"), rt::Value(QStringLiteral("已作废")));
        head.setItem(1, QStringLiteral("zk"), rt::Value(rt::Decimal(7)));
        head.setItem(1, QStringLiteral("rem6"), rt::Value(QStringLiteral("x")));
        // Changed columns that are left out of the update do not make it fail.
        QCOMPARE(head.update(), 1);
        QCOMPARE(rt::sqlca().commit(), 0);
        // COALESCE turns NULL into empty text, so the part after the bar is empty when Rem6 was
        // not written.
        QCOMPARE(rows(QStringLiteral("SELECT BillStatus, COALESCE(Rem6, '') FROM T_Bill WHERE IID = %1").arg(iid)),
                 QStringList{"已作废|"});
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE IID = %1 AND Zk = 7").arg(iid)),
                 QStringList{"0"});
    }

    // A stored note whose number box was typed again: its own number is no
    // clash, another stored note's is.
    void storedNoteRenumbered_data()
    {
        // The column own decides which number is typed into the box: the opened note's own one, or
        // that of the note stored before it.
        QTest::addColumn<bool>("own");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("its own number") << true << QStringList{};
        QTest::newRow("another note's") << false << QStringList{"单号已经被使用，请重新输入单号！"};
    }
    void storedNoteRenumbered()
    {
        QFETCH(bool, own);
        QVERIFY(deliverytest::setOption("21", "是"));
        const qint64 other =
            store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 5), {{"P1", "钢管", "1", "12.5"}});
        const qint64 iid =
            store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 6), {{"P1", "钢管", "3", "12.5"}});
        QVERIFY(other > 0 && iid > 0);
        const QString number =
            rows(QStringLiteral("SELECT ShowNO FROM T_Bill WHERE IID = %1").arg(own ? iid : other)).value(0);
        openEditor(QString::number(iid));
        w->sle_showno->setText(number);
        w->sle_showno->onModified(); // as typing into the box reports it
        // Whatever was said while opening is dropped, so the list below holds the messages of the
        // save.
        fx.dialogs->messages().clear();
        w->triggerEvent(QStringLiteral("ue_Save"));
        QStringList said = fx.dialogs->messages().texts();
        // The success message is taken out, so the expected column needs to hold complaints alone.
        // For the note's own number nothing may be left.
        said.removeAll(QStringLiteral("数据保存成功！"));
        QTEST(said, "said");
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"2"});
        // Both data rows expect the same lines: the accepted save writes the amount 3 again, and
        // the refused one leaves it as it was.
        QCOMPARE(rows(QStringLiteral("SELECT Amount FROM T_BillDetail WHERE BillNO = (SELECT BillNO FROM T_Bill WHERE "
                                     "IID = %1)")
                          .arg(iid)),
                 QStringList{"3"});
    }

    void loadsEveryHeadField()
    {
        // The pay type needs its dictionary entry, since the box shows the name together with the
        // code.
        QVERIFY(run("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                    "('00029001', '0002', '支付方式', '00029001', '月结')"));
        // Nearly every head field gets a text or number of its own, so a value loaded into the
        // wrong box shows up in the comparison below.
        const qint64 iid =
            store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 6),
                  {{"P1", "钢管", "3", "12.5"}, {"P2", "角钢", "1.5", "800"}}, [](bizcore::delivery::BillHead& h) {
                      h.address = QStringLiteral("示例路1号");
                      h.linkMan = QStringLiteral("王");
                      h.tel = QStringLiteral("0000-0000000");
                      h.rem = QStringLiteral("上午送到");
                      h.orderNo = QStringLiteral("DD-7");
                      h.rems[0] = QStringLiteral("自一");
                      h.payType = QStringLiteral("00029001");
                      h.payTypeName = QStringLiteral("月结");
                      h.zk = dec("9.5");
                      h.preArrears = dec("1000");
                  });
        QVERIFY(iid > 0);
        const QString billNo = rows("SELECT BillNO FROM T_Bill").value(0);
        const QString showNo = rows("SELECT ShowNO FROM T_Bill").value(0);
        openEditor(QString::number(iid));
        // Rem1 laid out as an edit (the seeded settings leave custom fields hidden).
        w->sle_rems[0]->show();
        w->ddlb_rems[0]->hide();
        // Loaded a second time, because the load during openEditor ran before the Rem1 box was
        // shown.
        w->fu_loadbill(iid);
        struct Case {
            QString what, shown, expected;
        };
        // The shown texts are read while this list is built, right after the load, and the loop
        // then names the box that differs. The pay type entry is the name, 100 blanks and the
        // code. is_prodtext writes each line as code--amount behind 修改前, so 1.5 of P2 reads
        // P2--1.5.
        const QList<Case> cases{
            {"sle_iid", w->sle_iid->text(), QString::number(iid)},
            {"sle_billno", w->sle_billno->text(), billNo},
            {"sle_showno", w->sle_showno->text(), showNo},
            {"dp_date", w->dp_date->value().toDate().toString(Qt::ISODate), QStringLiteral("2017-12-06")},
            {"sle_cust", w->sle_cust->text(), QStringLiteral("1001")},
            {"sle_custname", w->sle_custname->text(), QStringLiteral("示例五金店")},
            {"sle_address", w->sle_address->text(), QStringLiteral("示例路1号")},
            {"sle_linkman", w->sle_linkman->text(), QStringLiteral("王")},
            {"sle_tel", w->sle_tel->text(), QStringLiteral("0000-0000000")},
            {"sle_rem", w->sle_rem->text(), QStringLiteral("上午送到")},
            {"sle_orderno", w->sle_orderno->text(), QStringLiteral("DD-7")},
            {"sle_rem1", w->sle_rems[0]->text(), QStringLiteral("自一")},
            {"ddlb_paytype", w->ddlb_paytype->text(), QStringLiteral("月结") + QString(100, u' ') + "00029001"},
            {"ddlb_ywy", w->ddlb_ywy->text(), QStringLiteral("张三")},
            {"ddlb_ck", w->ddlb_ck->text(), QStringLiteral("产品库")},
            // 37.5 + 1200 recomputed from the lines, no group separators.
            {"em_billmoney", w->em_billmoney->text(), QStringLiteral("1237.50")},
            {"em_zk", w->em_zk->text(), QStringLiteral("9.50")},
            {"em_qqhk", w->em_qqhk->text(), QStringLiteral("1000.00")},
            // The customer's totals as the save rebuilt them.
            {"st_msg", w->st_msg->text(),
             QStringLiteral("客户信息：示例五金店 累计应收金额：1237.50  累计实收金额：0.00  累计欠款金额：1237.50")},
            {"is_prodtext", w->is_prodtext, QStringLiteral("修改前|P1--3|P2--1.5")},
            {"lines", QString::number(w->dw_det->rowCount()), QStringLiteral("2")},
            {"ii_isnew", QString::number(w->ii_isnew), QStringLiteral("0")},
        };
        for (const Case& c : cases)
            QVERIFY2(c.shown == c.expected, qPrintable(c.what + ": " + c.shown));

        // A date changed after the first save is the one shown.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET SendDate = '2017-12-09 00:00:00' WHERE IID = %1").arg(iid)));
        w->fu_loadbill(iid);
        QCOMPARE(w->dp_date->value().toDate(), QDate(2017, 12, 9));

        // An IID without a note changes nothing.
        w->sle_custname->setText(QStringLiteral("改过"));
        // -1 reports that no such note exists. The check on the customer name shows that even an
        // unsaved edit survives the failed load.
        QCOMPARE(w->fu_loadbill(iid + 100), -1);
        QCOMPARE(w->sle_iid->text(), QString::number(iid));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("改过"));

        // A note without lines, of a customer without a record: the lines and
        // their text are rebuilt, the totals read 0.00.
        QVERIFY(run("INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, CustID, CustName, PayType) VALUES "
                    "(900, 'EMPTY', 'EMPTY', '2017-12-01 09:00:00', 'X9', '散客', 'none')"));
        // Note 900 has no lines, leaves its money columns unset and names customer X9, who has no
        // record. It is loaded over a full note, so anything left over from that one would show.
        w->fu_loadbill(900);
        QCOMPARE(w->dw_det->rowCount(), 0);
        // Without lines the text shrinks to its heading.
        QCOMPARE(w->is_prodtext, QStringLiteral("修改前"));
        QCOMPARE(w->st_msg->text(),
                 QStringLiteral("客户信息：散客 累计应收金额：0.00  累计实收金额：0.00  累计欠款金额：0.00"));
        QCOMPARE(w->ii_isnew, 0);
    }

    // A stored note shows the money it was saved with; a till sale's amount
    // due is no deposit.
    void storedFiguresAsSaved()
    {
        QVERIFY(run("INSERT INTO T_BillDetail (IID, BillNO, ProductID, ProductName, Amount, Price, BillMoney) VALUES "
                    "(1, 'POS1', 'P1', '钢管', 1, 3.5, 3.5), (2, 'POS2', 'P1', '钢管', 1, 10, 10),"
                    "(3, 'N1', 'P1', '钢管', 10, 50, 500), (4, 'N2', 'P1', '钢管', 1, 100, 100)"));
        // The values string is the start of the INSERT's value list, in the order of the columns
        // named there. The other members are the texts expected in the discount, deposit,
        // received, owing and total-owing boxes.
        struct Case {
            const char* what;
            const char* values; // IID, BillNO, BillMoney, ZkMoney, YfMoney, PayMoney, QkMoney, PreArrears,
                                // SumArrears, IsPos
            const char *zk, *yf, *ss, *qk, *lq;
        };
        // YfMoney shows as a deposit when IsPos is not 1: 3.5 in the first sale gives 0.00, 100 in
        // N1 gives 100.00. N1 adds up: 500 - 20 - 100 - 300 = 80 owing, and 50 + 80 = 130 in
        // total. N2 does not: 0 + 100 would be 100, so a shown 7.00 proves that the stored
        // SumArrears is used.
        const QList<Case> cases{
            {"till sale paid in cash", "901, 'POS1', 3.5, 0, 3.5, 3.5, 0, 0, 0, 1", "0.00", "0.00", "3.50", "0.00",
             "0.00"},
            {"till sale partly on credit", "902, 'POS2', 10, 0, 10, 6, 4, 0, 0, 1", "0.00", "0.00", "6.00", "4.00",
             "0.00"},
            {"note with deposit and discount", "903, 'N1', 500, 20, 100, 300, 80, 50, 130, NULL", "20.00", "100.00",
             "300.00", "80.00", "130.00"},
            {"note whose stored figures the lines would not give", "904, 'N2', 100, 0, 0, 0, 100, 0, 7, 0", "0.00",
             "0.00", "0.00", "100.00", "7.00"},
        };
        for (const Case& c : cases)
            QVERIFY(run(QStringLiteral("INSERT INTO T_Bill (IID, BillNO, BillMoney, ZkMoney, YfMoney, PayMoney, "
                                       "QkMoney, PreArrears, SumArrears, IsPos, ShowNO, NDate, CustID, CustName) "
                                       "VALUES (%1, 'S', '2017-12-01 09:00:00', '1001', '示例五金店')")
                            .arg(QLatin1String(c.values))));
        // One editor loads the four notes in turn, so a figure left over from the note before
        // would be caught.
        openEditor();
        for (const Case& c : cases) {
            // The IID is the text before the first comma of the values.
            const qint64 iid = QString::fromLatin1(c.values).section(u',', 0, 0).toLongLong();
            QCOMPARE(w->fu_loadbill(iid), 1);
            // The labels appear in the failure message. The order must match expected below, since
            // both are read with the same index.
            const QList<std::pair<QString, rt::MaskedEdit*>> shown{{"优惠", w->em_yhje},
                                                                   {"订金", w->em_yf},
                                                                   {"实收", w->em_ssje},
                                                                   {"本次欠款", w->em_qkje},
                                                                   {"累欠货款", w->em_lqhk}};
            const QStringList expected{c.zk, c.yf, c.ss, c.qk, c.lq};
            for (int i = 0; i < shown.size(); ++i)
                QVERIFY2(shown[i].second->text() == expected[i],
                         qPrintable(QString::fromUtf8(c.what) + " " + shown[i].first + ": " + shown[i].second->text()));
        }
    }

    void customFieldsAsEditOrList()
    {
        const qint64 a = store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 6), {{"P1", "钢管", "1", "1"}},
                               [](bizcore::delivery::BillHead& h) {
                                   h.rems[0] = QString(); // empty, shown exactly
                                   h.rems[1] = QStringLiteral("红");
                                   h.rems[2] = QStringLiteral("隐藏的");
                               });
        const qint64 b = store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 7), {{"P1", "钢管", "1", "1"}});
        // NULL and not empty text, so that b has no value at all for the list box.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET Rem2 = NULL WHERE IID = %1").arg(b)));
        openEditor();
        // The layout: Rem1 an edit, Rem2 a list of colours, Rem3 not configured.
        w->sle_rems[0]->show();
        w->sle_rems[1]->hide();
        w->ddlb_rems[1]->show();
        w->ddlb_rems[1]->addItem(QStringLiteral("白"));
        w->ddlb_rems[1]->addItem(QStringLiteral("红"));
        w->ddlb_rems[1]->selectItem(1);
        w->sle_rems[2]->hide();
        w->ddlb_rems[2]->hide();
        // Old texts tell the cases apart. The empty Rem1 of note a must wipe 旧, while Rem3, with
        // neither of its controls shown, must keep 旧三 although the note holds 隐藏的.
        w->sle_rems[0]->setText(QStringLiteral("旧"));
        w->sle_rems[2]->setText(QStringLiteral("旧三"));
        w->fu_loadbill(a);
        QCOMPARE(w->sle_rems[0]->text(), QString());
        QCOMPARE(w->ddlb_rems[1]->text(), QStringLiteral("红"));
        QCOMPARE(w->sle_rems[1]->text(), QString()); // the hidden twin keeps what it had
        QCOMPARE(w->sle_rems[2]->text(), QStringLiteral("旧三"));
        // B has no Rem2: A's colour is not shown for it.
        w->fu_loadbill(b);
        // The list box still showed 红 from note a, so the missing value has to clear it.
        QCOMPARE(w->ddlb_rems[1]->text(), QString());
    }

    void navigation()
    {
        QList<qint64> iid;
        for (int d = 1; d <= 3; ++d)
            iid << store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, d),
                         {{"P1", "钢管", QString::number(d), "1"}});
        // Numbers C, A, B in the order stored: the list sorts them A, B, C.
        const char* names[] = {"C", "A", "B"};
        // The lines are renumbered before the head, because the subquery finds them by the old
        // number in T_Bill. The other way round it would read the new number and match no line.
        for (int i = 0; i < 3; ++i)
            QVERIFY(run(QStringLiteral("UPDATE T_BillDetail SET BillNO = '%2' WHERE BillNO = (SELECT BillNO FROM "
                                       "T_Bill WHERE IID = %1); UPDATE T_Bill SET BillNO = '%2' WHERE IID = %1")
                            .arg(iid[i])
                            .arg(QLatin1String(names[i]))));
        // The first note stored was renamed C and so stands last in the list, at row 3.
        const qint64 A = iid[1], B = iid[2], C = iid[0];
        // Opened on C, the list still starts at its first row.
        openEditor(QString::number(C));
        QCOMPARE(w->sle_iid->text(), QString::number(C));
        QCOMPARE(w->dw_bill->rowCount(), 3);
        QCOMPARE(w->dw_bill->getRow(), 1);
        // Indexed by list row. Rows count from 1, so the first entry is a filler.
        const qint64 order[] = {0, A, B, C};

        struct Case {
            const char* event;
            int from, to;
            int result;
        };
        // The first four cases start in the middle. The others write the event names in lower case
        // and start at an end: the position stays there, yet the note is read again and the edits
        // go.
        const Case cases[] = {
            {"ue_First", 2, 1, 1}, {"ue_Prev", 2, 1, 1}, {"ue_Next", 2, 3, 1},  {"ue_End", 2, 3, 1},
            {"ue_prev", 1, 1, 1},  {"ue_next", 3, 3, 1}, {"ue_first", 1, 1, 1}, {"ue_end", 3, 3, 1},
        };
        for (const Case& c : cases) {
            w->dw_bill->setRow(c.from);
            // One edit in the head and one in the lines, so the checks below show that the move
            // replaced both. The stored amounts are 1 to 3, so 99 can only be the edit.
            w->sle_custname->setText(QStringLiteral("未保存"));
            w->dw_det->setItem(1, QStringLiteral("amount"), Value(Decimal(99)));
            fx.dialogs->messages().answer(2); // "是否保存？" No: the edits go
            w->triggerEvent(QString::fromLatin1(c.event));
            const QString what = QStringLiteral("%1 from %2").arg(QLatin1String(c.event)).arg(c.from);
            QVERIFY2(w->dw_bill->getRow() == c.to, qPrintable(what));
            QVERIFY2(w->sle_iid->text() == QString::number(order[c.to]), qPrintable(what));
            QVERIFY2(w->sle_custname->text() == QStringLiteral("示例五金店"), qPrintable(what));
            QVERIFY2(w->dw_det->getItemDecimal(1, QStringLiteral("amount")) != Decimal(99), qPrintable(what));
        }
        // Flag 2 steps back from row 3 and leaves the editor on B, which the next check relies on.
        QCOMPARE(w->fu_seek(2), 1);

        // A note deleted elsewhere: the position moves, the editor keeps its note.
        QVERIFY(run(QStringLiteral("DELETE FROM T_Bill WHERE IID = %1").arg(C)));
        w->dw_bill->setRow(2);
        // Flag 4 goes to the last row. Note C is gone from T_Bill but still has its row in the
        // list, so the position reaches 3 while the load finds nothing.
        w->fu_seek(4);
        QCOMPARE(w->dw_bill->getRow(), 3);
        QCOMPARE(w->sle_iid->text(), QString::number(B));

        // An empty list: nothing moves, nothing is loaded.
        w->dw_bill->reset();
        // The four flags stand for the four moves, and each reports 1 even when there is no row to
        // go to.
        for (int flag = 1; flag <= 4; ++flag) {
            QCOMPARE(w->fu_seek(flag), 1);
            QCOMPARE(w->sle_iid->text(), QString::number(B));
        }
    }

    // A list row that tells another number and customer than the head
    // (changed since the list read it): the head's own lines and figures
    // show, whether the editor steps to it or is opened on it.
    void staleListRow_data()
    {
        QTest::addColumn<bool>("opened"); // opened on the row; else stepped to it
        QTest::newRow("stepped to") << false;
        QTest::newRow("opened on") << true;
    }
    void staleListRow()
    {
        QFETCH(bool, opened);
        // The two notes differ in customer and product, so the product code of the loaded line
        // tells whose lines were read.
        const qint64 a = store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 6), {{"P1", "钢管", "3", "12.5"}});
        const qint64 b = store("1002", QStringLiteral("示例建材行"), QDate(2017, 12, 7), {{"P2", "角钢", "1", "800"}});
        QVERIFY(a > 0 && b > 0);
        const QString otherNo = rows(QStringLiteral("SELECT BillNO FROM T_Bill WHERE IID = %1").arg(b)).value(0);
        openEditor();
        rt::DataWindow* list = w->dw_bill;
        int row = 0;
        // The row is looked up by IID, so the test does not depend on the order in which the list
        // sorts the two notes.
        for (int r = 1; r <= list->rowCount(); ++r)
            if (list->getItemDecimal(r, QStringLiteral("iid")).toInt64() == a)
                row = r;
        QVERIFY(row > 0);
        // The row of note a now gives b's number and customer, while its iid stays that of a. An
        // editor that took lines or customer from the row would show P2 and 1002.
        list->setItem(row, QStringLiteral("billno"), Value(otherNo));
        list->setItem(row, QStringLiteral("custid"), Value(QStringLiteral("1002")));
        if (opened) {
            // Held in a named local so that it lasts through openEditor; it ties the opening to
            // this list row and to the IID of a.
            const bizcore::OpenedFromRow from(list->dataStore(), row, a);
            openEditor(QString::number(a));
        } else {
            list->setRow(row);
            // With two notes in the list, a is on the first or the last row. Flag 1 or flag 4
            // therefore lands on the row already current and loads it.
            w->fu_seek(row == 1 ? 1 : 4);
            QCOMPARE(list->getRow(), row);
        }
        QCOMPARE(w->sle_iid->text(), QString::number(a));
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productid")).trimmed(), QStringLiteral("P1"));
        QCOMPARE(w->sle_cust->text(), QStringLiteral("1001"));
        QVERIFY2(w->st_msg->text().contains(QStringLiteral("示例五金店")), qPrintable(w->st_msg->text()));
    }

    void find()
    {
        // Dated in November, so the list for December opens with three of the four notes.
        const qint64 brien =
            store("1002", QStringLiteral("O'Brien商行"), QDate(2017, 11, 5), {{"P1", "钢管", "1", "1"}});
        const qint64 fifty = store("1003", QStringLiteral("50%折扣店"), QDate(2017, 12, 6), {{"P1", "钢管", "1", "1"}});
        const qint64 bar = store("1004", QStringLiteral("A|B公司"), QDate(2017, 12, 7), {{"P1", "钢管", "1", "1"}});
        const qint64 one50 = store("1005", QStringLiteral("150号店"), QDate(2017, 12, 8), {{"P1", "钢管", "1", "1"}});
        // Makes this note one of u1's own for the last part of the test.
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET RcdMan = 'u1' WHERE IID = %1").arg(fifty)));
        openEditor();
        QCOMPARE(w->dw_bill->rowCount(), 3); // the working month

        const QString all = dateFilter(QDate(2017, 11, 1), QDate(2017, 12, 31));
        using bizcore::ListStatement;
        // Builds a search for typed text anywhere in the customer name. Typing 50% finds both
        // 50%折扣店 and 150号店, since the percent sign matches whatever follows 50.
        auto name = [](const QString& typed) {
            return ListStatement().contains(QStringLiteral("T_Bill.CustName"), typed);
        };
        struct Case {
            ListStatement condition;
            QString filter;
            QList<qint64> found;
        };
        // The dialog's values reach the statement bound: quotes, "|" and "%"
        // typed are data ("%" a wildcard), never split or pasted.
        const QList<Case> cases{
            {ListStatement(), all, {brien, fifty, bar, one50}},
            {name(QStringLiteral("O'Brien")), all, {brien}},
            {name(QStringLiteral("A|B")), all, {bar}},
            {name(QStringLiteral("50%")), all, {fifty, one50}},
            {ListStatement(), dateFilter(QDate(2017, 12, 7), QDate(2017, 12, 8)), {bar, one50}},
        };
        // The list of openings lives longer than a test; without this the count after the loop
        // could include earlier ones.
        findOpeners().clear();
        for (const Case& c : cases) {
            // Exactly one answer per search. A leftover would be taken by the next opening.
            findAnswers() = {found(c.condition, c.filter)};
            w->findDocuments(QStringLiteral("test_bill_find"), w->is_sql);
            QList<qint64> got;
            for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
                got << w->dw_bill->getItemDecimal(r, QStringLiteral("iid")).toInt64();
            // Compared in list order, so the order of the rows counts as well as the selection.
            // The first row found is also the note the editor has to load.
            QVERIFY2(got == c.found, qPrintable(c.condition.condition()));
            QCOMPARE(w->dw_bill->getRow(), 1);
            QCOMPARE(w->sle_iid->text(), QString::number(c.found.first()));
        }
        // The dialog was told the editor's head table and head-column flag.
        QCOMPARE(findOpeners().size(), cases.size());
        QCOMPARE(findOpeners().first().headTable, QStringLiteral("T_Bill"));
        QCOMPARE(findOpeners().first().headFlag, QStringLiteral("1"));
        // Navigation moves among the notes found.
        w->triggerEvent(QStringLiteral("ue_Next"));
        // The last search left two notes with the editor on the first, so one step leads to 150号店.
        QCOMPARE(w->sle_iid->text(), QString::number(one50));

        // Cancelled: list and note stay.
        findAnswers() = {bizcore::ListFind()};
        w->findDocuments(QStringLiteral("test_bill_find"), w->is_sql);
        QCOMPARE(w->dw_bill->rowCount(), 2);
        QCOMPARE(w->sle_iid->text(), QString::number(one50));

        // Nothing found: the note stays and the moves do nothing.
        findAnswers() = {found(ListStatement().equals(QStringLiteral("T_Bill.CustName"), Value("none")), all)};
        w->findDocuments(QStringLiteral("test_bill_find"), w->is_sql);
        // A search without a hit empties the list, unlike a cancelled one, but leaves the note in
        // the editor.
        QCOMPARE(w->dw_bill->rowCount(), 0);
        QCOMPARE(w->sle_iid->text(), QString::number(one50));
        w->triggerEvent(QStringLiteral("ue_First"));
        QCOMPARE(w->sle_iid->text(), QString::number(one50));

        // A user without the all-notes right finds only his own notes.
        gs_userid = QStringLiteral("u1");
        gs_username = QStringLiteral("u1");
        // The same search gave four notes in the first case. For u1 it must give the one whose
        // RcdMan is u1.
        findAnswers() = {found(ListStatement(), all)};
        w->findDocuments(QStringLiteral("test_bill_find"), w->is_sql);
        QCOMPARE(w->dw_bill->rowCount(), 1);
        QCOMPARE(w->sle_iid->text(), QString::number(fifty));
    }

    // Each 查看 of a stored note opens a window of its own on that note.
    void viewOpensAWindowPerNote()
    {
        const qint64 a = store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 3), {{"P1", "钢管", "1", "1"}});
        const qint64 b = store("1002", QStringLiteral("O'Brien商行"), QDate(2017, 12, 4), {{"P2", "角钢", "2", "1"}});
        auto* first = rt::openWithParm(QStringLiteral("w_bill_edit"), Value(QString::number(a))).as<w_bill_edit>();
        auto* second = rt::openWithParm(QStringLiteral("w_bill_edit"), Value(QString::number(b))).as<w_bill_edit>();
        QVERIFY(first && second);
        // The second opening must not bring back the first window with another note in it.
        QVERIFY(first != second);
        QCOMPARE(first->sle_iid->text(), QString::number(a));
        QCOMPARE(second->sle_iid->text(), QString::number(b));
        // The second window is closed here and the first handed to w, because cleanup closes just
        // the window w points to.
        rt::close(second);
        w = first;
    }

    void findOpensTheFindDialogByName()
    {
        openEditor();
        QStringList opened;
        if (rt::ClassRegistry::global().findClass(QStringLiteral("w_bill_find")))
            onNextModal([&opened](rt::Window* d) {
                opened << d->className();
                // The qualified call picks Qt's own close, as the close box does, and not the
                // window's close handler of the same name.
                d->QWidget::close();
            });
        const int rowsBefore = w->dw_bill->rowCount();
        w->triggerEvent(QStringLiteral("ue_Find"));
        QApplication::processEvents();
        if (opened.isEmpty())
            QVERIFY(fx.dialogs->messages().texts().join(u'\n').contains(QStringLiteral("w_bill_find")));
        else
            QCOMPARE(opened, QStringList{"w_bill_find"});
        QCOMPARE(w->dw_bill->rowCount(), rowsBefore);
    }

    void copy()
    {
        const qint64 five = store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 3),
                                  {{"P1", "钢管", "1", "1"},
                                   {"P1", "钢管", "2", "1"},
                                   {"P2", "角钢", "3", "1"},
                                   {"P2", "角钢", "4", "1"},
                                   {"P1", "钢管", "5", "1"}});
        const qint64 other = store("1005", QStringLiteral("150号店"), QDate(2017, 12, 4), {{"P1", "钢管", "1", "1"}});
        QVERIFY(run(QStringLiteral("UPDATE T_Bill SET RcdMan = 'u1' WHERE IID = %1").arg(other)));
        const QString stored = rows("SELECT BillNO FROM T_Bill WHERE IID = ?", {five}).value(0);
        openEditor();
        const int position = w->dw_bill->getRow();
        // The blanks around the name must not spoil the search: the dialog still lists the note of
        // 示例五金店 below.
        w->sle_custname->setText(QStringLiteral("  示例 "));

        // Closed without a choice: nothing changes.
        onNextModal([](rt::Window* d) { static_cast<w_bill_copy*>(d)->cb_close->triggerClicked(); });
        // The editor has typed text at this point, and it must survive a dialog that is closed
        // without a choice.
        w->triggerEvent(QStringLiteral("ue_Copy"));
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_custname->text(), QStringLiteral("  示例 "));

        int listed = -1;
        onNextModal([&listed, five](rt::Window* d) {
            auto* c = static_cast<w_bill_copy*>(d);
            listed = c->dw_bill->rowCount();
            // The note is picked by IID, not by a fixed row, before the copy button is pressed.
            c->dw_bill->setRow(c->dw_bill->find(QStringLiteral("iid = %1").arg(five), 1, c->dw_bill->rowCount()));
            c->cb_copy->triggerClicked();
        });
        // Switched off beforehand, so that the isEnabled check below shows that the copy turned
        // the date box on again.
        w->dp_date->setEnabled(false);
        // The copied lines keep the category the chosen note has, not the
        // product's present one.
        QVERIFY(run("UPDATE T_Product SET ProductType = '管材' WHERE ProductID = 'P1'"));
        QVERIFY(
            run(QStringLiteral("UPDATE T_BillDetail SET ProductType = '型材' WHERE ProductID = 'P2' AND BillNO = '%1'")
                    .arg(stored)));
        fx.dialogs->messages().answer(2); // the name typed is not kept
        w->triggerEvent(QStringLiteral("ue_Copy"));
        QCOMPARE(listed, 1); // notes of customers whose name begins "示例"
        QCOMPARE(w->dw_det->rowCount(), 5);
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(w->dw_det->getItemString(r, "producttype"),
                     w->dw_det->getItemString(r, "productid") == u"P2" ? QStringLiteral("型材") : QString());
        QCOMPARE(w->sle_custname->text(), QStringLiteral("示例五金店"));
        QCOMPARE(w->dp_date->value().toDate(), QDate(2017, 12, 3));
        QVERIFY(w->dp_date->isEnabled());
        QCOMPARE(w->ii_isnew, 1);
        // The copy is a new note with a number of its own. That is why the save below adds a
        // second note for customer 1001 and the original keeps its five lines.
        QVERIFY(w->sle_billno->text() != stored);
        // The copy fills the editor but does not move the position in the list of notes.
        QCOMPARE(w->dw_bill->getRow(), position);
        w->triggerEvent(QStringLiteral("ue_Save"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill WHERE CustID = '1001'"), QStringList{"2"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail WHERE BillNO = ?", {stored}), QStringList{"5"});

        // Without the all-notes right the dialog lists, and the copy takes,
        // only the user's own notes; an empty name lists all of them.
        gs_userid = QStringLiteral("u1");
        gs_username = QStringLiteral("u1");
        w->sle_custname->setText(QString());
        onNextModal([&listed](rt::Window* d) {
            auto* c = static_cast<w_bill_copy*>(d);
            listed = c->dw_bill->rowCount();
            c->dw_bill->setRow(1);
            c->cb_copy->triggerClicked();
        });
        w->triggerEvent(QStringLiteral("ue_Copy"));
        // Two customers' notes are stored by now, three in all, but u1 may see just the one that
        // carries his name in RcdMan.
        QCOMPARE(listed, 1);
        QCOMPARE(w->sle_custname->text(), QStringLiteral("150号店"));
    }

    void copyTakesNoForeignNote()
    {
        const qint64 theirs =
            store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 3), {{"P1", "钢管", "1", "1"}});
        openEditor();
        gs_userid = QStringLiteral("u1");
        gs_username = QStringLiteral("u1");
        // A dialog that hands back another user's note.
        int listed = -1;
        onNextModal([theirs, &listed](rt::Window* d) {
            auto* c = static_cast<w_bill_copy*>(d);
            listed = c->dw_bill->rowCount();
            // For u1 the dialog lists nothing, so the test reads the list again with arguments
            // that bring in the other user's note, and chooses it. The copy has to test the right
            // on its own and not rely on what the dialog offered.
            c->dw_bill->retrieve(Value(QStringLiteral("%")), Value(QString()));
            c->dw_bill->setRow(c->dw_bill->find(QStringLiteral("iid = %1").arg(theirs), 1, c->dw_bill->rowCount()));
            c->cb_copy->triggerClicked();
        });
        w->triggerEvent(QStringLiteral("ue_Copy"));
        QCOMPARE(listed, 0);
        QCOMPARE(w->sle_custname->text(), QString());
        // The 20 blank lines of a new note are still there, so no line was taken over.
        QCOMPARE(w->dw_det->rowCount(), 20);
    }

    void settingsOpenForDeliveryNotes()
    {
        openEditor();
        w->triggerEvent(QStringLiteral("ue_Set"));
        // This window does not block the editor, so it is looked up among the session's open
        // windows once the event has returned. is_type tells which kind of document the settings
        // are for.
        auto* set = qobject_cast<w_bill_set*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_set")));
        QVERIFY(set);
        QCOMPARE(set->is_type, QStringLiteral("OUT"));
        // Closed here, since cleanup deals with the editor alone.
        rt::close(set);
    }

    // 增行 appends an empty line and makes it the current one, its code
    // cell next to take what is typed; the totals stay.
    void addRowTakesTheNewLine()
    {
        const qint64 iid = store("1001", QStringLiteral("示例五金店"), QDate(2017, 12, 3),
                                 {{"P1", "钢管", "1", "1"}, {"P2", "角钢", "2", "1"}});
        openEditor(QString::number(iid));
        // The first row is made current, so that finding row 3 current afterwards must be the work
        // of ue_AddRow.
        w->dw_det->setRow(1);
        const QString total = w->em_billmoney->text();
        w->triggerEvent(QStringLiteral("ue_AddRow"));
        QCOMPARE(w->dw_det->rowCount(), 3);
        QCOMPARE(w->dw_det->getRow(), 3);
        // An empty code and an unchanged total together show that the line was added blank and not
        // as a repeat of the one before.
        QCOMPARE(w->dw_det->getItemString(3, QStringLiteral("productid")), QString());
        QCOMPARE(w->em_billmoney->text(), total);
    }
};

int main(int argc, char** argv)
{
    // The windows under test are widgets, so the application object has to exist before any of
    // them is opened.
    QApplication app(argc, argv);
    TestBillLoad t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_bill_load.moc"
