// The code cell of a repair line, in the repair editor opened from the desk
// and in the processing window opened on a booked order: a part's code typed
// over and left by Tab or a click stays and is told once, the save names the
// line and stores nothing; Enter looks the text up; a service line named by
// hand keeps the code typed into it, also one typed over another.

#include "frame/w_frame.h"
#include "pos/repair/repair_store.h"
#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_wxgl.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/repair_fixture.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

using namespace postest;
using tarvo::test::inModal;

namespace {

const QString kTold = QStringLiteral("请按回车键确认产品编号！");
const QString kRefused = QStringLiteral("第1行：产品编号与产品不符，请按回车键确认产品编号！");

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
    settle();
}

// Key by key, with the text Chinese input would deliver.
void type(const QString& text)
{
    for (const QChar c : text) {
        const int k = c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }
    settle();
}

// A real click into a cell of the lines; false when it did not land there.
bool click(bizcore::DocumentEditor* w, int row, const char* column)
{
    w->dw_det->setFocus();
    const QRect r = w->dw_det->cellRect(row, QString::fromLatin1(column));
    if (r.isEmpty())
        return false;
    QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, r.center());
    settle();
    return w->dw_det->getRow() == row && w->dw_det->getColumnName().toLower() == QString::fromLatin1(column);
}

// Into a cell, its text typed over.
bool typeInto(bizcore::DocumentEditor* w, int row, const char* column, const QString& text)
{
    if (!click(w, row, column))
        return false;
    // What the cell holds is replaced (the intake's placeholder code).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type(text);
    return true;
}

void save(bizcore::DocumentEditor* w)
{
    if (auto* e = qobject_cast<pos::w_bill_wx_edit*>(w))
        e->cb_1->click();
    else if (auto* p = qobject_cast<pos::w_bill_wx_wxgl*>(w))
        p->cb_1->click();
    settle();
}

} // namespace

class TestRepairCodeCell : public QObject {
    Q_OBJECT
    Fixture fx;
    QString m_order; // the booked order the processing window opens

    QString book()
    {
        pos::RepairIntake in;
        in.sendDate = QDate(2026, 12, 14);
        in.now = QDateTime(in.sendDate, QTime(10, 0));
        in.custId = QStringLiteral("C1");
        in.custName = QStringLiteral("S1会员");
        in.ck = QStringLiteral("门店");
        const bizcore::StoreOutcome o = pos::RepairStore().saveIntake(in);
        return o.ok ? o.key : QString();
    }
    // Opens the window as a user does (the editor from the desk, the
    // processing window on the booked order) and runs script in it; a
    // window the script leaves open is closed unsaved.
    void inWindow(const QString& window, const std::function<void(bizcore::DocumentEditor*)>& script)
    {
        bool ran = false;
        inModal([&](QWidget* m) {
            settle();
            auto* w = qobject_cast<bizcore::DocumentEditor*>(m);
            if (!w)
                return;
            ran = true;
            if (auto* e = qobject_cast<pos::w_bill_wx_edit*>(w))
                e->sle_custname->setText(QStringLiteral("路人"));
            script(w);
            if (w->isLive()) {
                w->markUnchanged();
                rt::close(w);
            }
        });
        rt::message().clear();
        if (window == u"w_bill_wx_edit")
            frame::openByName(window, true);
        else
            rt::openWithParm(window, rt::Value(m_order));
        settle();
        QVERIFY(ran);
    }
    QString stored() const
    {
        return rows(db(),
                    "SELECT ProductID, ProductName FROM T_BillWxDetail WHERE RegID = '1' AND ProductID <> '0' "
                    "ORDER BY SortID");
    }

private slots:
    void initTestCase() { QVERIFY(loadRepairLibraries()); }
    void init()
    {
        rt::setFixedClock(QDateTime(QDate(2026, 12, 14), QTime(10, 20, 30)));
        QVERIFY(fx.setUp());
        QVERIFY(run(db(),
                    "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES "
                    "('00990000', '1', '0099', '仓库', '0000', '门店')")
                && run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '29'")
                && run(db(), "INSERT INTO T_UserStore (IID, RegID, LoginID, Ck) VALUES (2, '1', 'admin', '全部')")
                && db().commit() == 0);
        QString error;
        QVERIFY2(pos::ShopSession::open(&error), qPrintable(error));
        gs_userid = QStringLiteral("admin");
        m_order = book();
        QVERIFY(!m_order.isEmpty());
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        fx.tearDown();
        rt::setFixedClock({});
    }

