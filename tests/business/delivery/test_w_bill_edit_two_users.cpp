// Two users with one delivery note open in two editors: a save over the note
// that the other changed or deleted since it was opened stores nothing and
// says so; new notes and a save after opening the note again go through.

#include "business/delivery/w_bill_edit.h"

#include "business/documents/document_store.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;

namespace {

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k, m);
    QApplication::processEvents();
}

} // namespace

class TestWBillEditTwoUsers : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    QList<QPointer<w_bill_edit>> opened;

    w_bill_edit* openOn(qint64 iid)
    {
        auto* w = (iid ? rt::openWithParm(QStringLiteral("w_bill_edit"), rt::Value(QString::number(iid)))
                       : rt::open(QStringLiteral("w_bill_edit")))
                      .as<w_bill_edit>();
        if (!w)
            return nullptr;
        opened << w;
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return nullptr;
        QApplication::processEvents();
        return w;
    }

    // The first line's quantity typed, then Ctrl+S, as the user does it.
    void typeAmountAndSave(w_bill_edit* w, const QString& amount)
    {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("amount"));
        QApplication::processEvents();
        w->dw_det->setText(amount);
        key(Qt::Key_Return);
        key(Qt::Key_S, Qt::ControlModifier);
    }

    // A new note typed in an editor: customer and one line of P1.
    void typeNewNote(w_bill_edit* w, const QString& amount)
    {
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_custname->setText(QStringLiteral("示例五金店"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
        w->dw_det->setItem(1, "price", rt::Value(rt::Decimal(10)));
        typeAmountAndSave(w, amount);
    }

    qint64 storedNote()
    {
        auto ls = deliverytest::lines({{"P1", "钢管", "3", "10"}});
        const auto r = fx.save(deliverytest::head("1001", "示例五金店", rt::Decimal(30)), *ls);
        return r.ok ? r.iid : 0;
    }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        gv_year = 2017;
        gv_month = 12;
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', 'Φ20', '根', 8, 10);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Zk, AccMoney, SellMoney, PayMoney) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', 0, 0, 0, 0)"));
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void cleanup()
    {
        for (const QPointer<w_bill_edit>& w : opened)
            if (w) {
                w->markUnchanged(); // what a test typed is not asked about
                rt::close(w);
            }
        opened.clear();
        QApplication::processEvents();
        fx.tearDown();
    }

    // Both editors opened the note; the second user saves first.
    void saveOverAChangedNoteIsRefused()
    {
        const qint64 iid = storedNote();
        QVERIFY(iid);
        w_bill_edit* a = openOn(iid);
        w_bill_edit* b = openOn(iid);
        QVERIFY(a && b);
        typeAmountAndSave(b, QStringLiteral("5"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        typeAmountAndSave(a, QStringLiteral("2"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{bizcore::DocumentStore::changedText()});
        // The second user's note stands, its stock and its customer's figures with it.
        QCOMPARE(rows("SELECT BillMoney, QkMoney FROM T_Bill"), QStringList{"50|50"});
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|5"});
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-5"});
        QCOMPARE(rows("SELECT SellMoney, AccMoney FROM T_Customer"), QStringList{"50|50"});
        // The refused editor keeps what its user typed, on the stored note.
        QCOMPARE(a->ii_isnew, 0);
        QCOMPARE(a->sle_iid->text(), QString::number(iid));
        QCOMPARE(a->dw_det->getItemDecimal(1, QStringLiteral("amount")).normalized().toString(), QStringLiteral("2"));

        // Opened again, the note takes the first user's quantity.
        w_bill_edit* again = openOn(iid);
        QVERIFY(again);
        QCOMPARE(again->dw_det->getItemDecimal(1, QStringLiteral("amount")).normalized().toString(),
                 QStringLiteral("5"));
        typeAmountAndSave(again, QStringLiteral("2"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{bizcore::DocumentStore::changedText()});
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|2"});
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"-2"});
        // …and saved once more from an editor that opened it now.
        w_bill_edit* third = openOn(iid);
        QVERIFY(third);
        typeAmountAndSave(third, QStringLiteral("4"));
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|4"});
    }

    // The other user deleted the note: the save does not bring it back.
    void saveOverADeletedNoteIsRefused()
    {
        const qint64 iid = storedNote();
        QVERIFY(iid);
        w_bill_edit* a = openOn(iid);
        w_bill_edit* b = openOn(iid);
        QVERIFY(a && b);
        fx.dialogs->messages().answer(1); // 您确定要删除当前送货单吗？ Yes
        b->triggerEvent("ue_Del");
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("送货单删除成功！"));
        const int shown = int(fx.dialogs->messages().texts().size());
        typeAmountAndSave(a, QStringLiteral("2"));
        QCOMPARE(fx.dialogs->messages().texts().mid(shown), QStringList{bizcore::DocumentStore::removedText()});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
        QCOMPARE(rows("SELECT COALESCE(SUM(Amount), 0) FROM T_Store WHERE PID = 'P1'"), QStringList{"0"});
        QCOMPARE(a->ii_isnew, 0);
    }

    // Two new notes typed at once in two editors are both stored; the one
    // saved second under the next number says so.
    void newNotesGoThrough()
    {
        w_bill_edit* a = openOn(0);
        w_bill_edit* b = openOn(0);
        QVERIFY(a && b);
        QCOMPARE(a->sle_showno->text(), b->sle_showno->text());
        typeNewNote(a, QStringLiteral("2"));
        typeNewNote(b, QStringLiteral("5"));
        const QStringList second = rows("SELECT ShowNO FROM T_Bill WHERE IID = (SELECT MAX(IID) FROM T_Bill)");
        QCOMPARE(second.size(), 1);
        QCOMPARE(fx.dialogs->messages().texts(),
                 QStringList{QStringLiteral("单号已被占用，本单已保存为：") + second.first()});
        QCOMPARE(rows("SELECT Amount FROM T_BillDetail ORDER BY Amount"), (QStringList{"2", "5"}));
    }

    // A new note proposed as 202701030005 is stored under the number its save
    // draws. Where that is another, the clerk is told the stored one: moved
    // by the 送货日期 typed since into another day, or taken by another
    // client meanwhile; a number typed is stored as typed, without a word.
    // Saying it costs no trip: on a server the save takes as many as the
    // next note's, stored as shown.
    void storedNumberSaid_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("said");
        QTest::newRow("none") << ""
                              << "202701030005"
                              << "";
        QTest::newRow("date moved") << "date"
                                    << "202612150001"
                                    << "本单已保存为：202612150001";
        QTest::newRow("taken") << "taken"
                               << "202701030006"
                               << "单号已被占用，本单已保存为：202701030006";
        QTest::newRow("typed, date moved") << "typed"
                                           << "202701039999"
                                           << "";
    }
    void storedNumberSaid()
    {
        QFETCH(QString, change);
        QFETCH(QString, stored);
        QFETCH(QString, said);
        fx.clock.reset();
        fx.clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2027, 1, 3), QTime(10, 0, 0)));
        gv_year = 2027;
        gv_month = 1;
        QVERIFY(run("INSERT INTO T_Bill (IID, BillNO, ShowNO) VALUES (101, '202701030001', '202701030001'), "
                    "(102, '202701030002', '202701030002'), (103, '202701030003', '202701030003')"));
        QVERIFY(deliverytest::setOption("21", change == u"typed" ? QStringLiteral("是") : QStringLiteral("否")));
        w_bill_edit* w = openOn(0);
        QVERIFY(w);
        // A note stored first: what follows is a save as every later one.
        typeNewNote(w, QStringLiteral("1"));
        QCOMPARE(w->sle_showno->text(), QStringLiteral("202701030005"));
        auto typeInto = [](QWidget* field, const QString& text) {
            field->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            key(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), text);
            key(Qt::Key_Tab);
        };
        if (change == u"date" || change == u"typed") {
            typeInto(w->dp_date, QStringLiteral("20261215"));
            QCOMPARE(w->dp_date->value().toDate(), QDate(2026, 12, 15));
        }
        if (change == u"typed")
            typeInto(w->sle_showno, QStringLiteral("202701039999"));
        if (change == u"taken")
            QVERIFY(run("INSERT INTO T_Bill (IID, BillNO, ShowNO) VALUES (9000, '202701030005', '202701030005')"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
        const qint64 before = rt::sqlca().roundTrips();
        typeNewNote(w, QStringLiteral("2"));
        const qint64 trips = rt::sqlca().roundTrips() - before;
        QCOMPARE(rows("SELECT ShowNO FROM T_Bill b JOIN T_BillDetail d ON d.BillNO = b.BillNO WHERE d.Amount = 2"),
                 QStringList{stored});
        QCOMPARE(fx.dialogs->messages().texts(), said.isEmpty() ? QStringList() : QStringList{said});
        // The next note, stored under the number it shows.
        const QString next = w->sle_showno->text();
        const qint64 plainBefore = rt::sqlca().roundTrips();
        typeNewNote(w, QStringLiteral("3"));
        const qint64 plain = rt::sqlca().roundTrips() - plainBefore;
        QCOMPARE(rows("SELECT ShowNO FROM T_Bill b JOIN T_BillDetail d ON d.BillNO = b.BillNO WHERE d.Amount = 3"),
                 QStringList{next});
        QCOMPARE(fx.dialogs->messages().texts().size(), said.isEmpty() ? 0 : 1);
        // A typed number is checked in a trip of its own.
        if (rt::sqlca().onServer() && change != u"typed")
            QCOMPARE(trips, plain);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillEditTwoUsers t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_edit_two_users.moc"
