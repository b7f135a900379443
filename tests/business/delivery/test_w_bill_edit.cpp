#include "business/delivery/w_bill_edit.h"
#include "business/delivery/w_bill_exp.h"
#include "business/stock/st_readcard.h"
#include "client/startup.h"
#include "runtime/app/session.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/tab_walk.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;

namespace {

// Scripted pickers under the names the editor opens: each open takes the
// next queued answer and records its parameter.
struct PickerScript {
    QStringList answers;
    QStringList parms;
};
PickerScript& script(const QString& name)
{
    static QHash<QString, PickerScript> scripts;
    return scripts[name];
}

class PickerStandIn : public rt::ResponseWindow {
public:
    explicit PickerStandIn(QString name) : m_name(std::move(name)) {}
    void open() override
    {
        PickerScript& s = script(m_name);
        s.parms << rt::message().stringParm.toString();
        const QString answer = s.answers.isEmpty() ? QString() : s.answers.takeFirst();
        QTimer::singleShot(0, this, [this, answer] { rt::closeWithReturn(this, answer); });
    }

private:
    QString m_name;
};

// The card reader's window: hands back one reading.
class CardStandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        st_readcard card;
        card.name = QStringLiteral("读卡人");
        card.idno = QStringLiteral("000000000000000000");
        card.addr = QStringLiteral("卡上地址");
        card.sex = QStringLiteral("男");
        card.birth = QStringLiteral("19800101");
        card.nation = QStringLiteral("汉");
        QTimer::singleShot(0, this, [this, card] { rt::closeWithObject(this, std::any(card)); });
    }
};

void registerStandIn(const QString& name)
{
    if (rt::ClassRegistry::global().findClass(name))
        return;
    rt::ClassEntry e;
    e.name = name;
    e.library = QStringLiteral("tests");
    e.kind = rt::ClassKind::Window;
    e.openMode = rt::OpenMode::NewInstance;
    e.factory = [name] { return static_cast<QObject*>(new PickerStandIn(name)); };
    rt::ClassRegistry::global().addClass(e);
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k, m);
    QApplication::processEvents();
}

void type(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    // One key event per character, as a keyboard with an input method sends them.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, c.isDigit() ? Qt::Key_0 + c.digitValue() : 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    QApplication::processEvents();
}

void enter() { key(Qt::Key_Return); }

} // namespace

class TestWBillEdit : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;

    void openEditor()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_edit"));
        w = ref.as<w_bill_edit>();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
    }

    // The editor with customer 1001, at the first line's code.
    void openAtFirstCode()
    {
        openEditor();
        type("1001");
        enter();
        w->dw_det->setFocus();
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
    }
    // There; held: P1 taken first (its name and price handed back) and its
    // code then typed over, as a person does.
    void openAtFirstCode(bool held, QString* name, QString* price = nullptr)
    {
        openAtFirstCode();
        if (!held)
            return;
        type("P1");
        enter();
        *name = w->dw_det->getItemString(1, "productname");
        if (price)
            *price = w->dw_det->getItemString(1, "price");
        QVERIFY(!name->isEmpty());
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        w->dw_det->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Backspace);
    }

    // A new note for customer 1001 with one line of P1, its quantity typed
    // by keys and entered.
    void noteOfP1(const QString& quantity)
    {
        openEditor();
        type("1001");
        enter();
        firstLine("P1", quantity);
    }
    // The first line's code typed and entered, then its quantity.
    void firstLine(const char* code, const QString& quantity)
    {
        w->dw_det->setFocus(Qt::OtherFocusReason);
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        QApplication::processEvents();
        type(code);
        enter();
        walkTo(1, "amount");
        QTest::keyClicks(QApplication::focusWidget(), quantity);
        enter();
    }
    // Enter from cell to cell until the cursor stands in row, column.
    void walkTo(int row, const char* column)
    {
        for (int i = 0; i < 60; ++i) {
            if (w->dw_det->getRow() == row && w->dw_det->getColumnName().toLower() == QLatin1String(column))
                return;
            enter();
        }
        QFAIL(qPrintable(QStringLiteral("never reached %1 %2, at %3 %4")
                             .arg(row)
                             .arg(column)
                             .arg(w->dw_det->getRow())
                             .arg(w->dw_det->getColumnName())));
    }

