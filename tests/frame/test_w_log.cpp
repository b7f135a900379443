#include "client/f_lang.h"
#include "client/startup.h"
#include "common/w_printview.h"
#include "frame/m_log.h"
#include "frame/menu_relay.h"
#include "frame/w_log.h"
#include "frame/w_showlog.h"
#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"
#include "tests/support/database.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QToolBar>

using clienttest::Installation;

namespace {

const QString kAsk = QStringLiteral("您确定要删除当前记录吗？");
const QString kFailed = QStringLiteral("数据删除没有成功，可能是数据库正忙！");

bool addLog(Installation& db, const QString& iid, const QString& when, const QString& user, const QString& text)
{
    return db.exec(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) VALUES (?, ?, ?, ?)"),
                   {rt::Value(iid), rt::Value(when), rt::Value(user), rt::Value(text)});
}

// Three entries written out of order: 10:00, 11:00, 09:00.
bool addThree(Installation& db)
{
    return addLog(db, "20240105100000", "2024-01-05 10:00:00", "张三", "新增送货单：BS0002")
        && addLog(db, "20240105110000", "2024-01-05 11:00:00", "李四", "删除送货单：BS0001")
        && addLog(db, "20240105090000", "2024-01-05 09:00:00", "张三", "用户登录");
}

QStringList logColumn(const rt::DataWindow& dw)
{
    QStringList out;
    for (int r = 1; r <= dw.rowCount(); ++r)
        out << dw.getItemString(r, "log");
    return out;
}

QList<int> selectedRows(const rt::DataWindow& dw)
{
    QList<int> out;
    for (int r = dw.getSelectedRow(0); r > 0; r = dw.getSelectedRow(r))
        out << r;
    return out;
}

// The caption a heading shows: its expression evaluated.
QString heading(const rt::DataWindow& dw, const QString& name)
{
    QString text = dw.describe(name + ".text");
    if (text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2);
    const qsizetype tab = text.indexOf('\t');
    if (tab < 0)
        return text;
    return dw.dataStore().evaluate(text.mid(tab + 1), 1);
}

int logCount(Installation& db) { return db.value("SELECT COUNT(*) FROM T_Sys_Log").toLong(); }

} // namespace

class TestWLog : public QObject {
    Q_OBJECT

    w_log* openLog()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_log"));
        auto* w = ref.as<w_log>();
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

    void listsNewestFirstWithRowNumbers()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        for (const char* icon : {"icons/candle.gif", "icons/logout.gif"}) {
            QFile f(tarvo::test::sourcePath(QStringLiteral("program/") + QLatin1String(icon)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(db.folder.writeFile(QLatin1String(icon), f.readAll()));
        }
        startup::loadLanguageTable();
        w_log* w = openLog();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("日志查询"));
        QCOMPARE(logColumn(*w->dw_list), QStringList({"删除送货单：BS0001", "新增送货单：BS0002", "用户登录"}));
        const QString number = w->dw_list->describe("c_row.expression").remove('"');
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(w->dw_list->dataStore().evaluate(number, r), QString::number(r));
        QCOMPARE(w->dw_list->describe("ndate.format").remove('"'), QStringLiteral("[shortdate] [time]"));
        QCOMPARE(w->dw_list->getItemString(1, "username"), QStringLiteral("李四"));
        // IID is read but not shown.
        QCOMPARE(w->dw_list->getItemString(1, "iid"), QStringLiteral("20240105110000"));
        QVERIFY(w->dw_list->cellRect(1, "iid").isEmpty());
        QCOMPARE(QStringList({heading(*w->dw_list, "ndate_t"), heading(*w->dw_list, "username_t"),
                              heading(*w->dw_list, "log_t")}),
                 QStringList({"时间", "操作员", "日志"}));
        // The picture of the window, for looking at.
        w->show();
        QCoreApplication::processEvents();
        w->grab().save(QDir::temp().filePath("w_log.png"));
    }