    void typedOverStaysAndIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("leave"); // tab, click
        for (const char* w : {"w_bill_wx_edit", "w_bill_wx_wxgl"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(w) + QStringLiteral(" Tab"))) << w << "tab";
            QTest::newRow(qPrintable(QString::fromLatin1(w) + QStringLiteral(" click"))) << w << "click";
        }
    }
    void typedOverStaysAndIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, leave);
        const QString before = stored();
        QString held, kept, left, refusedAt;
        inWindow(window, [&](bizcore::DocumentEditor* w) {
            if (!typeInto(w, 1, "productid", QStringLiteral("P2")))
                return;
            key(Qt::Key_Return);
            held = w->dw_det->getItemString(1, QStringLiteral("productname"));
            typeInto(w, 1, "productid", QStringLiteral("P1"));
            if (leave == u"tab")
                key(Qt::Key_Tab);
            else
                QVERIFY(click(w, 1, "amount"));
            kept = w->dw_det->getItemString(1, QStringLiteral("productid")) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("productname"));
            left = w->dw_det->getColumnName().toLower();
            save(w);
            refusedAt = QStringLiteral("%1|%2|%3")
                            .arg(w->dw_det->getRow())
                            .arg(w->dw_det->getColumnName().toLower())
                            .arg(w->dw_det->isAncestorOf(QApplication::focusWidget()) ? "focused" : "elsewhere");
        });
        QCOMPARE(held, QStringLiteral("S1裤子"));
        QCOMPARE(kept, QStringLiteral("P1|S1裤子"));
        QVERIFY2(!left.isEmpty() && left != u"productid", qPrintable(left));
        QCOMPARE(refusedAt, QStringLiteral("1|productid|focused"));
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{kTold, kRefused}));
        QCOMPARE(stored(), before);
    }

    void enterLooksUp_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("w_bill_wx_edit") << "w_bill_wx_edit";
        QTest::newRow("w_bill_wx_wxgl") << "w_bill_wx_wxgl";
    }
    void enterLooksUp()
    {
        QFETCH(QString, window);
        inWindow(window, [&](bizcore::DocumentEditor* w) {
            if (!typeInto(w, 1, "productid", QStringLiteral("P2")))
                return;
            key(Qt::Key_Return);
            typeInto(w, 1, "productid", QStringLiteral("P1"));
            key(Qt::Key_Return);
            save(w);
        });
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(stored(), QStringLiteral("P1|S1衬衫"));
    }

    // A part's line whose code was typed over and whose name was then
    // emptied is no line: the save drops it before the codes are checked.
    void emptiedNameDroppedBeforeTheCheck_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("w_bill_wx_edit") << "w_bill_wx_edit" << QStringList{kTold, QStringLiteral("产品数据不允许为空！")};
        QTest::newRow("w_bill_wx_wxgl") << "w_bill_wx_wxgl" << QStringList{kTold};
    }
    void emptiedNameDroppedBeforeTheCheck()
    {
        QFETCH(QString, window);
        inWindow(window, [&](bizcore::DocumentEditor* w) {
            if (!typeInto(w, 1, "productid", QStringLiteral("P2")))
                return;
            key(Qt::Key_Return);
            typeInto(w, 1, "productid", QStringLiteral("P1"));
            key(Qt::Key_Tab);
            QVERIFY(click(w, 1, "productname"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_Backspace);
            key(Qt::Key_Tab);
            save(w);
        });
        QTEST(fx.dialogs->messages().texts(), "said");
        QCOMPARE(stored(), QString());
    }

    // An order refused for want of lines keeps one ready to type into: its
    // code cell holds the focus, so a code and Enter fill it without a click.
    void noLinesLeavesTheCodeCellReady()
    {
        QString line;
        inWindow(QStringLiteral("w_bill_wx_edit"), [&](bizcore::DocumentEditor* w) {
            save(w);
            type(QStringLiteral("P2"));
            key(Qt::Key_Return);
            line = w->dw_det->getItemString(1, QStringLiteral("productid")) + u'|'
                + w->dw_det->getItemString(1, QStringLiteral("productname"));
        });
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("产品数据不允许为空！")});
        QCOMPARE(line, QStringLiteral("P2|S1裤子"));
    }

    // A service named by hand: its typed code, and one typed over it, stay
    // without a word and are stored.
    void serviceLineKeepsItsCode_data() { enterLooksUp_data(); }
    void serviceLineKeepsItsCode()
    {
        QFETCH(QString, window);
        inWindow(window, [&](bizcore::DocumentEditor* w) {
            if (!typeInto(w, 1, "productname", QStringLiteral("贴膜人工费")))
                return;
            typeInto(w, 1, "productid", QStringLiteral("FW1"));
            key(Qt::Key_Tab);
            typeInto(w, 1, "productid", QStringLiteral("FW2"));
            key(Qt::Key_Tab);
            save(w);
        });
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(stored(), QStringLiteral("FW2|贴膜人工费"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestRepairCodeCell t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_repair_code_cell.moc"
