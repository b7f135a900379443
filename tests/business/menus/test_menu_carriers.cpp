// Which windows carry each toolbar menu, and what a person sees on each of
// them: the table kCarriers below is the one place where a menu's carrying
// classes, the events each class declares, and the buttons its open leaves
// in the three interface languages are written down.
//
// How a window relies on it: a carrying class that is not registered yet
// runs its row on a stand-in window that declares exactly the row's events
// (the buttons, the order of the events relayed in their mixed-case names,
// the print flags, the three languages). Once the class is registered, the
// same row opens the real window on the demo database instead: the window
// must carry the row's menu, declare every event of the row, show the row's
// buttons and menu-bar entries in every language, and make itself the
// menus' target when it is activated. A window's own change edits nothing
// here; a window that lacks an event, shows other buttons or carries
// another menu fails its row. A menu that a window carries but no row
// names fails as well, and so does a registered menu without a row.

#include "business/menus/item_table_menu.h"
#include "client/globals.h"
#include "client/startup.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/session.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/menu.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace {

struct Carrier {
    const char* menu;
    const char* windows; // carrying classes, blank-separated, alike in all that follows
    const char* parm;    // the real window's open parameter; nullptr: none
    const char* events;  // the user events each class declares that the menu may reach, small letters
    const char* dead;    // the menu's items whose event the class does not declare
    const char* zh;      // the buttons once the window has opened, in the simplified interface
    const char* ft;      // ... traditional
    const char* en;      // ... English
    const char* menuBar; // entries on the menu bar ("" none): one text for all three languages, or
                         // "simplified;traditional;English"
};

