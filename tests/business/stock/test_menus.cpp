/*
 * Compares the item tables of three toolbar menus with literal text, and checks that clicks in two
 * of them reach the window held in gv_window. The probe windows do no work: each event adds a word
 * to g_calls, so the order of the clicks can be read back as one string. A click looks up
 * gv_window at that moment, so a test opens a window, stores it there and only then clicks. The
 * call list, gv_window and the print flag are globals, which init() resets before each test.
 */
#include "business/menus/m_store.h"
#include "business/menus/m_supp.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "frame/menu_relay.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"

namespace {

// Shared by all probe windows, so calls from two windows would run together unless the list is
// cleared between them.
QStringList g_calls;

// A module window that declares every event of the three menus, or all but
// ue_price, as the movement query does.
class w_probe : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_probe, frame::ListNav<rt::MainWindow>)
public:
    // The four browsing events aren't in the probe's own table; they come in through ListNav,
    // which calls this with 1 for first, 2 for previous, 3 for next and 4 for last.
    int fu_seek(int li_flag) override
    {
        g_calls << QStringLiteral("seek %1").arg(li_flag);
        return 1;
    }
    void ue_add() { g_calls << "add"; }
    void ue_edit() { g_calls << "edit"; }
    void ue_del() { g_calls << "del"; }
    void ue_import() { g_calls << "import"; }
    // Records the flag as it stands while the event runs, so a menu that changed it only for the
    // call would be noticed too.
    void ue_print() { g_calls << QStringLiteral("print %1").arg(gi_isprintbig); }
    void ue_refresh() { g_calls << "refresh"; }
    void ue_export() { g_calls << "export"; }
    // The target of ue_Close. It only records the call and doesn't pass it on to the base class.
    void close() override { g_calls << "close"; }
};
const rt::EventTable<w_probe>& w_probe::userEvents()
{
    // The names are in lower case while the menus send ue_Add or ue_Print, so the relay test also
    // depends on events being found without regard to case.
    static const rt::EventTable<w_probe> t{{"ue_add", &w_probe::ue_add},      {"ue_edit", &w_probe::ue_edit},
                                           {"ue_del", &w_probe::ue_del},      {"ue_import", &w_probe::ue_import},
                                           {"ue_print", &w_probe::ue_print},  {"ue_refresh", &w_probe::ue_refresh},
                                           {"ue_export", &w_probe::ue_export}};
    return t;
}

// Adds the one event that w_probe lacks; the others are still found through the base named in
// RT_USER_EVENTS.
class w_pricer : public w_probe {
    Q_OBJECT
    RT_USER_EVENTS(w_pricer, w_probe)
public:
    void ue_price() { g_calls << "price"; }
};
const rt::EventTable<w_pricer>& w_pricer::userEvents()
{
    static const rt::EventTable<w_pricer> t{{"ue_price", &w_pricer::ue_price}};
    return t;
}

// One line per item in the menu's order, so a moved item fails the comparison just like a changed
// field. An empty picture shows as two commas in a row.
QString describe(const rt::Menu& m)
{
    QStringList out;
    for (const rt::MenuItem& i : m.items())
        out << QStringList{i.name, i.text, i.toolbarPicture, i.menuPicture, i.event, i.visible ? "shown" : "hidden"}
                   .join(',');
    return out.join('\n');
}

} // namespace