private slots:
    void initTestCase()
    {
        registerStandIn(QStringLiteral("w_product_find"));
        registerStandIn(QStringLiteral("w_cust_select"));
        rt::ClassEntry card;
        card.name = QStringLiteral("w_readcard");
        card.library = QStringLiteral("tests");
        card.factory = [] { return static_cast<QObject*>(new CardStandIn); };
        card.openMode = rt::OpenMode::NewInstance;
        rt::ClassRegistry::global().addClass(card);
        // The client relays menu commands to the module window activated last.
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(fx.setUp());
        gv_year = 2017;
        gv_month = 12;
        QVERIFY(run(
            "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price) VALUES "
            "(1, 'P1', '钢管', 'GG', 'Φ20', '根', 8, 12.5), (2, 'P2', '角钢', 'JG', '40x40', '根', 20, 30),"
            "(3, 'P3', '角钢二号', 'JGEH', '50x50', '根', 25, 36);"
            "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, LinkMan, Zk, AccMoney, SellMoney, PayMoney) "
            "VALUES (1, '1001', '示例五金店', 'SLWJD', '示例路1号', '0000-0000000', '王', 0, 80, 200, 120)"));
    }
    void cleanup()
    {
        if (w) {
            w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    // The find column before 产品编号 shows the magnifier the program folder
    // ships, on every line, so that a user sees what a click there does.
    void findColumnShowsItsPicture()
    {
        QFile shipped(QStringLiteral(TARVO_SOURCE_DIR "/program/image/find.jpg"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY(fx.folder->writeFile(QStringLiteral("image/find.jpg"), shipped.readAll()));
        openEditor();
        for (int row : {2, 5}) {
            const QRect cell = w->dw_det->objectRect(QStringLiteral("c_find"), row);
            QVERIFY(!cell.isEmpty());
            const QImage shot = w->dw_det->viewport()->grab(cell).toImage();
            int ink = 0; // the lens's dark blue
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    ink += c.blue() > c.red() + 40 && c.blue() < 200 ? 1 : 0;
                }
            QVERIFY2(ink >= 8, qPrintable(QString::number(ink)));
        }
    }

    // A line column linked to a product attribute takes it, trimmed (a
    // number column as a number), whether the code was typed or scanned.
    void attributesOfTheProduct_data()
    {
        QTest::addColumn<bool>("scan");
        QTest::newRow("typed code and Enter") << false;
        QTest::newRow("scanned code") << true;
    }
    void attributesOfTheProduct()
    {
        QFETCH(bool, scan);
        QVERIFY(
            run("UPDATE T_Product SET Rem1 = ' 镀锌 ', Rem2 = ' 2.5 ' WHERE ProductID = 'P2';"
                "UPDATE T_Bill_Col SET ColLen = 10, Attribute = '属性一' WHERE TableFlag = '2' AND ColName = 'Rem1';"
                "UPDATE T_Bill_Col SET ColLen = 10, Attribute = '属性二' WHERE TableFlag = '2' AND ColName = 'Rem11'"));
        if (scan)
            QVERIFY(deliverytest::setOption("29", "是"));
        openEditor();
        w->dw_det->setFocus(Qt::OtherFocusReason);
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        QApplication::processEvents();
        type("P2");
        enter();
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("角钢"));
        QCOMPARE(w->dw_det->getItemString(1, "rem1"), QStringLiteral("镀锌"));
        QCOMPARE(w->dw_det->getItemDecimal(1, "rem11").toShortString(), QStringLiteral("2.5"));
    }

    // A click on a line's find picture searches every product for that line,
    // whatever its code cell holds, and fills that line.
    void findPictureSearchesEveryProduct()
    {
        openEditor();
        w->dw_det->setItem(2, "productid", QStringLiteral("P1"));
        script("w_product_find").parms.clear();
        script("w_product_find").answers = {QStringLiteral("P3^")};
        const QRect cell = w->dw_det->objectRect(QStringLiteral("c_find"), 2);
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        QCOMPARE(script("w_product_find").parms, QStringList{"产品库,"});
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("P3"));
        QCOMPARE(w->dw_det->getItemString(2, "productname"), QStringLiteral("角钢二号"));
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QString());
        QCOMPARE(w->ii_isfind, 0);
        script("w_product_find").parms.clear();
    }

    // 送货日期 typed as a date that is none, then Tab: refused by a message
    // naming the field; the note keeps its date and the focus stays.
    void sendDateThatIsNoneIsRefused()
    {
        openEditor();
        const QDate today = rt::today();
        w->dp_date->setFocus();
        QApplication::processEvents();
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("20261345"));
        key(Qt::Key_Tab);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("送货日期：输入的日期不存在！")});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->dp_date));
        QCOMPARE(w->dp_date->value().toDate(), today);
        QCOMPARE(w->dp_date->text(), today.toString(QStringLiteral("yyyy-MM-dd")));
    }

    void opensAsTheDeskNamesIt()
    {
        QCOMPARE(rows("SELECT WindowName FROM T_Menu WHERE IID = 1001"), QStringList{"w_bill_edit"});
        openEditor();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(w->title(), QStringLiteral("开单管理"));
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->dw_det->rowCount(), 20);
        QCOMPARE(w->sle_showno->text(), w->sle_billno->text());
        QCOMPARE(w->sle_billno->text(), rt::today().toString("yyyyMMdd") + "0001");
        QCOMPARE(w->dp_date->value().toDate(), rt::today());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_cust));
        QVERIFY(w->ddlb_ck->text() == QStringLiteral("产品库"));
    }

    // The money fields' captions in the user's language.
    void moneyCaptionsTranslated()
    {
        const QList<std::pair<QString, QString>> captions = {
            {"应收金额:", "Receivable:"},  {"优惠金额:", "Discount amount:"}, {"打折：", "Discount:"},
            {"订金：", "Deposit:"},        {"实收金额：", "Received:"},       {"本次欠款：", "Owed now:"},
            {"前欠货款:", "Owed before:"}, {"累欠货款:", "Owed in all:"}};
        int id = 99100;
        for (const auto& [cn, en] : captions) {
            QVERIFY(run(QStringLiteral("DELETE FROM t_sys_lang WHERE cn = '%1'").arg(cn)));
            QVERIFY(run(QStringLiteral("INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES (%1, '%2', '', '%3')")
                            .arg(++id)
                            .arg(cn, en)));
        }
        startup::loadLanguageTable();
        gv_lang = QStringLiteral("3");
        openEditor();
        gv_lang = QStringLiteral("1");
        QStringList shown;
        for (rt::StaticText* t :
             {w->st_ysje, w->st_yhje, w->st_zk, w->st_yf, w->st_ssje, w->st_bcqk, w->st_qqhk, w->st_lqhk})
            shown << t->text();
        QCOMPARE(shown,
                 (QStringList{"Receivable:", "Discount amount:", "Discount:", "Deposit:", "Received:", "Owed now:",
                              "Owed before:", "Owed in all:"}));
    }

    // A return typed as a quantity below zero: the minus is taken, the goods
    // come back into stock and the customer owes that much less.
    void returnTypedWithAMinus()
    {
        noteOfP1(QStringLiteral("-2"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("示例五金店"));
        QCOMPARE(w->dw_det->getItemDecimal(1, "amount").toShortString(), QStringLiteral("-2"));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("-25.00"));
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(rows("SELECT ProductID, Amount, BillMoney FROM T_BillDetail"), QStringList{"P1|-2|-25"});
        QCOMPARE(rows("SELECT Amount FROM T_Store WHERE PID = 'P1'"), QStringList{"2"});
        // The customer's balance follows its notes: the return is credited.
        QCOMPARE(rows("SELECT QkMoney FROM T_Bill"), QStringList{"-25"});
        QCOMPARE(rows("SELECT AccMoney FROM T_Customer WHERE CustID = '1001'"), QStringList{"-25"});
    }

    // A code typed stores its product's own colour and size, as the stock row
    // a recount makes for it.
    void typedCodeStoresTheProductsColour()
    {
        QVERIFY(run("UPDATE T_Product SET Ys = '白色', Size = 'L' WHERE ProductID = 'P1'"));
        noteOfP1(QStringLiteral("1"));
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(rows("SELECT ProductID, Ys, Size FROM T_BillDetail"), QStringList{"P1|白色|L"});
    }

    // A customer with 打折 9.50 and 0002 x 3: the discount amount stays as
    // computed or typed when the goods change after it; 保存 refuses one
    // beyond the goods or of the other sign, with the focus in 优惠金额,
    // and stores nothing; one up to the goods, and a return's, is stored.
    void discountWithinTheGoods_data()
    {
        QTest::addColumn<QString>("amount");  // typed first
        QTest::addColumn<QString>("rebate");  // then typed into 优惠金额 ("" none)
        QTest::addColumn<QString>("changed"); // then typed over the amount ("" none)
        QTest::addColumn<QString>("stored");  // BillMoney|ZkMoney|QkMoney and AccMoney, "" refused
        QTest::newRow("goods set to 0") << "3"
                                        << ""
                                        << "0"
                                        << "";
        QTest::newRow("a sale turned into a return") << "3"
                                                     << ""
                                                     << "-3"
                                                     << "";
        QTest::newRow("goods lowered under a typed discount") << "3"
                                                              << "24"
                                                              << "2"
                                                              << "";
        QTest::newRow("a discount equal to the goods") << "3"
                                                       << "24"
                                                       << ""
                                                       << "24|24|0 0";
        QTest::newRow("a return") << "-3"
                                  << ""
                                  << ""
                                  << "-24|-1.2|-22.8 -22.8";
    }
    void discountWithinTheGoods()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rebate);
        QFETCH(QString, changed);
        QFETCH(QString, stored);
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, InPrice, Price) VALUES "
                    "(4, '0002', '螺丝', 'LS', '盒', 5, 8);"
                    "UPDATE T_Customer SET Zk = 9.5 WHERE CustID = '1001'"));
        openEditor();
        type("1001");
        enter();
        QCOMPARE(w->em_zk->text(), QStringLiteral("9.50"));
        firstLine("0002", amount);
        QCOMPARE(w->em_billmoney->text(), amount.startsWith(u'-') ? QStringLiteral("-24.00") : QStringLiteral("24.00"));
        QCOMPARE(w->em_yhje->text(), amount.startsWith(u'-') ? QStringLiteral("-1.20") : QStringLiteral("1.20"));
        if (!rebate.isEmpty()) {
            w->em_yhje->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            w->em_yhje->selectAll();
            QTest::keyClicks(w->em_yhje, rebate);
            enter();
        }
        if (!changed.isEmpty()) {
            w->dw_det->setFocus(Qt::OtherFocusReason);
            const QRect cell = w->dw_det->objectRect(QStringLiteral("amount"), 1);
            QVERIFY(!cell.isEmpty());
            QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, cell.center());
            QApplication::processEvents();
            QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("amount"));
            key(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), changed);
            enter();
            QCOMPARE(w->dw_det->getItemDecimal(1, "amount").toShortString(), changed);
        }
        const QStringList account = rows("SELECT AccMoney FROM T_Customer WHERE CustID = '1001'");
        w->menu->click(QStringLiteral("m_保存"));
        if (stored.isEmpty()) {
            QCOMPARE(fx.dialogs->messages().texts(), QStringList{"优惠金额不能大于应收金额！"});
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->em_yhje));
            QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
            QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
            QCOMPARE(rows("SELECT AccMoney FROM T_Customer WHERE CustID = '1001'"), account);
            QCOMPARE(w->ii_isnew, 1);
            QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("0002"));
        } else {
            QCOMPARE(fx.dialogs->messages().texts(), QStringList());
            QCOMPARE(rows("SELECT BillMoney, ZkMoney, QkMoney FROM T_Bill").join(u' ') + u' '
                         + rows("SELECT AccMoney FROM T_Customer WHERE CustID = '1001'").join(u' '),
                     stored);
        }
    }

    // The line limit (option 39 at 20) counts the grid's rows as they stand,
    // blank ones too: a note of 21 rows, one named, is refused before any
    // row goes (a quantity and a price typed on a row without a name stay),
    // and before a code typed over or a discount beyond the goods is named.
    // A note of 20 such rows is stored with its named line.
    void lineLimitBeforeAnyRowGoes_data()
    {
        QTest::addColumn<int>("gridRows");
        QTest::addColumn<QString>("fault"); // also: "code" typed over, "discount" beyond the goods
        QTest::newRow("21 rows") << 21 << "";
        QTest::newRow("21 rows, a code typed over") << 21 << "code";
        QTest::newRow("21 rows, a discount beyond the goods") << 21 << "discount";
        QTest::newRow("20 rows") << 20 << "";
    }
    void lineLimitBeforeAnyRowGoes()
    {
        QFETCH(int, gridRows);
        QFETCH(QString, fault);
        QVERIFY(deliverytest::setOption("39", "20"));
        noteOfP1("2");
        while (w->dw_det->rowCount() < gridRows)
            w->dw_det->insertRow(0);
        // A quantity and a price typed on a row without a name.
        w->dw_det->setFocus(Qt::OtherFocusReason);
        for (const auto& [column, text] : {std::pair{"amount", "3"}, std::pair{"price", "4"}}) {
            w->dw_det->setRow(5);
            w->dw_det->setColumn(QString::fromLatin1(column));
            QApplication::processEvents();
            key(Qt::Key_A, Qt::ControlModifier);
            type(QString::fromLatin1(text));
            key(Qt::Key_Tab);
        }
        if (fault == u"code") {
            w->dw_det->setRow(1);
            w->dw_det->setColumn(QStringLiteral("productid"));
            QApplication::processEvents();
            key(Qt::Key_A, Qt::ControlModifier);
            type("P3");
            key(Qt::Key_Tab);
        } else if (fault == u"discount") {
            w->em_yhje->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            w->em_yhje->selectAll();
            QTest::keyClicks(w->em_yhje, QStringLiteral("99"));
            enter();
        }
        auto cells = [this](int row) {
            auto figure = [&](const char* column) {
                const rt::Value v = w->dw_det->getItem(row, QString::fromLatin1(column));
                return v.isNull() ? QString() : v.toDecimal().toShortString();
            };
            return w->dw_det->getItemString(row, "productid") + u'|' + figure("amount") + u'|' + figure("price");
        };
        const QString named = cells(1);
        QCOMPARE(cells(5), QStringLiteral("|3|4"));
        const int told = fx.dialogs->messages().texts().size();
        w->menu->click(QStringLiteral("m_保存"));
        const QStringList said = fx.dialogs->messages().texts().mid(told);
        if (gridRows > 20) {
            QCOMPARE(said, QStringList{"送货单超出限制行数，请删除多余行数后再保存！"});
            QCOMPARE(w->dw_det->rowCount(), gridRows);
            QCOMPARE(cells(1), named);
            QCOMPARE(cells(5), QStringLiteral("|3|4"));
            QCOMPARE(w->ii_isnew, 1);
            QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        } else {
            QCOMPARE(said, QStringList());
            QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|2"});
        }
    }

    // 保存 on a new note left empty: the content checks say what is
    // missing, the customer's name first, then the lines; nothing stored.
    void emptyNoteSaysWhatIsMissing()
    {
        openEditor();
        const QStringList before = rows("SELECT COUNT(*) FROM T_Bill");
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"客户名称不能为空！"});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_cust));
        w->sle_custname->setFocus(Qt::OtherFocusReason);
        type("散客");
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"客户名称不能为空！", "产品数据不允许为空！"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), before);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Customer"), QStringList{"1"});
    }

    // A shown line column whose setting holds a customer reference: the
    // note's blank lines hold nothing of it, and a note without a customer
    // code, which the reference cannot be resolved for, stores no raw text.
    void rawLineDefaultIsNeverStored()
    {
        QVERIFY(run("INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, ColType, SortID, TableFlag, ColDefault, "
                    "EditType) VALUES (901, 'Rem3', '送货地址', 10, '字符', 901, '2', '[Address]', '填写')"));
        openEditor();
        QCOMPARE(w->dw_det->describe(QStringLiteral("rem3.Visible")), QStringLiteral("1"));
        for (int r = 1; r <= w->dw_det->rowCount(); ++r)
            QCOMPARE(w->dw_det->getItemString(r, "rem3"), QString());
        w->sle_custname->setFocus(Qt::OtherFocusReason);
        type("散客");
        w->dw_det->setFocus(Qt::OtherFocusReason);
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        QApplication::processEvents();
        type("P1");
        enter();
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("钢管"));
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(rows("SELECT ProductID, COALESCE(Rem3, '') FROM T_BillDetail"), QStringList{"P1|"});
    }

    void typedByKeyboard()
    {
        openEditor();
        script("w_product_find").answers = {QStringLiteral("P2^")};
        // Customer by code, then Enter through the header to the lines.
        type("1001");
        enter();
        QCOMPARE(w->sle_custname->text(), QStringLiteral("示例五金店"));
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("80.00"));
        QVERIFY(w->st_msg->text().contains(QStringLiteral("累计欠款金额：80.00")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_custname));
        for (int i = 0; i < 64 && QApplication::focusWidget() != w->sle_rem; ++i)
            enter();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rem));
        type(QStringLiteral("上午送到"));
        enter();
        QVERIFY(w->dw_det->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == w->dw_det);

        // Line 1: a code that finds one product; Enter walks to the quantity.
        QCOMPARE(w->dw_det->getRow(), 1);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("productid"));
        type("P1");
        enter();
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P1"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), QStringLiteral("钢管"));
        QCOMPARE(w->dw_det->getItemDecimal(1, "price").toShortString(), QStringLiteral("12.5"));
        walkTo(1, "amount");
        type("4");
        enter();
        QCOMPARE(w->dw_det->getItemDecimal(1, "billmoney").toShortString(), QStringLiteral("50"));

        // Line 2: a text that finds two products opens the picker.
        walkTo(2, "productid");
        type(QStringLiteral("角钢"));
        enter();
        // The window manager gives the editor back the focus the picker took.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(script("w_product_find").parms.value(0), QStringLiteral("产品库,角钢"));
        QCOMPARE(w->dw_det->getItemString(2, "productid"), QStringLiteral("P2"));
        walkTo(2, "amount");
        type("2");
        enter();
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("110.00"));
        QCOMPARE(w->dw_det->getItemDecimal(2, "inprice").toShortString(), QStringLiteral("20"));
        QCOMPARE(w->em_lqhk->text(), QStringLiteral("190.00"));

        // The money block: 10.00 received (Tab leaves the grid for it).
        w->em_ssje->setFocus(Qt::TabFocusReason);
        type("10");
        enter();
        QCOMPARE(w->em_qkje->text(), QStringLiteral("100.00"));
        QCOMPARE(w->em_lqhk->text(), QStringLiteral("180.00"));

        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_bill_edit_typed.png"))));

        // The save command of the editor's menu.
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rows("SELECT CustID, BillMoney, PayMoney, QkMoney, PreArrears, SumArrears, Rem FROM T_Bill"),
                 QStringList{"1001|110|10|100|80|180|上午送到"});
        QCOMPARE(rows("SELECT ProductID, Amount, Price, BillMoney FROM T_BillDetail ORDER BY IID"),
                 (QStringList{"P1|4|12.5|50", "P2|2|30|60"}));
        // The editor is on the next new note.
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_cust->text(), QString());
        QCOMPARE(w->dw_det->rowCount(), 20);
    }

    // Every road out of a money box shows the figures the save then stores:
    // Enter, Tab and a click alike; a rate passed by Tab unchanged keeps a
    // discount typed by hand.
    void moneyLeftByEveryRoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("a click") << "click";
    }
    void moneyLeftByEveryRoad()
    {
        QFETCH(QString, road);
        noteOfP1(QStringLiteral("4"));
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("80.00"));
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("50.00"));
        auto leave = [&] {
            if (road == u"enter")
                enter();
            else if (road == u"tab")
                key(Qt::Key_Tab);
            else
                QTest::mouseClick(w->sle_rem, Qt::LeftButton);
            QApplication::processEvents();
        };
        w->em_yhje->setFocus(Qt::TabFocusReason);
        type("2");
        leave();
        // The rate left alone keeps the discount typed.
        w->em_zk->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab);
        QCOMPARE(w->em_yhje->text(), QStringLiteral("2.00"));
        w->em_ssje->setFocus(Qt::TabFocusReason);
        type("10");
        leave();
        QCOMPARE(w->em_qkje->text(), QStringLiteral("38.00"));
        QCOMPARE(w->em_lqhk->text(), QStringLiteral("118.00"));
        w->menu->click(QStringLiteral("m_保存"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rows("SELECT BillMoney, ZkMoney, PayMoney, QkMoney, SumArrears FROM T_Bill"),
                 QStringList{"50|2|10|38|118"});
    }

    // Tab walks the head by its designed places, lists where a field is a
    // list, up to the line grid (which keeps Tab for its cells), and on
    // from the first field placed after the grid over the fields and
    // amounts. The rule runs above the head.
    void tabOrder()
    {
        QVERIFY(run("UPDATE T_Bill_Col SET ColLen = 40, DictName = NULL WHERE TableFlag = '1' AND "
                    "(ColName = 'OrderNO' OR ColName LIKE 'Rem_' OR ColName LIKE 'Rem1_')"));
        QVERIFY(run("UPDATE T_Bill_Col SET DictName = '仓库' WHERE TableFlag = '1' AND ColName IN ('Rem2', 'Rem8')"));
        openEditor();
        static const char* const kPlaces[] = {
            "sle_cust",     "pb_search",    "sle_custname", "sle_address", "sle_linkman", "sle_tel",    "dp_date",
            "ddlb_ck",      "ddlb_paytype", "ddlb_orderno", "sle_orderno", "ddlb_rem2",   "sle_rem1",   "sle_rem2",
            "sle_rem8",     "sle_rem4",     "sle_rem3",     "sle_rem9",    "sle_rem5",    "sle_rem",    "sle_rem10",
            "sle_rem6",     "ddlb_rem3",    "ddlb_rem8",    "ddlb_rem4",   "sle_rem11",   "sle_rem7",   "ddlb_rem1",
            "ddlb_rem9",    "ddlb_rem5",    "sle_rem12",    "dw_det",      "ddlb_rem10",  "ddlb_rem6",  "sle_rem13",
            "em_billmoney", "ddlb_rem11",   "ddlb_rem7",    "sle_rem14",   "em_zk",       "ddlb_rem12", "sle_rem15",
            "em_qqhk",      "em_yhje",      "ddlb_rem13",   "em_yf",       "ddlb_rem14",  "em_ssje",    "ddlb_rem15",
            "em_qkje"};
        QSet<QString> names;
        QStringList before, after;
        for (const char* n : kPlaces) {
            QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(n));
            QVERIFY2(c, n);
            names << c->objectName();
            if (c->isVisible())
                (before.contains("dw_det") ? after : before) << c->objectName();
        }
        QVERIFY(before.contains("ddlb_rem2") && !before.contains("sle_rem2"));
        before.removeFirst(); // the start
        QCOMPARE(tarvo::test::tabWalk(w->sle_cust, Qt::Key_Tab, names, "dw_det").join(u' '), before.join(u' '));
        QVERIFY(after.size() > 1);
        QWidget* first = w->findChild<QWidget*>(after.takeFirst());
        QCOMPARE(tarvo::test::tabWalk(first, Qt::Key_Tab, names, after.last()).join(u' '), after.join(u' '));
        QVERIFY(w->ln_1);
        QCOMPARE(rt::geometryUnits(w->ln_1).topLeft(), QPoint(18, 196));
        QCOMPARE(rt::geometryUnits(w->ln_1).right() + 1, 4937);
    }

    void hiddenCustomFieldHandsOnToTheRemark()
    {
        // The first two custom fields are shown by the settings; the second is then hidden.
        QVERIFY(run(
            QStringLiteral("UPDATE T_Bill_Col SET ColLen = 10 WHERE TableFlag = '1' AND ColName IN ('Rem1', 'Rem2')")));
        openEditor();
        w->sle_rems[1]->hide();
        w->sle_rems[0]->setFocus();
        QApplication::processEvents();
        enter();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rem));
        w->sle_rems[1]->show();
        w->sle_rems[0]->setFocus();
        QApplication::processEvents();
        enter();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_rems[1]));
    }

    // A saved note stands in the browse list with its stored key, number
    // and partner and the head as typed, and its row is current.
    void savedNoteJoinsTheBrowseList()
    {
        openEditor();
        const int before = w->dw_bill->rowCount();
        w->sle_cust->setText("1001");
        w->sle_custname->setText(QStringLiteral("示例五金店"));
        w->sle_address->setText(QStringLiteral("示例路 1 号"));
        w->sle_linkman->setText(QStringLiteral("联系人"));
        w->sle_orderno->setText(QStringLiteral("D-7"));
        w->sle_rem->setText(QStringLiteral("备注"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
        w->triggerEvent("ue_save");
        QApplication::processEvents();
        const QStringList stored = rows("SELECT IID, BillNO, CustID FROM T_Bill");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(w->dw_bill->rowCount(), before + 1);
        const int row = w->dw_bill->getRow();
        QStringList got;
        for (const char* c : {"iid", "billno", "custid", "custname", "address", "linkman", "orderno", "rem", "carid"})
            got << w->dw_bill->getItemString(row, QString::fromLatin1(c));
        QCOMPARE(got.mid(0, 3).join(u'|'), stored.first());
        QCOMPARE(got.mid(3), (QStringList{"示例五金店", "示例路 1 号", "联系人", "D-7", "备注", ""}));
    }

    void refusedSaveKeepsTheNote()
    {
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", "BEFORE INSERT ON T_BillDetail", "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        openEditor();
        const QString number = w->sle_billno->text();
        w->sle_cust->setText("1001");
        w->sle_custname->setText(QStringLiteral("示例五金店"));
        w->dw_det->setItem(1, "productid", QStringLiteral("P1"));
        w->dw_det->setItem(1, "productname", QStringLiteral("钢管"));
        w->triggerEvent("ue_save");
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY(fx.dialogs->messages().texts().first().startsWith(QStringLiteral("数据保存没有成功5！")));
        QCOMPARE(w->ii_isnew, 1);
        QCOMPARE(w->sle_billno->text(), number);
        QCOMPARE(w->sle_iid->text(), QString());
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
    }

    void opensAStoredNote()
    {
        auto ls = deliverytest::lines({{"P1", "钢管", "3", "12.5"}});
        const auto r =
            fx.save(deliverytest::head("1001", "示例五金店", *rt::Decimal::parse(QStringLiteral("37.5"))), *ls);
        QVERIFY(r.ok);
        w = rt::openWithParm(QStringLiteral("w_bill_edit"), rt::Value(QString::number(r.iid))).as<w_bill_edit>();
        QVERIFY(w);
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_iid->text(), QString::number(r.iid));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("示例五金店"));
        QCOMPARE(w->dw_det->rowCount(), 1);
        QCOMPARE(w->em_billmoney->text(), QStringLiteral("37.50"));
        // Its browse list holds the working month's notes.
        QCOMPARE(w->dw_bill->rowCount(), 1);
    }

    void searchButtonReadsTheCard()
    {
        openEditor();
        // Another customer shown first: none of it may stay under the card
        // holder's name.
        type("1001");
        enter();
        w->sle_tel->setText(QStringLiteral("示例电话"));
        w->em_qqhk->setText(QStringLiteral("5.00"));
        w->em_zk->setText(QStringLiteral("9.00"));
        w->fu_js();
        QCOMPARE(w->em_lqhk->text(), QStringLiteral("5.00"));
        QVERIFY(!w->st_msg->text().isEmpty());
        gv_isreadcard = 1;
        w->pb_search->triggerClicked();
        gv_isreadcard = 0;
        QApplication::processEvents();
        QCOMPARE(w->sle_cust->text(), QStringLiteral("000000000000000000"));
        QCOMPARE(w->sle_custname->text(), QStringLiteral("读卡人"));
        QCOMPARE(w->sle_linkman->text(), QStringLiteral("男"));
        QCOMPARE(w->sle_orderno->text(), QStringLiteral("19800101"));
        QCOMPARE(w->sle_rems[0]->text(), QStringLiteral("汉"));
        QCOMPARE(w->sle_tel->text(), QString());
        QCOMPARE(w->st_msg->text(), QString());
        QCOMPARE(w->em_qqhk->text(), QStringLiteral("0.00"));
        QCOMPARE(w->em_zk->text(), QStringLiteral("0.00"));
        QCOMPARE(w->em_lqhk->text(), QStringLiteral("0.00"));

        // Without a reader the button offers the customer picker.
        script("w_cust_select").answers = {QStringLiteral("1001")};
        w->pb_search->triggerClicked();
        QCOMPARE(script("w_cust_select").parms.last(), QString());
        QCOMPARE(w->sle_custname->text(), QStringLiteral("示例五金店"));
        QVERIFY(w->st_msg->text().startsWith(QStringLiteral("客户信息：示例五金店 累计应收金额：200.00")));
    }

    // A picker closed without a choice changes nothing: the line keeps the
    // text typed. A line that held a product keeps that product under it,
    // and the save refuses the line until Enter confirms a code.
    void cancelledPicker_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("new line") << false;
        QTest::newRow("line holding a product") << true;
    }
    void cancelledPicker()
    {
        QFETCH(bool, held);
        QString name, price;
        openAtFirstCode(held, &name, &price);
        if (QTest::currentTestFailed())
            return;
        script("w_product_find").answers = {QString()};
        type(QStringLiteral("角钢"));
        enter();
        QApplication::processEvents();
        QVERIFY(script("w_product_find").parms.last().endsWith(QStringLiteral("角钢")));
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("角钢"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), name);
        if (!held)
            return;
        QCOMPARE(w->dw_det->getItemString(1, "price"), price);
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fx.dialogs->messages().texts(),
                 QStringList{QStringLiteral("第1行：产品编号与产品不符，请按回车键确认产品编号！")});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
    }

    // A code typed over a line's product and left by Tab or a click stays,
    // and the user is told to confirm it with Enter; the save refuses the
    // line. A new line keeps what was typed without a word.
    void codeTypedOverAndLeft_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("byClick");
        QTest::newRow("held, Tab") << true << false;
        QTest::newRow("held, a click on the quantity") << true << true;
        QTest::newRow("new line, Tab") << false << false;
    }
    void codeTypedOverAndLeft()
    {
        QFETCH(bool, held);
        QFETCH(bool, byClick);
        QString name;
        openAtFirstCode(held, &name);
        if (QTest::currentTestFailed())
            return;
        type(QStringLiteral("P2"));
        if (byClick) {
            const QRect amount = w->dw_det->cellRect(1, QStringLiteral("amount"));
            QVERIFY(!amount.isEmpty());
            QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, amount.center());
        } else {
            key(Qt::Key_Tab);
        }
        QApplication::processEvents();
        QCOMPARE(w->dw_det->getItemString(1, "productid"), QStringLiteral("P2"));
        QCOMPARE(w->dw_det->getItemString(1, "productname"), name);
        if (!held) {
            QCOMPARE(fx.dialogs->messages().texts(), QStringList());
            return;
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{QStringLiteral("请按回车键确认产品编号！")});
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fx.dialogs->messages().texts().size(), 2);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
    }

    // Keys alone: the customer and a line typed, Ctrl+S saves; the button
    // says its key.
    // Under options 20 and 30 the save writes the note's waybill and shows
    // it in the waybill window.
    void savedNoteShowsItsWaybill()
    {
        QVERIFY(deliverytest::setOption("20", "是"));
        QVERIFY(deliverytest::setOption("30", "是"));
        openAtFirstCode();
        type("P1");
        enter();
        walkTo(1, "amount");
        type("3");
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        const QStringList waybill = rows("SELECT IID, Goods, Rec_Code FROM T_Bill_Exp");
        QCOMPARE(waybill.size(), 1);
        auto* shown = qobject_cast<w_bill_exp*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_bill_exp")));
        QVERIFY(shown);
        QCOMPARE(QString::number(shown->ii_iid), waybill.first().section(u'|', 0, 0));
        QCOMPARE(shown->dw_bill->getItemString(1, QStringLiteral("goods")), QStringLiteral(" 钢管"));
        QCOMPARE(shown->dw_bill->getItemString(1, QStringLiteral("rec_code")), QStringLiteral("1001"));
        rt::close(shown);
    }

    void ctrlSSaves()
    {
        openAtFirstCode();
        type("P1");
        enter();
        walkTo(1, "amount");
        type("3");
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rows("SELECT CustID, BillMoney FROM T_Bill"), QStringList{"1001|37.5"});
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail"), QStringList{"P1|3"});
        QCOMPARE(w->ii_isnew, 1); // on the next new note
        QVERIFY(w->menu->toolbarAction(QStringLiteral("m_保存"))
                    ->toolTip()
                    .endsWith(QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText) + u')'));
        // Saved and on a new note: nothing to ask when it closes.
        QPointer<w_bill_edit> guard(w);
        key(Qt::Key_W, Qt::ControlModifier);
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QVERIFY(!guard || !guard->isLive());
        w = nullptr;
    }

    // Closing with unsaved changes asks; an unchanged note, new or stored,
    // closes at once.
    void closeAsksToSaveChanges_data()
    {
        QTest::addColumn<QString>("note");   // new, stored
        QTest::addColumn<QString>("change"); // none, customer, line, amount
        QTest::addColumn<int>("answer");     // 0: no box expected
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored"); // T_Bill afterwards
        QTest::newRow("new, unchanged") << "new"
                                        << "none" << 0 << true << "";
        QTest::newRow("new, customer typed, No") << "new"
                                                 << "customer" << 2 << true << "";
        QTest::newRow("new, line typed, Cancel") << "new"
                                                 << "line" << 3 << false << "";
        QTest::newRow("new, customer and line, Yes") << "new"
                                                     << "line" << 1 << true << "1001|0";
        QTest::newRow("new, customer only, Yes: the save refuses nothing, stays") << "new"
                                                                                  << "customer" << 1 << false << "";
        QTest::newRow("stored, unchanged") << "stored"
                                           << "none" << 0 << true << "1001|37.5";
        QTest::newRow("stored, amount changed, No") << "stored"
                                                    << "amount" << 2 << true << "1001|37.5";
        QTest::newRow("stored, amount changed, Yes") << "stored"
                                                     << "amount" << 1 << true << "1001|62.5";
    }
    void closeAsksToSaveChanges()
    {
        QFETCH(QString, note);
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        if (note == u"stored") {
            auto ls = deliverytest::lines({{"P1", "钢管", "3", "12.5"}});
            const auto r =
                fx.save(deliverytest::head("1001", "示例五金店", *rt::Decimal::parse(QStringLiteral("37.5"))), *ls);
            QVERIFY(r.ok);
            w = rt::openWithParm(QStringLiteral("w_bill_edit"), rt::Value(QString::number(r.iid))).as<w_bill_edit>();
            QVERIFY(w);
            QApplication::processEvents();
        } else {
            openEditor();
        }
        if (change == u"customer" || change == u"line") {
            w->sle_cust->setFocus();
            type("1001");
            enter();
        }
        if (change == u"line" || change == u"amount") {
            w->dw_det->setFocus();
            w->dw_det->setRow(1);
            w->dw_det->setColumn(change == u"line" ? QStringLiteral("productid") : QStringLiteral("amount"));
            QApplication::processEvents();
            if (change == u"line") {
                type("P1");
                enter();
            } else {
                w->dw_det->setText(QStringLiteral("5")); // typed, not yet taken into the cell
            }
        }
        if (answer)
            fx.dialogs->messages().answer(answer);
        QPointer<w_bill_edit> guard(w);
        const int shownBefore = int(fx.dialogs->messages().shown().size());
        w->menu->click(QStringLiteral("m_退出"));
        QApplication::processEvents();
        const QList<tarvo::test::ShownMessage> shown = fx.dialogs->messages().shown().mid(shownBefore);
        if (answer) {
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.first().text, QStringLiteral("是否保存？"));
            QCOMPARE(shown.first().buttons, QStringLiteral("yesnocancel"));
        } else {
            QCOMPARE(shown.size(), 0);
        }
        QCOMPARE(!guard || !guard->isLive(), closed);
        if (!guard || !guard->isLive())
            w = nullptr;
        QCOMPARE(rows("SELECT CustID, BillMoney FROM T_Bill"), stored.isEmpty() ? QStringList() : QStringList{stored});
    }

    void deleteAsksAndDeletes()
    {
        openEditor();
        auto ls = deliverytest::lines({{"P1", "钢管", "1", "12.5"}});
        const auto r =
            fx.save(deliverytest::head("1001", "示例五金店", *rt::Decimal::parse(QStringLiteral("12.5"))), *ls);
        QVERIFY(r.ok);
        QCOMPARE(w->fu_loadbill(r.iid), 1);
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->is_prodtext, QStringLiteral("修改前|P1--1"));
        fx.dialogs->messages().answer(2); // No
        w->triggerEvent("ue_Del");
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"1"});
        fx.dialogs->messages().answer(1); // Yes
        w->triggerEvent("ue_Del");
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(fx.dialogs->messages().texts().last(), QStringLiteral("送货单删除成功！"));
        QCOMPARE(w->ii_isnew, 1);
        // A new note with the stored key still in sle_iid deletes nothing and says nothing.
        const int shown = int(fx.dialogs->messages().shown().size());
        w->sle_iid->setText(QString::number(r.iid));
        w->triggerEvent("ue_del");
        QCOMPARE(int(fx.dialogs->messages().shown().size()), shown);
    }

    // The editor's own delete, whichever of head, lines or waybill refuses,
    // says "删除送货单失败！" (the list numbers its texts) and keeps the note.
    void deleteFailureSaysTheEditorsText_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("head") << "BEFORE DELETE ON T_Bill";
        QTest::newRow("lines") << "BEFORE DELETE ON T_BillDetail";
        QTest::newRow("waybill") << "BEFORE DELETE ON T_Bill_Exp";
    }
    void deleteFailureSaysTheEditorsText()
    {
        QFETCH(QString, trigger);
        openEditor();
        auto ls = deliverytest::lines({{"P1", "钢管", "1", "12.5"}});
        const auto r =
            fx.save(deliverytest::head("1001", "示例五金店", *rt::Decimal::parse(QStringLiteral("12.5"))), *ls);
        QVERIFY(r.ok);
        QVERIFY(run(QStringLiteral("INSERT INTO T_Bill_Exp (IID, SendBillID) VALUES (1, %1)").arg(r.iid)));
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_fail", trigger, "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(w->fu_loadbill(r.iid), 1);
        const QStringList bills = rows("SELECT * FROM T_Bill");
        const QStringList details = rows("SELECT * FROM T_BillDetail");
        const QStringList waybills = rows("SELECT * FROM T_Bill_Exp");
        fx.dialogs->messages().answer(1); // Yes
        w->menu->click(QStringLiteral("m_删除"));
        QCOMPARE(fx.dialogs->messages().texts(), (QStringList{"您确定要删除当前送货单吗？", "删除送货单失败！"}));
        QCOMPARE(rows("SELECT * FROM T_Bill"), bills);
        QCOMPARE(rows("SELECT * FROM T_BillDetail"), details);
        QCOMPARE(rows("SELECT * FROM T_Bill_Exp"), waybills);
        QCOMPARE(w->ii_isnew, 0);
        QCOMPARE(w->sle_iid->text(), QString::number(r.iid));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWBillEdit t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_edit.moc"
