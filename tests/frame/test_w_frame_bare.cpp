// The main window in a client whose later modules are not installed: no
// module window, no till, no delivery reminder is registered here.

#include "tests/frame/test_w_frame_support.h"

using frametest::Installation;

class TestWFrameBare : public QObject {
    Q_OBJECT
    QList<int> m_quits;

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(&m_quits); }
    void cleanup() { clienttest::resetSession(nullptr); }

    // An icon of a module not installed: one message, no runtime error,
    // and gi_menuid and gs_menuname set as for any launch.
    void iconOfAModuleNotInstalled()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(frametest::writeMenu(db,
                                     {{10, 0, "销售管理", "销售管理", "销售管理", {}, 1},
                                      {1001, 10, "送货单开单", "销售开单", "收据开单", "w_notbuilt", 1}}));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        const int errors = rt::runtimeErrorCount();
        const int windows = rt::Session::instance().openWindows().size();
        w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value("p_1")});
        QCOMPARE(dialogs.messages().texts(), QStringList{"该功能暂未提供！"});
        QCOMPARE(dialogs.messages().shown().first().title, gs_msgtitle);
        QCOMPARE(rt::runtimeErrorCount(), errors);
        QCOMPARE(rt::Session::instance().openWindows().size(), windows);
        QCOMPARE(gi_menuid, qint16(1001));
        QCOMPARE(gs_menuname, QStringLiteral("送货单开单"));
    }

    // The same message in English, from its row of the language table.
    void notInstalledMessageTranslated()
    {
        Installation db(QString::fromLatin1(clienttest::kLocalIni) + QStringLiteral("Debug=1\r\n"));
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        gv_lang = QStringLiteral("3");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        const int errors = rt::runtimeErrorCount();
        w->dw_top->triggerEvent("doubleclicked", {rt::Value(5), rt::Value(5), rt::Value(0), rt::Value("")});
        QCOMPARE(dialogs.messages().texts(), QStringList{"This function is not available yet."});
        QCOMPARE(rt::runtimeErrorCount(), errors);
    }

    // Option 44 asks for a reminder list that is not installed: nothing is
    // opened and nothing said.
    void reminderNotInstalled()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '44'"));
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin");
        const int errors = rt::runtimeErrorCount();
        w_frame* w = frametest::openFrame();
        QVERIFY(w && w->isLive());
        QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(rt::runtimeErrorCount(), errors);
        QCOMPARE(frametest::logCount(db, "登录系统"), 1);
    }

    // The shipped menu: every group of the edition for admin, with the
    // operation log and the online upgrade among the system modules.
    void shippedMenu()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        frametest::loggedIn("admin", "admin", "1");
        w_frame* w = frametest::openFrame();
        QVERIFY(w);
        const QStringList groups = frametest::menuCaptions(w);
        QVERIFY(groups.contains("系统管理"));
        QVERIFY(!groups.contains("门店管理")); // networked edition only
        w->dw_menu->triggerEvent(
            "clicked",
            {rt::Value(0), rt::Value(0), rt::Value(int(groups.indexOf("系统管理") + 1)), rt::Value("c_menu")});
        const QStringList desk = frametest::deskCaptions(w);
        QVERIFY(desk.contains("操作日志"));
        QVERIFY(desk.contains("在线升级"));
        for (int n = 1; n <= desk.size(); ++n) {
            const QString file = frametest::dwText(w->dw_desk, QStringLiteral("p_%1").arg(n), "filename");
            QVERIFY2(QFile::exists(tarvo::test::sourcePath("program/" + QString(file).replace('\\', '/'))),
                     qPrintable(file));
        }
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    // Every shipped menu row has its picture, its captions in all three
    // languages and, for a module, its run right in the catalogue.
    void shippedRowsComplete()
    {
        Installation db;
        QVERIFY(db.ok);
        rt::RowSet rows;
        QCOMPARE(
            rt::sqlca().select("SELECT IID, parentid, MenuName, MenuName2, MenuName3, ImageName FROM T_Menu", {}, rows),
            0);
        QVERIFY(rows.rowCount() > 50);
        for (int i = 1; i <= rows.rowCount(); ++i) {
            const QList<rt::Value> r = rows.row(i);
            const QString iid = r.at(0).toString();
            QVERIFY2(QFile::exists(tarvo::test::sourcePath("program/image/" + r.at(5).toString())), qPrintable(iid));
            for (int c = 2; c <= 4; ++c) {
                const rt::Value en = db.value("SELECT en FROM t_sys_lang WHERE cn = ? ORDER BY IID LIMIT 1", {r.at(c)});
                const rt::Value ft = db.value("SELECT ft FROM t_sys_lang WHERE cn = ? ORDER BY IID LIMIT 1", {r.at(c)});
                QVERIFY2(!en.isNull() && !en.toString().isEmpty() && !ft.toString().isEmpty(),
                         qPrintable(iid + " " + r.at(c).toString()));
            }
            if (r.at(1).toLong() != 0) {
                QCOMPARE(iid.size(), 4);
                QVERIFY2(
                    db.value("SELECT COUNT(*) FROM t_sys_right WHERE RightID = ?", {rt::Value(iid + "01")}).toLong()
                        == 1,
                    qPrintable(iid));
            }
        }
    }
};

QTEST_MAIN(TestWFrameBare)
#include "test_w_frame_bare.moc"
