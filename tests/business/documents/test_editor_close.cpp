// Closing a document editor: with unsaved changes it asks "是否保存？" (Yes
// saves and closes only when the save took, No discards, Cancel stays),
// untouched it closes at once; a document opened only to be viewed says why
// its save stores nothing.

#include "business/documents/document_editor.h"
#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;
using rt::Value;

namespace {

// The seed rows init() loads for every test. savedThenClosed() types customer 1001 and product P1
// with the same codes and names as here, so change both places together.
const char* kData = "INSERT INTO T_Customer (IID, CustID, CustName, Spell) VALUES (1, '1001', '示例五金店', 'slwjd');"
                    "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'G01', '示例供应商', 'slgys');"
                    "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, 'S1', '张三');"
                    "INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, Unit, Price, InPrice) "
                    "VALUES (1, 'P1', '钢管', '管材', '根', 12.5, 10)";

// The editors on the document editor base, each opened for a new document,
// and the table a save would write its head to.
struct Editor {
    // Class name the window is opened by; also the start of the test row names.
    const char* name;
    // Parameter that opens a blank document: empty for w_bill_dd_edit, "0" for the rest.
    // viewedSaveSaysWhy_data() also uses it to choose its editors.
    const char* newParm;
    const char* headTable;
};
// Each entry yields four rows in closing(), and one more in viewedSaveSaysWhy() when its newParm
// is "0". The six entries here give 24 and 5.
const Editor kEditors[] = {
    {"w_bill_dd_edit", "", "T_Bill_Dd"}, {"w_bill_bj_edit", "0", "T_Bill_Bj"}, {"w_bill_in_edit", "0", "T_BillIn"},
    {"w_bill_db_edit", "0", "T_BillDb"}, {"w_bill_sy_edit", "0", "T_BillSy"},  {"w_bill_pd_edit", "0", "T_BillPd"},
};

} // namespace

