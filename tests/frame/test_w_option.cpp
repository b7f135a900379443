/*
 * Drives the options window w_option on a fresh Installation for each test. withDialog opens the
 * window, a lambda reads and edits its grid dw_cs and clicks cb_ok, and once the dialog is gone
 * the test compares the table, the option getters and the recorded messages. The window exists
 * only while the lambda runs, so what has to be checked later is copied into locals there. A
 * failing check inside a lambda returns from the lambda only; the test function goes on behind it.
 * gv_lang and gs_msgtitle are globals shared by the tests, so tests that change them put them
 * back.
 */
#include "client/globals.h"
#include "common/options.h"
#include "frame/w_option.h"
#include "runtime/core/registry.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/application.h"
#include "runtime/ui/dwedit.h"
#include "tests/frame/users_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QLineEdit>

using userstest::Installation;
using userstest::rows;
using userstest::withDialog;

namespace {

// Finds a grid row by its option key. Rows count from 1, so 0 means that no row has the key. The
// callers pass the result straight to setItem or getItemString, so they must ask for keys the
// installation really has.
int rowOf(const rt::DataWindow& dw, const QString& iid)
{
    for (int r = 1; r <= dw.rowCount(); ++r)
        if (dw.getItemString(r, "iid") == iid)
            return r;
    return 0;
}

} // namespace