// clang-format off
const Carrier kCarriers[] = {
    // Sales invoices.
    {"m_xs_fp", "w_xs_fp", nullptr,
     "ue_refresh ue_first ue_prev ue_next ue_end ue_print ue_close ue_export ue_new", "",
     "开票|首条|上条|下条|末条|导出|打印|退出",
     "開票|首條|上條|下條|末條|導出|打印|退出",
     "Invoice|First|Previous|Next|Last|Export|Print|Exit", ""},
    // Sales orders.
    {"m_bill_dd_list", "w_bill_dd_list", nullptr,
     "ue_new ue_find ue_print ue_del ue_edit ue_refresh ue_close ue_first ue_prev ue_next ue_end ue_mprint ue_export "
     "ue_sj ue_ok", "",
     "新增|修改|删除|刷新|查找|完成|打印|打印繁体|首张|上张|下张|末张|导出|单据设计|退出",
     "新增|修改|刪除|刷新|查找|完成|打印|打印繁體|首張|上張|下張|末張|導出|單據設計|退出",
     "Add|Edit|Delete|Refresh|Find|Complete|Print|Print Traditional|First|Previous|Next|Last|Export|Templates|Exit", ""},
    {"m_bill_dd", "w_bill_dd_edit", "",
     "ue_new ue_del ue_save ue_addrow ue_delrow ue_find ue_first ue_prev ue_next ue_end ue_set ue_close", "m_修改",
     "新增|修改|删除|保存|增行|减行|查找|首张|上张|下张|末张|设置|退出",
     "新增|修改|刪除|保存|增行|減行|查找|首張|上張|下張|末張|設置|退出",
     "Add|Edit|Delete|Save|Add Line|Remove Line|Find|First|Previous|Next|Last|Settings|Exit", ""},
    // No window carries the spare editor menus: they run on a stand-in
    // ("-") that declares the editors' eight events; their buttons keep
    // their own texts in every language.
    {"m_bill_dd_edit", "-", nullptr,
     "ue_new ue_del ue_save ue_first ue_prev ue_next ue_end ue_close", "",
     "新增|删除|保存|首张|上张|下张|末张|退出",
     "新增|删除|保存|首张|上张|下张|末张|退出",
     "新增|删除|保存|首张|上张|下张|末张|退出", ""},
    {"m_bill_bj_edit", "-", nullptr,
     "ue_new ue_del ue_save ue_first ue_prev ue_next ue_end ue_close", "",
     "新增|删除|保存|首张|上张|下张|末张|退出",
     "新增|删除|保存|首张|上张|下张|末张|退出",
     "新增|删除|保存|首张|上张|下张|末张|退出", ""},
    // Quotations: the list translates its captions as it opens.
    {"m_bill_bj_list", "w_bill_bj_list", nullptr,
     "ue_print ue_del ue_refresh ue_close ue_first ue_prev ue_next ue_end ue_new ue_view ue_sj", "",
     "新增|删除|打印|查看|首条|上条|下条|末条|单据设计|退出",
     "新增|刪除|打印|查看|首條|上條|下條|末條|單據設計|退出",
     "Add|Delete|Print|View|First|Previous|Next|Last|Templates|Exit", ""},
    {"m_bill_in_edit", "w_bill_bj_edit", "0",
     "ue_new ue_save ue_del ue_print ue_first ue_prev ue_next ue_end ue_close", "m_设置",
     "新增|删除|保存|首条|上条|下条|末条|设置|退出",
     "新增|刪除|保存|首條|上條|下條|末條|設置|退出",
     "Add|Delete|Save|First|Previous|Next|Last|Settings|Exit", ""},
    // Courier waybills: the window keeps its captions as created.
    {"m_bill_exp", "w_bill_exp", "0",
     "ue_new ue_print ue_refresh ue_close ue_prev ue_save ue_sign ue_sj ue_rename ue_del ue_sjr", "",
     "保存|打印|收件人|新增模板|删除模板|设计模板|命名模板|退出",
     "保存|打印|收件人|新增模板|删除模板|设计模板|命名模板|退出",
     "保存|打印|收件人|新增模板|删除模板|设计模板|命名模板|退出", "收件人"},
    {"m_bill_exp_list", "w_bill_exp_list", nullptr,
     "ue_new ue_edit ue_del ue_print ue_first ue_prev ue_next ue_end ue_close ue_refresh ue_view ue_sj ue_sk", "",
     "新增|修改|删除|打印|首条|上条|下条|末条|退出",
     "新增|修改|刪除|打印|首條|上條|下條|末條|退出",
     "Add|Edit|Delete|Print|First|Previous|Next|Last|Exit", ""},
    // Purchases.
    {"m_bill_in_list", "w_bill_in_list", nullptr,
     "ue_print ue_del ue_refresh ue_close ue_first ue_prev ue_next ue_end ue_new ue_view ue_sj ue_sk", "",
     "新增|删除|打印|查看|付款|首条|上条|下条|末条|单据设计|退出",
     "新增|刪除|打印|查看|付款|首條|上條|下條|末條|單據設計|退出",
     "Add|Delete|Print|View|Payment|First|Previous|Next|Last|Templates|Exit", ""},
    {"m_bill_in_edit", "w_bill_in_edit", "0",
     "ue_new ue_save ue_del ue_print ue_first ue_prev ue_next ue_end ue_close ue_set", "",
     "新增|删除|保存|首条|上条|下条|末条|设置|退出",
     "新增|刪除|保存|首條|上條|下條|末條|設置|退出",
     "Add|Delete|Save|First|Previous|Next|Last|Settings|Exit", ""},
    // Stock documents.
    {"m_bill_db_list", "w_bill_db_list", nullptr,
     "ue_print ue_del ue_refresh ue_close ue_first ue_prev ue_next ue_end ue_new ue_view", "",
     "新增|删除|打印|查看|首条|上条|下条|末条|退出",
     "新增|刪除|打印|查看|首條|上條|下條|末條|退出",
     "Add|Delete|Print|View|First|Previous|Next|Last|Exit", ""},
    {"m_bill_sy_list", "w_bill_sy_list w_bill_pd_list", nullptr,
     "ue_print ue_del ue_refresh ue_close ue_first ue_prev ue_next ue_end ue_new ue_view", "",
     "新增|删除|打印|查看|首条|上条|下条|末条|退出",
     "新增|刪除|打印|查看|首條|上條|下條|末條|退出",
     "Add|Delete|Print|View|First|Previous|Next|Last|Exit", ""},
    {"m_bill_db_edit", "w_bill_db_edit w_bill_sy_edit w_bill_pd_edit", "0",
     "ue_new ue_save ue_del ue_print ue_first ue_prev ue_next ue_end ue_close", "",
     "新增|删除|保存|首条|上条|下条|末条|退出",
     "新增|刪除|保存|首條|上條|下條|末條|退出",
     "Add|Delete|Save|First|Previous|Next|Last|Exit", ""},
    // Reports: those built on the report frame translate, the receivables
    // and payables windows keep the captions as created.
    {"m_rpt",
     "w_rpt_rb w_rpt_jb w_rpt_nb w_rpt_car w_rpt_fhqd w_rpt_khrb w_rpt_khyb w_rpt_khjb w_rpt_khnb w_rpt_spjb "
     "w_rpt_spnb w_rpt_ywy w_rpt_yb w_rpt_spyb w_rpt_spxs w_rpt_sprb w_rpt_crhzb", nullptr,
     "ue_refresh ue_first ue_prev ue_next ue_end ue_export ue_print ue_close", "",
     "刷新|首条|上条|下条|末条|导出|打印|退出",
     "刷新|首條|上條|下條|末條|導出|打印|退出",
     "Refresh|First|Previous|Next|Last|Export|Print|Exit", ""},
    {"m_rpt", "w_rpt_yszk w_rpt_yfzk", nullptr,
     "ue_refresh ue_first ue_prev ue_next ue_end ue_print ue_close ue_export", "",
     "刷新|首条|上条|下条|末条|导出|打印|退出",
     "刷新|首条|上条|下条|末条|导出|打印|退出",
     "刷新|首条|上条|下条|末条|导出|打印|退出", ""},
    {"m_rpt_dzd", "w_rpt_dzd", nullptr,
     "ue_refresh ue_first ue_prev ue_next ue_end ue_export ue_print ue_close ue_check ue_sj", "",
     "刷新|首条|上条|下条|末条|设计|导出|打印|退出",
     "刷新|首條|上條|下條|末條|設計|導出|打印|退出",
     "Refresh|First|Previous|Next|Last|Design|Export|Print|Exit", ""},
    {"m_rpt_in_dzd", "w_rpt_in_dzd", nullptr,
     "ue_refresh ue_first ue_prev ue_next ue_end ue_export ue_print ue_close ue_check ue_sj", "",
     "刷新|首条|上条|下条|末条|设计|导出|打印|退出",
     "刷新|首條|上條|下條|末條|設計|導出|打印|退出",
     "Refresh|First|Previous|Next|Last|Design|Export|Print|Exit", ""},
    // Templates and column settings.
    {"m_djsj", "w_djsj", nullptr,
     "ue_add ue_save ue_edit ue_del ue_rename ue_copy ue_setdefault ue_close", "",
     "新增|保存|修改|删除|重命名|复制|设为默认|退出",
     "新增|保存|修改|刪除|重命名|複製|设为默认|退出",
     "Add|Save|Edit|Delete|Rename|Copy|设为默认|Exit", ""},
    {"m_bill_set", "w_bill_set", "OUT",
     "ue_save ue_up ue_down ue_exp ue_close", "",
     "保存|向上移动|向下移动|表达式|退出",
     "保存|向上移動|向下移動|表達式|退出",
     "Save|Move up|Move down|Expression|Exit", ""},
    {"m_bill_pjdy", "w_bill_pjdy", nullptr,
     "ue_refresh ue_print ue_sj ue_first ue_prev ue_next ue_end ue_close", "",
     "刷新|打印|设计|首条|上条|下条|末条|退出",
     "刷新|打印|設計|首條|上條|下條|末條|退出",
     "Refresh|Print|Design|First|Previous|Next|Last|Exit", ""},
    // Master data.
    {"m_product", "w_product", nullptr,
     "ue_add ue_edit ue_del ue_delall ue_import ue_export ue_print ue_barcodeprint ue_close", "",
     "新增|修改|删除|全部删除|导入|导出|打印|条码打印|退出",
     "新增|修改|刪除|全部删除|導入|導出|打印|条码打印|退出",
     "Add|Edit|Delete|全部删除|Import|Export|Print|条码打印|Exit", "条码打印"},
    {"m_cust", "w_cust", nullptr,
     "ue_add ue_edit ue_del ue_delall ue_import ue_export ue_print ue_set ue_close ue_refresh", "",
     "新增|修改|删除|全部删除|导入|导出|打印|设置|退出",
     "新增|修改|刪除|全部删除|導入|導出|打印|設置|退出",
     "Add|Edit|Delete|全部删除|Import|Export|Print|Settings|Exit", ""},
    {"m_supp", "w_supp", nullptr,
     "ue_add ue_edit ue_del ue_close ue_refresh ue_print ue_import", "",
     "新增|修改|删除|导入|打印|退出",
     "新增|修改|刪除|導入|打印|退出",
     "Add|Edit|Delete|Import|Print|Exit", ""},
    {"m_tool", "w_sale", nullptr,
     "ue_add ue_edit ue_del ue_close ue_refresh ue_print", "",
     "新增|修改|删除|打印|退出",
     "新增|修改|刪除|打印|退出",
     "Add|Edit|Delete|Print|Exit", ""},
    {"m_store", "w_store", nullptr,
     "ue_refresh ue_print ue_price ue_del ue_first ue_prev ue_next ue_end ue_export ue_close", "",
     "刷新|打印|调价|删除|首条|上条|下条|末条|导出|退出",
     "刷新|打印|调价|删除|首條|上條|下條|末條|导出|退出",
     "Refresh|Print|调价|删除|First|Previous|Next|Last|导出|Exit", ""},
    {"m_store", "w_store_acc", nullptr,
     "ue_print ue_del ue_refresh ue_close ue_first ue_prev ue_next ue_end ue_export", "m_0",
     "刷新|打印|调价|删除|首条|上条|下条|末条|导出|退出",
     "刷新|打印|调价|删除|首條|上條|下條|末條|導出|退出",
     "Refresh|Print|调价|删除|First|Previous|Next|Last|Export|Exit", ""},
    // The users, roles, dictionary and SMS template lists, the operation log.
    {"m_user", "w_user w_role w_dict w_msgmode", nullptr,
     "ue_add ue_edit ue_del ue_print ue_close", "",
     "新增|修改|删除|打印|退出",
     "新增|修改|刪除|打印|退出",
     "Add|Edit|Delete|Print|Exit", ""},
    // The dictionary's and the SMS templates' own menus, which no window
    // carries (theirs is m_user), so none translates them.
    {"m_dict", "-", nullptr, "ue_add ue_edit ue_del ue_print ue_close", "",
     "新增|修改|删除|打印|退出", "新增|修改|删除|打印|退出", "新增|修改|删除|打印|退出", ""},
    {"m_msgmode", "-", nullptr, "ue_add ue_edit ue_del ue_print ue_close", "",
     "新增|修改|删除|打印|退出", "新增|修改|删除|打印|退出", "新增|修改|删除|打印|退出", ""},
    {"m_log", "w_log", nullptr, "ue_del ue_first ue_prev ue_next ue_end ue_print ue_close", "",
     "清除日志|首条|上条|下条|末条|打印|退出",
     "清除日誌|首條|上條|下條|末條|打印|退出",
     "Delete Entry|First|Previous|Next|Last|Print|Exit", ""},
    // Delivery notes, current accounts, the till.
    {"m_bill", "w_bill_edit", "",
     "ue_new ue_del ue_save ue_addrow ue_delrow ue_dd ue_copy ue_find ue_print ue_first ue_prev ue_next ue_end ue_set "
     "ue_import ue_close", "m_修改 m_批量打印 m_签回",
     "新增|删除|保存|增行|减行|订单|复制|查找|首张|上张|下张|末张|设置|导入|退出",
     "新增|刪除|保存|增行|減行|訂單|复制|查找|首張|上張|下張|末張|設置|导入|退出",
     "Add|Delete|Save|Add Line|Remove Line|Orders|复制|Find|First|Previous|Next|Last|Settings|导入|Exit", ""},
    {"m_bill_list", "w_bill_list", nullptr,
     "ue_new ue_edit ue_del ue_refresh ue_find ue_print ue_mprint ue_cancel ue_first ue_prev ue_next ue_end ue_status "
     "ue_check ue_uncheck ue_sk ue_export ue_exp ue_copy ue_import ue_close", "m_0 m_增行 m_减行",
     "新增|修改|删除|刷新|查找|打印|批量打印|作废|首张|上张|下张|末张|发货|审核|反审核|收款|导出|快递单|退出",
     "新增|修改|刪除|刷新|查找|打印|批量打印|作废|首張|上張|下張|末張|發貨|審核|反審核|收款|導出|快遞單|退出",
     "Add|Edit|Delete|Refresh|Find|Print|Batch Print|作废|First|Previous|Next|Last|Dispatch|Approve|Unapprove|Receipt|"
     "Export|Waybill|Exit", ""},
    {"m_bill_wlz", "w_bill_wlz", nullptr,
     "ue_refresh ue_view ue_sk ue_print ue_first ue_prev ue_next ue_end ue_sj ue_close", "",
     "刷新|查看|收款|打印|首条|上条|下条|末条|设计|退出",
     "刷新|查看|收款|打印|首條|上條|下條|末條|设计|退出",
     "Refresh|View|Receipt|Print|First|Previous|Next|Last|设计|Exit", ""},
    {"m_bill_in_wlz", "w_bill_in_wlz", nullptr,
     "ue_refresh ue_view ue_pay ue_first ue_prev ue_next ue_end ue_close", "",
     "刷新|查看|付款|首条|上条|下条|末条|退出",
     "刷新|查看|付款|首條|上條|下條|末條|退出",
     "Refresh|View|Payment|First|Previous|Next|Last|Exit", ""},
    {"m_pos", "w_pos", nullptr,
     "ue_printset ue_tmdy ue_ghsyy ue_xgmm ue_js ue_gsl ue_dpzk ue_zdzk ue_zp ue_del ue_delall ue_gd ue_qd ue_hysk "
     "ue_cdxp ue_hyjf ue_hycz ue_hyczcx ue_xjhy ue_hyhk ue_spxx ue_kccx ue_djcx ue_yybb ue_exit", "",
     "", "", "", "系统设置|收银管理|会员管理|商品管理|营业查询|退出系统"},
};
// clang-format on