// Each test opens one editor through open(), notes how many messages have been shown so far, acts,
// and then judges only the messages added since. The fixture's dialogs record the messages and
// supply the answers, so no test waits for a user.
class TestEditorClose : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    // Turns null by itself when the window is deleted. A closed editor may be gone or merely no
    // longer live, hence the checks of the form !w || !w->isLive().
    QPointer<bizcore::DocumentEditor> w;

    void open(const QString& name, const QString& parm)
    {
        // Starts from an empty message, so nothing left by an earlier window can be taken for this
        // editor's parameter.
        rt::message().clear();
        w = rt::openWithParm(name, Value(parm)).as<bizcore::DocumentEditor>();
        QVERIFY(w);
        QApplication::processEvents();
    }
    // Messages from index before onward: with before at 1 and three shown, the last two. Take
    // before right ahead of the action under test, so messages from opening or saving don't count.
    QList<tarvo::test::ShownMessage> shownSince(int before) const { return fx.dialogs->messages().shown().mid(before); }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run(kData));
    }
    void cleanup()
    {
        // Rows that expect the editor to stay, such as "typed, cancel", reach this point with it
        // still open and its text changed.
        if (w && w->isLive()) {
            w->ii_show = 1; // nothing asked of what a test left
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        // processEvents() alone may leave deferred deletions pending, so they are forced here,
        // while the fixture the window worked with is still set up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.tearDown();
    }

    void closing_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("closeBox"); // Alt+F4 / the close box, else 退出
        // As the rows below use it, 1 is Yes, 2 is No and 3 is Cancel.
        QTest::addColumn<int>("answer");    // 0: none expected
        QTest::addColumn<bool>("closed");
        for (const Editor& e : kEditors) {
            const QString n = QString::fromLatin1(e.name);
            // Names a row after editor and case, e.g. "w_bill_bj_edit typed, no", and returns it
            // so the values can be streamed in. They must follow the order of the addColumn calls
            // above.
            auto row = [&](const char* c) -> QTestData& {
                return QTest::newRow(qPrintable(n + u' ' + QString::fromLatin1(c)));
            };
            row("untouched") << n << e.newParm << e.headTable << false << false << 0 << true;
            row("typed, cancel") << n << e.newParm << e.headTable << true << false << 3 << false;
            row("typed, no") << n << e.newParm << e.headTable << true << true << 2 << true;
            // A new document without lines is not stored: the editor stays.
            row("typed, yes refused") << n << e.newParm << e.headTable << true << true << 1 << false;
        }
    }
    // Opens a blank document, optionally types a remark, closes it one of two ways and checks the
    // question, the window's fate and the table.
    void closing()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, table);
        QFETCH(bool, typed);
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        open(editor, parm);
        auto* rem = w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_rem"));
        QVERIFY(rem);
        if (typed)
            rem->setText(QStringLiteral("下午送到"));
        // Set ahead of the close, because the close itself raises the question.
        if (answer)
            fx.dialogs->messages().answer(answer);
        const int before = int(fx.dialogs->messages().shown().size());
        // The qualified call goes to Qt's own close, as the window's close box would, whatever
        // close the editor classes declare; the other branch goes through the editor's event.
        if (closeBox)
            w->QWidget::close();
        else
            w->triggerEvent(QStringLiteral("ue_close"));
        QApplication::processEvents();
        const auto shown = shownSince(before);
        if (answer) {
            // Checked before first(), which must not be called on an empty list. Only the first
            // message is compared, since a refused save may add its own after the question.
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first().text, QStringLiteral("是否保存？"));
            QCOMPARE(shown.first().buttons, QStringLiteral("yesnocancel"));
        } else {
            QCOMPARE(shown.size(), 0);
        }
        QCOMPARE(!w || !w->isLive(), closed);
        // Holds for all four cases: nothing was typed, the close was cancelled, the changes were
        // dropped, or the save was refused.
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ") + table), QStringList{"0"});
        // An editor that stays must keep what was typed. The field is read only here, as rem
        // belongs to the window and may be gone once it closes.
        if (!closed)
            QCOMPARE(rem->text(), QStringLiteral("下午送到"));
    }

    void savedThenClosed()
    {
        // After a save the same state closes without a question.
        open(QStringLiteral("w_bill_bj_edit"), QStringLiteral("0"));
        w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_cust"))->setText(QStringLiteral("1001"));
        w->findChild<rt::SingleLineEdit*>(QStringLiteral("sle_custname"))->setText(QStringLiteral("示例五金店"));
        // The new line is row 1, as rows count from one. Having a line is what sets this document
        // apart from the refused one in closing().
        w->dw_det->insertRow(0);
        w->dw_det->setItem(1, QStringLiteral("productid"), QStringLiteral("P1"));
        w->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral("钢管"));
        w->dw_det->setItem(1, QStringLiteral("amount"), Value(rt::Decimal(2)));
        w->triggerEvent(QStringLiteral("ue_save"));
        // Proves the save took before the close is judged; on failure the shown messages are
        // printed, which tell why it was refused.
        QVERIFY2(rows(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Bj")) == QStringList{"1"},
                 qPrintable(fx.dialogs->messages().texts().join(u'|')));
        // Counted after the save, so a message the save itself showed does not fail the test.
        const int before = int(fx.dialogs->messages().shown().size());
        w->triggerEvent(QStringLiteral("ue_close"));
        QApplication::processEvents();
        QCOMPARE(shownSince(before).size(), 0);
        QVERIFY(!w || !w->isLive());
    }

    void viewedSaveSaysWhy_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("table");
        // Leaves out w_bill_dd_edit, whose newParm is empty, so five editors are tested.
        for (const Editor& e : kEditors)
            if (QByteArray(e.newParm) == "0")
                QTest::newRow(e.name) << QString::fromLatin1(e.name) << QString::fromLatin1(e.headTable);
    }
    void viewedSaveSaysWhy()
    {
        QFETCH(QString, editor);
        QFETCH(QString, table);
        // The stored document has IID 7, the value passed to open() below, so the editor opens on
        // an existing row instead of a blank one.
        QVERIFY(run(QStringLiteral("INSERT INTO %1 (IID, BillNO, ShowNO, SendDate) VALUES (7, 'B7', 'B7', "
                                   "'2017-12-08 00:00:00')")
                        .arg(table)));
        open(editor, QStringLiteral("7"));
        // Confirms the view-only state first; the message and the silent close below both depend
        // on it.
        QCOMPARE(w->ii_show, 1);
        // Gives the document an unsaved line, so the silent close is not just that of an untouched
        // editor.
        w->dw_det->insertRow(0);
        const int before = int(fx.dialogs->messages().shown().size());
        // 保存 as the user chooses it, from the editor's own menu.
        auto* menu = w->findChild<rt::Menu*>();
        QVERIFY(menu);
        menu->click(QStringLiteral("m_保存"));
        QApplication::processEvents();
        const auto shown = shownSince(before);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, QStringLiteral("此单据只供查看，不能保存！"));
        // Nothing it shows can be stored, so closing asks nothing.
        w->triggerEvent(QStringLiteral("ue_close"));
        QApplication::processEvents();
        // Still measured from the count before the save: one message means the close added none.
        QCOMPARE(shownSince(before).size(), 1);
        QVERIFY(!w || !w->isLive());
    }
};

int main(int argc, char** argv)
{
    // Must exist before any widget is created, and outlives the test object declared after it.
    QApplication app(argc, argv);
    TestEditorClose t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_editor_close.moc"