class TestWOption : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(nullptr); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        // languages() leaves its last language in this global. Back at "1", the tests that compare
        // simplified texts do not depend on the order they run in.
        gv_lang = "1";
    }

    // Names and remarks in the interface language; the table keeps its texts.
    void languages_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name9");
        QTest::addColumn<QString>("remark");
        QTest::newRow("simplified") << "1"
                                    << "参数管理"
                                    << "送货单编号规则"
                                    << "打印单据抬头使用的公司名称";
        QTest::newRow("traditional") << "2"
                                     << "參數管理"
                                     << "送貨單編號規則"
                                     << "打印單據抬頭使用的公司名稱";
        QTest::newRow("english") << "3"
                                 << "Options"
                                 << "Delivery note number pattern"
                                 << "Company name printed at the head of documents";
    }
    // Runs once per language. It reads the translated title, name and remark off the open window,
    // then saves, and shows that the translations stay on screen while the stored names and
    // remarks are as before.
    void languages()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, name9);
        QFETCH(QString, remark);
        Installation db;
        QVERIFY(db.ok);
        gv_lang = lang;
        // The language is chosen first, then its table is loaded, and only then is the window
        // opened, so that the window is built under the chosen language.
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QStringList before = rows("SELECT IID, KeyName, Rem FROM T_Sys_Option ORDER BY IID");
        QString seenTitle, seenName, seenRemark, firstIid;
        withDialog<w_option>("w_option", "", [&](w_option* w) {
            seenTitle = w->title();
            firstIid = w->dw_cs->getItemString(1, "iid");
            seenName = w->dw_cs->getItemString(rowOf(*w->dw_cs, "9"), "keyname");
            seenRemark = w->st_rem->text();
            // One picture is enough, so only the simplified run takes it. The window is shown and
            // pending events are handled before the grab, so that layout and contents are in
            // place.
            if (lang == "1") {
                w->show();
                QCoreApplication::processEvents();
                w->grab().save(tarvo::test::screenPath("w_option.png"));
            }
            // A real change gives the save something to write: option 8 goes from its initial "4"
            // to "6". Without it the comparison of names and remarks would prove little.
            w->dw_cs->setItem(rowOf(*w->dw_cs, "8"), "keydata", rt::Value("6"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(seenTitle, title);
        QCOMPARE(firstIid, QStringLiteral("1")); // by SortID
        QCOMPARE(seenName, name9);
        QCOMPARE(seenRemark, remark);
        // A save that succeeds says nothing, so the list of messages has to be empty.
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rows("SELECT IID, KeyName, Rem FROM T_Sys_Option ORDER BY IID"), before);
        QCOMPARE(f_getoption(rt::Value("8")), QStringLiteral("6"));
    }

    // The company name goes with the options; the message title follows it.
    void companyNameAndTitle()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_option>("w_option", "", [&](w_option* w) {
            // Row 1 is the option with key "1", which holds the company name. The check below
            // reads it back by its Chinese name through f_getkey, where the other tests read by
            // key through f_getoption.
            w->dw_cs->setItem(1, "keydata", rt::Value("恒远贸易"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(f_getkey(rt::Value("公司名称")), QStringLiteral("恒远贸易"));
        QCOMPARE(gs_msgtitle, QStringLiteral("恒远贸易"));
        clienttest::resetGlobals();
    }

    // The passwords: empty and masked on screen, 45 kept as a hash, 11 kept
    // out of the table.
    void passwords()
    {
        Installation db;
        QVERIFY(db.ok);
        // Seeds a clear text, so that the test can see both that the window does not show it and
        // that the save replaces it.
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = 'old-clear' WHERE IID = '45'"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QString shown45;
        QString mask45, mask8;
        withDialog<w_option>("w_option", "", [&](w_option* w) {
            const int r45 = rowOf(*w->dw_cs, "45");
            shown45 = w->dw_cs->getItemString(r45, "keydata");
            // The mask is asked for through the column but answers for the current row, so the row
            // must be set before each describe: row 45 gives a masked field, row 8 an open one.
            w->dw_cs->setRow(r45);
            mask45 = w->dw_cs->describe("keydata.edit.password");
            w->dw_cs->setRow(rowOf(*w->dw_cs, "8"));
            mask8 = w->dw_cs->describe("keydata.edit.password");
            // What the user types, as the grid hands it over.
            w->dw_cs->triggerEvent("itemchanged", {r45, "keydata", "Auth#1"});
            const int r11 = rowOf(*w->dw_cs, "11");
            w->dw_cs->triggerEvent("itemchanged", {r11, "keydata", "sms-secret"});
            // Even after the change event the cell of 11 stays empty: the typed text does not
            // enter the row and so cannot reach the table with the save.
            QCOMPARE(w->dw_cs->getItemString(r11, "keydata"), QString());
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(shown45, QString()); // the stored value is never shown
        QVERIFY(mask45.contains("yes"));
        QVERIFY(!mask8.contains("yes"));
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        const QString stored45 = f_getoption(rt::Value("45"));
        QVERIFY(rt::isPasswordHash(stored45));
        QVERIFY(rt::checkPassword(stored45, "Auth#1"));
        QVERIFY(!rt::checkPassword(stored45, "old-clear"));
        QCOMPARE(f_getoption(rt::Value("11")), QString());
        QCOMPARE(f_getsmspwd(), QStringLiteral("sms-secret"));
        // Reads the settings file as raw bytes, because f_getsmspwd would hide how the value is
        // stored. The entry must carry the protected form's prefix, and the clear word may appear
        // neither here nor in System.ini.
        QFile registry(db.folder.registryPath());
        QVERIFY(registry.open(QIODevice::ReadOnly));
        const QByteArray settings = registry.readAll();
        QVERIFY(settings.contains("\"SmsPwd\"=\"tarvo-protect1:"));
        QVERIFY(!settings.contains("sms-secret"));
        QVERIFY(!db.folder.readFile("System.ini").contains("sms-secret"));
        // A legacy clear value is accepted by the same check.
        QVERIFY(rt::checkPassword("old-clear", "old-clear"));
        // Untouched, a secret stays as it is.
        withDialog<w_option>("w_option", "", [](w_option* w) { w->cb_ok->triggerClicked(); });
        // Compares the whole stored string, not just whether the password still matches. A save
        // that hashed the value again would give another string and fail here.
        QCOMPARE(f_getoption(rt::Value("45")), stored45);
        QCOMPARE(f_getsmspwd(), QStringLiteral("sms-secret"));
    }

    // A refused write rolls back the whole save and keeps the changes pending.
    void failureKeepsChanges()
    {
        Installation db;
        QVERIFY(db.ok);
        // The trigger refuses updates of row '1' only. The commit makes it permanent first; left
        // in the open transaction, it would vanish with the rollback of the failed save.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "busy", "BEFORE UPDATE ON T_Sys_Option WHEN NEW.IID = '1'",
                                           "locked")
                && rt::sqlca().commit() == 0);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QString title = gs_msgtitle;
        withDialog<w_option>("w_option", "", [&](w_option* w) {
            // Only option 8 is edited while the trigger guards row '1', so the refusal shows that
            // the save updates row '1' as well. Option 8 must still read "4" afterwards, not "7".
            w->dw_cs->setItem(rowOf(*w->dw_cs, "8"), "keydata", rt::Value("7"));
            w->cb_ok->triggerClicked();
            QVERIFY(w->isLive());
            QCOMPARE(f_getoption(rt::Value("8")), QStringLiteral("4"));
            // The server's DROP TRIGGER names the table too; the other engine takes the trigger's
            // name alone.
            QVERIFY(db.exec(tarvo::test::onServer() ? "DROP TRIGGER busy ON T_Sys_Option" : "DROP TRIGGER busy"));
            w->cb_ok->triggerClicked();
        });
        // Two clicks but one message: the second save, with the trigger gone, wrote the pending
        // "7" without the value being entered again. The trigger's own text follows the fixed
        // words.
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据保存失败！locked"});
        QCOMPARE(f_getoption(rt::Value("8")), QStringLiteral("7"));
        QVERIFY(!rt::sqlca().inUnitOfWork());
        QCOMPARE(gs_msgtitle, QString()); // the empty company name
        // The successful save set the title from the empty company name, so the title kept at the
        // start is put back for the tests that follow.
        gs_msgtitle = title;
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWOption test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_w_option.moc"
