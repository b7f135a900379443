// The round trips the desk windows a shop uses wait for on the chain's
// server, each opened as its user opens it (the till's menu, or the desk)
// by the chain demo's shop 1, from the click to the window shown: the
// opening's reads that do not depend on each other go together, and none
// is read twice.

#include "business/documents/document_editor.h"
#include "business/documents/number_service.h"
#include "business/masterdata/w_product_find.h"
#include "business/purchases/purchase_store.h"
#include "business/purchases/w_bill_in_pay.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/shop_documents.h"
#include "tests/pos/walk_rows.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QTimer>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

qint64 trips() { return rt::sqlca().roundTrips(); }

} // namespace

class TestChainDeskTrips : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    pos::w_bill_pos* till = nullptr;
    QStringList table;

    // The trips of a window's 查询 (its ue_refresh); -1 without one.
    static qint64 refresh(rt::Window* w)
    {
        const qint64 start = trips();
        rt::Value result;
        const bool has = w->runUserEvent(QStringLiteral("ue_refresh"), {}, result);
        settle();
        return has ? trips() - start : -1;
    }

    // The trips of a command given to w, up to the window it shows (a
    // print's preview), shown to seen, closed then; -1 when w has no such
    // command.
    static qint64 give(rt::Window* w, const QString& caption, const std::function<void(QWidget*)>& seen = {})
    {
        const std::function<void()> press = commandOf(w, caption);
        if (!press)
            return -1;
        QWidget* over = QApplication::activeModalWidget();
        qint64 n = -1;
        const qint64 start = trips();
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || m == over || n >= 0)
                return;
            settle();
            n = trips() - start;
            if (seen)
                seen(m);
            if (auto* shown = qobject_cast<rt::Window*>(m))
                rt::close(shown);
            else
                m->close();
        });
        watch.start();
        press();
        settle();
        watch.stop();
        return n >= 0 ? n : trips() - start;
    }

    // The trips from the event to the window shown, then of its 查询 in
    // *refreshed; a window that shows modal is counted as it shows, then
    // closed with what it opened. use, when given, stands for the 查询.
    qint64 open(const char* group, const char* target, bool* opened, qint64* refreshed,
                const std::function<qint64(rt::Window*)>& use = {})
    {
        const std::function<qint64(rt::Window*)> then = use ? use : refresh;
        *refreshed = -1;
        const QList<QObject*> before = rt::Session::instance().openWindows();
        qint64 n = -1;
        const qint64 start = trips();
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m || n >= 0)
                return;
            watch.stop();
            settle();
            n = trips() - start;
            *opened = true;
            if (auto* w = qobject_cast<rt::Window*>(m))
                *refreshed = then(w);
            while (QWidget* top = QApplication::activeModalWidget()) {
                if (auto* w = qobject_cast<rt::Window*>(top))
                    rt::close(w);
                else
                    top->close();
                QApplication::processEvents();
                if (top == m)
                    break;
            }
        });
        watch.start();
        if (group)
            *opened = clickDesk(frame, QString::fromUtf8(group), QString::fromUtf8(target));
        else
            till->triggerEvent(QString::fromUtf8(target));
        settle();
        watch.stop();
        if (n >= 0)
            return n;
        n = trips() - start;
        *opened = false;
        for (QObject* o : rt::Session::instance().openWindows())
            if (!before.contains(o))
                if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive()) {
                    *opened = true;
                    *refreshed = then(w);
                    rt::close(w);
                }
        settle();
        return n;
    }

