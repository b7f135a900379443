// Courier waybills: the window's parameter, templates found by name, a new
// waybill filled from the settings and a customer, saving, the template
// commands, the seed's forms, and the list's printing and deleting.

#include "business/delivery/w_bill_exp.h"
#include "business/delivery/w_bill_exp_list.h"
#include "business/templates/template_store.h"
#include "common/w_printview.h"
#include "runtime/app/message.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/accounts/accounts_fixture.h"
#include "tests/support/database.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include "runtime/app/session.h"

#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using acctest::rows;
using rt::Value;

namespace {

// Company settings and two customers: one with every recipient column,
// one without province.
const char* kData =
    "UPDATE T_Sys_Option SET KeyData = '广东' WHERE KeyName = '公司地址（省）';"
    "UPDATE T_Sys_Option SET KeyData = '深圳' WHERE KeyName = '公司地址（市）';"
    "UPDATE T_Sys_Option SET KeyData = '样板路9号' WHERE KeyName = '公司地址';"
    "UPDATE T_Sys_Option SET KeyData = '王五' WHERE KeyName = '联系人';"
    "UPDATE T_Customer SET Province = ' 浙江 ', City = '杭州', Town = '西湖', LinkMan = '赵六', PhoneNO = '0571-1', "
    "ZipCode = '310000' WHERE CustID = 'C001';"
    "INSERT INTO T_Customer (IID, CustID, CustName, City, Tel) VALUES (2, 'C''02', '无省商店', '宁波', '139')";

// A stored waybill of a template, made at a moment.
QString waybill(int iid, const QString& type, const QString& goods, const QString& at = "2026-03-10 09:00:00")
{
    return QStringLiteral("INSERT INTO T_Bill_Exp (IID, BillType, Goods, Rec_Name, NDate) VALUES (%1, '%2', '%3', "
                          "'收件%1', '%4')")
        .arg(iid)
        .arg(type, goods, at);
}

w_bill_exp* openWaybill(const QString& parm)
{
    rt::WindowRef ref = rt::openWithParm(QStringLiteral("w_bill_exp"), Value(parm));
    QApplication::processEvents();
    return ref.as<w_bill_exp>();
}

QString item(w_bill_exp* w, const char* col)
{
    const Value v = w->dw_bill->getItem(1, QString::fromLatin1(col));
    return v.isNull() ? QStringLiteral("~") : v.toString();
}

int images(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    p.waitForFinished(30000);
    return int(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').size()) - 2;
}

} // namespace

class TestWBillExp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<rt::Window*>(top); w && w->isLive()) {
                if (auto* bill = qobject_cast<w_bill_exp*>(w))
                    bill->markUnchanged(); // what a test typed is not asked about
                rt::close(w);
            }
        QApplication::processEvents();
    }

    void parameter_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<QList<qint64>>("printed");
        QTest::newRow("0") << "0" << qint64(0) << QList<qint64>{};
        QTest::newRow("empty") << "" << qint64(0) << QList<qint64>{};
        QTest::newRow("one waybill") << "12" << qint64(12) << QList<qint64>{12};
        QTest::newRow("a list, in its order") << "12,15,13" << qint64(0) << QList<qint64>{12, 15, 13};
        QTest::newRow("a list with a new one") << "0,12" << qint64(0) << QList<qint64>{12};
        QTest::newRow("something else") << "BX-7" << qint64(0) << QList<qint64>{};
    }
    void parameter()
    {
        QFETCH(QString, parm);
        QFETCH(qint64, shown);
        QFETCH(QList<qint64>, printed);
        QCOMPARE(w_bill_exp::parmKey(parm), shown);
        QCOMPARE(w_bill_exp::parmKeys(parm), printed);
    }

    // The seed's waybill templates carry the built-in forms, which build.
    void seedCarriesTheForms()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        bizcore::TemplateStore store;
        for (int n = 1; n <= 8; ++n) {
            const QString name = QStringLiteral("dw_exp_%1").arg(n, 2, 10, QChar(u'0'));
            const bizcore::StoredLayout stored = store.layoutByStyle(name);
            QVERIFY2(stored.ok(), qPrintable(name + u' ' + stored.error));
            const std::optional<QString> builtIn = rt::LayoutRegistry::instance().find(name);
            QVERIFY(builtIn);
            QCOMPARE(stored.text, *builtIn);
            rt::DataStore ds;
            QCOMPARE(bizcore::TemplateStore::createView(ds, stored), 1);
            QCOMPARE(ds.columnCount(), 76);
            QVERIFY(ds.describe(QStringLiteral("p_back.filename")).startsWith(QStringLiteral("KdImg")));
        }
    }

    void newWaybill()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kData));
        w_bill_exp* w = openWaybill("0");
        QVERIFY(w);
        QCOMPARE(w->dw_style->getRow(), 1);
        QCOMPARE(w->dw_bill->rowCount(), 1);
        QCOMPARE(item(w, "billtype"), QStringLiteral("申通快递"));
        QCOMPARE(item(w, "start"), QStringLiteral("广东深圳"));
        QCOMPARE(item(w, "send_name"), QStringLiteral("王五"));
        QCOMPARE(item(w, "send_address"), QStringLiteral("样板路9号"));
        QCOMPARE(item(w, "send_time"), QStringLiteral("2026-03-15 10:30:00"));
        QCOMPARE(item(w, "rec_code"), QString()); // no recipient yet
        QCOMPARE(item(w, "target"), QString());
        // Only shown fields are tinted; the print form keeps its own look.
        QCOMPARE(w->dw_bill->describe(QStringLiteral("send_name.Border")), QStringLiteral("2"));
        QCOMPARE(w->dw_print->describe(QStringLiteral("send_name.Border")), QStringLiteral("0"));

        // The recipient from a customer: trimmed, province and city joined.
        w->pickCustomer = [] { return QString(QStringLiteral("C001")); };
        w->ue_sjr();
        QCOMPARE(item(w, "rec_code"), QStringLiteral("C001"));
        QCOMPARE(item(w, "rec_unit"), QStringLiteral("和顺商行"));
        QCOMPARE(item(w, "rec_name"), QStringLiteral("赵六"));
        QCOMPARE(item(w, "rec_province"), QStringLiteral("浙江"));
        QCOMPARE(item(w, "target"), QStringLiteral("浙江杭州"));
        QCOMPARE(item(w, "rec_phone"), QStringLiteral("0571-1"));
        QCOMPARE(item(w, "rec_tel"), QStringLiteral("13700000001"));
        // Cancelled: nothing changes.
        w->pickCustomer = [] { return QString(QString()); };
        w->ue_sjr();
        QCOMPARE(item(w, "rec_code"), QStringLiteral("C001"));
        // A customer without a province, whose code holds a quote: no target.
        w->pickCustomer = [] { return QString(QStringLiteral("C'02")); };
        w->ue_sjr();
        QCOMPARE(item(w, "rec_code"), QStringLiteral("C'02"));
        QCOMPARE(item(w, "rec_province"), QStringLiteral("~"));
        QCOMPARE(item(w, "target"), QStringLiteral("~"));
        // One made after the window opened is read from the database.
        QVERIFY(mdtest::run(fx.db,
                            "INSERT INTO T_Customer (IID, CustID, CustName, Province, City) VALUES "
                            "(3, 'C3', '新客户', '江苏', '南京')"));
        w->pickCustomer = [] { return QString(QStringLiteral("C3")); };
        w->ue_sjr();
        QCOMPARE(item(w, "target"), QStringLiteral("江苏南京"));
        // Another template over what was typed asks first: 取消 keeps the
        // form, its template highlighted; 否 gives a fresh waybill in the
        // other layout, the recipient kept.
        w->dw_bill->setItem(1, QStringLiteral("goods"), Value(QStringLiteral("钢管")));
        const QString first = item(w, "billtype");
        fx.dialogs.messages().clear();
        fx.dialogs.messages().answer(3);
        w->dw_style->triggerEvent(QStringLiteral("clicked"), {0, 0, 3, QString()});
        // The click's own row change asks no second time.
        w->dw_style->setRow(3);
        w->dw_style->triggerEvent(QStringLiteral("rowfocuschanged"), {3});
        QCOMPARE(fx.dialogs.messages().texts(), QStringList{"是否保存？"});
        QCOMPARE(item(w, "billtype"), first);
        QCOMPARE(item(w, "goods"), QStringLiteral("钢管"));
        QCOMPARE(w->dw_style->getRow(), 1);
        QVERIFY(w->dw_style->isSelected(1) && !w->dw_style->isSelected(3));
        QTest::qWait(1);
        fx.dialogs.messages().answer(2);
        w->dw_style->triggerEvent(QStringLiteral("clicked"), {0, 0, 3, QString()});
        QCOMPARE(fx.dialogs.messages().texts(), (QStringList{"是否保存？", "是否保存？"}));
        fx.dialogs.messages().clear();
        QCOMPARE(item(w, "billtype"), QStringLiteral("速尔快递"));
        QCOMPARE(item(w, "goods"), QStringLiteral("~"));
        QCOMPARE(item(w, "target"), QStringLiteral("江苏南京"));
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty()) {
            QDir().mkpath(fx.db.folder.filePath(QStringLiteral("KdImg")));
            for (const QString& f : QDir(QStringLiteral(TARVO_SOURCE_DIR "/program/KdImg")).entryList(QDir::Files))
                QFile::copy(QStringLiteral(TARVO_SOURCE_DIR "/program/KdImg/") + f,
                            fx.db.folder.filePath(QStringLiteral("KdImg/") + f));
            w->dw_style->triggerEvent(QStringLiteral("clicked"), {0, 0, 3, QString()});
            w->dw_bill->setItem(1, QStringLiteral("goods"), Value(QStringLiteral("钢管 2 捆")));
            w->dw_bill->setItem(1, QStringLiteral("check02"), Value(QStringLiteral("1")));
            w->QWidget::resize(1500, 860);
            QCoreApplication::processEvents();
            w->grab().save(out + "/w_bill_exp.png");
        }

        // The save stores one waybill of the template applied and closes.
        w->dw_bill->setItem(1, QStringLiteral("fee"), Value(QStringLiteral("12")));
        w->ue_save();
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());
        QVERIFY(!w->isLive());
        QCOMPARE(rows("SELECT BillType, Start, Target, Rec_Code, fee, SendBillID, Maker FROM T_Bill_Exp"),
                 QStringList{"速尔快递|广东深圳|江苏南京|C3|12|~|管理员"});
    }

    // Closed with the waybill changed: "是否保存？" (取消 stays, 否 closes
    // storing nothing, 是 stores and closes); untouched it closes unasked.
    void closing()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, waybill(5, QStringLiteral("中通速递"), QStringLiteral("角钢"))));
        const QStringList before = rows("SELECT Weight FROM T_Bill_Exp");
        QPointer<w_bill_exp> w = openWaybill("5");
        QVERIFY(w);
        w->QWidget::close();
        QVERIFY(!w || !w->isLive());
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());

        w = openWaybill("5");
        QVERIFY(w);
        w->dw_bill->setItem(1, QStringLiteral("weight"), Value(QStringLiteral("3kg")));
        fx.dialogs.messages().answer(3);
        w->QWidget::close();
        QVERIFY(w && w->isLive());
        QCOMPARE(fx.dialogs.messages().texts(), QStringList{"是否保存？"});
        fx.dialogs.messages().answer(2);
        w->QWidget::close();
        QVERIFY(!w || !w->isLive());
        QCOMPARE(rows("SELECT Weight FROM T_Bill_Exp"), before);

        w = openWaybill("5");
        QVERIFY(w);
        w->dw_bill->setItem(1, QStringLiteral("weight"), Value(QStringLiteral("4kg")));
        fx.dialogs.messages().answer(1);
        w->QWidget::close();
        QVERIFY(!w || !w->isLive());
        QCOMPARE(fx.dialogs.messages().texts(), (QStringList{"是否保存？", "是否保存？", "是否保存？"}));
        QCOMPARE(rows("SELECT Weight FROM T_Bill_Exp"), QStringList{"4kg"});
    }

    // A stored waybill finds its template by name, blanks around it aside; a
    // save in another template moves it there; a refused save keeps all.
    void storedWaybill()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, waybill(5, QStringLiteral(" 中通速递 "), QStringLiteral("角钢"))));
        w_bill_exp* w = openWaybill("5");
        QVERIFY(w);
        QCOMPARE(w->dw_style->getItemString(w->dw_style->getRow(), QStringLiteral("reportdw")),
                 QStringLiteral("中通速递"));
        QCOMPARE(item(w, "goods"), QStringLiteral("角钢"));
        w->dw_bill->setItem(1, QStringLiteral("weight"), Value(QStringLiteral("3kg")));
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "no_exp", "BEFORE UPDATE ON T_Bill_Exp", "locked"));
        QCOMPARE(rt::sqlca().commit(), 0);
        w->ue_save();
        QVERIFY2(fx.dialogs.messages().texts().size() == 1, qPrintable(fx.dialogs.messages().texts().join(u'#')));
        // The database's own text is not shown.
        QCOMPARE(fx.dialogs.messages().texts().first(), QStringLiteral("快递单保存没有成功，可能是数据库正忙！"));
        QVERIFY(w->isLive());
        QCOMPARE(item(w, "weight"), QStringLiteral("3kg"));
        QVERIFY(
            mdtest::run(fx.db, tarvo::test::onServer() ? "DROP TRIGGER no_exp ON T_Bill_Exp" : "DROP TRIGGER no_exp"));
        w->ue_save();
        QVERIFY(!w->isLive());
        QCOMPARE(rows("SELECT IID, BillType, Weight, Goods FROM T_Bill_Exp"), QStringList{"5|中通速递|3kg|角钢"});
        // A name no template has: the first template shows it.
        QVERIFY(mdtest::run(fx.db, waybill(6, QStringLiteral("已删除"), QStringLiteral("板材"))));
        w = openWaybill("6");
        QVERIFY(w);
        QCOMPARE(w->dw_style->getRow(), 1);
        QCOMPARE(item(w, "goods"), QStringLiteral("板材"));
    }

    // A stored waybill reads by the statement of the template it was saved
    // in: on a server, where that is the one the shipped templates share,
    // with the template in the opening's one round trip; a template with a
    // statement of its own shows what that statement reads.
    void storedWaybillByItsStatement_data()
    {
        QTest::addColumn<QString>("statement"); // replaces the shipped one's condition; empty: kept
        QTest::addColumn<QString>("goods");
        QTest::addColumn<int>("most"); // round trips to open on a server; 0: not judged
        QTest::newRow("shipped") << QString() << QStringLiteral("角钢") << 1;
        QTest::newRow("its own") << QStringLiteral("WHERE IID = :ll_IID + 1") << QStringLiteral("板材") << 0;
    }
    void storedWaybillByItsStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QString, goods);
        QFETCH(int, most);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, waybill(5, QStringLiteral("中通速递"), QStringLiteral("角钢"))));
        QVERIFY(mdtest::run(fx.db, waybill(6, QStringLiteral("中通速递"), QStringLiteral("板材"))));
        if (!statement.isEmpty())
            QVERIFY(mdtest::run(fx.db,
                                QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = REPLACE(DwSyntax, "
                                               "'WHERE IID = :ll_IID', '%1') WHERE ReportDw = '中通速递'")
                                    .arg(statement)));
        rt::sqlengine::forgetPostgresTypes();
        const qint64 before = rt::sqlca().roundTrips();
        w_bill_exp* w = openWaybill("5");
        const qint64 trips = rt::sqlca().roundTrips() - before;
        QVERIFY(w);
        QCOMPARE(w->dw_style->getItemString(w->dw_style->getRow(), QStringLiteral("reportdw")),
                 QStringLiteral("中通速递"));
        QCOMPARE(item(w, "goods"), goods);
        if (most > 0 && tarvo::test::onServer())
            QVERIFY2(trips <= most, qPrintable(QString::number(trips)));
    }

    // A save is one unit of the shop's: on a server, as a fresh process makes
    // it, within 2 round trips in all, both inside the lock (the lists that
    // opened the window re-read with its commit); what is stored is what the
    // form showed, a blank kept blank and an untouched field left empty.
    void saveStoresTheForm_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::newRow("new") << "0";
        QTest::newRow("stored") << "5";
    }
    void saveStoresTheForm()
    {
        QFETCH(QString, parm);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, kData));
        if (parm != u"0")
            QVERIFY(mdtest::run(fx.db, waybill(5, QStringLiteral("申通快递"), QStringLiteral("角钢"))));
        w_bill_exp* w = openWaybill(parm);
        QVERIFY(w);
        w->pickCustomer = [] { return QString(QStringLiteral("C001")); };
        w->ue_sjr();
        w->dw_bill->setItem(1, QStringLiteral("goods"), Value(QStringLiteral("钢管 2 捆")));
        w->dw_bill->setItem(1, QStringLiteral("weight"), Value(QString()));
        w->dw_bill->setItem(1, QStringLiteral("fee"), Value(QStringLiteral("12")));
        const rt::DataStore& form = w->dw_bill->dataStore();
        QStringList columns, shown;
        for (int c = 1; c <= form.columnCount(); ++c) {
            const QString name = form.columnName(c);
            if (name == u"iid")
                continue;
            columns << name;
            shown << stocktest::cell(form.getItem(1, name));
        }
        QVERIFY(columns.contains(QStringLiteral("weight")) && columns.contains(QStringLiteral("rec_tel")));
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        const qint64 before = rt::sqlca().roundTrips();
        w->ue_save();
        const qint64 trips = rt::sqlca().roundTrips() - before;
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());
        QVERIFY(!w->isLive());
        if (tarvo::test::onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2, qPrintable(QString::number(units.front().trips)));
            QVERIFY2(trips <= 2, qPrintable(QString::number(trips)));
        }
        QCOMPARE(rows(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + " FROM T_Bill_Exp"),
                 QStringList{shown.join(u'|')});
        // The key came with the lock: the next waybill is another.
        w = openWaybill("0");
        QVERIFY(w);
        w->ue_save();
        QVERIFY(!w->isLive());
        QCOMPARE(rows("SELECT COUNT(DISTINCT IID) FROM T_Bill_Exp"), QStringList{"2"});
    }

    // A template whose layout is missing or broken is named once; the form
    // keeps the layout it had and still fills a waybill.
    void brokenTemplateNamedOnce()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db,
                            "UPDATE T_Bill_Style SET DwSyntax = 'release 1; table(' WHERE IID = 7;"
                            "UPDATE T_Bill_Style SET DwSyntax = NULL WHERE IID = 8"));
        w_bill_exp* w = openWaybill("0");
        QVERIFY(w);
        for (int row : {2, 1, 2, 3}) {
            w->dw_style->triggerEvent(QStringLiteral("clicked"), {0, 0, row, QString()});
            QCOMPARE(w->dw_bill->rowCount(), 1);
        }
        const QStringList said = fx.dialogs.messages().texts();
        QCOMPARE(said.size(), 2);
        QVERIFY2(said.at(0).startsWith(QStringLiteral("快递模板“顺丰速运”没有找到或格式不正确！")),
                 qPrintable(said.at(0)));
        QVERIFY2(said.at(1).startsWith(QStringLiteral("快递模板“速尔快递”没有找到或格式不正确！")),
                 qPrintable(said.at(1)));
        // The form kept the first template's layout, and the waybill is of
        // that template.
        QVERIFY(w->dw_bill->describe(QStringLiteral("p_back.filename")).endsWith(QStringLiteral("stkd.jpg")));
        QCOMPARE(item(w, "billtype"), QStringLiteral("申通快递"));
    }

    void copyNumbers_data()
    {
        // Whatever kind holds the largest key.
        QTest::addColumn<int>("largest");
        QTest::addColumn<QString>("row");
        QTest::newRow("41") << 41 << "42|dw_Exp_042|新快递|2|1|0|管理员|2026-03-15";
        QTest::newRow("1234") << 1234 << "1235|dw_Exp_1235|新快递|2|1|0|管理员|2026-03-15";
    }
    void copyNumbers()
    {
        QFETCH(int, largest);
        QFETCH(QString, row);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, "DELETE FROM T_Bill_Style WHERE IID > 13"));
        QVERIFY(mdtest::run(fx.db,
                            QStringLiteral("INSERT INTO T_Bill_Style (IID, ReportDw, BillType) VALUES (%1, "
                                           "'别的', '1')")
                                .arg(largest)));
        bizcore::TemplateStore store;
        QCOMPARE(store.copyWaybill(8, QStringLiteral("新快递")), 1);
        QCOMPARE(rows(QStringLiteral("SELECT IID, StyleName, ReportDw, BillType, Row, IsShowSort, Maker, MakeDate "
                                     "FROM T_Bill_Style WHERE IID = %1")
                          .arg(largest + 1)),
                 QStringList{row});
        QCOMPARE(store.layoutByStyle(row.section(u'|', 1, 1)).text, store.layoutByStyle("dw_exp_03").text);
    }

    // Copying, designing or deleting a template over a typed waybill asks
    // "是否保存？" first: 取消 keeps the form and does nothing, 否 goes on
    // with the command (the delete then asks its own question).
    void templateCommandsAskFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("then"); // the window opened, or the question asked, after 否
        QTest::newRow("新增模板") << "ue_new"
                                  << "w_bill_name";
        QTest::newRow("设计模板") << "ue_sj"
                                  << "w_edit";
        QTest::newRow("删除模板") << "ue_del"
                                  << "您确定要删除当前记录吗？";
    }
    void templateCommandsAskFirst()
    {
        QFETCH(QString, command);
        QFETCH(QString, then);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        const QStringList templates = rows("SELECT IID, ReportDw FROM T_Bill_Style ORDER BY IID");
        w_bill_exp* w = openWaybill("0");
        QVERIFY(w);
        w->dw_bill->setItem(1, QStringLiteral("goods"), Value(QStringLiteral("钢管")));
        QStringList opened;
        tarvo::test::closeNextModal(&opened);
        fx.dialogs.messages().answer(3);
        w->triggerEvent(command);
        QCOMPARE(fx.dialogs.messages().texts(), QStringList{"是否保存？"});
        QCOMPARE(item(w, "goods"), QStringLiteral("钢管"));
        QCOMPARE(opened, QStringList());
        fx.dialogs.messages().answer(2);
        fx.dialogs.messages().answer(2);
        w->triggerEvent(command);
        QStringList after = opened;
        after += fx.dialogs.messages().texts().mid(1);
        // The designer, where this build has none, says so by its name.
        const QString went = after.value(0) == "是否保存？" ? after.value(1) : after.value(0);
        QVERIFY2(went.startsWith(then), qPrintable(went));
        QCOMPARE(rows("SELECT IID, ReportDw FROM T_Bill_Style ORDER BY IID"), templates);
    }

    // Renaming carries the waybills along; a template waybills name, and the
    // last one, stay.
    void renameAndDelete()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, waybill(1, QStringLiteral("顺丰速运 "), QStringLiteral("一"))));
        bizcore::TemplateStore store;
        QVERIFY(store.renameWaybill(7, QStringLiteral("顺丰")));
        QCOMPARE(rows("SELECT BillType FROM T_Bill_Exp"), QStringList{"顺丰"});
        using R = bizcore::TemplateStore::WaybillRemoval;
        QCOMPARE(store.removeWaybill(7), R::InUse);
        QCOMPARE(store.removeWaybill(8), R::Removed);
        QVERIFY(mdtest::run(fx.db, "DELETE FROM T_Bill_Style WHERE BillType = '2' AND IID NOT IN (7)"));
        QCOMPARE(store.removeWaybill(7), R::LastTemplate);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill_Style WHERE BillType = '2'"), QStringList{"1"});

        // Through the window: skipped under option 28 "6.2"; asked, refused.
        QVERIFY(mdtest::run(fx.db, "DELETE FROM T_Bill_Exp"));
        QVERIFY(mdtest::run(fx.db, "UPDATE T_Sys_Option SET KeyData = '6.2' WHERE IID = '28'"));
        w_bill_exp* w = openWaybill("0");
        QVERIFY(w);
        w->ue_rename();
        QCOMPARE(rows("SELECT ReportDw FROM T_Bill_Style WHERE IID = 7"), QStringList{"顺丰"});
        w->ue_del();
        QCOMPARE(fx.dialogs.messages().texts(), QStringList{"基础模板不能删除！"});
    }

    // The window prints the listed waybills in one job, in their order, in
    // the chosen template and without the form's picture.
    void windowPrintsTheList()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        for (int i : {12, 13, 15})
            QVERIFY(mdtest::run(fx.db, waybill(i, QStringLiteral("申通快递"), QStringLiteral("货物%1").arg(i))));
        QVERIFY(fx.db.folder.writeFile(QStringLiteral("System.ini"), "[Print]\r\nExpPrinter=PDF\r\n"));
        w_bill_exp* w = openWaybill("12,15,13,77");
        QVERIFY(w);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("list.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            clienttest::whenModal([] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive())
                        p->ue_print();
            });
            w->ue_print();
        }
        QCOMPARE(fx.dialogs.printerSetups(), 0);
        const QString printed = tarvo::test::pdfText(pdf);
        QVERIFY2(fx.dialogs.messages().texts().isEmpty(), qPrintable(fx.dialogs.messages().texts().join(u'#')));
        const int a = printed.indexOf(QStringLiteral("货物12")), b = printed.indexOf(QStringLiteral("货物15")),
                  c = printed.indexOf(QStringLiteral("货物13"));
        QVERIFY2(a >= 0 && a < b && b < c, qPrintable(printed));
        QVERIFY(!printed.contains(QStringLiteral("托运单"))); // the picture's title
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QVERIFY(images.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(u'\n').size(), 2); // heading only
    }

    // The list: one job per ticked waybill in its own template (one whose
    // template is gone in the first), nothing ticked prints the current one.
    void listPrintsEachTicked()
    {
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(
            mdtest::run(fx.db, waybill(1, QStringLiteral("顺丰速运"), QStringLiteral("一"), "2026-03-01 00:00:00")));
        QVERIFY(mdtest::run(fx.db, waybill(2, QStringLiteral("EMS快递"), QStringLiteral("二"))));
        QVERIFY(
            mdtest::run(fx.db, waybill(3, QStringLiteral("顺丰速运"), QStringLiteral("三"), "2026-03-15 23:59:59")));
        QVERIFY(mdtest::run(fx.db, waybill(4, QStringLiteral("不存在"), QStringLiteral("四"))));
        QVERIFY(mdtest::run(fx.db, waybill(5, QStringLiteral("EMS快递"), QStringLiteral("五"), "2026-02-28 23:59:59")));
        QVERIFY(fx.db.folder.writeFile(QStringLiteral("System.ini"), "[Print]\r\nExpPrinter=PDF\r\n"));
        auto* w = rt::open(QStringLiteral("w_bill_exp_list")).as<w_bill_exp_list>();
        QVERIFY(w);
        // The working month's first day to today.
        QCOMPARE(w->dw_bill->rowCount(), 4);
        QTemporaryDir out;
        rt::PrintFileScope toFile(out.filePath(QStringLiteral("jobs.pdf")));
        // On a server the waybills' templates are read together, then each
        // job reads its waybill: one whose template is gone asks for the
        // first template too.
        auto tripsOf = [](const std::function<void()>& print) {
            const qint64 before = rt::sqlca().roundTrips();
            print();
            return rt::sqlca().roundTrips() - before;
        };
        w->dw_bill->setRow(2);
        const qint64 one = tripsOf([w] { w->ue_print(); });
        QCOMPARE(w->printedTemplates, QList<int>{13});
        QCOMPARE(w->dw_bill->getItemString(2, QStringLiteral("checkit")), QStringLiteral("1"));
        for (int r : {1, 3, 4})
            w->dw_bill->setItem(r, QStringLiteral("checkit"), Value(1));
        const qint64 four = tripsOf([w] { w->ue_print(); });
        QCOMPARE(w->printedTemplates, (QList<int>{7, 13, 6, 7}));
        if (tarvo::test::onServer()) {
            QCOMPARE(one, qint64(2));
            QCOMPARE(four, qint64(1 + 1 + 4));
        }
        QCOMPARE(fx.dialogs.printerSetups(), 0);
        // The last job: the waybill's values, no picture.
        const QString printed = tarvo::test::pdfText(out.filePath(QStringLiteral("jobs.pdf")));
        QVERIFY2(printed.contains(QStringLiteral("三")) && !printed.contains(QStringLiteral("托运单")),
                 qPrintable(printed));

        // Deleting the ticked ones, in one unit.
        fx.dialogs.messages().answer(1);
        for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), Value(r == 1 || r == 3 ? 1 : 0));
        w->ue_del();
        QCOMPARE(rows("SELECT IID FROM T_Bill_Exp ORDER BY IID"), (QStringList{"2", "3", "5"}));
        QCOMPARE(w->dw_bill->rowCount(), 2);

        // 修改 opens the current waybill and then re-reads the list.
        QVERIFY(mdtest::run(fx.db, waybill(6, QStringLiteral("EMS快递"), QStringLiteral("六"))));
        w->dw_bill->setRow(1);
        const qint64 current = w->dw_bill->getItem(1, QStringLiteral("iid")).toLong();
        w->triggerEvent(QStringLiteral("ue_Edit"));
        QApplication::processEvents();
        auto* editor = qobject_cast<w_bill_exp*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_exp")));
        QVERIFY(editor);
        QCOMPARE(editor->dw_bill->getItem(1, QStringLiteral("iid")).toLong(), current);
        QCOMPARE(w->dw_bill->rowCount(), 3);
        rt::close(editor);
        QApplication::processEvents();
    }

    // On the machine's PDF queue: three ticked waybills of two templates as
    // three jobs, each its values without the form's picture; the
    // application's printer stays as it was.
    void listOnTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        QVERIFY(mdtest::run(fx.db, waybill(1, QStringLiteral("顺丰速运"), QStringLiteral("钢管一捆"))));
        QVERIFY(mdtest::run(fx.db, waybill(2, QStringLiteral("EMS快递"), QStringLiteral("角钢两捆"))));
        QVERIFY(mdtest::run(fx.db, waybill(3, QStringLiteral("顺丰速运"), QStringLiteral("板材三张"))));
        QVERIFY(fx.db.folder.writeFile(QStringLiteral("System.ini"), "[Print]\r\nExpPrinter=PDF\r\n"));
        const QString printer = rt::PrinterSystem::instance().currentPrinter();
        // Numbered, so that each job's file is known by its title.
        QVERIFY(mdtest::run(fx.db, "UPDATE T_Bill_Exp SET BillNO = 'KD-' || IID"));
        const tarvo::test::PdfQueueWatch watch;
        auto* w = rt::open(QStringLiteral("w_bill_exp_list")).as<w_bill_exp_list>();
        QVERIFY(w);
        for (int r = 1; r <= 3; ++r)
            w->dw_bill->setItem(r, QStringLiteral("checkit"), Value(1));
        w->ue_print();
        QCOMPARE(w->printedTemplates, (QList<int>{7, 13, 7}));
        QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), printer);
        QStringList made;
        for (int iid = 1; iid <= 3; ++iid) {
            const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("KD-%1").arg(iid));
            QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
            made << queued.first().path;
        }
        for (const QString& pdf : made)
            QCOMPARE(images(pdf), 0);
        const QString shots = qEnvironmentVariable("TARVO_SCREENS");
        if (!shots.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), made.at(1), shots + QStringLiteral("/waybill_print")});
    }
};

QTEST_MAIN(TestWBillExp)
#include "test_w_bill_exp.moc"
