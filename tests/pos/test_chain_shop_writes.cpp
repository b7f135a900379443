// A chain shop's own rows written through the frame's windows and the
// waybill, as its admin does it from the desk: each row carries the shop's key (the
// server's row policy takes no other from a shop's login), and what the
// chain keeps for the office opens read-only, saying so.

#include "business/delivery/w_bill_exp.h"
#include "business/masterdata/w_product.h"
#include "business/templates/w_bill_set.h"
#include "client/globals.h"
#include "client/w_login.h"
#include "frame/menu_relay.h"
#include "frame/office_kept.h"
#include "frame/w_dict.h"
#include "frame/w_dict_edit.h"
#include "frame/w_msg_edit.h"
#include "frame/w_msgmode.h"
#include "frame/w_option.h"
#include "frame/w_prodtype_edit.h"
#include "frame/w_role_edit.h"
#include "frame/w_user.h"
#include "frame/w_user_edit.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/treeview.h"
#include "tests/pos/chain_client.h"
#include "tests/support/scripted_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QtTest>

namespace {

// Clicks leave work in the event queue, and the checks that follow a click read windows and tables
// only after these passes.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Rows count from 1, so 0 can stand for not found. Blanks around the cell's text are ignored but
// those in value are not, and the first match wins.
int rowOf(const rt::DataWindow& dw, const QString& column, const QString& value)
{
    for (int r = 1; r <= dw.rowCount(); ++r)
        if (dw.getItemString(r, column).trimmed() == value)
            return r;
    return 0;
}

// Runs script on the modal window of that class once it opens; one the
// script leaves open is closed, so that no test hangs.
template <class W> void whenOpen(const QString& className, std::function<void(W*)> script)
{
    // The script is copied into the callback, which runs after this function has returned. The
    // scripts themselves mostly capture the test's locals by reference, so a test has to open the
    // window before those locals go out of scope. If no window of that class is found, the script
    // does not run, and the test must notice by the values it left unset.
    clienttest::whenModal([className, script] {
        W* w = clienttest::openWindow<W>(className);
        if (w)
            script(w);
        // Looked up again instead of using w, because the script may have closed the window and
        // the old pointer could be stale.
        if (W* still = clienttest::openWindow<W>(className); still && still->isLive())
            rt::close(still);
    });
}

} // namespace