QStringList words(const char* text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); }

QStringList g_calls;

// A carrying class not registered yet: it declares exactly its row's
// events, notes each with the print flag as the event found it, makes
// itself the menus' target when activated, and closes on ue_close.
class w_standin : public rt::MainWindow {
    Q_OBJECT
public:
    explicit w_standin(const QStringList& events) : m_events(events) {}
    bool runUserEvent(const QString& lowerName, const QList<rt::Value>&, rt::Value& result) override
    {
        if (!m_events.contains(lowerName))
            return false;
        g_calls << QStringLiteral("%1 %2").arg(lowerName).arg(gi_isprintbig);
        if (lowerName == QLatin1String("ue_close"))
            rt::close(this);
        result = rt::Value(0);
        return true;
    }
    bool declaresUserEvent(const QString& lowerName) const override { return m_events.contains(lowerName); }
    void activate() override { gv_window = this; }

private:
    QStringList m_events;
};

// Every item with its own event, groups' items included, in menu order.
QList<const rt::MenuItem*> commands(const QList<rt::MenuItem>& items)
{
    QList<const rt::MenuItem*> out;
    for (const rt::MenuItem& i : items) {
        if (!i.event.isEmpty())
            out << &i;
        out << commands(i.items);
    }
    return out;
}

QString visibleTexts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out.join(u'|');
}

