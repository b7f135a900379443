// The SMS template list and its editor: keys as the largest + 1 taken with
// the insert (also by two processes at once), refusals that keep the editor
// open, the delete without a reload.

#include "frame/m_user.h"
#include "frame/menu_relay.h"
#include "frame/w_msg_edit.h"
#include "frame/w_msgmode.h"
#include "runtime/core/error.h"
#include "runtime/ui/menu.h"
#include "tests/frame/users_fixture.h"

#include <QDeadlineTimer>
#include <QProcess>

using userstest::Installation;
using userstest::rows;
using userstest::withDialog;

namespace {

const QString kAsk = QStringLiteral("您确定要删除当前记录吗？");
const QString kDeleteFailed = QStringLiteral("数据删除没有成功，可能是数据库正忙！");

QStringList templates() { return rows("SELECT IID, MsgText FROM T_Sys_MsgMode ORDER BY IID"); }

// Saves a new template through the editor as a user does: types, OK.
void addThroughEditor(const QString& text)
{
    withDialog<w_msg_edit>("w_msg_edit", "", [text](w_msg_edit* w) {
        w->dw_info->setItem(1, "msgtext", rt::Value(text));
        w->cb_ok->triggerClicked();
    });
}

QStringList listed(const rt::DataWindow& dw)
{
    QStringList out;
    const QString number = dw.describe("c_getrow.expression").remove('"');
    for (int r = 1; r <= dw.rowCount(); ++r)
        out << dw.dataStore().evaluate(number, r) + ":" + dw.getItemString(r, "msgtext");
    return out;
}

// The second and third clients of twoProcessesSave: store templates for a
// number of seconds through the editor's own store; prints how many.
int saver(const QString& db, int seconds)
{
    if (rt::sqlca().connect(db) != 0) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(rt::sqlca().sqlErrText()));
        return 2;
    }
    QDeadlineTimer end(seconds * 1000);
    int stored = 0;
    while (!end.hasExpired()) {
        if (w_msg_edit::storeNew(rt::sqlca(), QStringLiteral("模板%1").arg(stored)) == 0) {
            std::fprintf(stderr, "store: %s\n", qPrintable(rt::sqlca().sqlErrText()));
            return 1;
        }
        ++stored;
    }
    std::printf("%d\n", stored);
    rt::sqlca().disconnect();
    return 0;
}

} // namespace

class TestWMsgMode : public QObject {
    Q_OBJECT

    w_msgmode* openList()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_msgmode"));
        auto* w = ref.as<w_msgmode>();
        if (w)
            gv_window = w;
        return w;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(nullptr); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    // 1, 2; delete 3 and add: 3 again; a gap left by deleting 2 stays.
    void keysAreTheLargestPlusOne()
    {
        Installation db;
        QVERIFY(db.ok);
        addThroughEditor("一");
        addThroughEditor("二");
        QCOMPARE(templates(), QStringList({"1|一", "2|二"}));
        addThroughEditor("三");
        QVERIFY(db.exec("DELETE FROM T_Sys_MsgMode WHERE IID = 3"));
        addThroughEditor("新三");
        QCOMPARE(templates(), QStringList({"1|一", "2|二", "3|新三"}));
        QVERIFY(db.exec("DELETE FROM T_Sys_MsgMode WHERE IID = 2"));
        addThroughEditor("四");
        QCOMPARE(templates(), QStringList({"1|一", "3|新三", "4|四"}));
    }

