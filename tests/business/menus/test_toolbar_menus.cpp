// The document, current-account and till menus from their item tables: what
// each holds, what its window shows after its open changes, where each click
// goes and what it does to the print flag.

#include "business/menus/m_bill.h"
#include "business/menus/m_bill_list.h"
#include "business/menus/m_bill_pjdy.h"
#include "business/menus/m_bill_wlz.h"
#include "business/menus/m_pos.h"
#include "client/globals.h"
#include "client/startup.h"
#include "frame/menu_look.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/stockpictures.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

QStringList g_calls;

// A stand-in module window: it records each event it declares, with the
// print flag as the event found it. The events are declared in small
// letters, as the lists, the accounts and the till declare them.
#define STANDIN_EVENTS(X)                                                                                              \
    X(ue_new) X(ue_edit) X(ue_del) X(ue_save) X(ue_addrow) X(ue_delrow) X(ue_dd) X(ue_copy) X(ue_find) X(ue_print)    \
    X(ue_mprint) X(ue_first) X(ue_prev) X(ue_next) X(ue_end) X(ue_status) X(ue_set) X(ue_import) X(ue_close)         \
    X(ue_refresh) X(ue_cancel) X(ue_check) X(ue_uncheck) X(ue_sk) X(ue_export) X(ue_exp) X(ue_view) X(ue_sj)        \
    X(ue_pay) X(ue_printset) X(ue_tmdy) X(ue_ghsyy) X(ue_xgmm) X(ue_js) X(ue_gsl) X(ue_dpzk) X(ue_zdzk) X(ue_zp)    \
    X(ue_delall) X(ue_gd) X(ue_qd) X(ue_hysk) X(ue_cdxp) X(ue_hyjf) X(ue_hycz) X(ue_hyczcx) X(ue_xjhy) X(ue_hyhk)   \
    X(ue_spxx) X(ue_kccx) X(ue_djcx) X(ue_yybb) X(ue_exit)