private slots:
    void initTestCase() { QVERIFY(loadLibraries()); }
    void init()
    {
        QString why;
        QVERIFY2(setUp(&why), qPrintable(why));
        if (!demo->chain.onServer())
            QSKIP("round trips are a server's");
        // Stored documents of the lists' own kinds, for their commands.
        QVERIFY2(postest::addDemoDocuments(*demo, &why), qPrintable(why));
        app = std::make_unique<delivo>();
        frame = start(*app);
        QVERIFY2(frame, qPrintable(dialogs->messages().texts().join('\n')));
        QVERIFY2(postest::storeShopOrder(&why), qPrintable(why));
        QVERIFY(clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")));
        till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        QVERIFY(till);
        settle();
    }
    void cleanup()
    {
        tearDown();
        frame = nullptr;
        till = nullptr;
        app.reset();
    }
    void cleanupTestCase()
    {
        if (!table.isEmpty())
            qInfo().noquote() << "\nround trips to open, for 查询 (-1: none); of a command, what it said\n"
                    + table.join(u'\n');
    }

    void opening_data()
    {
        QTest::addColumn<QString>("group"); // the desk's group; empty: the till's menu
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("open");        // why the goal is not met yet; empty: met
        QTest::addColumn<QString>("refreshOpen"); // the same for its 查询
        // The most its opening may take: its reads all go with the first
        // trip where none waits on another's answer (the goal is 3).
        QTest::addColumn<int>("most");
        const struct {
            const char *tag, *group, *target, *open, *refreshOpen;
            int most;
        } rows[] = {
            {"库存查询", "", "ue_kccx", "", "", 3},
            {"商品资料", "", "ue_spxxgl", "", "", 3},
            {"会员办理", "", "ue_hybl", "", "", 1},
            {"维修管理 from the till", "", "ue_wxgl", "", "", 1},
            {"收银交班", "", "ue_syjb", "", "", 1},
            {"结账记录查询", "", "ue_jzcx", "", "", 1},
            {"小票重打", "", "ue_xpcd", "", "", 3},
            {"日常收入", "", "ue_rcsr", "", "", 3},
            {"日常支出", "", "ue_rczc", "", "", 3},
            {"销售单据查询", "", "ue_yymxcx", "", "", 3},
            {"销售日报查询", "", "ue_xslrcx", "", "", 3},
            {"销售明细查询", "", "ue_xsmxcx", "", "", 3},
            {"退货管理", "", "ue_thgl", "", "", 3},
            {"换货管理", "", "ue_hhgl", "", "", 3},
            {"员工工资管理", "", "ue_gzgl", "", "", 1},
            {"中途入款", "", "ue_ztrk", "", "", 1},
            {"维修登记", "门店管理", "w_bill_wx_edit", "", "", 3},
            {"维修管理", "门店管理", "w_bill_wx_list", "", "", 1},
            {"库存变动查询", "库存管理", "w_store_acc", "", "", 3},
            {"票据打印", "销售管理", "w_bill_pjdy", "", "", 1},
            // From the desk: which entry it is goes with the window's reads.
            {"用户管理", "系统管理", "w_user", "", "", 1},
            {"字典管理", "系统管理", "w_dict", "", "", 1},
            {"系统参数", "系统管理", "w_option", "", "", 1},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << QString::fromUtf8(r.group) << QString::fromUtf8(r.target)
                                 << QString::fromUtf8(r.open) << QString::fromUtf8(r.refreshOpen) << r.most;
    }
    void opening()
    {
        QFETCH(QString, group);
        QFETCH(QString, target);
        QFETCH(QString, open);
        QFETCH(QString, refreshOpen);
        QFETCH(int, most);
        // The first use of the process, as a new user meets it.
        rt::sqlengine::forgetPostgresTypes();
        bool opened = false;
        qint64 refreshed = -1;
        const QByteArray g = group.toUtf8();
        const QByteArray t = target.toUtf8();
        const qint64 n = this->open(group.isEmpty() ? nullptr : g.constData(), t.constData(), &opened, &refreshed);
        QVERIFY2(opened, qPrintable(dialogs->messages().texts().join('\n')));
        table << QStringLiteral("%1\t%2\t%3").arg(QString::fromUtf8(QTest::currentDataTag())).arg(n).arg(refreshed);
        if (!open.isEmpty())
            QEXPECT_FAIL("", qPrintable(open), Continue);
        QVERIFY2(n <= most, qPrintable(QStringLiteral("%1 round trips to open, the most %2").arg(n).arg(most)));
        if (!refreshOpen.isEmpty())
            QEXPECT_FAIL("", qPrintable(refreshOpen), Continue);
        QVERIFY2(refreshed <= 2, qPrintable(QStringLiteral("%1 round trips for 查询, the goal 2").arg(refreshed)));
    }
    void commands_data()
    {
        QTest::addColumn<QString>("group"); // the desk's group; empty: the till's menu
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("command"); // its caption on the window
        QTest::addColumn<int>("goal");
        QTest::addColumn<QString>("over"); // why the goal is not met yet; empty: met
        QTest::addColumn<QString>("says"); // the messages it shows, "/" between them
        const struct {
            const char *tag, *group, *target, *command;
            int goal;
            const char *over, *says;
        } rows[] = {
            {"库存查询 打印", "", "ue_kccx", "打印", 2, "", ""},
            {"商品资料 打印", "", "ue_spxxgl", "打印", 2, "", ""},
            {"会员办理 打印", "", "ue_hybl", "打印", 2, "", ""},
            {"维修管理 打印", "门店管理", "w_bill_wx_list", "打印", 2, "", ""},
            {"维修管理 删除", "门店管理", "w_bill_wx_list", "删除", 2, "", "您确定要删除当前维修单 WX2026030001 吗？"},
            {"结账记录查询 报表打印", "", "ue_jzcx", "报表打印", 2, "", ""},
            {"小票重打 打印", "", "ue_xpcd", "打印", 1, "", ""},
            {"日常收入 打印", "", "ue_rcsr", "打印", 2, "", ""},
            {"日常支出 打印", "", "ue_rczc", "打印", 2, "", ""},
            {"销售单据查询 报表打印", "", "ue_yymxcx", "报表打印", 2, "", ""},
            {"销售日报查询 打印", "", "ue_xslrcx", "打印", 2, "", ""},
            {"销售明细查询 打印", "", "ue_xsmxcx", "打印", 2, "", ""},
            {"员工工资管理 保存", "", "ue_gzgl", "保存", 2, "", "工资数据保存成功！"},
            {"员工工资管理 打印", "", "ue_gzgl", "打印", 2, "", ""},
            {"商品资料 删除", "", "ue_spxxgl", "删除", 2, "", "您确定要删除当前记录吗？/该商品还有库存，不允许删除！"},
            {"会员办理 删除", "", "ue_hybl", "删除", 2, "",
             "您确定要删除当前记录吗？/该客户已有单据记录，不允许删除！"},
            // A list's 新增 opens its editor beside it and reads the list
            // again; 查找 and 打印 up to the dialog they show.
            {"送货单管理 新增", "销售管理", "w_bill_list", "新增", 2, "", ""},
            {"送货单管理 查找", "销售管理", "w_bill_list", "查找", 2, "", ""},
            {"送货单管理 打印", "销售管理", "w_bill_list", "打印", 2, "", ""},
            {"订单管理 新增", "销售管理", "w_bill_dd_list", "新增", 2, "", ""},
            {"快递单管理 新增", "销售管理", "w_bill_exp_list", "新增", 1, "", ""},
            {"进货单管理 新增", "采购管理", "w_bill_in_list", "新增", 2, "", ""},
            // A stored document's print (its options, formats and template
            // with the first trip), and its editor with head and lines (by
            // the list row's number) in one.
            {"进货单管理 打印", "采购管理", "w_bill_in_list", "打印", 2, "", ""},
            {"进货单管理 查看", "采购管理", "w_bill_in_list", "查看", 1, "", ""},
            {"订单管理 打印", "销售管理", "w_bill_dd_list", "打印", 2, "", ""},
            {"订单管理 打印繁体", "销售管理", "w_bill_dd_list", "打印繁体", 2, "", ""},
            {"订单管理 修改", "销售管理", "w_bill_dd_list", "修改", 1, "", ""},
            // A step to a stored document; a receipt's window opened.
            {"送货单开单 首张", "销售管理", "w_bill_edit", "首张", 2, "", ""},
            // A dialog's list, and the template its window shows, with the
            // dialog's first trip.
            {"送货单开单 复制", "销售管理", "w_bill_edit", "复制", 1, "", ""},
            {"送货单开单 订单", "销售管理", "w_bill_edit", "订单", 1, "", ""},
            {"发票管理 开票", "销售管理", "w_xs_fp", "开票", 1, "", ""},
            {"往来账 收款", "销售管理", "w_bill_wlz", "收款", 2, "", ""},
            // An editor's record, lists and proposed code with its first trip.
            {"会员办理 修改", "", "ue_hybl", "修改", 1, "", ""},
            {"会员办理 新增", "", "ue_hybl", "新增", 1, "", ""},
            {"用户管理 新增", "", "ue_yhgl", "新增", 1, "", ""},
            {"维修管理 收款", "门店管理", "w_bill_wx_list", "收款", 1, "", ""},
            {"会员办理 设置", "", "ue_hybl", "设置", 1, "", ""},
            {"商品资料 修改", "", "ue_spxxgl", "修改", 1, "", ""},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << QString::fromUtf8(r.group) << QString::fromUtf8(r.target)
                                 << QString::fromUtf8(r.command) << r.goal << QString::fromUtf8(r.over)
                                 << QString::fromUtf8(r.says);
    }
    // A command given as its user gives it, at the process's first use: the
    // window's button or toolbar item, a question answered yes, up to the
    // preview a print shows.
    void commands()
    {
        QFETCH(QString, group);
        QFETCH(QString, target);
        QFETCH(QString, command);
        QFETCH(int, goal);
        QFETCH(QString, over);
        QFETCH(QString, says);
        rt::sqlengine::forgetPostgresTypes();
        bool opened = false;
        qint64 unused = -1;
        qint64 n = -1;
        QStringList said;
        const QByteArray g = group.toUtf8();
        const QByteArray t = target.toUtf8();
        this->open(group.isEmpty() ? nullptr : g.constData(), t.constData(), &opened, &unused, [&](rt::Window* w) {
            const qsizetype before = dialogs->messages().shown().size();
            n = give(w, command);
            said = dialogs->messages().texts().mid(before);
            return qint64(0);
        });
        QVERIFY2(opened, qPrintable(dialogs->messages().texts().join('\n')));
        QVERIFY2(n >= 0, "the window has no such command");
        table
            << QStringLiteral("%1\t%2\t%3").arg(QString::fromUtf8(QTest::currentDataTag())).arg(n).arg(said.join(u'/'));
        // A print reaches its preview: it names no template it cannot find.
        QCOMPARE(said.join(u'/'), says);
        if (!over.isEmpty())
            QEXPECT_FAIL("", qPrintable(over), Continue);
        QVERIFY2(n <= goal, qPrintable(QStringLiteral("%1 round trips, the goal %2").arg(n).arg(goal)));
    }

    // A stored document opened from its list, first from a program folder
    // that learnt nothing, then once the process learnt the opening: its
    // editor shows the document's lines after the round trips its opening
    // declared (the stamp, the head, the lines by the row's number and what
    // the kind reads besides, in one), and reads nothing after them. A load
    // that reads other than what the opening declared costs a trip of its
    // own there.
    void storedDocumentReadsWhatItsOpeningDeclared_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("declared");
        const struct {
            const char *tag, *group, *target, *command, *editor;
            int declared;
        } rows[] = {
            {"进货单管理 查看", "采购管理", "w_bill_in_list", "查看", "w_bill_in_edit", 1},
            {"送货单管理 修改", "销售管理", "w_bill_list", "修改", "w_bill_edit", 1},
            {"订单管理 修改", "销售管理", "w_bill_dd_list", "修改", "w_bill_dd_edit", 1},
            {"报价单管理 查看", "销售管理", "w_bill_bj_list", "查看", "w_bill_bj_edit", 1},
            {"调拔单管理 查看", "库存管理", "w_bill_db_list", "查看", "w_bill_db_edit", 1},
            {"损溢单管理 查看", "库存管理", "w_bill_sy_list", "查看", "w_bill_sy_edit", 1},
            // The shop's stock follows once the window is up (its ue_open).
            {"维修管理 维修管理", "门店管理", "w_bill_wx_list", "维修管理", "w_bill_wx_wxgl", 2},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << QString::fromUtf8(r.group) << QString::fromUtf8(r.target)
                                 << QString::fromUtf8(r.command) << QString::fromUtf8(r.editor) << r.declared;
    }
    void storedDocumentReadsWhatItsOpeningDeclared()
    {
        QFETCH(QString, group);
        QFETCH(QString, target);
        QFETCH(QString, command);
        QFETCH(QString, editor);
        QFETCH(int, declared);
        QString why;
        QVERIFY2(postest::storeShopQuotation(&why), qPrintable(why));
        rt::OpeningReads::forget();
        QFile::remove(rt::OpeningReads::file());
        for (const char* pass : {"from a folder that learnt nothing", "once learnt"}) {
            rt::sqlengine::forgetPostgresTypes();
            bool opened = false;
            qint64 unused = -1, n = -1, after = -1;
            int lines = -1;
            // The editor as its user sees it: its lines, and what it read
            // once it showed.
            auto seenIn = [&](QWidget* w) {
                auto* e = qobject_cast<bizcore::DocumentEditor*>(w);
                if (!e || e->className() != editor)
                    return false;
                const qint64 shown = trips();
                settle();
                after = trips() - shown;
                lines = e->dw_det->rowCount();
                return true;
            };
            const QByteArray g = group.toUtf8();
            const QByteArray t = target.toUtf8();
            this->open(g.constData(), t.constData(), &opened, &unused, [&](rt::Window* list) {
                const QList<QObject*> before = rt::Session::instance().openWindows();
                // A note the till made takes no change: the first the desk made.
                if (auto* rows = list->findChild<rt::DataWindow*>(QStringLiteral("dw_bill"));
                    rows && rows->dataStore().columnNumber(QStringLiteral("ispos")) > 0)
                    for (int r = rows->rowCount(); r >= 1; --r)
                        if (rows->getItem(r, QStringLiteral("ispos")).toLong() != 1)
                            rows->setRow(r);
                n = give(list, command, [&](QWidget* modal) { seenIn(modal); });
                for (QObject* o : rt::Session::instance().openWindows())
                    if (auto* w = qobject_cast<rt::Window*>(o); w && !before.contains(o) && w->isLive()) {
                        if (seenIn(w))
                            qobject_cast<bizcore::DocumentEditor*>(w)->markUnchanged();
                        rt::close(w);
                    }
                settle();
                return qint64(0);
            });
            QVERIFY2(opened, qPrintable(dialogs->messages().texts().join('\n')));
            table << QStringLiteral("%1 (%2)\t%3\t%4")
                         .arg(QString::fromUtf8(QTest::currentDataTag()), QString::fromUtf8(pass))
                         .arg(n)
                         .arg(after);
            QVERIFY2(lines >= 1,
                     qPrintable(QStringLiteral("%1: no %2 shown with its lines; said: %3")
                                    .arg(pass, editor, dialogs->messages().texts().join(u'/'))));
            QVERIFY2(n == declared,
                     qPrintable(
                         QStringLiteral("%1: %2 round trips to open, the declared %3").arg(pass).arg(n).arg(declared)));
            QCOMPARE(after, qint64(0));
        }
    }

    // 往来账 付款 on a purchase stored today, from a program folder that
    // learnt nothing: the payment window shows its supplier's name and what
    // is owed to it after one round trip.
    void supplierPayment()
    {
        rt::DataStore lines;
        QCOMPARE(lines.setDataObject(QStringLiteral("dw_bill_in_det")), 1);
        const int line = lines.insertRow(0);
        lines.setItem(line, QStringLiteral("productid"), QStringLiteral("1003"));
        lines.setItem(
            line, QStringLiteral("productname"),
            postest::rows(demo->owner, "SELECT ProductName FROM T_Product WHERE RegID = '1' AND ProductID = '1003'"));
        lines.setItem(line, QStringLiteral("amount"), rt::Value(rt::Decimal(2)));
        lines.setItem(line, QStringLiteral("price"), rt::Value(rt::Decimal(3)));
        lines.setItem(line, QStringLiteral("billmoney"), rt::Value(rt::Decimal(6)));
        bizcore::purchase::PurchaseHead h;
        h.date = rt::now().date();
        h.suppName = QStringLiteral("付款供应商");
        h.ck = postest::rows(demo->owner, "SELECT MIN(Ck) FROM T_Store WHERE RegID = '1' AND PID = '1003'");
        const bizcore::StoreOutcome saved = bizcore::purchase::savePurchase(h, lines, {}, rt::now());
        QVERIFY2(saved.ok, qPrintable(saved.message));
        rt::OpeningReads::forget();
        bizcore::NumberService::forgetProposals();
        rt::sqlengine::forgetPostgresTypes();
        bool opened = false;
        qint64 unused = -1, n = -1;
        QString supplier, owed;
        this->open("采购管理", "w_bill_in_wlz", &opened, &unused, [&](rt::Window* w) {
            auto* grid = w->findChild<rt::DataWindow*>(QStringLiteral("dw_bill"));
            for (int r = 1; grid && r <= grid->rowCount(); ++r)
                if (grid->getItemString(r, QStringLiteral("suppname")) == h.suppName)
                    grid->setRow(r);
            n = give(w, QStringLiteral("付款"), [&](QWidget* m) {
                if (auto* pay = qobject_cast<w_bill_in_pay*>(m)) {
                    supplier = pay->st_supp->text();
                    owed = pay->st_qkze->text();
                }
            });
            return qint64(0);
        });
        QVERIFY2(opened, qPrintable(dialogs->messages().texts().join('\n')));
        table << QStringLiteral("往来账 付款\t%1\t%2 %3").arg(n).arg(supplier, owed);
        QCOMPARE(supplier, h.suppName);
        QCOMPARE(owed, QStringLiteral("6.00"));
        QVERIFY2(n <= 1, qPrintable(QStringLiteral("%1 round trips, the goal 1").arg(n)));
    }

    // A code of a product the store holds in several rows (colours and
    // sizes), typed into a new delivery note's first code cell and Enter:
    // the product picker opens over the editor within 2 round trips, and
    // its pick of one row (1001 白M) fills the line within 2 more, at the
    // process's first use on a program folder that learnt nothing.
    void productPicker()
    {
        rt::OpeningReads::forget();
        QVERIFY(clickDesk(frame, QStringLiteral("销售管理"), QStringLiteral("w_bill_edit")));
        settle();
        auto* editor = clienttest::openWindow<bizcore::DocumentEditor>("w_bill_edit");
        QVERIFY(editor);
        rt::DataWindow* lines = editor->dw_det;
        const QRect cell = lines->cellRect(1, QStringLiteral("productid"));
        QVERIFY(!cell.isEmpty());
        editor->activateWindow();
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1001"));
        settle();
        rt::sqlengine::forgetPostgresTypes();
        qint64 opening = -1, pickedAt = -1;
        bool picked = false;
        const qint64 start = trips();
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* picker = qobject_cast<w_product_find*>(QApplication::activeModalWidget());
            if (!picker || opening >= 0)
                return;
            settle();
            opening = trips() - start;
            rt::DataWindow* rows = picker->dw_product;
            for (int r = 1; r <= rows->rowCount(); ++r)
                if (rows->getItemString(r, QStringLiteral("ProductID")) == u"1001"
                    && rows->getItemString(r, QStringLiteral("Ys")) == u"白"
                    && rows->getItemString(r, QStringLiteral("Size")) == u"M") {
                    rows->setRow(r);
                    picked = true;
                }
            settle();
            pickedAt = trips();
            // Chosen by Enter on the row, as its user chooses it.
            QTimer::singleShot(0, rows, [rows] { QTest::keyClick(rows, Qt::Key_Return); });
        });
        watch.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        watch.stop();
        QVERIFY2(opening >= 0, "the picker did not open");
        QVERIFY2(picked, "the picker holds no row of 1001 白M");
        const qint64 pick = trips() - pickedAt;
        table << QStringLiteral("1001 + Enter to the picker\t%1").arg(opening)
              << QStringLiteral("the picker's 1001 白M to the line\t%1").arg(pick);
        QCOMPARE(lines->getItemString(1, QStringLiteral("productid")).trimmed(), QStringLiteral("1001"));
        QCOMPARE(lines->getItemString(1, QStringLiteral("ys")), QStringLiteral("白"));
        QCOMPARE(lines->getItemString(1, QStringLiteral("size")), QStringLiteral("M"));
        QVERIFY2(opening <= 2, qPrintable(QStringLiteral("%1 round trips to the picker, the goal 2").arg(opening)));
        QVERIFY2(pick <= 2, qPrintable(QStringLiteral("%1 round trips for the pick, the goal 2").arg(pick)));
        editor->markUnchanged();
    }
};

QTEST_MAIN(TestChainDeskTrips)
#include "test_chain_desk_trips.moc"