// Each test works the windows as the shop's login, then reads the tables through the chain owner's
// connection, which also shows rows of other keys. Modal editors are answered by scripts set up
// before the click that opens them. A chain and a client are made anew for each data row, so rows
// stored by one are not seen by the next.
class TestChainShopWrites : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    // Not owned; openFromDesk clicks on this frame's desk, so it must be set before any window is
    // opened that way.
    w_frame* frame = nullptr;

    // The rows of a query on the chain's database as its owner sees them.
    QStringList rows(const QString& sql)
    {
        // Each row becomes one string with its cells joined by a bar, such as 1|800101 for a key
        // and a right. A query that fails gives a single line with the error text, so a comparison
        // fails and shows the cause instead of passing for an empty table.
        rt::RowSet set;
        QStringList out;
        if (demo->owner.select(sql, {}, set) != 0)
            out << QStringLiteral("<failed> ") + demo->owner.sqlErrText();
        for (int r = 1; r <= set.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= set.columnCount(); ++c)
                cells << set.value(r, c).toString();
            out << cells.join(u'|');
        }
        // Ends the owner's transaction after each read, so that none stays open while the windows
        // write.
        demo->owner.commit();
        return out;
    }
    // Empty when no message box was shown, which is what the tests of successful saves compare
    // with.
    QString messages() const { return dialogs->messages().texts().join(u'\n'); }

    // Gives null both when the desk has no such entry to click and when the window that opened is
    // not a W, so callers check the result before using it.
    template <class W> W* openFromDesk(const char* group, const char* window)
    {
        if (!clickDesk(frame, QString::fromUtf8(group), QString::fromUtf8(window)))
            return nullptr;
        settle();
        return clienttest::openWindow<W>(QString::fromUtf8(window));
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        // A role the office keeps for every shop: the till's.
        QVERIFY2(
            demo->owner.execute("INSERT INTO T_Role (RegID, IID, RoleID, RoleName) VALUES ('', 'SY', 'SY', '收银')")
                    >= 0
                && demo->owner.execute("INSERT INTO t_sys_role_right (RegID, IID, RoleID, RoleName, RightID, "
                                       "RightName) VALUES ('', 'SY800101', 'SY', '收银', '800101', '运行')")
                    >= 0
                && demo->owner.commit() == 0,
            qPrintable(demo->owner.sqlErrText()));
        // The client starts after the role is committed, as it reads through a connection of its
        // own and would not see an open transaction's rows.
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(messages()));
        // The expected rows in the tests begin with this key, as in 1|饰品, so a client signed in to
        // another shop has to fail here.
        QCOMPARE(gv_regid, 1);
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }

    // 用户管理 → 新增: the shop's new cashier with a role, stored as the
    // shop's; the till's 更换收银员 takes her, and so does the next start.
    void shopAddsACashier()
    {
        auto* list = openFromDesk<w_user>("系统管理", "w_user");
        QVERIFY(list);
        // Filled by the script only once it has found the role's row, so it also tells whether the
        // editor was worked through.
        QString role;
        whenOpen<w_user_edit>("w_user_edit", [&](w_user_edit* w) {
            w->dw_info->setItem(1, "loginid", rt::Value("c01"));
            w->dw_info->setItem(1, "username", rt::Value("王收银"));
            w->dw_info->setItem(1, "deptid", rt::Value("管理部"));
            const int r = rowOf(*w->dw_role, "roleid", "SY");
            // Leaves the editor without saving. whenOpen then closes it, and the check that role
            // is not empty fails the test instead of leaving it hanging.
            if (r < 1)
                return;
            role = w->dw_role->getItemString(r, "roleid");
            // A value set from code is not a click, so the handler of the tick is called by hand,
            // and before the tick is set. The right checked for the user below comes from the role
            // ticked here.
            w->roleTickChanging(r);
            w->dw_role->setItem(r, "checkit", rt::Value(1));
            w->cb_ok->triggerClicked();
        });
        list->menu->click(QStringLiteral("m_新增"));
        settle();
        QCOMPARE(messages(), QString());
        QVERIFY(!role.isEmpty());
        QCOMPARE(rows("SELECT RegID, UserName FROM T_User WHERE LoginID = 'c01'"), QStringList{"1|王收银"});
        QCOMPARE(rows("SELECT RegID, RoleID FROM T_User_Role WHERE LoginID = 'c01'"), QStringList{"1|" + role});
        // The right 800101 was given to the role in init, not to the user. Finding it under her
        // login shows that the save wrote the role's rights out for her.
        QCOMPARE(rows("SELECT RegID, RightID FROM T_Sys_User_Right WHERE LoginID = 'c01'"), QStringList{"1|800101"});
        QVERIFY(list->dw_list->rowCount() > 0);
        // The list window stayed open during the edit, so this shows that it was read again after
        // the save.
        QVERIFY(rowOf(*list->dw_list, "loginid", "c01") > 0);

        // The till's 更换收银员 lists her and signs her in.
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        settle();
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        QStringList listed;
        // Both answers are set up before the click, since the click opens the login as a modal
        // window. This one only copies the names on offer; the one after it signs in.
        clienttest::whenModal([&] {
            if (auto* login = clienttest::openWindow<w_login>("w_login"))
                for (int i = 0; i < login->ddlb_user->count(); ++i)
                    listed << login->ddlb_user->itemText(i);
        });
        clienttest::loginAs(QStringLiteral("王收银"), QStringLiteral("888888"));
        till->menu->click(QStringLiteral("m_更换收银员"));
        settle();
        QVERIFY2(listed.contains(QStringLiteral("王收银")), qPrintable(listed.join(u',')));
        // The global holds the login id, not the user name that was picked in the list.
        QCOMPARE(gs_userid, QStringLiteral("c01"));

        // A start of the shop's client as her.
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        settle();
        // The session, the connection and the globals are cleared in turn, because the second
        // start happens in the same process and would otherwise meet what the first one left.
        clienttest::resetSession(nullptr);
        rt::sqlca().disconnect();
        // The till has already set gs_userid to c01. Without this reset the check after the new
        // start would pass even if nobody had signed in.
        clienttest::resetGlobals();
        // The new application object is built before the assignment destroys the old one, which is
        // why the session had to let go of the old one first.
        app = std::make_unique<delivo>();
        // Set up ahead of the start, since the login appears while the client is starting.
        postest::loginClosingReminder(QStringLiteral("王收银"), QStringLiteral("888888"));
        rt::Session::instance().start(app.get(), QString());
        settle();
        QVERIFY2(clienttest::openWindow<w_frame>("w_frame"), qPrintable(messages()));
        QCOMPARE(gs_userid, QStringLiteral("c01"));
        QCOMPARE(gv_regid, 1);
    }

    // Every frame window that adds a row of the shop's own, saved as the
    // shop: the row carries the shop's key, and the window says nothing.
    void shopsOwnRowsCarryItsKey_data()
    {
        // The text selects the branch of the test that works the window; both dictionary rows
        // share one branch.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("stored"); // the new row's RegID and name, as the owner reads them
        QTest::newRow("colour") << "dictionary entry"
                                << "SELECT RegID, DictName FROM T_Sys_Dict WHERE Name = 'Gold'";
        // A list and its entries share one table and one DictName. The condition on Code picks the
        // row of the list itself.
        QTest::newRow("new dictionary list") << "dictionary type"
                                             << "SELECT RegID, DictName FROM T_Sys_Dict WHERE DictName = '包装' AND "
                                                "Code IS NULL";
        // DictName holds the name of the list an entry belongs to, and Name the entry. The new
        // category is therefore found by its Name, while the value compared is 1|商品类别.
        QTest::newRow("product category") << "category"
                                          << "SELECT RegID, DictName FROM T_Sys_Dict WHERE DictType = '0001' AND "
                                             "Name = '饰品'";
        QTest::newRow("SMS template") << "sms"
                                      << "SELECT RegID, MsgText FROM T_Sys_MsgMode WHERE MsgText = '新品到店'";
        QTest::newRow("waybill") << "waybill"
                                 << "SELECT RegID, Rec_Name FROM T_Bill_Exp WHERE Rec_Name = '张丽'";
    }
    // The branches differ only in how the row is entered. Each leaves in expected the shop's key
    // and the name that the row's query should return, and the common checks at the end compare
    // them.
    void shopsOwnRowsCarryItsKey()
    {
        QFETCH(QString, window);
        QFETCH(QString, stored);
        QString expected;
        if (window.startsWith("dictionary")) {
            auto* dict = openFromDesk<w_dict>("系统管理", "w_dict");
            QVERIFY(dict);
            const int colour = rowOf(*dict->dw_type, "dictname", "颜色");
            QVERIFY(colour > 0);
            dict->dw_type->setRow(colour);
            // Moving the current row from code is followed by an explicit selection, so that the
            // entries shown are those of the colour list when an entry is added.
            dict->selectType(colour);
            const bool entry = window == "dictionary entry";
            // Says which side the add command works on: 2 adds an entry to the selected list, 1
            // adds a new list.
            dict->ii_focus = entry ? 2 : 1;
            // Taken while the editor is open, because the window is gone by the time it can be
            // compared.
            QString frameTitle;
            whenOpen<w_dict_edit>("w_dict_edit", [&](w_dict_edit* w) {
                frameTitle = w->gb_1->title();
                w->sle_name->setText(entry ? "Gold" : "包装");
                w->cb_ok->triggerClicked();
            });
            dict->menu->click(QStringLiteral("m_新增"));
            settle();
            // The list's 新增 adds a list, and its editor says so.
            QCOMPARE(frameTitle, entry ? QString() : QStringLiteral("新增字典类别"));
            expected = entry ? "1|颜色" : "1|包装";
        } else if (window == "category") {
            auto* products = openFromDesk<w_product>("基础资料", "w_product");
            QVERIFY(products);
            // The tree hands out positive handles. The root is selected so that the add command
            // has a node to work from.
            const long root = products->tv_1->findItem(rt::TreeNavigation::RootTreeItem, 0);
            QVERIFY(root > 0);
            QCOMPARE(products->tv_1->selectItem(root), 1);
            whenOpen<w_prodtype_edit>("w_prodtype_edit", [](w_prodtype_edit* w) {
                w->sle_name->setText("饰品");
                w->cb_ok->triggerClicked();
            });
            products->pb_add_clicked();
            settle();
            expected = "1|商品类别";
        } else if (window == "waybill") {
            // The waybill is opened directly instead of from the desk. It comes up with one row
            // ready to fill, and its save asks for no modal editor, so no script is needed.
            auto* waybill = rt::openWithParm(QStringLiteral("w_bill_exp"), rt::Value("0")).as<w_bill_exp>();
            QVERIFY(waybill);
            QCOMPARE(waybill->dw_bill->rowCount(), 1);
            waybill->dw_bill->setItem(1, "rec_name", rt::Value("张丽"));
            waybill->ue_save();
            settle();
            expected = "1|张丽";
        } else {
            // Takes any row not named above, which today is the SMS template; a new row of data
            // needs its own branch before this one.
            auto* templates = openFromDesk<w_msgmode>("基础资料", "w_msgmode");
            QVERIFY(templates);
            whenOpen<w_msg_edit>("w_msg_edit", [](w_msg_edit* w) {
                w->dw_info->setItem(1, "msgtext", rt::Value("新品到店"));
                w->cb_ok->triggerClicked();
            });
            templates->menu->click(QStringLiteral("m_新增"));
            settle();
            expected = "1|新品到店";
        }
        // A refused save would show up here as its message, before the missing row does.
        QCOMPARE(messages(), QString());
        // Compares the whole result, so a second row stored by the same save fails as well as a
        // missing one.
        QCOMPARE(rows(stored), QStringList{expected});
    }

    // What the chain keeps for its office, opened by the shop: read-only,
    // its save off, and the one line saying the office keeps it; trying to
    // save anyway stores nothing and shows no server text.
    // The rights a shop's role and user editors list: the shop's windows',
    // never those of the office's shops' lists (group 门店查询), which no
    // shop's login opens.
    void officeListsRightsLeftOut_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("角色管理 → 修改") << "w_role_edit";
        QTest::newRow("用户管理 → 新增") << "w_user_edit";
    }
    void officeListsRightsLeftOut()
    {
        QFETCH(QString, editor);
        QStringList listed;
        // Adds the codes of an editor's rights grid to listed, trimmed so that they compare with
        // the plain codes below. It has to run inside the script, while the editor is open.
        auto rightsOf = [&](rt::DataWindow* dw) {
            for (int r = 1; r <= dw->rowCount(); ++r)
                listed << dw->getItemString(r, "rightid").trimmed();
        };
        if (editor == "w_role_edit") {
            auto* w = openFromDesk<w_role>("系统管理", "w_role");
            QVERIFY(w);
            QVERIFY(w->dw_list->rowCount() > 0);
            // The edit command works on the current row, and any role will do, since the rights on
            // offer are what is checked.
            w->dw_list->setRow(1);
            whenOpen<w_role_edit>("w_role_edit", [&](w_role_edit* e) { rightsOf(e->dw_right); });
            w->menu->click(QStringLiteral("m_修改"));
        } else {
            auto* w = openFromDesk<w_user>("系统管理", "w_user");
            QVERIFY(w);
            whenOpen<w_user_edit>("w_user_edit", [&](w_user_edit* e) { rightsOf(e->dw_right); });
            w->menu->click(QStringLiteral("m_新增"));
        }
        settle();
        // Checked first, because a list that was never filled would pass the checks for missing
        // codes that follow.
        QVERIFY2(listed.contains(QStringLiteral("800101")), qPrintable(listed.join(u',')));
        for (const char* office : {"810101", "810201", "810301"})
            QVERIFY2(!listed.contains(QLatin1String(office)), office);
        QCOMPARE(messages(), QString());
    }

    void officesRowsOpenReadOnly_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("系统参数") << "w_option";
        QTest::newRow("角色管理") << "w_role";
        QTest::newRow("角色管理's editor") << "w_role_edit";
        QTest::newRow("项目设置") << "w_bill_set";
    }
    void officesRowsOpenReadOnly()
    {
        QFETCH(QString, window);
        // The three tables are read before the window is touched and compared at the end,
        // whichever window the data row opens. The queries are ordered, and the later ones must
        // use the same order, as the lists are compared line by line.
        const QStringList options = rows("SELECT IID, KeyData FROM T_Sys_Option ORDER BY IID");
        const QStringList roles = rows("SELECT RegID, RoleID, RoleName FROM T_Role ORDER BY RoleID");
        // SortID is among the columns so that a row moved up in the grid would show as a change.
        const QStringList columns = rows("SELECT RegID, TableFlag, ColName, ColLen, SortID FROM T_Bill_Col "
                                         "ORDER BY TableFlag, ColName");
        // What a person sees of the window: the line, the grids and buttons.
        auto line = [](QWidget* w) {
            // Visibility is asked relative to w, so a label that is hidden inside the window
            // counts as no line. A missing window or label also gives an empty text.
            auto* l = w ? w->findChild<QLabel*>(QStringLiteral("st_officekept")) : nullptr;
            return l && l->isVisibleTo(w) ? l->text() : QString();
        };
        const QString kept = QStringLiteral("此处资料由总部统一维护，分店只能查看。");
        if (window == "w_option") {
            QString shown;
            // Start at the opposite of what is expected, so that the checks fail if the script
            // never ran.
            bool okOn = true, whole = false;
            QString readOnly;
            whenOpen<w_option>("w_option", [&](w_option* w) {
                shown = line(w);
                okOn = w->cb_ok->isEnabled();
                readOnly = w->dw_cs->describe("rizazarori.readonly");
                // The foot of the window holds the line whole.
                if (auto* l = w->findChild<QLabel*>(QStringLiteral("st_officekept")))
                    whole = w->client()->rect().contains(l->geometry());
                // The value is set from code and the handler called directly, since the button is
                // off. This way the handler's own refusal is tested and not just the disabled
                // button.
                w->dw_cs->setItem(1, "keydata", rt::Value("改名"));
                w->cb_ok_clicked();
            });
            QVERIFY(clickDesk(frame, QStringLiteral("系统管理"), QStringLiteral("w_option")));
            settle();
            QCOMPARE(shown, kept);
            QVERIFY(!okOn);
            QCOMPARE(readOnly, QStringLiteral("yes"));
            QVERIFY(whole);
        } else if (window == "w_role" || window == "w_role_edit") {
            auto* w = openFromDesk<w_role>("系统管理", "w_role");
            QVERIFY(w);
            if (window == "w_role") {
                QCOMPARE(line(w), kept);
                QCOMPARE(w->dw_list->describe("rizazarori.readonly"), QStringLiteral("yes"));
                // The buttons are off; the commands reached all the same say why.
                w->menu->click(QStringLiteral("m_新增"));
                settle();
                QVERIFY(!clienttest::openWindow<w_role_edit>("w_role_edit"));
                QVERIFY(w->dw_list->rowCount() > 0);
                w->dw_list->setRow(1);
                w->menu->click(QStringLiteral("m_删除"));
                settle();
                // The menu's add and delete are off, so clicking them says nothing. The same
                // commands relayed to the window do reach it, and each answers with the line,
                // hence two messages.
                QCOMPARE(dialogs->messages().texts(), QStringList());
                QVERIFY(frame::relayToWindow("ue_add"));
                QVERIFY(frame::relayToWindow("ue_del"));
                settle();
                QCOMPARE(dialogs->messages().texts(), (QStringList{kept, kept}));
                dialogs->messages().clear();
            } else {
                QVERIFY(w->dw_list->rowCount() > 0);
                w->dw_list->setRow(1);
                QString shown;
                bool okOn = true, readOnly = false;
                whenOpen<w_role_edit>("w_role_edit", [&](w_role_edit* e) {
                    shown = line(e);
                    okOn = e->cb_ok->isEnabled();
                    readOnly = e->dw_info->describe("rizazarori.readonly") == QLatin1String("yes")
                        && e->dw_right->describe("rizazarori.readonly") == QLatin1String("yes");
                    // A changed name gives the save something to write; the comparison of T_Role
                    // at the end shows whether it got through.
                    e->dw_info->setItem(1, "rolename", rt::Value("改名"));
                    e->cb_ok->triggerClicked();
                });
                w->menu->click(QStringLiteral("m_修改"));
                settle();
                QCOMPARE(shown, kept);
                QVERIFY(!okOn);
                QVERIFY(readOnly);
            }
        } else {
            rt::openWithParm(QStringLiteral("w_bill_set"), rt::Value(QStringLiteral("OUT")));
            settle();
            auto* w = clienttest::openWindow<w_bill_set>("w_bill_set");
            QVERIFY(w);
            QCOMPARE(line(w), kept);
            // Row 2 is the one moved up below, so the grid needs at least two rows for the attempt
            // to mean anything.
            QVERIFY(w->dw_det->rowCount() > 1);
            QCOMPARE(w->dw_det->describe("rizazarori.readonly"), QStringLiteral("yes"));
            w->tab_1->selectTab(2);
            w->dw_det->setRow(2);
            // Both commands are called directly, past any button that is off. A move would change
            // SortID in the table, and the second would open a window of its own.
            w->ue_up();
            w->ue_exp();
            settle();
            QVERIFY(!clienttest::openWindow<rt::Window>("w_bill_set_exp"));
        }
        settle();
        // Other messages are allowed, such as the line about the office. What must not appear is a
        // refusal by the server or a failed save.
        for (const QString& text : dialogs->messages().texts())
            QVERIFY2(!text.contains("permission") && !text.contains("失败"), qPrintable(text));
        // Read through the owner's connection again, so a change stored under any key would be
        // seen.
        QCOMPARE(rows("SELECT IID, KeyData FROM T_Sys_Option ORDER BY IID"), options);
        QCOMPARE(rows("SELECT RegID, RoleID, RoleName FROM T_Role ORDER BY RoleID"), roles);
        QCOMPARE(rows("SELECT RegID, TableFlag, ColName, ColLen, SortID FROM T_Bill_Col ORDER BY TableFlag, ColName"),
                 columns);
    }
};

QTEST_MAIN(TestChainShopWrites)
#include "test_chain_shop_writes.moc"