    void emptyLogDoesNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        QCOMPARE(w->dw_list->rowCount(), 0);
        for (const char* e : {"ue_First", "ue_Prev", "ue_Next", "ue_End", "ue_Del"})
            QVERIFY(frame::relayToWindow(QString::fromLatin1(e)));
        w->dw_list->triggerEvent("doubleclicked", {0, 0, 0, ""});
        QVERIFY(dialogs.messages().shown().isEmpty());
        QVERIFY(!clienttest::openWindow<w_showlog>("w_showlog"));
        QCOMPARE(rt::runtimeErrorCount(), 0);

        // Printing previews an empty list on "A4".
        int previewRows = -1;
        clienttest::whenModal([&] {
            if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
                previewRows = p->dw_print->store().rowCount();
                rt::close(p);
            }
        });
        gs_paper = "Letter";
        QVERIFY(frame::relayToWindow("ue_Print"));
        QCOMPARE(previewRows, 0);
        QCOMPARE(gs_paper, QStringLiteral("A4"));
    }

    void printShowsRowsInListOrder()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        startup::loadLanguageTable();
        w_log* w = openLog();
        QVERIFY(w);
        QStringList shown;
        clienttest::whenModal([&] {
            if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
                for (int r = 1; r <= p->dw_print->store().rowCount(); ++r)
                    shown << p->dw_print->store().getItemString(r, "log");
                rt::close(p);
            }
        });
        QVERIFY(frame::relayToWindow("UE_PRINT"));
        QCOMPARE(shown, logColumn(*w->dw_list));
    }

    void navigation_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("row");
        QTest::newRow("previous on the first row stays") << 1 << "ue_Prev" << 1;
        QTest::newRow("next on the last row stays") << 3 << "ue_Next" << 3;
        QTest::newRow("next") << 1 << "ue_Next" << 2;
        QTest::newRow("previous") << 3 << "ue_Prev" << 2;
        QTest::newRow("first") << 3 << "ue_First" << 1;
        QTest::newRow("last") << 1 << "ue_End" << 3;
        QTest::newRow("first on the first row") << 1 << "ue_first" << 1;
    }
    void navigation()
    {
        QFETCH(int, start);
        QFETCH(QString, event);
        QFETCH(int, row);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        w->dw_list->setRow(start);
        QVERIFY(frame::relayToWindow(event));
        QCOMPARE(w->dw_list->getRow(), row);
        QCOMPARE(selectedRows(*w->dw_list), QList<int>{row});
        QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(w->fu_seek(7), 1); // any other flag leaves the row
        QCOMPARE(w->dw_list->getRow(), row);
    }

    void onlyTheCurrentRowIsHighlighted()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        startup::loadLanguageTable();
        w_log* w = openLog();
        QVERIFY(w);
        w->dw_list->selectRow(0, true); // every row, as a stray script might
        w->dw_list->setRow(2);
        QCOMPARE(selectedRows(*w->dw_list), QList<int>{2});
        w->dw_list->setRow(3);
        QCOMPARE(selectedRows(*w->dw_list), QList<int>{3});
        w->dw_list->triggerEvent("rowfocuschanged", {0}); // no current row: nothing changes
        QCOMPARE(selectedRows(*w->dw_list), QList<int>{3});
    }

    void deleteEntry_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("listAfter");
        QTest::addColumn<int>("tableAfter");
        const QStringList all{"删除送货单：BS0001", "新增送货单：BS0002", "用户登录"};
        QTest::newRow("no keeps the entry") << 2 << false << QStringList{kAsk} << all << 3;
        QTest::newRow("yes removes it") << 1 << false << QStringList{kAsk}
                                        << QStringList{"删除送货单：BS0001", "用户登录"} << 2;
        QTest::newRow("failed keeps the row") << 1 << true << QStringList{kAsk, kFailed} << all << 3;
    }
    void deleteEntry()
    {
        QFETCH(int, answer);
        QFETCH(bool, failing);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, listAfter);
        QFETCH(int, tableAfter);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        if (failing)
            QVERIFY(
                tarvo::test::refuseChanges(rt::sqlca(), "log_busy", "BEFORE DELETE ON T_Sys_Log", "database is locked")
                && rt::sqlca().commit() == 0);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        // Written after the opening: the list does not read it.
        QVERIFY(addLog(db, "20240105120000", "2024-01-05 12:00:00", "王五", "用户退出"));
        w->dw_list->setRow(2);
        dialogs.messages().answer(answer);
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(dialogs.messages().texts(), messages);
        const auto& ask = dialogs.messages().shown().at(0);
        QCOMPARE(ask.title, gs_msgtitle);
        QCOMPARE(ask.icon, QStringLiteral("question"));
        QCOMPARE(ask.buttons, QStringLiteral("yesno"));
        if (failing) {
            QCOMPARE(dialogs.messages().shown().at(1).icon, QStringLiteral("information"));
            QCOMPARE(dialogs.messages().shown().at(1).buttons, QStringLiteral("ok"));
            QCOMPARE(dialogs.messages().shown().at(1).title, gs_msgtitle);
        }
        QCOMPARE(logColumn(*w->dw_list), listAfter);
        QCOMPARE(logCount(db), tableAfter + 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Sys_Log WHERE IID = '20240105100000'").toLong(),
                 answer == 1 && !failing ? 0 : 1);
        // The row numbers follow the rows that moved up.
        const QString number = w->dw_list->describe("c_row.expression").remove('"');
        QCOMPARE(w->dw_list->dataStore().evaluate(number, w->dw_list->rowCount()),
                 QString::number(w->dw_list->rowCount()));
        QCOMPARE(selectedRows(*w->dw_list), QList<int>{w->dw_list->getRow()});
        QVERIFY(!rt::sqlca().inUnitOfWork());
    }

    // Entries of one second share their IID: the list shows them newest
    // first, and a delete removes the entry of its row alone.
    void deleteOneEntryOfASecond_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the newest") << 1 << QStringList{"第2条", "第1条"};
        QTest::newRow("between") << 2 << QStringList{"第3条", "第1条"};
        QTest::newRow("the oldest") << 3 << QStringList{"第3条", "第2条"};
    }
    void deleteOneEntryOfASecond()
    {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        Installation db;
        QVERIFY(db.ok);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(addLog(db, "20240105100000", "2024-01-05 10:00:00", "张三", QStringLiteral("第%1条").arg(i)));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        QCOMPARE(logColumn(*w->dw_list), (QStringList{"第3条", "第2条", "第1条"}));
        w->dw_list->setRow(row);
        dialogs.messages().answer(1);
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(dialogs.messages().texts(), QStringList{kAsk});
        QCOMPARE(logColumn(*w->dw_list), left);
        QCOMPARE(logCount(db), 2);
        for (const QString& text : left)
            QCOMPARE(db.value("SELECT COUNT(*) FROM T_Sys_Log WHERE Log = ?", {rt::Value(text)}).toLong(), 1);
    }

    // Deleting the last row moves the highlight with the current row.
    void deleteLastRowKeepsOneHighlight()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        QVERIFY(frame::relayToWindow("ue_End"));
        w->ue_del();
        QCOMPARE(logColumn(*w->dw_list), QStringList({"删除送货单：BS0001", "新增送货单：BS0002"}));
        QCOMPARE(w->dw_list->getRow(), 2);
        QCOMPARE(selectedRows(*w->dw_list), QList<int>{2});
    }

    void deleteWithoutCurrentRowAsksNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        w->ue_del();
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void doubleClickShowsTheWholeText()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        const QString longText = QString(240, QChar(u'长')) + "末尾";
        QVERIFY(addLog(db, "20240105120000", "2024-01-05 12:00:00", "王五", longText));
        startup::loadLanguageTable();
        w_log* w = openLog();
        QVERIFY(w);
        QString shown, title, button;
        bool readOnly = false;
        bool modal = false;
        clienttest::whenModal([&] {
            if (auto* s = clienttest::openWindow<w_showlog>("w_showlog")) {
                shown = s->mle_1->text();
                title = s->title();
                button = s->cb_close->text();
                readOnly = s->mle_1->isReadOnly();
                modal = s->isModal();
                s->cb_close->triggerClicked();
            }
        });
        w->dw_list->triggerEvent("doubleclicked", {10, 10, 1, "log"});
        QCOMPARE(shown, longText);
        QCOMPARE(title, QStringLiteral("日志查看"));
        QCOMPARE(button, QStringLiteral("关闭(&C)"));
        QVERIFY(readOnly);
        QVERIFY(modal);
        QVERIFY(!clienttest::openWindow<w_showlog>("w_showlog"));
    }

    void translatedCaptions_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("toolbar");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("english") << "3"
                                 << "Operation Log"
                                 << QStringList{"Delete Entry", "First", "Previous", "Next", "Last", "Print", "Exit"}
                                 << QStringList{"Time", "Operator", "Log"};
        QTest::newRow("traditional") << "2"
                                     << "日誌查詢"
                                     << QStringList{"清除日誌", "首條", "上條", "下條", "末條", "打印", "退出"}
                                     << QStringList{"時間", "操作員", "日誌"};
    }
    void translatedCaptions()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QStringList, toolbar);
        QFETCH(QStringList, headings);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addThree(db));
        gv_lang = lang;
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_log* w = openLog();
        QVERIFY(w);
        QCOMPARE(w->title(), title);
        QStringList texts;
        for (QAction* a : w->menu->toolbar()->actions())
            texts << a->text();
        QCOMPARE(texts, toolbar);
        QCOMPARE(w->menu->menuAction("m_首条")->text(), toolbar.at(1));
        QCOMPARE(QStringList({heading(*w->dw_list, "ndate_t"), heading(*w->dw_list, "username_t"),
                              heading(*w->dw_list, "log_t")}),
                 headings);
        // The delete messages and the entry dialog stay as written.
        dialogs.messages().answer(2);
        frame::relayToWindow("ue_Del");
        QCOMPARE(dialogs.messages().texts(), QStringList{kAsk});
        QString showTitle;
        clienttest::whenModal([&] {
            if (auto* s = clienttest::openWindow<w_showlog>("w_showlog")) {
                showTitle = s->title() + "|" + s->cb_close->text();
                rt::close(s);
            }
        });
        w->dw_list->triggerEvent("doubleclicked", {10, 10, 1, "log"});
        QCOMPARE(showTitle, QStringLiteral("日志查看|关闭(&C)"));
        gv_lang = "1";
    }

    // Whenever the list becomes the active window, the toolbar acts on it.
    void activationMakesItTheMenuTarget()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        rt::WindowRef ref = rt::open(QStringLiteral("w_log"));
        QVERIFY(ref.as<w_log>());
        gv_window.clear();
        QEvent activation(QEvent::WindowActivate);
        QCoreApplication::sendEvent(ref.get(), &activation);
        QVERIFY(gv_window == ref);
    }

    void toolbarItemsInOrderWithPictures()
    {
        Installation db;
        QVERIFY(db.ok);
        for (const char* icon : {"icons/candle.gif", "icons/logout.gif"}) {
            QFile f(tarvo::test::sourcePath(QStringLiteral("program/") + QLatin1String(icon)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(db.folder.writeFile(QLatin1String(icon), f.readAll()));
        }
        startup::loadLanguageTable();
        w_log* w = openLog();
        QVERIFY(w);
        QStringList texts;
        for (QAction* a : w->menu->toolbar()->actions()) {
            texts << a->text();
            QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
            QVERIFY(a->isEnabled());
        }
        QCOMPARE(texts, m_log::captions());
        for (const QString& name : m_log::itemNames())
            QVERIFY(!w->menu->menuAction(name)->isVisible());
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_w_log.moc"