QString buttons(const rt::Menu& m) { return m.toolbar() ? visibleTexts(m.toolbar()->actions()) : QString(); }

QString menuBar(QMainWindow* w)
{
    return w->menuBar()->isVisibleTo(w) ? visibleTexts(w->menuBar()->actions()) : QString();
}

rt::Menu* menuOf(QObject* window, const QString& className)
{
    for (rt::Menu* m : window->findChildren<rt::Menu*>())
        if (m->className().compare(className, Qt::CaseInsensitive) == 0)
            return m;
    return nullptr;
}

bool registeredWindow(const QString& name)
{
    const rt::ClassEntry* e = rt::ClassRegistry::global().findClass(name);
    return e && e->kind == rt::ClassKind::Window;
}

const char* const kLanguages[] = {"1", "2", "3"};

// Whether window is the first carrier of the first row of its menu.
bool firstCarrier(int index, const QString& window)
{
    for (int i = 0; i < index; ++i)
        if (qstrcmp(kCarriers[i].menu, kCarriers[index].menu) == 0)
            return false;
    return words(kCarriers[index].windows).value(0) == window;
}

// A stand-in of that carrying class with the events of its row.
w_standin* standIn(const QString& window)
{
    for (const Carrier& c : kCarriers)
        if (words(c.windows).contains(window))
            return new w_standin(words(c.events));
    return nullptr;
}

} // namespace