// The menus send names such as ue_AddRow while this class declares ue_addrow, so the relay tests
// pass only if the event lookup ignores case. A name missing from the table in userEvents() would
// not be recorded, as with w_bare.
class w_standin : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_standin, rt::MainWindow)
public:
// The macro turns each name into a method that writes its own name and the flag, for example
// "ue_print 0". The flag is read when the event runs, so it shows whether the menu stored its
// print value before sending the event and not after.
#define DECLARE(name)                                                                                                  \
    void name() { g_calls << QStringLiteral("%1 %2").arg(QLatin1String(#name)).arg(gi_isprintbig); }
    STANDIN_EVENTS(DECLARE)
#undef DECLARE
};

const rt::EventTable<w_standin>& w_standin::userEvents()
{
#define ENTRY(name) {#name, &w_standin::name},
    static const rt::EventTable<w_standin> t{STANDIN_EVENTS(ENTRY)};
#undef ENTRY
    return t;
}

// A window that declares nothing: every event is unknown to it.
class w_bare : public rt::MainWindow {
    Q_OBJECT
};

// The caller owns the menu. Tests that attach it to a window release() it and make the window its
// parent, so deleting the window deletes the menu too. A name not listed here falls through to the
// till menu, which the className() check in tables() would show.
std::unique_ptr<bizcore::ItemTableMenu> make(const QString& name)
{
    if (name == "m_bill")
        return std::make_unique<m_bill>();
    if (name == "m_bill_list")
        return std::make_unique<m_bill_list>();
    if (name == "m_bill_wlz")
        return std::make_unique<m_bill_wlz>();
    if (name == "m_bill_in_wlz")
        return std::make_unique<m_bill_in_wlz>();
    if (name == "m_bill_pjdy")
        return std::make_unique<m_bill_pjdy>();
    return std::make_unique<m_pos>();
}

// name, caption, toolbar picture, pressed picture, menu image, merge option,
// button by definition, event, print value: the item table's columns.
QString describe(const bizcore::ItemTableMenu& m)
{
    // One line per table entry, in table order. Most columns come from the menu item that was
    // built, so they show what the constructor made of the table; the pressed picture and the
    // merge option are read from the entry itself.
    QStringList out;
    for (const bizcore::ItemTableMenu::Entry& e : m.entries()) {
        // An entry without a name of its own gets "m_" and its caption: 新增 is found as m_新增. The
        // list menu names some entries itself, such as m_0 for 保存, and those can be found only by
        // that name.
        const rt::MenuItem* i = m.item(e.name ? QString::fromUtf8(e.name) : "m_" + QString::fromUtf8(e.caption));
        // A merge option of 0 is written "-", as not set, but a print value of 0 is a real value
        // and is written "0". Only a negative print value means that the click leaves the flag
        // alone.
        out << QStringList{i->name,
                           i->text,
                           i->toolbarPicture,
                           QString::fromUtf8(e.downPicture),
                           i->menuPicture,
                           e.mergeOption ? QString::number(e.mergeOption) : "-",
                           i->toolbarVisible ? "shown" : "hidden",
                           i->event,
                           i->printBig < 0 ? "-" : QString::number(i->printBig)}
                   .join(',');
        // The columns have no place for these two properties, so a breach adds a line of its own.
        // The extra line makes the comparison in tables() fail and names the item at fault.
        if (i->visible || i->toolbarText != i->text)
            out << "on the menu bar or a toolbar text of its own: " + i->name;
    }
    return out.join('\n');
}

// The toolbar a person sees: the texts of the visible buttons.
QStringList buttons(const rt::Menu& m)
{
    // Follows the toolbar's own order and leaves out hidden buttons and separators. A fresh m_bill
    // has 19 items but gives 17 texts, as 打印 and 批量打印 are hidden by its table.
    QStringList out;
    for (QAction* a : m.toolbar()->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->text();
    return out;
}

} // namespace

// The tests share globals: the call record, gv_window, gi_isprintbig, gv_lang and gv_systype. Qt
// Test runs init() before and cleanup() after each data row, so a row may change them freely as
// long as a newly used global is also reset there.
class TestToolbarMenus : public QObject {
    Q_OBJECT
    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries());
        QVERIFY(stocktest::loadBizcore()); // the menus by their class names
        m_folder = std::make_unique<tarvo::test::ProgramFolder>();
        // The program's own pictures, where an installation has them.
        for (const QFileInfo& f : QDir(tarvo::test::sourcePath("program/icons")).entryInfoList(QDir::Files)) {
            // Where the source folder is missing the file list is empty, so this loop doesn't run
            // and the setup goes on without pictures.
            QFile in(f.filePath());
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY(m_folder->writeFile("icons/" + f.fileName(), in.readAll()));
        }
        // The database file has to exist before the connection is opened, and it lies in the
        // temporary program folder. m_folder is a member so that the folder outlives the tests and
        // the disconnect in cleanupTestCase().
        const QString db = m_folder->filePath("Database/Database.mdb");
        QVERIFY(tarvo::test::freshDatabase(db));
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(db)), 0);
    }
    void init()
    {
        g_calls.clear();
        gv_window.clear();
        // 5 differs from the one print value the described tables store, which is 0. A recorded 5
        // therefore means that no item has touched the flag yet, and a 0 that one has.
        gi_isprintbig = 5;
        gv_lang = QStringLiteral("1");
        gv_systype = QStringLiteral("1");
    }
    void cleanup()
    {
        // A failed QVERIFY or QCOMPARE returns from the test at once and skips the deletes at its
        // end. Closing up here keeps such windows out of the next row; relay() and tillRelay()
        // also leave their last windows to this loop.
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        gv_window.clear();
        gv_lang = QStringLiteral("1");
    }
    void cleanupTestCase() { rt::sqlca().disconnect(); }

    // Each line has the columns of describe(). The first one reads: item m_新增, caption 新增, button
    // picture icons/add.gif, no pressed picture, menu image icons\add.gif, merge option 1, button
    // shown, event ue_New, no print value. Slashes and letter case are compared as the table
    // writes them.
    void tables_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("items");
        QTest::newRow("m_bill") << "m_bill"
                                << "m_新增,新增,icons/add.gif,,icons\\add.gif,1,shown,ue_New,-\n"
                                   "m_修改,修改,custom072!,,,-,shown,ue_Edit,-\n"
                                   "m_删除,删除,icons\\candle.gif,,icons\\candle.gif,-,shown,ue_Del,-\n"
                                   "m_保存,保存,save!,,,2,shown,ue_Save,-\n"
                                   "m_增行,增行,icons\\plus.gif,,,-,shown,ue_AddRow,-\n"
                                   "m_减行,减行,icons/busy.gif,,,-,shown,ue_DelRow,-\n"
                                   "m_订单,订单,custom070!,Custom070!,,-,shown,ue_Dd,-\n"
                                   "m_复制,复制,copy!,Copy!,,-,shown,ue_Copy,-\n"
                                   "m_查找,查找,custom062!,,,-,shown,ue_Find,-\n"
                                   "m_打印,打印,print!,,Print!,-,hidden,ue_Print,-\n"
                                   "m_批量打印,批量打印,print!,,,-,hidden,ue_MPrint,-\n"
                                   "m_首张,首张,vcrfirst!,,,-,shown,ue_First,-\n"
                                   "m_上张,上张,vcrprior!,,,-,shown,ue_Prev,-\n"
                                   "m_下张,下张,vcrnext!,,,-,shown,ue_Next,-\n"
                                   "m_末张,末张,vcrlast!,,,-,shown,ue_End,-\n"
                                   "m_签回,签回,DosEdit5!,,,-,shown,ue_Status,-\n"
                                   "m_设置,设置,preferences!,,,-,shown,ue_Set,-\n"
                                   "m_导入,导入,custom043!,Custom043!,,-,shown,ue_Import,-\n"
                                   "m_退出,退出,icons\\logout.gif,,icons\\logout.gif,-,shown,ue_Close,-";
        // Four items here carry names that say nothing of their captions: m_0 is 保存, m_3 刷新, m_1
        // 查找 and m_2 首张. Code that looks them up by caption, as it may in m_bill, finds nothing.
        QTest::newRow("m_bill_list") << "m_bill_list"
                                     << "m_新增,新增,icons/add.gif,,icons\\add.gif,1,shown,ue_New,-\n"
                                        "m_修改,修改,custom072!,,,-,shown,ue_Edit,-\n"
                                        "m_删除,删除,icons\\candle.gif,,icons\\candle.gif,-,shown,ue_Del,-\n"
                                        "m_0,保存,save!,,,2,shown,ue_Save,-\n"
                                        "m_增行,增行,icons\\plus.gif,,,-,shown,ue_AddRow,-\n"
                                        "m_减行,减行,icons/busy.gif,,,-,shown,ue_DelRow,-\n"
                                        "m_3,刷新,icons\\refresh.gif,icons\\refresh.gif,,-,shown,ue_Refresh,-\n"
                                        "m_1,查找,custom062!,,,-,shown,ue_Find,-\n"
                                        "m_打印,打印,print!,,Print!,-,shown,ue_Print,0\n"
                                        "m_批量打印,批量打印,print!,,,-,shown,ue_MPrint,-\n"
                                        "m_作废,作废,retrievecancel!,RetrieveCancel!,,-,shown,ue_Cancel,-\n"
                                        "m_2,首张,vcrfirst!,,,-,shown,ue_First,-\n"
                                        "m_上张,上张,vcrprior!,,,-,shown,ue_Prev,-\n"
                                        "m_下张,下张,vcrnext!,,,-,shown,ue_Next,-\n"
                                        "m_末张,末张,vcrlast!,,,-,shown,ue_End,-\n"
                                        "m_发货,发货,DosEdit5!,,,-,shown,ue_Status,-\n"
                                        "m_审核,审核,custom082!,,,-,shown,ue_Check,-\n"
                                        "m_反审核,反审核,custom094!,,,-,shown,ue_UnCheck,-\n"
                                        "m_收款,收款,formatdollar!,FormatDollar!,,-,shown,ue_Sk,-\n"
                                        "m_导出,导出,custom033!,custom033!,,-,shown,ue_Export,-\n"
                                        "m_快递单,快递单,custom033!,,,-,shown,ue_Exp,-\n"
                                        "m_退出,退出,icons\\logout.gif,,icons\\logout.gif,-,shown,ue_Close,-";
        QTest::newRow("m_bill_wlz") << "m_bill_wlz"
                                    << "m_刷新,刷新,icons/refresh.gif,,icons\\add.gif,1,shown,ue_Refresh,-\n"
                                       "m_查看,查看,preview!,Preview!,,-,shown,ue_View,0\n"
                                       "m_收款,收款,formatdollar!,FormatDollar!,,-,shown,ue_Sk,-\n"
                                       "m_打印,打印,print!,Print!,,-,shown,ue_Print,-\n"
                                       "m_首条,首条,vcrfirst!,VCRFirst!,,-,shown,ue_First,-\n"
                                       "m_上条,上条,vcrprior!,,,-,shown,ue_Prev,-\n"
                                       "m_下条,下条,vcrnext!,,,-,shown,ue_Next,-\n"
                                       "m_末条,末条,vcrlast!,,,-,shown,ue_End,-\n"
                                       "m_设计,设计,custom032!,Custom032!,,-,shown,ue_Sj,-\n"
                                       "m_退出,退出,icons\\logout.gif,,icons\\logout.gif,-,shown,ue_Close,-";
        // Unlike the customer account this menu has 付款 with ue_Pay where the other has 收款 with
        // ue_Sk, and it has neither 打印 nor 设计: 8 items against 10.
        QTest::newRow("m_bill_in_wlz") << "m_bill_in_wlz"
                                       << "m_刷新,刷新,icons/refresh.gif,,icons\\add.gif,1,shown,ue_Refresh,-\n"
                                          "m_查看,查看,preview!,Preview!,,-,shown,ue_View,0\n"
                                          "m_付款,付款,formatdollar!,FormatDollar!,,-,shown,ue_Pay,-\n"
                                          "m_首条,首条,vcrfirst!,VCRFirst!,,-,shown,ue_First,-\n"
                                          "m_上条,上条,vcrprior!,,,-,shown,ue_Prev,-\n"
                                          "m_下条,下条,vcrnext!,,,-,shown,ue_Next,-\n"
                                          "m_末条,末条,vcrlast!,,,-,shown,ue_End,-\n"
                                          "m_退出,退出,icons\\logout.gif,,icons\\logout.gif,-,shown,ue_Close,-";
        QTest::newRow("m_bill_pjdy") << "m_bill_pjdy"
                                     << "m_刷新,刷新,icons/refresh.gif,,icons\\add.gif,1,shown,ue_Refresh,-\n"
                                        "m_打印,打印,print!,Print!,,-,shown,ue_Print,0\n"
                                        "m_设计,设计,custom041!,Custom041!,,-,shown,ue_Sj,-\n"
                                        "m_首条,首条,vcrfirst!,VCRFirst!,,-,shown,ue_First,-\n"
                                        "m_上条,上条,vcrprior!,,,-,shown,ue_Prev,-\n"
                                        "m_下条,下条,vcrnext!,,,-,shown,ue_Next,-\n"
                                        "m_末条,末条,vcrlast!,,,-,shown,ue_End,-\n"
                                        "m_退出,退出,icons\\logout.gif,,icons\\logout.gif,-,shown,ue_Close,-";
    }
    void tables()
    {
        QFETCH(QString, menu);
        QFETCH(QString, items);
        const auto m = make(menu);
        // Also guards the test itself: a name that make() doesn't know would give a till menu, and
        // its class name would differ from the row's.
        QCOMPARE(m->className(), menu);
        QCOMPARE(m->text(), QStringLiteral("m_tool"));
        QCOMPARE(describe(*m), items);
        // Created through the registry by the window's menu name, too.
        std::unique_ptr<rt::Menu> byName(rt::createMenu(menu));
        QCOMPARE(byName->items().size(), m->items().size());
    }

    // Every picture is a stock name the runtime draws or one of our files
    // below "icons", whichever separator the table writes.
    void picturesExist()
    {
        for (const char* name : {"m_bill", "m_bill_list", "m_bill_wlz", "m_bill_in_wlz", "m_bill_pjdy"}) {
            const auto m = make(name);
            for (const bizcore::ItemTableMenu::Entry& e : m->entries())
                for (const char* p : {e.picture, e.downPicture, e.menuImage ? e.menuImage : ""}) {
                    QString picture = QString::fromUtf8(p);
                    if (picture.isEmpty())
                        continue;
                    if (rt::isStockPictureName(picture)) {
                        // The tables write stock names in mixed case, such as Custom070! beside
                        // custom070!. The list is searched in small letters, so a name that looks
                        // like a stock picture but isn't in the list fails here.
                        QVERIFY2(rt::stockPictureNames().contains(picture.toLower()), qPrintable(picture));
                        continue;
                    }
                    // icons\candle.gif becomes icons/candle.gif and is looked for as
                    // program/icons/candle.gif below the source folder, not in the copy made by
                    // initTestCase().
                    picture.replace('\\', '/');
                    const QString file = tarvo::test::sourcePath("program/" + picture);
                    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
                    // A file that exists may still be damaged or in a format Qt can't read. Such a
                    // file gives a null pixmap, so the picture is really decoded here.
                    QVERIFY2(!QIcon(file).pixmap(24, 24).isNull(), qPrintable(file));
                }
        }
    }

    // What each window shows once its open has changed its menu.
    void buttonsEachWindowShows_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("systype");
        QTest::addColumn<QString>("shown");
        // The 22 items of the list menu less 保存, 增行 and 减行, which the list window hides although
        // the table shows their buttons.
        const QString list19 = "新增 修改 删除 刷新 查找 打印 批量打印 作废 首张 上张 下张 末张 发货 审核 反审核 收款 导出 快递单 退出";
        // 15 of the 19 items: 打印 and 批量打印 are hidden by the table, 修改 and 签回 by the window's
        // changes.
        QTest::newRow("editor") << "m_bill"
                                << "1"
                                << "新增 删除 保存 增行 减行 订单 复制 查找 首张 上张 下张 末张 设置 导入 退出";
        QTest::newRow("editor, receipt edition") << "m_bill"
                                                 << "3"
                                                 << "新增 删除 保存 增行 减行 订单 复制 查找 首张 上张 下张 末张 设置 导入 退出";
        QTest::newRow("list") << "m_bill_list"
                              << "1" << list19;
        QTest::newRow("list, edition 2") << "m_bill_list"
                                         << "2" << list19;
        // Edition 3 also loses 发货, 收款 and 快递单, which leaves 16 of the 19. The editor's row above
        // shows that its buttons don't depend on the edition.
        QTest::newRow("list, receipt edition")
            << "m_bill_list"
            << "3"
            << "新增 修改 删除 刷新 查找 打印 批量打印 作废 首张 上张 下张 末张 审核 反审核 导出 退出";
        QTest::newRow("customer account") << "m_bill_wlz"
                                          << "1"
                                          << "刷新 查看 收款 打印 首条 上条 下条 末条 设计 退出";
        QTest::newRow("supplier account") << "m_bill_in_wlz"
                                          << "1"
                                          << "刷新 查看 付款 首条 上条 下条 末条 退出";
    }
    void buttonsEachWindowShows()
    {
        QFETCH(QString, menu);
        QFETCH(QString, systype);
        QFETCH(QString, shown);
        // Set before the menu is made, so that both its creation and the window's changes see the
        // row's edition.
        gv_systype = systype;
        auto* w = new w_standin;
        // Ownership passes from the unique_ptr to the window through setParent(). Without
        // release() the menu would be deleted twice, once by each owner.
        auto* m = make(menu).release();
        m->setParent(w);
        m->attachTo(w);
        // The menu is fetched by its class name and not through m, which also proves that the
        // lookup finds the one just made.
        bizcore::ItemTableMenu::lastCreated(menu)->applyWindowChanges();
        QCOMPARE(buttons(*m).join(' '), shown);
        // Checks the expected text of the row itself against a count: 18 spaces in list19 make 19
        // buttons. A caption dropped by mistake from both the row and the menu would still be
        // noticed.
        QCOMPARE(shown.count(' ') + 1, menu == "m_bill" ? 15 : menu == "m_bill_list" ? (systype == "3" ? 16 : 19) : menu == "m_bill_wlz" ? 10 : 8);
        // Nothing on the menu bar, and the toolbar in the menus' look.
        QVERIFY(!w->menuBar()->isVisibleTo(w));
        QCOMPARE(m->toolbar()->styleSheet(), frame::menuStyleSheet(frame::toolMenuLook()));
        delete w;
    }

    // The toolbar as drawn: the look's background behind the buttons and
    // a picture on every button.
    void toolbarAsDrawn()
    {
        auto* w = new w_standin;
        auto* m = new m_bill_list;
        m->setParent(w);
        m->attachTo(w);
        m->applyWindowChanges();
        // The qualified call takes Qt's own resize in pixels, whatever the window class may
        // declare under that name.
        w->QMainWindow::resize(1100, 120);
        w->show();
        // The grab needs a window that is laid out and styled, so the test waits until it is on
        // the screen.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QImage shot = m->toolbar()->grab().toImage();
        // For looking at the result by eye: with a file name in this variable the picture is saved
        // there, otherwise nothing is written.
        if (!qEnvironmentVariableIsEmpty("TARVO_MENU_SHOT"))
            shot.save(qEnvironmentVariable("TARVO_MENU_SHOT"));
        // A point three pixels from the right edge at half height, meant to hit bare background
        // beyond the last button. It has to be close to 236, 243, 252, the toolbar colour that
        // lookColours_data() lists; red, for one, may run from 228 to 244.
        const QColor corner = shot.pixelColor(shot.width() - 3, shot.height() / 2);
        QVERIFY2(qAbs(corner.red() - 236) <= 8 && qAbs(corner.green() - 243) <= 8 && qAbs(corner.blue() - 252) <= 8,
                 qPrintable(corner.name()));
        for (QAction* a : m->toolbar()->actions())
            if (a->isVisible())
                QVERIFY2(!a->icon().pixmap(24, 24).isNull(), qPrintable(a->text()));
        delete w;
    }

    // In a translated interface each item shows its own caption's
    // translation on the menu and its button, but for the items the window
    // keeps as created.
    void translatedCaptions_data()
    {
        // The texts run in item order and include items without a visible button, so the editor
        // has 19 texts though its window shows 15 buttons. The captions still in Chinese, such as
        // 复制 and 导入, are the ones the window keeps.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("texts");
        QTest::newRow("editor") << "m_bill"
                                << "Add|Edit|Delete|Save|Add Line|Remove Line|Orders|复制|Find|Print|Batch Print|"
                                   "First|Previous|Next|Last|Signed Back|Settings|导入|Exit";
        QTest::newRow("list") << "m_bill_list"
                              << "Add|Edit|Delete|Save|Add Line|Remove Line|Refresh|Find|Print|Batch Print|作废|"
                                 "First|Previous|Next|Last|Dispatch|Approve|Unapprove|Receipt|Export|Waybill|Exit";
        QTest::newRow("customer account") << "m_bill_wlz"
                                          << "Refresh|View|Receipt|Print|First|Previous|Next|Last|设计|Exit";
        QTest::newRow("supplier account") << "m_bill_in_wlz"
                                          << "Refresh|View|Payment|First|Previous|Next|Last|Exit";
    }
    void translatedCaptions()
    {
        QFETCH(QString, menu);
        QFETCH(QString, texts);
        // Language and table must both be in place before applyWindowChanges(), since that call
        // does the translating. A menu that never gets the call stays in Chinese even in language
        // 3, as lastCreatedIsTheNewest() shows.
        gv_lang = QStringLiteral("3");
        startup::loadLanguageTable();
        auto* w = new w_standin;
        auto* m = make(menu).release();
        m->setParent(w);
        m->attachTo(w);
        m->applyWindowChanges();
        QStringList menuTexts, buttonTexts;
        for (const QString& name : m->itemNames()) {
            menuTexts << m->menuAction(name)->text();
            buttonTexts << m->item(name)->toolbarText;
            // An item's text lives in three places: the menu action, the stored toolbar text and
            // the button itself. This compares the last two for items that have a button; the
            // joined lists below compare the first two with the row.
            if (QAction* b = m->toolbarAction(name))
                QCOMPARE(b->text(), m->item(name)->toolbarText);
        }
        QCOMPARE(menuTexts.join('|'), texts);
        QCOMPARE(buttonTexts.join('|'), texts);
        delete w;
    }

    // What a table may say beyond the common form: a button's own text, an
    // item on the menu bar too, the second look, the text an item is
    // translated from, and a carrying class that changes the menu its own way.
    void tableBeyondTheCommonForm()
    {
        gv_lang = QStringLiteral("3");
        startup::loadLanguageTable();
        // translateFrom has 向上 looked up in the language table as 向上移动, which gives "Move up". The
        // carrier's entry takes the place of the common changes and isn't added to them, as the
        // checks on the second menu show.
        const bizcore::ItemTableMenu::Form form{
            .look = &frame::toolMenuLookMenuColourBitmaps(),
            .changes = {.untranslated = {QStringLiteral("m_收件人")},
                        .translateFrom = {{QStringLiteral("m_向上"), QStringLiteral("向上移动")}}},
            .carrierChanges = {{QStringLiteral("W_Other"), {.untranslated = {QStringLiteral("m_退出")}}}}};
        // Hides the make() above within this test. It returns a bare pointer: the first menu is
        // handed to the window, the second has no parent and is deleted by hand.
        auto make = [&] {
            return new bizcore::ItemTableMenu(
                QStringLiteral("m_fixture"),
                {{.caption = "打印", .picture = "print!", .event = "ue_Print", .toolbarText = "打印简体"},
                 {.caption = "向上", .picture = "vcrfirst!", .event = "ue_Up", .toolbarText = "向上移动"},
                 {.caption = "上条", .picture = "vcrprior!", .event = "ue_Prev", .toolbarText = ""},
                 {.caption = "收件人", .picture = "custom026!", .event = "ue_Sjr", .menuBar = true},
                 {.caption = "退出", .picture = "icons\\logout.gif", .event = "ue_Close"}},
                form);
        };
        auto* w = new w_standin;
        auto* m = make();
        m->setParent(w);
        m->attachTo(w);
        // Before any change a button shows its own text where the table gives one, 打印简体 and not
        // 打印. The menu-bar item 收件人 keeps its button as well.
        QCOMPARE(buttons(*m), QStringList({"打印简体", "向上移动", "上条", "收件人", "退出"}));
        QCOMPARE(m->item("m_上条")->toolbarText, QString()); // none stored: the runtime draws the caption
        QStringList bar;
        for (QAction* a : w->menuBar()->actions())
            if (a->isVisible())
                bar << a->text();
        QCOMPARE(bar, QStringList{"收件人"});
        // isVisibleTo() tells whether the bar would show if the window did, so the window need not
        // be opened for this.
        QVERIFY(w->menuBar()->isVisibleTo(w));
        QCOMPARE(m->look().bitmapBackColor, qint64(32890309));
        QCOMPARE(m->look().toolbarBackColor, frame::toolMenuLook().toolbarBackColor);
        // The two looks differ in the colour behind the pictures but share the toolbar colour.
        // This line makes sure that the common look still has its own value and wasn't altered to
        // make the second.
        QCOMPARE(frame::toolMenuLook().bitmapBackColor, qint64(33354732));

        // The window's changes by the class it was opened as.
        m->applyWindowChanges();
        // Translation replaces a button's own text too: 打印简体 turns into "Print", from the caption
        // 打印. The empty toolbar text of 上条 gets its translation like the rest, and 收件人 stays
        // because it is listed as untranslated.
        QCOMPARE(buttons(*m), QStringList({"Print", "Move up", "Previous", "收件人", "Exit"}));
        QCOMPARE(m->item("m_向上")->text, QStringLiteral("Move up"));
        auto* other = make();
        // The class is passed in because this menu is attached to no window. w_other has to match
        // the W_Other of the form, so case doesn't count.
        other->applyWindowChanges(QStringLiteral("w_other"));
        QCOMPARE(other->item("m_退出")->text, QStringLiteral("退出"));
        // Under W_Other the common translateFrom doesn't apply, so 向上 is looked up as itself and
        // stays as it was. 打印 below still turns into "Print", which shows that translation as such
        // was running.
        QCOMPARE(other->item("m_向上")->text, QStringLiteral("向上"));
        QCOMPARE(other->item("m_打印")->text, QStringLiteral("Print"));
        delete other;
        delete w;
    }

    // A second window of a class changes the menu created last, its own.
    void lastCreatedIsTheNewest()
    {
        gv_lang = QStringLiteral("3");
        startup::loadLanguageTable();
        auto* first = new w_standin;
        auto* a = new m_bill;
        a->setParent(first);
        a->attachTo(first);
        QCOMPARE(bizcore::ItemTableMenu::lastCreated("m_bill"), a);
        auto* second = new w_standin;
        auto* b = new m_bill;
        b->setParent(second);
        b->attachTo(second);
        // Asked for in capitals on purpose: the lookup by class name ignores case.
        QCOMPARE(bizcore::ItemTableMenu::lastCreated("M_BILL"), b);
        bizcore::ItemTableMenu::lastCreated("m_bill")->applyWindowChanges();
        QCOMPARE(b->item("m_新增")->text, QStringLiteral("Add"));
        QCOMPARE(a->item("m_新增")->text, QStringLiteral("新增"));
        // The older menu still has its 17 buttons from the table. Had the changes reached it, it
        // would have 15.
        QCOMPARE(buttons(*a).size(), 17);
        delete second;
        // Deleting the window deletes its menu b. The lookup then gives null and doesn't fall back
        // to the older menu a, though that one still exists, so callers have to expect null.
        QCOMPARE(bizcore::ItemTableMenu::lastCreated("m_bill"), nullptr);
        delete first;
    }

    // Every button's click on a window declaring every event: the event by
    // its mixed-case name, the print flag as stored just before.
    void relay_data()
    {
        // The clicks go through all items, hidden ones included, so the editor row has ue_edit and
        // ue_print although no button offers them.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("calls");
        QTest::newRow("editor") << "m_bill"
                                << "ue_new 5|ue_edit 5|ue_del 5|ue_save 5|ue_addrow 5|ue_delrow 5|ue_dd 5|ue_copy 5|"
                                   "ue_find 5|ue_print 5|ue_mprint 5|ue_first 5|ue_prev 5|ue_next 5|ue_end 5|"
                                   "ue_status 5|ue_set 5|ue_import 5|ue_close 5";
        // The flag stays as the last print item left it. 打印 stores 0, so its own event and each
        // one after it record 0, while the eight before it still record 5.
        QTest::newRow("list") << "m_bill_list"
                              << "ue_new 5|ue_edit 5|ue_del 5|ue_save 5|ue_addrow 5|ue_delrow 5|ue_refresh 5|"
                                 "ue_find 5|ue_print 0|ue_mprint 0|ue_cancel 0|ue_first 0|ue_prev 0|ue_next 0|"
                                 "ue_end 0|ue_status 0|ue_check 0|ue_uncheck 0|ue_sk 0|ue_export 0|ue_exp 0|ue_close 0";
        QTest::newRow("customer account")
            << "m_bill_wlz"
            << "ue_refresh 5|ue_view 0|ue_sk 0|ue_print 0|ue_first 0|ue_prev 0|ue_next 0|ue_end 0|ue_sj 0|ue_close 0";
        QTest::newRow("supplier account")
            << "m_bill_in_wlz"
            << "ue_refresh 5|ue_view 0|ue_pay 0|ue_first 0|ue_prev 0|ue_next 0|ue_end 0|ue_close 0";
    }
    void relay()
    {
        QFETCH(QString, menu);
        QFETCH(QString, calls);
        // Created before the first click so that a message box raised by any of them is caught;
        // the last check of the test wants none.
        tarvo::test::ScriptedDialogs dialogs;
        // The menu is attached to no window here. A click finds its target through gv_window
        // alone, which is why the test can aim the same menu at one window after another.
        const auto m = make(menu);
        // No window activated yet: nothing, the flag untouched.
        for (const QString& name : m->itemNames())
            m->click(name);
        QVERIFY(g_calls.isEmpty());
        QCOMPARE(gi_isprintbig, qint16(5));

        // A closed window gets nothing either.
        auto* closed = new w_standin;
        rt::open(closed);
        gv_window = closed;
        QCOMPARE(rt::close(closed), 1);
        for (const QString& name : m->itemNames())
            m->click(name);
        // The empty record covers the closing as well: rt::close() itself hasn't run the window's
        // ue_close event.
        QVERIFY(g_calls.isEmpty());
        QCOMPARE(gi_isprintbig, qint16(5));

        auto* w = new w_standin;
        rt::open(w);
        gv_window = w;
        for (const QString& name : m->itemNames())
            m->click(name);
        QCOMPARE(g_calls.join('|'), calls);

        // A window declaring none of the events: silent, a print item
        // still sets the flag first.
        g_calls.clear();
        // A start value other than 0 and 5, so the result can be told from both a stored print
        // value and a leftover of the clicks above.
        gi_isprintbig = 1;
        auto* bare = new w_bare;
        rt::open(bare);
        gv_window = bare;
        for (const QString& name : m->itemNames())
            m->click(name);
        QVERIFY(g_calls.isEmpty());
        // The expectation comes from the row: the editor's calls hold no " 0", so the flag stays
        // 1, while the others have a print item and end at 0 although no event was found.
        QCOMPARE(gi_isprintbig, qint16(calls.contains(" 0") ? 0 : 1));
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void tillMenuBar()
    {
        auto* w = new w_standin;
        auto* m = new m_pos;
        m->setParent(w);
        m->attachTo(w);
        m->applyWindowChanges();
        QStringList bar;
        QList<int> counts;
        for (QAction* a : w->menuBar()->actions()) {
            bar << a->text();
            // Separators count as entries of a group. A top-level item without a menu of its own,
            // 退出系统, counts as 0.
            counts << (a->menu() ? int(a->menu()->actions().size()) : 0);
            QVERIFY(a->shortcut().isEmpty());
            if (a->menu())
                for (QAction* c : a->menu()->actions())
                    QVERIFY(c->shortcut().isEmpty());
        }
        QCOMPARE(bar, QStringList({"系统设置", "收银管理", "会员管理", "商品管理", "营业查询", "退出系统"}));
        QCOMPARE(counts, QList<int>({4, 15, 5, 2, 2, 0}));
        QList<int> separators;
        const QList<QAction*> cashier = w->menuBar()->actions().at(1)->menu()->actions();
        for (int i = 0; i < cashier.size(); ++i)
            if (cashier.at(i)->isSeparator())
                separators << i + 1;
        QCOMPARE(separators, QList<int>({2, 7, 10, 13}));
        QCOMPARE(m->toolbar(), nullptr);
        QCOMPARE(w->menuBar()->styleSheet(), frame::menuStyleSheet(frame::tillMenuLook()));
        // Captions stay as written in every language.
        QCOMPARE(m->item("m_收银结账")->text, QStringLiteral("收银结账"));
        delete w;
    }

    void tillRelay()
    {
        m_pos m;
        QStringList commands;
        // A lambda can't call itself by name while its type is still being deduced, hence the
        // std::function. A group's name goes in before those of its items, so the clicks follow
        // the menu from top to bottom.
        std::function<void(const QList<rt::MenuItem>&)> walk = [&](const QList<rt::MenuItem>& items) {
            for (const rt::MenuItem& i : items) {
                commands << i.name;
                walk(i.items);
            }
        };
        walk(m.items());
        for (const QString& c : commands)
            m.click(c);
        QVERIFY(g_calls.isEmpty());
        auto* closed = new w_standin;
        rt::open(closed);
        gv_window = closed;
        QCOMPARE(rt::close(closed), 1);
        for (const QString& c : commands)
            m.click(c);
        QVERIFY(g_calls.isEmpty());

        auto* w = new w_standin;
        rt::open(w);
        gv_window = w;
        // Groups and separators send nothing; commands their events as written.
        for (const QString& c : commands)
            m.click(c);
        // Removing " 5" also checks the flag: had a command stored another value, its number would
        // stay in the text and spoil the comparison. The 25 events agree with tillMenuBar(): 28
        // entries in the groups, less 4 separators, plus 退出系统.
        QCOMPARE(g_calls.join('|').remove(" 5"),
                 QStringLiteral("ue_printset|ue_tmdy|ue_ghsyy|ue_xgmm|ue_js|ue_gsl|ue_dpzk|ue_zdzk|ue_zp|ue_del|"
                                "ue_delall|ue_gd|ue_qd|ue_hysk|ue_cdxp|ue_hyjf|ue_hycz|ue_hyczcx|ue_xjhy|ue_hyhk|"
                                "ue_spxx|ue_kccx|ue_djcx|ue_yybb|ue_exit"));
        // The menu keeps an event's name as the table writes it, ue_PrintSet or ue_Delall. The
        // small letters in the record above come from the window's methods.
        QCOMPARE(m.item("m_打印设置")->event, QStringLiteral("ue_PrintSet"));
        QCOMPARE(m.item("m_删除全部")->event, QStringLiteral("ue_Delall"));
        QCOMPARE(m.item("m_-")->text, QStringLiteral("-"));
        QCOMPARE(m.item("m_2")->text, QStringLiteral("-"));
    }

    // The stored colours as the style sheet draws them.
    void lookColours_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("colour");
        // Red is the lowest byte: 197 + 221 * 256 + 245 * 65536 is 16113093, and 16777216 above
        // the three colour bytes makes 32890309. The light grey row has no such extra part and is
        // read the same way.
        QTest::newRow("menu back") << qint64(32890309) << "rgb(197,221,245)";
        QTest::newRow("toolbar back") << qint64(33354732) << "rgb(236,243,252)";
        QTest::newRow("light grey") << qint64(12632256) << "rgb(192,192,192)";
        // This row and the next three are 134217728 plus a small number, here 13. They must come
        // out as palette roles and not as rgb() values, so the drawn colour follows the palette in
        // use.
        QTest::newRow("highlight") << qint64(134217741) << "palette(highlight)";
        QTest::newRow("button text") << qint64(134217746) << "palette(button-text)";
        QTest::newRow("menu text") << qint64(134217735) << "palette(window-text)";
        QTest::newRow("menu") << qint64(134217732) << "palette(window)";
        QTest::newRow("button face") << qint64(67108864) << "palette(button)";
        // A negative value gives an empty string, not black, so a caller can tell that no colour
        // was set.
        QTest::newRow("not set") << qint64(-1) << "";
    }
    void lookColours()
    {
        QFETCH(qint64, stored);
        QFETCH(QString, colour);
        QCOMPARE(frame::styleColor(stored), colour);
    }
};

// The tests build real widgets, so they need the application object that this macro creates. The
// moc file is included below it because the Q_OBJECT classes are defined in this source file and
// not in a header.
QTEST_MAIN(TestToolbarMenus)
#include "test_toolbar_menus.moc"