class TestMenus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init()
    {
        g_calls.clear();
        gv_window.clear();
        // A value the relay test can recognise: it must appear in the print event and still be
        // there after all clicks.
        gi_isprintbig = 5;
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    void tables_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("items");
        // Every item is expected hidden, the state of a menu that has just been built and has no
        // window yet.
        QTest::newRow("m_supp") << "m_supp"
                                << "m_新增,新增,icons\\add.gif,icons\\add.gif,ue_Add,hidden\n"
                                   "m_修改,修改,icons\\edit.gif,icons\\edit.gif,ue_Edit,hidden\n"
                                   "m_删除,删除,icons\\candle.gif,icons\\candle.gif,ue_Del,hidden\n"
                                   "m_导入,导入,custom043!,,ue_Import,hidden\n"
                                   "m_打印,打印,print!,Print!,ue_Print,hidden\n"
                                   "m_退出,退出,icons\\logout.gif,icons\\logout.gif,ue_Close,hidden";
        QTest::newRow("m_tool") << "m_tool"
                                << "m_新增,新增,icons\\add.gif,icons\\add.gif,ue_Add,hidden\n"
                                   "m_修改,修改,icons\\edit.gif,icons\\edit.gif,ue_Edit,hidden\n"
                                   "m_删除,删除,icons\\candle.gif,icons\\candle.gif,ue_Del,hidden\n"
                                   "m_打印,打印,print!,Print!,ue_Print,hidden\n"
                                   "m_退出,退出,icons\\logout.gif,icons\\logout.gif,ue_Close,hidden";
        // The texts are compared literally, so the forward slash in the first picture, the add.gif
        // beside it and the name m_0 for 调价 are all part of what is expected.
        QTest::newRow("m_store") << "m_store"
                                 << "m_刷新,刷新,icons/refresh.gif,icons\\add.gif,ue_Refresh,hidden\n"
                                    "m_打印,打印,print!,,ue_Print,hidden\n"
                                    "m_0,调价,DosEdit5!,,ue_Price,hidden\n"
                                    "m_删除,删除,custom080!,,ue_Del,hidden\n"
                                    "m_首条,首条,vcrfirst!,,ue_First,hidden\n"
                                    "m_上条,上条,vcrprior!,,ue_Prev,hidden\n"
                                    "m_下条,下条,vcrnext!,,ue_Next,hidden\n"
                                    "m_末条,末条,vcrlast!,,ue_End,hidden\n"
                                    "m_导出,导出,custom043!,,ue_Export,hidden\n"
                                    "m_退出,退出,icons\\logout.gif,icons\\logout.gif,ue_Close,hidden";
    }
    void tables()
    {
        QFETCH(QString, menu);
        QFETCH(QString, items);
        std::unique_ptr<rt::Menu> m;
        if (menu == "m_supp")
            m = std::make_unique<m_supp>();
        else if (menu == "m_tool")
            m = std::make_unique<m_tool>();
        else
            m = std::make_unique<m_store>();
        QCOMPARE(m->className(), menu);
        QCOMPARE(describe(*m), items);
    }

    // Every item reaches its event on gv_window; the movement query, which
    // lacks ue_price, ignores 调价 quietly; print leaves the print flag.
    void relay_data()
    {
        QTest::addColumn<bool>("pricer");
        QTest::addColumn<QString>("calls");
        // The order is that of the items in m_store, since the test clicks them from first to
        // last.
        QTest::newRow("stock query") << true << "refresh|print 5|price|del|seek 1|seek 2|seek 3|seek 4|export|close";
        QTest::newRow("movement query") << false << "refresh|print 5|del|seek 1|seek 2|seek 3|seek 4|export|close";
    }
    void relay()
    {
        QFETCH(bool, pricer);
        QFETCH(QString, calls);
        m_store menu;
        // No window yet: nothing happens.
        for (const rt::MenuItem& i : menu.items())
            menu.click(i.name);
        QVERIFY(g_calls.isEmpty());
        // Both kinds of window get the same clicks. Only w_pricer knows ue_price, so "price" is
        // missing from the other row and the clicks after it must still arrive.
        w_probe* w = pricer ? new w_pricer : new w_probe;
        rt::open(w);
        gv_window = w;
        // The items are clicked by name while still hidden, so a click doesn't depend on an item
        // being shown.
        for (const rt::MenuItem& i : menu.items())
            menu.click(i.name);
        QCOMPARE(g_calls.join('|'), calls);
        QCOMPARE(gi_isprintbig, qint16(5));
        // Cleared so that the supplier menu's calls are compared alone.
        g_calls.clear();
        // 退出 closed the window; the supplier menu reaches the next one.
        auto* next = new w_probe;
        rt::open(next);
        // From here on clicks go to the second window, although the first was never taken out of
        // the menu: the menus hold no window of their own.
        gv_window = next;
        m_supp supp;
        for (const rt::MenuItem& i : supp.items())
            supp.click(i.name);
        QCOMPARE(g_calls.join('|'), QStringLiteral("add|edit|del|import|print 5|close"));
    }
};

QTEST_MAIN(TestMenus)
#include "test_menus.moc"
