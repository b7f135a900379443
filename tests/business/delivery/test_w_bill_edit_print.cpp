// The editor prints a note it has saved when option 43 asks, through the
// print pipeline, and offers the dispatch text message by option 32.
#include "business/delivery/w_bill_edit.h"

#include "common/f_print.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/window.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QtTest>

using deliverytest::run;

namespace {

// The text-message dialog's stand-in: notes its parameter and closes.
QStringList& smsParms()
{
    // The list is static, so it outlives the dialog that writes to it and a test can read it after
    // the window is gone. For the same reason it keeps its entries from one test to the next until
    // init() clears it.
    static QStringList parms;
    return parms;
}

// Registered under the name w_sendmsg in initTestCase(), so an editor that opens the dialog by
// name gets this window.
class SmsStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        smsParms() << rt::message().stringParm.toString();
        // Closing waits for the event loop, so open() returns before the window goes. With this as
        // the timer's context, nothing fires if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }
};

} // namespace

class TestWBillEditPrint : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;
    // One folder serves the whole run, so each PDF needs a name of its own.
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/bill-edit-print-XXXXXX")};

    void openEditor()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_edit"));
        w = ref.as<w_bill_edit>();
        QVERIFY(w);
        w->show();
        // Lets the events queued by opening and showing run before a test types into the fields.
        QApplication::processEvents();
    }

    // A note of customer 1001 with a line, saved by the editor's command.
    void saveNote()
    {
        fillNote();
        w->triggerEvent("ue_save");
    }
    void fillNote()
    {
        w->sle_cust->setText(QStringLiteral("1001"));
        w->sle_custname->setText(QStringLiteral("示例五金店"));
        w->sle_tel->setText(QStringLiteral("0000-0000000"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
        w->dw_det->setItem(1, "amount", rt::Value(rt::Decimal(4)));
        w->dw_det->setItem(1, "price", rt::Value(*rt::Decimal::parse(QStringLiteral("12.5"))));
        w->dw_det->setRow(1);
        w->fu_calc();
    }

private slots:
    void initTestCase()
    {
        // The folder is deleted at the end unless TARVO_KEEP_OUTPUT holds some text; a variable
        // that is set but empty counts as not set.
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        rt::ClassEntry sms;
        sms.name = QStringLiteral("w_sendmsg");
        sms.library = QStringLiteral("tests");
        sms.factory = [] { return static_cast<QObject*>(new SmsStandIn); };
        sms.openMode = rt::OpenMode::NewInstance;
        // The registry is global to the process, so one registration before the first test covers
        // them all.
        rt::ClassRegistry::global().addClass(sms);
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // Year and month agree with the 2017-12-08 that savePrints() expects in the message text.
        gv_year = 2017;
        gv_month = 12;
        gv_reguser = QStringLiteral("测试商号");
        gs_keytype = QStringLiteral("1");
        // init() runs before each data row too, so a message from one row cannot be counted in the
        // next.
        smsParms().clear();
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', 'Φ20', '根', 8, 12.5);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, LinkMan, Zk) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', '示例路1号', '0000-0000000', '王', 0);"
                    "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
    }
    void cleanup()
    {
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        // The pointer is dropped, and events left over from closing run while the fixture still
        // stands.
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    // Option 43: the saved note prints and is marked; option 32 then offers
    // the text message to the note's telephone.
    void savePrints_data()
    {
        QTest::addColumn<QString>("printAfterSave");
        QTest::addColumn<QString>("sms");
        QTest::newRow("print and message") << "是"
                                           << "是";
        QTest::newRow("print only") << "是"
                                    << "否";
        // Option 32 is on here, yet no message is expected: the message depends on the note having
        // been printed.
        QTest::newRow("no print") << "否"
                                  << "是";
    }
    void savePrints()
    {
        QFETCH(QString, printAfterSave);
        QFETCH(QString, sms);
        // Both options are stored before the editor opens, so the test holds whether they are read
        // at opening or at saving.
        QVERIFY(deliverytest::setOption(QStringLiteral("43"), printAfterSave));
        QVERIFY(deliverytest::setOption(QStringLiteral("32"), sms));
        openEditor();
        // The row's tag names the file. With a shared name, the PDF of an earlier row would make
        // the existence check fail for "no print".
        const QString pdf = out.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        {
            // Printing goes to the file only while this object lives, so the block ends before the
            // file is examined.
            rt::PrintFileScope toFile(pdf);
            saveNote();
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        const bool printed = printAfterSave == u"是";
        const QStringList mark = deliverytest::rows(QStringLiteral("SELECT IsPrint FROM T_Bill"));
        // The count is checked first because a failed comparison leaves the function, which keeps
        // first() from being called on an empty list.
        QCOMPARE(mark.size(), 1);
        QCOMPARE(mark.first() == u"1", printed);
        QCOMPARE(QFileInfo::exists(pdf), printed);
        // "no print" runs after two rows that expect 1, so its 0 also shows that the number does
        // not carry over from an earlier note.
        QCOMPARE(gv_styleid, printed ? 1 : 0);
        if (printed) {
            const QString text = tarvo::test::pdfText(pdf);
            QVERIFY2(text.contains(QStringLiteral("测试商号")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("钢管")));
            // The print grid holds the note's line and filler lines to Row 8.
            QCOMPARE(w->dw_print->rowCount(), 8);
        }
        if (printed && sms == u"是") {
            QCOMPARE(smsParms().size(), 1);
            // The parameter is the telephone, a bar, then the text signed with gv_reguser. Only
            // the start is compared because more follows the date.
            QVERIFY(smsParms().first().startsWith(
                QStringLiteral("0000-0000000|您好，您的货物已经发出，请注意查收，谢谢！ --测试商号  2017-12-08 ")));
        } else {
            QCOMPARE(smsParms(), QStringList());
        }
    }

    // The pictures of the docs: the editor with custom fields as the
    // settings shape them, and the printed note's first page.
    void screens()
    {
        QVERIFY(
            run("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                "('k1', '车辆', '车辆', '01', '一号车'), ('k2', '车辆', '车辆', '02', '二号车');"
                "UPDATE T_Bill_Col SET ColLen = 10, CnName = '车辆', DictName = '车辆' "
                "WHERE TableFlag = '1' AND ColName = 'Rem1';"
                "UPDATE T_Bill_Col SET ColLen = 10, CnName = '收货时间' WHERE TableFlag = '1' AND ColName = 'Rem2';"
                "UPDATE T_Bill_Col SET ColLen = 10, CnName = '送货员电话' WHERE TableFlag = '1' AND ColName = 'Rem3';"
                "UPDATE T_Bill_Col SET ColLen = 10, CnName = '包装' WHERE TableFlag = '1' AND ColName = 'Rem5'"));
        QVERIFY(deliverytest::setOption(QStringLiteral("43"), QStringLiteral("是")));
        openEditor();
        // Rem1 was given a dictionary and appears as a drop-down list, Rem2 has none and appears
        // as a plain field, and Rem4 was not set up and stays hidden. The arrays count from 0, so
        // index 3 is Rem4.
        QVERIFY(!w->ddlb_rems[0]->isHidden());
        QVERIFY(!w->sle_rems[1]->isHidden());
        QVERIFY(w->sle_rems[3]->isHidden());
        fillNote();
        w->ddlb_rems[0]->setText(QStringLiteral("二号车"));
        w->sle_rems[1]->setText(QStringLiteral("上午"));
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_edit_custom_fields.png"))));
        const QString pdf = out.filePath(QStringLiteral("page.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            w->triggerEvent("ue_save");
        }
        // The columns of a row come back joined by bars: the two custom fields as typed, then the
        // printed mark.
        QCOMPARE(deliverytest::rows(QStringLiteral("SELECT Rem1, Rem2, IsPrint FROM T_Bill")),
                 QStringList{QStringLiteral("二号车|上午|1")});
        // Draws page 1 only, at 80 dots per inch. With -singlefile no page number is added, so the
        // picture is named delivery_note_print.png.
        QProcess ppm;
        ppm.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                   tarvo::test::screenPath(QStringLiteral("delivery_note_print"))});
        // Also false when pdftoppm could not be started, so this test needs that program
        // installed.
        QVERIFY(ppm.waitForFinished(60000));
        QCOMPARE(ppm.exitCode(), 0);
    }
};

QTEST_MAIN(TestWBillEditPrint)
#include "test_w_bill_edit_print.moc"
