// Every window of the chain's library on the chain demo, as shop 1's login
// sees it after the demo's sales, returns and exchange, each list filled as
// a person fills it: each text its grids show and each of its one-line
// captions must fit its object's width. The first edition's windows are
// measured on its own demo by the shell's width test; this is the same
// measure over the windows only a chain opens.

#include "client/globals.h"
#include "client/startup.h"
#include "pos/cash/cash_lists.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_pos_th.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowwalk.h"
#include "tests/pos/chain_demo.h"
#include "tests/pos/returns_fixture.h"
#include "tests/shell/clipped_texts.h"

#include <QtTest>

extern "C" int tarvo_console_chain_demo_returns(const char* connect, const char* shop, char* error, int size);

namespace {

// The chain's windows by qualified name: every window the pos library registers.
QStringList chainWindows()
{
    QStringList out;
    for (const rt::NameEntry& e : rt::ClassRegistry::global().names())
        if (e.kind == rt::NameEntry::Kind::Window && e.library == QLatin1String("pos"))
            out << QStringLiteral("pos::") + e.name;
    out.removeDuplicates();
    return out;
}

rt::WalkPlan chainPlan()
{
    rt::WalkPlan p;
    auto parm = [&p](const char* cls, const char* text) {
        p.entries[QString::fromLatin1(cls)].parm = rt::Value(QString::fromUtf8(text));
    };
    auto skip = [&p](const char* cls, const char* why) {
        p.entries[QString::fromLatin1(cls)].notWalked = QString::fromUtf8(why);
    };
    // As the till opens them: the member on the sale, the points shown, the mode.
    for (const char* member : {"pos::w_pos_hycz", "pos::w_pos_hyjf", "pos::w_pos_hk"})
        parm(member, "V0001");
    parm("pos::w_pos_jfdh", "120");
    parm("pos::w_pos_th", "退货管理");
    parm("pos::w_pos_xjcr_list", "");
    skip("pos::w_pos_pay", "the checkout opens only from the till, over the sale the till hands it");
    skip("pos::w_wav", "the tutorial player opens only on a video the tutorial index found; the program ships none");
    return p;
}

// What a person does before reading a list: the demo's two days chosen,
// 查询 pressed; the returns dialog searched, the handover report's handover
// chosen. Windows without such controls stay as they opened.
void fill(rt::Window& w)
{
    if (auto* from = w.findChild<rt::DatePicker*>(QStringLiteral("dp_start")))
        from->setValue(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    if (auto* to = w.findChild<rt::DatePicker*>(QStringLiteral("dp_end")))
        to->setValue(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    if (auto* returns = qobject_cast<pos::w_pos_th*>(&w)) {
        returns->sle_value->setText(QStringLiteral("SN"));
        returns->cb_find->triggerClicked();
        return;
    }
    w.triggerEvent(QStringLiteral("ue_refresh"));
    if (auto* report = qobject_cast<pos::w_pos_accend_rpt*>(&w))
        report->chooseHandover(1);
    QCoreApplication::processEvents();
}

} // namespace

class TestWindowWidths : public QObject {
    Q_OBJECT
    postest::ChainDemo m_demo;

private slots:
    void initTestCase()
    {
        QVERIFY(rettest::loadPosWindows());
        QString why;
        QVERIFY2(m_demo.make(&why), qPrintable(why));
        for (const char* shop : {"1", "2"}) {
            char error[2048] = {0};
            QVERIFY2(
                tarvo_console_chain_demo_returns(m_demo.chain.shopParm(QString::fromLatin1(shop)).toUtf8().constData(),
                                                 shop, error, int(sizeof error)),
                error);
        }
        // Shop 1's cashier the day after the demo's sales, signed in as the client signs in.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 3), QTime(10, 0)));
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        QCOMPARE(rt::sqlca().connect(m_demo.chain.shopParm(QStringLiteral("1"))), 0);
        startup::loadLanguageTable();
        startup::makeCaches();
        startup::readProductColumns();
        gv_lang = QStringLiteral("1");
        gv_regid = 1;
        gs_userid = gs_username = QStringLiteral("admin");
        gv_year = 2026;
        gv_month = 3;
        QVERIFY2(pos::ShopSession::open(&why), qPrintable(why));
    }
    void cleanupTestCase()
    {
        rt::setFixedClock({});
        rt::sqlca().disconnect();
        gv_regid = 0;
    }

    void everyShownTextFitsItsWidth_data()
    {
        QTest::addColumn<QString>("window");
        const QStringList windows = chainWindows();
        QVERIFY(windows.contains(QStringLiteral("pos::w_pos_th"))
                && windows.contains(QStringLiteral("pos::w_bill_pos")));
        for (const QString& cls : windows)
            QTest::newRow(qPrintable(cls)) << cls;
    }
    void everyShownTextFitsItsWidth()
    {
        QFETCH(QString, window);
        static const rt::WalkPlan plan = chainPlan();
        if (const QString why = plan.entries.value(window.toLower()).notWalked; !why.isEmpty())
            QSKIP(qPrintable(why));
        QList<shelltest::Clipped> found;
        const rt::WalkStep step = rt::walkWindow(window, rt::CloseWay::Close, plan, [&](rt::Window& w) {
            fill(w);
            found += shelltest::clippedInWindow(window, w);
        });
        QVERIFY2(step.shown, qPrintable(step.faults.join(QStringLiteral("; "))));
        const QString table = shelltest::clippedTable(found);
        if (!table.isEmpty())
            qInfo().noquote() << "\n" << table;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 texts wider than their objects").arg(found.size())));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWindowWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_widths.moc"
