#pragma once

// The networked till over the two-shop database: shop 1 sells from its
// store "门店" with colour and size stock, size barcodes and a serial
// number; shop 2 holds the same codes, barcodes and numbers, so that a
// reader that strays shows its "S2" rows. The till's other windows are
// stand-ins that answer what a test queues and note what they were given.

#include "business/till/till_records.h"
#include "pos/service/shop_session.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/pos/pos_fixture.h"

#include <QApplication>
#include <QHash>
#include <QTimer>
#include <QtTest>
#include <any>

namespace tilltest {

using postest::db;
using postest::run;

// What a stand-in answers, in turn, and what it was opened with.
struct Script {
    QStringList answers;
    QStringList parms;
    QList<st_parm> records; // answered as objects, before any text answer
    QList<st_pos> sales;    // the sale records handed to checkout
    QStringList linesSeen;  // at checkout: the lines of the sale grid handed over
};
inline QHash<QString, Script>& scripts()
{
    static QHash<QString, Script> s;
    return s;
}

class StandIn : public rt::ResponseWindow {
public:
    explicit StandIn(QString name) : m_name(std::move(name)) {}
    void open() override
    {
        Script& s = scripts()[m_name];
        if (const st_pos* sale = rt::message().object<st_pos>()) {
            s.sales << *sale;
            s.linesSeen << QString::number(sale->dw_det ? sale->dw_det->rowCount() : -1);
        } else if (const st_parm* p = rt::message().object<st_parm>()) {
            s.parms << p->value01 + u'|' + p->value02;
        } else {
            s.parms << (rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString());
        }
        if (!s.records.isEmpty()) {
            const st_parm p = s.records.takeFirst();
            QTimer::singleShot(0, this, [this, p] { rt::closeWithObject(this, std::any(p)); });
            return;
        }
        const QString answer = s.answers.isEmpty() ? QString() : s.answers.takeFirst();
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }

private:
    QString m_name;
};

// name "lib::class" registers the class in that library.
inline void registerStandIn(const QString& qualified)
{
    const QStringList parts = qualified.split(QStringLiteral("::"));
    const QString name = parts.last();
    const QString library = parts.size() > 1 ? parts.first() : QStringLiteral("tests");
    if (rt::ClassRegistry::global().findClass(qualified))
        return;
    rt::ClassEntry e;
    e.name = name;
    e.library = library;
    e.openMode = rt::OpenMode::NewInstance;
    e.factory = [qualified] { return static_cast<QObject*>(new StandIn(qualified)); };
    rt::ClassRegistry::global().addClass(e);
}

// The till's rows of one shop, beside pos_fixture's.
inline bool seedTill(rt::Transaction& t, const QString& reg, qint64 base)
{
    const QString m = QStringLiteral("S") + reg;
    auto k = [&](int n) { return rt::Value(base + n); };
    return run(t,
               "UPDATE T_Product SET TM = '69001', Spell = 'chenshan', Jffs = 1, Jf = 1, ProductType = '上衣' "
               "WHERE RegID = ? AND ProductID = 'P1'",
               {reg})
        && run(t,
               "UPDATE T_Product SET TM = '69002', Spell = 'kuzi', ProductType = '裤' WHERE RegID = ? AND "
               "ProductID = 'P2'",
               {reg})
        && run(t, "UPDATE T_Store SET ProductType = '上衣' WHERE RegID = ?", {reg})
        && run(t, "UPDATE T_Sys_Dict SET Name = '门店' WHERE RegID = ? AND DictName = '仓库'", {reg})
        && run(t,
               "INSERT INTO T_Sys_Dict (IID, RegID, DictType, DictName, Code, Name) VALUES ('00990002', ?, '0099', "
               "'仓库', '0002', '仓库')",
               {reg})
        && run(t,
               "INSERT INTO T_SaleMan (IID, RegID, Code, Name, Ck) VALUES (?, ?, '02', '甲', '门店'), "
               "(?, ?, '03', '丙', ''), (?, ?, '04', '乙', '仓库')",
               {k(2), reg, k(3), reg, k(4), reg})
        && run(t,
               "INSERT INTO T_Product_Size (RegID, ProductID, ProductName, Ys, Size, TM, SortID) "
               "VALUES (?, 'P1', ?, '蓝', 'L', '88001', 2)",
               {reg, m})
        && run(t,
               "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, ProductType, Ys, Size, Ph, InPrice, Price, Amount) "
               "VALUES (?, ?, '门店', 'P1', ?, '上衣', '蓝', 'L', '', 6, 12, 3), "
               "(?, ?, '门店', 'P2', ?, '裤', '', '', 'SN12345', 12, 22, 1)",
               {k(10), reg, m + "衬衫", k(11), reg, m + "裤子"})
        && run(t,
               "INSERT INTO T_Customer (IID, RegID, CustID, CustName, Tel, CardMoney, Jf, Zk, CustLevel, Birthday) "
               "VALUES (?, ?, 'C2', ?, '13800000001', 12.5, 120, 0.9, '金卡', '01-02'), "
               "(?, ?, 'C3', ?, '13800000002', 0, 0, 9, '银卡', '')",
               {k(2), reg, m + "会员乙", k(3), reg, m + "会员乙"});
}

class Fixture : public postest::Fixture {
public:
    bool setUp()
    {
        if (!postest::Fixture::setUp())
            return false;
        // After the first edition's libraries, as the client's search list has it.
        static const bool loaded = [] {
            const rt::LibraryLoad load =
                rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
            return load.loaded && load.hasEntryPoint;
        }();
        if (!loaded)
            return false;
        if (!seedTill(db(), QStringLiteral("1"), 100) || !seedTill(db(), QStringLiteral("2"), 200)
            || db().commit() != 0)
            return false;
        gs_msgtitle = QStringLiteral("收银");
        gv_phname = QStringLiteral("批号");
        gv_showph = 1;
        gv_showsize = 1;
        gv_sizename = QStringLiteral("尺码");
        gv_ckname = QStringLiteral("仓库");
        QString why;
        if (!pos::ShopSession::open(&why)) {
            qWarning().noquote() << why;
            return false;
        }
        scripts().clear();
        return true;
    }
    void tearDown()
    {
        closeTill();
        postest::Fixture::tearDown();
    }

    pos::w_bill_pos* openTill()
    {
        closeTill();
        rt::WindowRef ref = rt::open(QStringLiteral("pos::w_bill_pos"));
        till = ref.as<pos::w_bill_pos>();
        if (till) {
            till->activateWindow();
            QApplication::processEvents();
        }
        return till;
    }
    void closeTill()
    {
        if (till && till->isLive())
            rt::close(till);
        till = nullptr;
        QApplication::processEvents();
    }

    pos::w_bill_pos* till = nullptr;
};

// A key on the widget that has the focus, as the cashier presses it.
inline void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k, m);
    QApplication::processEvents();
}

// Typed into an entry field, then Enter: Chinese text comes from an input
// method, not from keys.
inline void enterText(QWidget* field, const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(field, text);
    else
        static_cast<rt::SingleLineEdit*>(field)->setText(text);
    press(Qt::Key_Return);
}

// The named columns of every sale line, "|" between values, numbers plain.
inline QStringList lines(const rt::DataWindow* dw, const QList<const char*>& columns)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r) {
        QStringList l;
        for (const char* c : columns) {
            const rt::Value v = dw->getItem(r, QString::fromLatin1(c));
            l << (v.isNull() ? QString() : v.isNumber() ? v.toDecimal().normalized().toString() : v.toString());
        }
        out << l.join(u'|');
    }
    return out;
}

} // namespace tilltest