class TestMenuCarriers : public QObject {
    Q_OBJECT
    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;

    void setLanguage(const QString& lang)
    {
        gv_lang = lang;
        startup::loadLanguageTable();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries());
        QVERIFY(stocktest::loadBizcore());
        m_folder = std::make_unique<tarvo::test::ProgramFolder>();
        for (const QFileInfo& f : QDir(tarvo::test::sourcePath("program/icons")).entryInfoList(QDir::Files)) {
            QFile in(f.filePath());
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(m_folder->writeFile("icons/" + f.fileName(), in.readAll()));
        }
        QVERIFY(tarvo::test::freshDatabase(m_folder->filePath("Database/Database.mdb"), true));
        clienttest::resetGlobals();
        gs_userid = gs_username = QStringLiteral("admin");
        gv_year = 2026;
        gv_month = 3;
        gv_systype = QStringLiteral("1");
    }
    void init()
    {
        g_calls.clear();
        gv_window.clear();
        gi_isprintbig = 5;
        setLanguage(QStringLiteral("1"));
    }
    void cleanup()
    {
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gv_window.clear();
    }
    void cleanupTestCase()
    {
        setLanguage(QStringLiteral("1"));
        rt::sqlca().disconnect();
    }

    // Every registered menu has a row, and every row's menu is registered.
    void everyMenuHasItsCarriers()
    {
        QStringList inTable;
        for (const Carrier& c : kCarriers)
            inTable << QString::fromUtf8(c.menu).toLower();
        for (const rt::ClassEntry* e : rt::ClassRegistry::global().classes(rt::ClassKind::Menu))
            QVERIFY2(inTable.contains(e->name.toLower()), qPrintable(e->name + " has no carrier row"));
        for (const QString& menu : inTable)
            QVERIFY2(rt::ClassRegistry::global().findClass(menu), qPrintable(menu + " is not registered"));
    }

    // Every registered window that builds a menu builds one that is
    // registered, and the table names that window as its carrier.
    void everyWindowsMenuIsRegistered()
    {
        tarvo::test::ScriptedDialogs dialogs;
        QStringList carried;
        for (const Carrier& c : kCarriers)
            for (const QString& w : words(c.windows))
                carried << QString::fromUtf8(c.menu).toLower() + u' ' + w.toLower();
        for (const rt::ClassEntry* e : rt::ClassRegistry::global().classes(rt::ClassKind::Window)) {
            std::unique_ptr<QObject> w(rt::ClassRegistry::global().create(e->name, rt::ClassKind::Window));
            for (rt::Menu* m : w->findChildren<rt::Menu*>()) {
                QVERIFY2(rt::ClassRegistry::global().findClass(m->className()),
                         qPrintable(e->name + " carries the unregistered menu " + m->className()));
                QVERIFY2(carried.contains(m->className().toLower() + u' ' + e->name.toLower()),
                         qPrintable(e->name + " carries " + m->className() + ", which no row gives it"));
            }
        }
    }

    // A click while gv_window names no window, a closed one or one without
    // the event; the events of mixed-case names; the print flags in turn;
    // 退出 closing the window that carries the clicked menu.
    void relay_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("target"); // a carrying class, or: none, closed, bare (declares nothing)
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<int>("after");
        QTest::newRow("no window") << "m_bill_dd_list"
                                   << "none"
                                   << "m_打印繁体|m_新增" << 5 << "" << 5;
        QTest::newRow("closed window") << "m_bill_dd_list"
                                       << "closed"
                                       << "m_打印繁体|m_新增" << 5 << "" << 5;
        QTest::newRow("unknown event") << "m_rpt_dzd"
                                       << "bare"
                                       << "m_设计|m_打印|m_退出" << 5 << "" << 5;
        QTest::newRow("unknown event of a view item") << "m_bill_bj_list"
                                                      << "bare"
                                                      << "m_查看" << 1 << "" << 0;
        QTest::newRow("rename") << "m_djsj"
                                << "w_djsj"
                                << "m_重命名" << 5 << "ue_rename 5" << 5;
        QTest::newRow("set default") << "m_djsj"
                                     << "w_djsj"
                                     << "m_设为默认" << 5 << "ue_setdefault 5" << 5;
        QTest::newRow("barcode labels") << "m_product"
                                        << "w_product"
                                        << "m_条码打印" << 5 << "ue_barcodeprint 5" << 5;
        QTest::newRow("order complete") << "m_bill_dd_list"
                                        << "w_bill_dd_list"
                                        << "m_完成" << 5 << "ue_ok 5" << 5;
        QTest::newRow("traditional, then simplified") << "m_bill_dd_list"
                                                      << "w_bill_dd_list"
                                                      << "m_打印繁体|m_打印" << 5 << "ue_print 1|ue_print 0" << 0;
        QTest::newRow("simplified, then traditional") << "m_bill_dd_list"
                                                      << "w_bill_dd_list"
                                                      << "m_打印|m_打印繁体" << 5 << "ue_print 0|ue_print 1" << 1;
        QTest::newRow("quotation view stores 0") << "m_bill_bj_list"
                                                 << "w_bill_bj_list"
                                                 << "m_查看" << 1 << "ue_view 0" << 0;
        QTest::newRow("waybill print keeps the flag") << "m_bill_exp"
                                                      << "w_bill_exp"
                                                      << "m_打印" << 1 << "ue_print 1" << 1;
        QTest::newRow("invoice print keeps the flag") << "m_xs_fp"
                                                      << "w_xs_fp"
                                                      << "m_打印" << 1 << "ue_print 1" << 1;
        QTest::newRow("report print keeps the flag") << "m_rpt"
                                                     << "w_rpt_rb"
                                                     << "m_打印" << 1 << "ue_print 1" << 1;
        QTest::newRow("stock print keeps the flag") << "m_store"
                                                    << "w_store"
                                                    << "m_打印" << 1 << "ue_print 1" << 1;
        QTest::newRow("supplier print keeps the flag") << "m_supp"
                                                       << "w_supp"
                                                       << "m_打印" << 1 << "ue_print 1" << 1;
        QTest::newRow("price on the movement query") << "m_store"
                                                     << "w_store_acc"
                                                     << "m_0" << 5 << "" << 5;
        QTest::newRow("settings on the quotation editor") << "m_bill_in_edit"
                                                          << "w_bill_bj_edit"
                                                          << "m_设置" << 5 << "" << 5;
        QTest::newRow("edit on the order editor") << "m_bill_dd"
                                                  << "w_bill_dd_edit"
                                                  << "m_修改" << 5 << "" << 5;
        QTest::newRow("exit closes the carrier mid-click") << "m_rpt"
                                                           << "w_rpt_rb"
                                                           << "m_退出|m_刷新" << 5 << "ue_close 5" << 5;
    }
    void relay()
    {
        QFETCH(QString, menu);
        QFETCH(QString, target);
        QFETCH(QString, clicks);
        QFETCH(int, before);
        QFETCH(QString, calls);
        QFETCH(int, after);
        tarvo::test::ScriptedDialogs dialogs;
        rt::MainWindow* w = target == QLatin1String("bare") || target == QLatin1String("closed") || target == "none"
            ? new w_standin({})
            : standIn(target);
        QVERIFY(w);
        QPointer<rt::Menu> m = rt::createMenu(menu, w);
        qobject_cast<bizcore::ItemTableMenu*>(m.data())->attachTo(w);
        rt::open(w);
        gv_window.clear();
        if (target != QLatin1String("none"))
            w->activate();
        if (target == QLatin1String("closed"))
            QCOMPARE(rt::close(w), 1);
        gi_isprintbig = qint16(before);
        for (const QString& item : clicks.split(u'|'))
            m->click(item);
        QCOMPARE(g_calls.join(u'|'), calls);
        QCOMPARE(int(gi_isprintbig), after);
        QVERIFY(dialogs.messages().shown().isEmpty());
        // What 退出 closed goes, with its menu, once the loop turns.
        if (!w->isLive()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(m.isNull());
        }
    }

    // The menu-bar entry of the waybill window relays as its button does.
    void menuBarEntryRelays()
    {
        w_standin* w = standIn(QStringLiteral("w_bill_exp"));
        auto* m = rt::createMenu(QStringLiteral("m_bill_exp"), w);
        qobject_cast<bizcore::ItemTableMenu*>(m)->attachTo(w);
        rt::open(w);
        w->activate();
        m->menuAction(QStringLiteral("m_收件人"))->trigger();
        m->toolbarAction(QStringLiteral("m_收件人"))->trigger();
        QCOMPARE(g_calls, QStringList({"ue_sjr 5", "ue_sjr 5"}));
    }

    // A report opens, then the customer list is activated: the report's
    // toolbar now reaches the customer list, which has no row steps; its
    // 退出 closes the list, not the report, and then nothing is reached.
    void twoCarriersInTurn()
    {
        w_standin* report = standIn(QStringLiteral("w_rpt_rb"));
        auto* m = rt::createMenu(QStringLiteral("m_rpt"), report);
        qobject_cast<bizcore::ItemTableMenu*>(m)->attachTo(report);
        rt::open(report);
        report->activate();
        w_standin* list = standIn(QStringLiteral("w_cust"));
        rt::createMenu(QStringLiteral("m_cust"), list);
        rt::open(list);
        list->activate();
        for (const char* item : {"m_刷新", "m_首条", "m_导出", "m_退出", "m_刷新", "m_末条"})
            m->click(QString::fromUtf8(item));
        QCOMPARE(g_calls.join(u'|'), QStringLiteral("ue_refresh 5|ue_export 5|ue_close 5"));
        QVERIFY(!list->isLive());
        QVERIFY(report->isLive());
        report->activate();
        m->click(QStringLiteral("m_首条"));
        QCOMPARE(g_calls.last(), QStringLiteral("ue_first 5"));
    }

    // The menus no window carries, shown on one window while another is
    // the active one: each item reaches the active window's event, whatever
    // its name (m_0 saves, m_2 goes to the first), and the carrier none.
    void spareMenusReachTheActiveWindow_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("calls");
        QTest::newRow("m_bill_dd_edit") << "m_bill_dd_edit"
                                        << "m_新增|m_删除|m_保存|m_首条|m_上条|m_下条|m_末条|m_退出"
                                        << "ue_new|ue_del|ue_save|ue_first|ue_prev|ue_next|ue_end|ue_close";
        QTest::newRow("m_bill_bj_edit") << "m_bill_bj_edit"
                                        << "m_新增|m_删除|m_0|m_2|m_上张|m_下张|m_末张|m_退出"
                                        << "ue_new|ue_del|ue_save|ue_first|ue_prev|ue_next|ue_end|ue_close";
        QTest::newRow("m_dict") << "m_dict"
                                << "m_新增|m_修改|m_删除|m_打印|m_退出"
                                << "ue_add|ue_edit|ue_del|ue_print|ue_close";
        QTest::newRow("m_msgmode") << "m_msgmode"
                                   << "m_新增|m_修改|m_删除|m_打印|m_退出"
                                   << "ue_add|ue_edit|ue_del|ue_print|ue_close";
    }
    void spareMenusReachTheActiveWindow()
    {
        QFETCH(QString, menu);
        QFETCH(QString, items);
        QFETCH(QString, calls);
        tarvo::test::ScriptedDialogs dialogs;
        auto* carrier = new w_standin({});
        QPointer<rt::Menu> m = rt::createMenu(menu, carrier);
        QVERIFY(m);
        QStringList names;
        for (const rt::MenuItem* i : commands(m->items()))
            names << i->name;
        QCOMPARE(names.join(u'|'), items);
        rt::open(carrier);
        carrier->activate();
        // Nothing active: nothing happens.
        gv_window.clear();
        m->click(names.first());
        QVERIFY(g_calls.isEmpty());
        auto* target = new w_standin(calls.split(u'|'));
        rt::open(target);
        target->activate();
        gi_isprintbig = 5;
        for (const QString& item : names)
            m->click(item);
        QStringList expected;
        for (const QString& e : calls.split(u'|'))
            expected << e + QStringLiteral(" 5");
        QCOMPARE(g_calls, expected);
        QVERIFY(!target->isLive());
        QVERIFY(carrier->isLive());
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void carriers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("window");
        for (int i = 0; i < int(std::size(kCarriers)); ++i)
            for (const QString& w : words(kCarriers[i].windows))
                QTest::newRow(qPrintable(QString::fromUtf8(kCarriers[i].menu) + u' ' + w)) << i << w;
    }
    void carriers()
    {
        QFETCH(int, index);
        QFETCH(QString, window);
        const Carrier& c = kCarriers[index];
        const QString menuName = QString::fromUtf8(c.menu);
        tarvo::test::ScriptedDialogs dialogs;
        const QStringList expected{QString::fromUtf8(c.zh), QString::fromUtf8(c.ft), QString::fromUtf8(c.en)};
        QStringList bar = QString::fromUtf8(c.menuBar).split(u';');
        while (bar.size() < 3)
            bar << bar.first();
        const bool real = registeredWindow(window);
        for (int l = 0; l < 3; ++l) {
            setLanguage(QString::fromLatin1(kLanguages[l]));
            rt::Window* w = nullptr;
            rt::Menu* m = nullptr;
            if (real) {
                w = (c.parm ? rt::openWithParm(window, rt::Value(QString::fromUtf8(c.parm))) : rt::open(window))
                        .as<rt::Window>();
                QVERIFY2(w, qPrintable(window + " does not open"));
                m = menuOf(w, menuName);
                QVERIFY2(m, qPrintable(window + " carries no " + menuName));
            } else {
                w = new w_standin(words(c.events));
                m = rt::createMenu(menuName, w);
                QVERIFY2(m, qPrintable(menuName + " is not created by name"));
                if (auto* table = qobject_cast<bizcore::ItemTableMenu*>(m)) {
                    table->attachTo(w);
                    table->applyWindowChanges(window);
                } else {
                    // A plain list menu, on the list windows' toolbar.
                    frame::styleListToolbar(*m, qobject_cast<QMainWindow*>(w));
                }
                rt::open(w);
            }
            QCOMPARE(buttons(*m), expected.at(l));
            QCOMPARE(menuBar(w), bar.at(l));
            if (l == 0) {
                // The events the class declares, and the items that reach none.
                for (const QString& e : words(c.events))
                    QVERIFY2(w->declaresUserEvent(e), qPrintable(window + " does not declare " + e));
                QStringList dead;
                for (const rt::MenuItem* i : commands(m->items()))
                    if (!w->declaresUserEvent(i->event.toLower()))
                        dead << i->name;
                QCOMPARE(dead.join(u' '), QString::fromUtf8(c.dead));
                // Activated, the window is where the toolbar's clicks go.
                gv_window.clear();
                w->activate();
                QCOMPARE(gv_window.get(), w);
                // Every button has its picture and its text.
                for (QAction* a : m->toolbar() ? m->toolbar()->actions() : QList<QAction*>())
                    if (a->isVisible() && !a->isSeparator()) {
                        QVERIFY2(!a->icon().pixmap(24, 24).isNull(), qPrintable(menuName + ": " + a->text()));
                        QVERIFY(!a->text().isEmpty());
                    }
                const QString shots = qEnvironmentVariable("TARVO_TOOLBAR_SHOTS");
                if (!shots.isEmpty() && m->toolbar() && firstCarrier(index, window)) {
                    if (!real)
                        w->QMainWindow::resize(1100, 90);
                    QVERIFY(QTest::qWaitForWindowExposed(w));
                    QVERIFY(m->toolbar()->grab().save(QDir(shots).filePath(menuName + ".png")));
                }
            }
            if (l == 0 && !real) {
                // Each click reaches its mixed-case event in menu order, the
                // print flag stored just before; 退出 closes the window.
                QStringList calls;
                int flag = gi_isprintbig;
                bool open = true;
                for (const rt::MenuItem* i : commands(m->items())) {
                    if (!open)
                        break;
                    if (i->printBig >= 0)
                        flag = i->printBig;
                    if (w->declaresUserEvent(i->event.toLower()))
                        calls << QStringLiteral("%1 %2").arg(i->event.toLower()).arg(flag);
                    open = i->event.compare(QLatin1String("ue_close"), Qt::CaseInsensitive) != 0
                        || !w->declaresUserEvent(QStringLiteral("ue_close"));
                }
                g_calls.clear();
                for (const rt::MenuItem* i : commands(m->items()))
                    m->click(i->name);
                QCOMPARE(g_calls.join(u'|'), calls.join(u'|'));
                QCOMPARE(int(gi_isprintbig), flag);
            }
            rt::close(w);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The menu itself says nothing (what a real window tells at its open is its own).
        if (!real)
            QVERIFY2(dialogs.messages().shown().isEmpty(), qPrintable(dialogs.messages().texts().join(u'|')));
    }
};

QTEST_MAIN(TestMenuCarriers)
#include "test_menu_carriers.moc"