    void editorChecksAndKeepsText_data()
    {
        QTest::addColumn<QString>("typed"); // "<untouched>": never typed in
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("stored");
        const QString empty = QStringLiteral("短信内容不能为空！");
        QTest::newRow("never typed") << "<untouched>" << QStringList{empty} << QStringList();
        QTest::newRow("erased") << "" << QStringList{empty} << QStringList();
        QTest::newRow("blanks only are a text") << "   " << QStringList() << QStringList{"1|   "};
        QTest::newRow("as typed, quotes and all") << " 'a' & \"b\" " << QStringList() << QStringList{"1| 'a' & \"b\" "};
    }
    void editorChecksAndKeepsText()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, stored);
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        bool stillOpen = false;
        QString limit;
        withDialog<w_msg_edit>("w_msg_edit", "", [&](w_msg_edit* w) {
            limit = w->dw_info->describe("msgtext.edit.limit");
            if (typed != "<untouched>")
                w->dw_info->setItem(1, "msgtext", rt::Value(typed));
            w->cb_ok->triggerClicked();
            stillOpen = w->isLive();
        });
        QCOMPARE(dialogs.messages().texts(), shown);
        QCOMPARE(templates(), stored);
        QCOMPARE(stillOpen, !shown.isEmpty());
        QCOMPARE(limit, QStringLiteral("255"));
    }

    void cancelWritesNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        withDialog<w_msg_edit>("w_msg_edit", "", [](w_msg_edit* w) {
            w->dw_info->setItem(1, "msgtext", rt::Value("不要"));
            w->cb_cancel->triggerClicked();
        });
        QCOMPARE(templates(), QStringList());
    }

    // A parameter that is no number is a new template; a key opens that one.
    void editsByKey()
    {
        Installation db;
        QVERIFY(db.exec("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (5, '旧')"));
        QString loaded;
        withDialog<w_msg_edit>("w_msg_edit", "5", [&](w_msg_edit* w) {
            loaded = w->dw_info->getItemString(1, "msgtext");
            w->dw_info->setItem(1, "msgtext", rt::Value("新"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(loaded, QStringLiteral("旧"));
        withDialog<w_msg_edit>("w_msg_edit", "abc", [](w_msg_edit* w) {
            w->dw_info->setItem(1, "msgtext", rt::Value("另一条"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(templates(), QStringList({"5|新", "6|另一条"}));
    }

    // The key query failing blocks the save with the database's reason; the
    // editor stays with the text, and the next OK takes the key anew.
    void refusedSaveKeepsTheEditorOpen()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (1, '一')"));
        tarvo::test::ScriptedDialogs dialogs;
        QString kept;
        bool open = false;
        withDialog<w_msg_edit>("w_msg_edit", "", [&](w_msg_edit* w) {
            w->dw_info->setItem(1, "msgtext", rt::Value("第二条"));
            QVERIFY(db.exec("ALTER TABLE T_Sys_MsgMode RENAME TO T_Sys_MsgMode_Away"));
            w->cb_ok->triggerClicked();
            open = w->isLive();
            kept = w->dw_info->getItemString(1, "msgtext");
            QVERIFY(db.exec("ALTER TABLE T_Sys_MsgMode_Away RENAME TO T_Sys_MsgMode"));
            QVERIFY(db.exec("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (2, '别人的')"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts().size(), 1);
        QVERIFY2(dialogs.messages().texts().first().startsWith("数据保存失败！")
                     && dialogs.messages().texts().first().size() > 7,
                 qPrintable(dialogs.messages().texts().first()));
        QVERIFY(open);
        QCOMPARE(kept, QStringLiteral("第二条"));
        QCOMPARE(templates(), QStringList({"1|一", "2|别人的", "3|第二条"}));
    }

    // The list: row numbers, the toolbar, add and edit reload it; a template
    // another client deleted says so; delete removes the row without a reload.
    void listAddEditDelete()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (1, '甲'), (2, '乙'), (3, '丙')"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_msgmode* w = openList();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("短信模板"));
        QCOMPARE(listed(*w->dw_list), QStringList({"1:甲", "2:乙", "3:丙"}));
        QStringList toolbar;
        for (const QString& item : m_user::itemNames())
            toolbar << w->menu->toolbarAction(item)->text();
        QCOMPARE(toolbar, m_user::captions());
        QVERIFY(w->dw_list->cellRect(1, "iid").isEmpty());

        // Add: the list reloads, the first row current and highlighted.
        clienttest::whenModal([] {
            if (auto* e = clienttest::openWindow<w_msg_edit>("w_msg_edit")) {
                e->dw_info->setItem(1, "msgtext", rt::Value("丁"));
                e->cb_ok->triggerClicked();
            }
        });
        QVERIFY(frame::relayToWindow("ue_Add"));
        QCOMPARE(listed(*w->dw_list), QStringList({"1:甲", "2:乙", "3:丙", "4:丁"}));
        QCOMPARE(w->dw_list->getRow(), 1);

        // Edit a template that another client deleted meanwhile.
        w->dw_list->setRow(2);
        QVERIFY(db.exec("DELETE FROM T_Sys_MsgMode WHERE IID = 2"));
        QVERIFY(frame::relayToWindow("ue_Edit"));
        QCOMPARE(dialogs.messages().texts(), QStringList{w_msg_edit::kGone});
        QVERIFY(!clienttest::openWindow<w_msg_edit>("w_msg_edit"));
        QCOMPARE(listed(*w->dw_list), QStringList({"1:甲", "2:丙", "3:丁"}));
        dialogs.clear();

        // Delete: No does nothing; Yes removes the row, no reload.
        w->dw_list->setRow(2);
        dialogs.messages().answer(2);
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(templates(), QStringList({"1|甲", "3|丙", "4|丁"}));
        QVERIFY(db.exec("INSERT INTO T_Sys_MsgMode (IID, MsgText) VALUES (9, '别人加的')"));
        dialogs.messages().answer(1);
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(templates(), QStringList({"1|甲", "4|丁", "9|别人加的"}));
        QCOMPARE(listed(*w->dw_list), QStringList({"1:甲", "2:丁"}));
        QCOMPARE(w->dw_list->getRow(), 2);
        QVERIFY(w->dw_list->isSelected(2) && !w->dw_list->isSelected(1));

        // A failed delete: rolled back, said, the row stays.
        QVERIFY(db.exec("ALTER TABLE T_Sys_MsgMode RENAME TO T_Sys_MsgMode_Away"));
        dialogs.clear();
        dialogs.messages().answer(1);
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(dialogs.messages().texts(), QStringList({kAsk, kDeleteFailed}));
        QCOMPARE(listed(*w->dw_list), QStringList({"1:甲", "2:丁"}));
        QVERIFY(db.exec("ALTER TABLE T_Sys_MsgMode_Away RENAME TO T_Sys_MsgMode"));
        QCOMPARE(rt::runtimeErrorCount(), 0);

        // Empty: edit and delete do nothing.
        QVERIFY(db.exec("DELETE FROM T_Sys_MsgMode"));
        w->ue_refresh();
        dialogs.clear();
        QVERIFY(frame::relayToWindow("ue_Edit"));
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(dialogs.messages().texts(), QStringList());
        QVERIFY(frame::relayToWindow("ue_Close"));
        QVERIFY(!w->isLive());
    }

    // Two clients saving at once never share a key, on either engine.
    void twoProcessesSave()
    {
        Installation db;
        QVERIFY(db.ok);
        const QString parm = tarvo::test::databaseParm(db.folder.filePath("Database/Database.mdb"));
        rt::sqlca().disconnect();
        QList<QProcess*> children;
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TARVO_MSG_CHILD", parm);
            env.insert("TARVO_MSG_SECONDS", "3");
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            children << p;
        }
        int total = 0;
        for (QProcess* p : children) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(p->readAllStandardError()));
            const int n = p->readAllStandardOutput().trimmed().toInt();
            QVERIFY(n > 0);
            total += n;
        }
        QCOMPARE(rt::sqlca().connect(parm), 0);
        QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT IID), MAX(IID) FROM T_Sys_MsgMode"),
                 QStringList{QStringLiteral("%1|%1|%1").arg(total)});
    }
};

int main(int argc, char** argv)
{
    const QString child = qEnvironmentVariable("TARVO_MSG_CHILD");
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return saver(child, qEnvironmentVariableIntValue("TARVO_MSG_SECONDS"));
    }
    QApplication app(argc, argv);
    TestWMsgMode test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_msgmode.moc"
