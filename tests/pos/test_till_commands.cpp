// The networked till's member card and commands, by keys where the cashier
// uses keys: F3 and the member lookup, the member label, F5 to checkout,
// holding and recalling a sale across a restart, price, quantity, gift and
// deletion of lines.

#include "business/documents/authorisation.h"
#include "business/till/dialog_parts.h"
#include "runtime/app/events.h"
#include "runtime/core/clock.h"
#include "runtime/platform/protect/protect.h"
#include "tests/pos/till_fixture.h"

#include <QDir>
#include <QtTest>

using rt::Decimal;
using rt::Value;
using namespace tilltest;

namespace {

// The password prompt's stand-in: answers the queued texts; "" cancels.
class PasswordStandIn : public rt::ResponseWindow {
public:
    // The queue is static because the registry's factory creates the windows and a test never
    // holds one itself. A test fills it beforehand and each opening takes the first entry, so the
    // order of queueing is the order of the prompts. What a test leaves over is dropped by init().
    static QStringList& answers()
    {
        static QStringList a;
        return a;
    }
    void open() override
    {
        // With nothing queued the prompt counts as cancelled, just as with a queued "", so a
        // prompt a test did not expect does not stall it.
        const QString a = answers().isEmpty() ? QString() : answers().takeFirst();
        // The answer comes on a later turn of the event loop, after open() has returned. With the
        // window as the timer's context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, a] {
            rt::closeWithObject(this, std::any(bizcore::PasswordAnswer{a.isEmpty(), a}));
        });
    }
};

// The price and quantity dialogs' stand-in: answers the queued fields.
class FieldsStandIn : public rt::ResponseWindow {
public:
    // One queue serves both dialogs registered with this class, price and quantity; a test that
    // opens both must queue their fields in the order of opening.
    static QList<QStringList>& answers()
    {
        static QList<QStringList> a;
        return a;
    }
    void open() override
    {
        // The fields are taken here and kept until close() hands them back. An empty list, queued
        // or for want of an entry, is handed back as a dialog closed without an answer.
        m_answer = answers().isEmpty() ? QStringList() : answers().takeFirst();
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }
    // As the dialogs do: the answer in both slots of the message.
    void close() override { bizcore::handBack({m_answer.isEmpty(), m_answer.join(u','), m_answer}); }

private:
    QStringList m_answer;
};

// Enters T under the window name by which it is opened. The type is fixed when the template is
// instantiated, so the factory needs no capture, and each opening builds a new object. The library
// is part of the entry: the quantity dialog is entered under "pos", the others under the default.
template <class T> void registerClass(const QString& name, const QString& library = QStringLiteral("tests"))
{
    rt::ClassEntry e;
    e.name = name;
    e.library = library;
    e.openMode = rt::OpenMode::NewInstance;
    e.factory = [] { return static_cast<QObject*>(new T); };
    rt::ClassRegistry::global().addClass(e);
}

// The member's part of the screen as one list, so that a single comparison covers it. The order is
// shared with kOpened, kCleared, kC2 and the expected lists of the tests, and one test changes
// slot 4, the birthday, by its index. The last slot is not a label but the number the till keeps
// beside the shown points.
QStringList strip(const pos::w_bill_pos* w)
{
    return {w->sle_card->text(),    w->st_card->text(),         w->sle_name->text(), w->sle_tel->text(),
            w->st_birthday->text(), w->st_jb->text(),           w->st_zk->text(),    w->st_ye->text(),
            w->st_jf->text(),       QString::number(w->ii_jfye)};
}

// No member: the strip as the till opens, and as a lookup or a sale clears it.
const QStringList kOpened{"", "", "", "", "", "", "0", "0", "0", "0"};
// Differs from kOpened in slots 7 and 8 alone, balance and points, "0.00" against "0"; that is how
// a test tells a strip that was cleared from one never touched.
const QStringList kCleared{"", "", "", "", "", "", "0", "0.00", "0.00", "0"};
const QStringList kC2{"C2", "C2", "S1会员乙", "13800000001", "01-02", "金卡", "0.9", "12.50", "120", "120"};

} // namespace

// Qt Test calls init() and cleanup() round every test function and every data row, so each row
// starts from a newly set up fixture and opens the till itself, after whatever it changes in the
// database beforehand.
class TestTillCommands : public QObject {
    Q_OBJECT
    Fixture fx;

    // The focus is compared before anything is entered, so a key that fails to lead to its field
    // is reported here. QCOMPARE returns from this helper only: after a mismatch nothing is typed,
    // but the calling test runs on to its next check.
    void typeInto(QWidget* field, const QString& text)
    {
        QCOMPARE(QApplication::focusWidget(), field);
        enterText(field, text);
    }
    // Goes by F2 each time, wherever the focus was, so a scan also proves that the key leads back
    // to the barcode field.
    void scan(const QString& code)
    {
        press(Qt::Key_F2);
        typeInto(fx.till->sle_tm, code);
    }

private slots:
    // Runs once before all tests; the registrations hold for the whole run. Windows whose calls
    // the tests inspect go through the fixture's scripts, the password, price and quantity dialogs
    // through the classes above.
    void initTestCase()
    {
        for (const char* n : {"pos::w_cust_select", "pos::w_pos_pay", "w_pos_qd"})
            registerStandIn(QString::fromLatin1(n));
        registerClass<PasswordStandIn>(QStringLiteral("w_pwd"));
        registerClass<FieldsStandIn>(QStringLiteral("w_pos_zk"));
        registerClass<FieldsStandIn>(QStringLiteral("w_pos_sl"), QStringLiteral("pos"));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // Held sales are named after this time: 9:05:07 on 3 March gives 0303-090507.
        // heldSaleAcrossARestart compares such names, so changing the time means changing them
        // too.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7)));
        // The queues are static and outlive a test, and some rows queue answers that are never
        // asked for; left there, they would answer the next row's dialog.
        PasswordStandIn::answers().clear();
        FieldsStandIn::answers().clear();
    }
    // Called after a failed test as well, so neither the fixed time nor the fixture is carried
    // into the next one.
    void cleanup()
    {
        rt::setFixedClock({});
        fx.tearDown();
    }

    // C2 and C3 bear the same name, so that name has two matches and needs the picker, while a
    // card or telephone number leads to one member directly.
    void memberLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // the customer picker's answer, when it opens
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pickerOpened");
        // The points slot is "0" here but "0.00" in kCleared, so a member without points is still
        // told apart from a cleared strip.
        QStringList c3{"C3", "C3", "S1会员乙", "13800000002", "", "银卡", "9", "0.00", "0", "0"};
        QTest::newRow("by card") << "C2"
                                 << "" << kC2 << "" << false;
        QTest::newRow("by phone, blanks round it") << " 13800000001 "
                                                   << "" << kC2 << "" << false;
        QTest::newRow("two by name: the picker's choice") << "S1会员乙"
                                                          << "C3" << c3 << "" << true;
        QTest::newRow("two by name, picker closed") << "S1会员乙"
                                                    << "" << kCleared << "" << true;
        QTest::newRow("none") << "nobody"
                              << "" << kCleared << "系统中没有该客户的资料！" << false;
        QTest::newRow("a quote is text") << "C2'"
                                         << "" << kCleared << "系统中没有该客户的资料！" << false;
    }
    void memberLookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        QFETCH(bool, pickerOpened);
        // Queued for every row, even where no picker is expected; the number of recorded
        // parameters below tells whether it opened.
        scripts()[QStringLiteral("pos::w_cust_select")].answers << picked;
        QVERIFY(fx.openTill());
        // The line is entered before the member is known, at the full 12, so that the last check
        // can show what choosing a member does to lines already there.
        scan(QStringLiteral("88001"));
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, typed);
        QCOMPARE(strip(fx.till), expected);
        QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(scripts()[QStringLiteral("pos::w_cust_select")].parms.size(), pickerOpened ? 1 : 0);
        // The first slot is the card: filled, a member was taken and the focus goes on to the
        // barcode; empty, it stays in the card field for another try.
        const bool taken = !expected.first().isEmpty();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(taken ? fx.till->sle_tm : fx.till->sle_card));
        // The member's lines are computed again; the discount is shown, not applied.
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("12"));
    }

    // A card not found after a member: no figure of that member stays;
    // balance and points show two places, unlike the opened till's "0".
    void cardNotFoundAfterAMember()
    {
        QVERIFY(fx.openTill());
        // Read before any lookup, since the strip shows "0" for balance and points only until it
        // is first cleared.
        const QStringList opened = strip(fx.till);
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, QStringLiteral("C2"));
        QCOMPARE(strip(fx.till), kC2);
        press(Qt::Key_F3);
        // The field still holds C2 from the first lookup; it is emptied so that "nobody" alone is
        // looked up.
        fx.till->sle_card->clear();
        typeInto(fx.till->sle_card, QStringLiteral("nobody"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"系统中没有该客户的资料！"});
        QCOMPARE(strip(fx.till), kCleared);
        QCOMPARE(opened, kOpened);
    }

    // What the card field's text finds among the shop's members: the
    // beginning of a number or a telephone, a part of a name or of the
    // pinyin code in any case; typed wildcards match, a quote is a letter.
    void memberSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // the picker's answer, when it opens
        QTest::addColumn<QString>("shown");  // the card shown after; "" for none
        QTest::addColumn<bool>("pickerOpened");
        QTest::addColumn<QString>("message");
        const QString none = QStringLiteral("系统中没有该客户的资料！");
        // An exact number does not win over a longer one: "80" is the whole of one number and the
        // beginning of 801, so both are found and the picker must decide.
        QTest::newRow("80 begins 80 and 801") << "80"
                                              << "801"
                                              << "801" << true << "";
        QTest::newRow("part of a name") << "小明"
                                        << ""
                                        << "M5" << false << "";
        QTest::newRow("pinyin part in capitals") << "XM"
                                                 << ""
                                                 << "M5" << false << "";
        QTest::newRow("a telephone's first digits") << "139123"
                                                    << ""
                                                    << "M5" << false << "";
        // 801 and the telephone 13700000801 both end in 01, but numbers and telephones are matched
        // from their beginning only, so neither is found.
        QTest::newRow("a number's middle finds nothing") << "01"
                                                         << ""
                                                         << "" << false << none;
        QTest::newRow("none") << "nobody"
                              << ""
                              << "" << false << none;
        QTest::newRow("a quote is a letter of the name") << "'乙"
                                                         << ""
                                                         << "Q6" << false << "";
        // The underscore stands for one character: 8_1 matches 801, while 80 is too short. One
        // match is left, so no picker opens.
        QTest::newRow("a typed wildcard") << "8_1"
                                          << ""
                                          << "801" << false << "";
    }
    void memberSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, shown);
        QFETCH(bool, pickerOpened);
        QFETCH(QString, message);
        // The same members in both shops, so that a search that strays shows S2.
        for (const char* reg : {"1", "2"}) {
            const QString s = QStringLiteral("S") + QString::fromLatin1(reg);
            // Keeps the IIDs of the two shops apart: 1001 to 1004 for the first, 2001 to 2004 for
            // the second.
            const qint64 k = QString::fromLatin1(reg).toLongLong() * 1000;
            // The same card numbers, pinyin codes and telephones go into both shops; only the
            // name's S1 or S2 tells which shop a found member belongs to. The name with the quote
            // is bound as a value, so it needs no escaping here.
            QVERIFY(run(db(),
                        "INSERT INTO T_Customer (IID, RegID, CustID, CustName, Spell, Tel, Jf) VALUES "
                        "(?, ?, '80', ?, 'hyb', '13700000080', 1), (?, ?, '801', ?, 'hyc', '13700000801', 2), "
                        "(?, ?, 'M5', ?, 'wxm', '13912345678', 3), (?, ?, 'Q6', ?, 'jy', '', 4)",
                        {k + 1, reg, s + "会员丙", k + 2, reg, s + "会员丁", k + 3, reg, s + "王小明", k + 4, reg,
                         s + "甲'乙"}));
        }
        QCOMPARE(db().commit(), 0);
        scripts()[QStringLiteral("pos::w_cust_select")].answers << picked;
        QVERIFY(fx.openTill());
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, typed);
        QCOMPARE(fx.till->st_card->text(), shown);
        if (!shown.isEmpty())
            QVERIFY(fx.till->sle_name->text().startsWith(QStringLiteral("S1")));
        QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The picker is handed the text just as it was typed, not the members already found.
        QCOMPARE(scripts()[QStringLiteral("pos::w_cust_select")].parms,
                 pickerOpened ? QStringList{typed} : QStringList());
    }

    void failingLookupShowsItsError()
    {
        QVERIFY(fx.openTill());
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, QStringLiteral("C2"));
        QCOMPARE(strip(fx.till), kC2);
        // Renaming the table makes the next lookup fail in the database. The same card was found a
        // moment ago, so the cleared strip and the message can only come from the failed read, not
        // from an unknown card.
        QVERIFY(run(db(), "ALTER TABLE T_Customer RENAME TO T_Customer_gone"));
        QCOMPARE(db().commit(), 0);
        press(Qt::Key_F3);
        fx.till->sle_card->clear();
        typeInto(fx.till->sle_card, QStringLiteral("C2"));
        QCOMPARE(strip(fx.till), kCleared);
        // Counted first: QCOMPARE leaves the test on a mismatch, so first() below is not called on
        // an empty list. Only the beginning of the message is compared.
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY(fx.dialogs->messages().texts().first().startsWith(QStringLiteral("会员资料读取没有成功！")));
    }

    // The member label starts from a clear strip too: a picker closed
    // without a choice leaves no points of the last member behind; only the
    // birthday stays.
    void memberLabelResetsThePoints()
    {
        QVERIFY(fx.openTill());
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, QStringLiteral("C2"));
        QCOMPARE(fx.till->ii_jfye, 120);
        // An empty answer closes the picker without a choice.
        scripts()[QStringLiteral("pos::w_cust_select")].answers << QString();
        fx.till->st_3->onClicked();
        // The label opens the picker with the text of the card field, still C2 from the lookup.
        QCOMPARE(scripts()[QStringLiteral("pos::w_cust_select")].parms, QStringList{"C2"});
        QStringList birthdayKept = kCleared;
        birthdayKept[4] = QStringLiteral("01-02");
        QCOMPARE(strip(fx.till), birthdayKept);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fx.till->sle_card));
        scripts()[QStringLiteral("pos::w_cust_select")].answers << QStringLiteral("C2");
        fx.till->st_3->onClicked();
        QCOMPARE(strip(fx.till), kC2);
    }

    void checkoutHandsTheSale()
    {
        // One answer for each of the two checkouts: after "0" the sale counts as not saved and
        // must stay, after "1" it is saved and cleared.
        scripts()[QStringLiteral("pos::w_pos_pay")].answers << QStringLiteral("0") << QStringLiteral("1");
        QVERIFY(fx.openTill());
        fx.till->ddlb_ywy->selectItem(QStringLiteral("甲"));
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, QStringLiteral("C2"));
        // The blanks tell two things apart: the payment window gets the remark trimmed, while the
        // field itself keeps them even after the sale is saved.
        fx.till->sle_rem->setText(QStringLiteral("  备注 "));
        // The member is chosen before the scan, so the line is entered at 12 * 0.9 = 10.8, the
        // total handed over below. In memberLookup the order is the other way round and the total
        // stays 12.
        scan(QStringLiteral("88001")); // at the member's 0.9
        press(Qt::Key_F5);
        // Not saved: everything stays.
        QCOMPARE(fx.till->dw_det->rowCount(), 1);
        QCOMPARE(strip(fx.till), kC2);
        fx.till->sle_tm->setFocus();
        press(Qt::Key_F5);
        const Script& pay = scripts()[QStringLiteral("pos::w_pos_pay")];
        QCOMPARE(pay.sales.size(), 2);
        // Both openings were recorded; the last one is the checkout that was saved.
        const st_pos& s = pay.sales.last();
        QCOMPARE((QStringList{s.ck, s.yyy, s.zje.toString(), s.cardno, s.custname, s.tel, s.rem, s.kye.toString(),
                              s.jf.toString()}),
                 (QStringList{"门店", "甲", "10.8", "C2", "S1会员乙", "13800000001", "备注", "12.50", "120"}));
        QCOMPARE(pay.linesSeen.last(), QStringLiteral("1"));
        // Compared as pointers: the payment window works on the till's own lines and bill, not on
        // copies of them.
        QVERIFY(s.dw_det == fx.till->dw_det && s.dw_main == fx.till->dw_bill_m);
        // Saved: a new sale, the store, salesman and remark kept.
        QCOMPARE(fx.till->dw_det->rowCount(), 0);
        QCOMPARE(strip(fx.till), kCleared);
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("0"));
        QCOMPARE(fx.till->ddlb_ywy->text(), QStringLiteral("甲"));
        QCOMPARE(fx.till->sle_rem->text(), QStringLiteral("  备注 "));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(fx.till->sle_card));
    }

    // The message column also steers the test: "pay" means the payment window opens and nothing is
    // said, "unread" that the read error is shown, and "" that the checkout stops silently, as it
    // does without lines. Option 47 at 否 turns the stock check on, at 是 off.
    void checkoutRefuses_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("salesman");
        QTest::addColumn<QString>("option47");
        QTest::addColumn<int>("scans"); // of the barcode whose store holds 3
        QTest::addColumn<QString>("message");
        QTest::newRow("no lines") << "门店"
                                  << "甲"
                                  << "是" << 0 << "";
        QTest::newRow("no store") << ""
                                  << "甲"
                                  << "是" << 1 << "请选择门店后再收款！";
        QTest::newRow("no salesman") << "门店"
                                     << ""
                                     << "是" << 1 << "请选择营业员后再结账！";
        QTest::newRow("over the stock, checked") << "门店"
                                                 << "甲"
                                                 << "否" << 4 << "【S1衬衫】库存不足，请修改后再收款！";
        QTest::newRow("over the stock, unchecked") << "门店"
                                                   << "甲"
                                                   << "是" << 4 << "pay";
        // The limit itself passes: 3 wanted of 3 in stock is sold, 4 in the row above is refused.
        QTest::newRow("at the stock") << "门店"
                                      << "甲"
                                      << "否" << 3 << "pay";
        // A server that cannot be read now would not store the sale either:
        // the read is said to have failed, nothing to have been saved.
        QTest::newRow("the options unreadable") << "门店"
                                                << "甲"
                                                << "unreadable" << 1 << "unread";
    }
    void checkoutRefuses()
    {
        QFETCH(QString, store);
        QFETCH(QString, salesman);
        QFETCH(QString, option47);
        QFETCH(int, scans);
        QFETCH(QString, message);
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '47'", {option47}));
        QCOMPARE(db().commit(), 0);
        QVERIFY(fx.openTill());
        // A row without a salesman selects item 1 instead of searching the list for an empty text.
        fx.till->ddlb_ywy->selectItem(salesman.isEmpty() ? 1 : fx.till->ddlb_ywy->findItem(salesman));
        for (int i = 0; i < scans; ++i)
            scan(QStringLiteral("88001"));
        // Set after the scans, so the lines are entered with the store the till opened with and
        // the empty store is met only at the checkout.
        fx.till->ddlb_ck->setText(store);
        // The table goes only now, after the till has opened and the goods are scanned, so that it
        // is the checkout's own read that fails.
        if (option47 == QLatin1String("unreadable")) {
            QVERIFY(run(db(), "ALTER TABLE T_Sys_Option RENAME TO T_Sys_Option_Gone"));
            QCOMPARE(db().commit(), 0);
        }
        fx.till->ue_sk();
        // Each opening of the payment window records one sale, so the count tells a refusal, 0,
        // from a checkout that went through, 1.
        const int paid = int(scripts()[QStringLiteral("pos::w_pos_pay")].sales.size());
        QCOMPARE(paid, message == QLatin1String("pay") ? 1 : 0);
        if (message == QLatin1String("unread")) {
            const QStringList said = fx.dialogs->messages().texts();
            QCOMPARE(said.size(), 1);
            // The message must also name the table, which shows that the database's own error
            // reached the cashier. Case is ignored there.
            QVERIFY2(said.first().startsWith(QStringLiteral("数据读取没有成功！"))
                         && said.first().contains(QStringLiteral("T_Sys_Option"), Qt::CaseInsensitive),
                     qPrintable(said.first()));
        } else if (message != QLatin1String("pay"))
            QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // 结账 checks the stock of the store chosen now, not the figure a line
    // was entered with in another: that one would refuse a sale the chosen
    // store can make, naming a shortage that is not there, or pass one it
    // cannot.
    void stockCheckedInTheChosenStore_data()
    {
        QTest::addColumn<QString>("entered"); // the store of the scans
        QTest::addColumn<QString>("chosen");  // at 结账
        QTest::addColumn<QString>("message");
        QTest::newRow("fewer in the chosen store") << "门店"
                                                   << "仓库"
                                                   << "【S1衬衫】库存不足，请修改后再收款！";
        QTest::newRow("enough in the chosen store") << "仓库"
                                                    << "门店"
                                                    << "pay";
        QTest::newRow("the same store") << "门店"
                                        << "门店"
                                        << "pay";
    }
    void stockCheckedInTheChosenStore()
    {
        QFETCH(QString, entered);
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        // 门店 holds 3 of the blue L, 仓库 2.
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"));
        QVERIFY(run(db(),
                    "INSERT INTO T_Store (IID, RegID, Ck, PID, PName, ProductType, Ys, Size, Ph, InPrice, Price, "
                    "Amount) VALUES (97, '1', '仓库', 'P1', 'S1衬衫', '上衣', '蓝', 'L', '', 6, 12, 2)"));
        QCOMPARE(db().commit(), 0);
        QVERIFY(fx.openTill());
        fx.till->ddlb_ywy->selectItem(QStringLiteral("丙"));
        fx.till->ddlb_ck->setText(entered);
        for (int i = 0; i < 3; ++i)
            scan(QStringLiteral("88001"));
        // Three scans make one line, and kc is the stock of the store it was entered in: 3|3 in
        // 门店, 3|2 in 仓库. This proves the line really carries the other store's figure before the
        // store is changed.
        QCOMPARE(lines(fx.till->dw_det, {"amount", "kc"}), QStringList{entered == u"门店" ? "3|3" : "3|2"});
        fx.till->ddlb_ck->setText(chosen);
        fx.till->ue_sk();
        QCOMPARE(int(scripts()[QStringLiteral("pos::w_pos_pay")].sales.size()), message == u"pay" ? 1 : 0);
        QCOMPARE(fx.dialogs->messages().texts(), message == u"pay" ? QStringList() : QStringList{message});
    }

    // Lines of one product and variant count together against its stock,
    // whatever else tells them apart.
    void stockCheckSumsTheLines()
    {
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '47'"));
        QCOMPARE(db().commit(), 0);
        QVERIFY(fx.openTill());
        fx.till->ddlb_ywy->selectItem(QStringLiteral("甲"));
        scan(QStringLiteral("88001"));
        scan(QStringLiteral("88001"));
        fx.till->dw_det->setRow(1);
        fx.till->ue_zs();
        scan(QStringLiteral("88001"));
        scan(QStringLiteral("88001"));
        // A later scan does not join a line turned into a gift but begins a new one; without two
        // lines the check below would prove nothing about adding up.
        QCOMPARE(fx.till->dw_det->rowCount(), 2);
        fx.till->ue_sk();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"【S1衬衫(赠送)】库存不足，请修改后再收款！"});
    }

    void heldSaleAcrossARestart()
    {
        QVERIFY(fx.openTill());
        scan(QStringLiteral("88001"));
        scan(QStringLiteral("69001"));
        press(Qt::Key_F3);
        typeInto(fx.till->sle_card, QStringLiteral("C2"));
        // Taken after the member was chosen, as the lines stand when held; the recalled lines must
        // equal it in every one of these columns.
        const QStringList held = lines(fx.till->dw_det, {"productid", "ys", "size", "amount", "price", "jf", "kc"});
        rt::triggerEvent(fx.till, QStringLiteral("ue_gd"));
        QCOMPARE(fx.till->dw_det->rowCount(), 0);
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("0"));
        QCOMPARE(strip(fx.till), kC2); // only the lines are held
        // A second hold in the same second takes the next one.
        scan(QStringLiteral("88001"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_gd"));
        const QDir folder(fx.folder->filePath(QStringLiteral("BillFilePos")));
        // The clock stands still at 9:05:07, so the second hold finds its name taken and moves on
        // to 090508 instead of overwriting the first sale.
        QCOMPARE(folder.entryList(QDir::Files), (QStringList{"0303-090507.txt", "0303-090508.txt"}));
        // Not the first edition's folder: its held sales have other columns.
        QVERIFY(!QDir(fx.folder->filePath(QStringLiteral("BillFile"))).exists());

        // The till is closed and opened again, so the lines can come back only from the file, not
        // from the old window's memory.
        fx.closeTill();
        QVERIFY(fx.openTill());
        // An entry in the new till that the recall must replace: the lines afterwards equal the
        // held ones alone, and the total of 22 has no share of this one.
        scan(QStringLiteral("69002"));
        scripts()[QStringLiteral("w_pos_qd")].answers << folder.filePath(QStringLiteral("0303-090507.txt"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_qd"));
        QCOMPARE(lines(fx.till->dw_det, {"productid", "ys", "size", "amount", "price", "jf", "kc"}), held);
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("22"));
        // The recalled sale's file is gone, so it cannot be recalled twice; the other held sale is
        // left alone.
        QCOMPARE(folder.entryList(QDir::Files), QStringList{"0303-090508.txt"});
        // The picker closed: nothing changes.
        rt::triggerEvent(fx.till, QStringLiteral("ue_qd"));
        QCOMPARE(fx.till->dw_det->rowCount(), 2);
    }

    // The dialog's fields come as cost, price, rate, but the expected text as price, rate, cost,
    // amount, profit. So {"5", "9", "0.75"} on one piece gives 9|0.75|5|9|4, with the profit 9 - 5
    // = 4. A line left alone reads 12|1|6|12|6.
    void priceChange_data()
    {
        QTest::addColumn<QString>("password");   // option 45 as stored ("" none)
        QTest::addColumn<QStringList>("typed");  // the prompt's answers
        QTest::addColumn<QStringList>("dialog"); // the price dialog's fields
        QTest::addColumn<QString>("expected");   // price, zk, inprice, billmoney, lr
        QTest::addColumn<QString>("message");
        QTest::newRow("no password") << "" << QStringList{} << QStringList{"5", "9", "0.75"} << "9|0.75|5|9|4"
                                     << "";
        QTest::newRow("right password") << "hash:6688" << QStringList{"6688"} << QStringList{"6", "10.8", "0.9"}
                                        << "10.8|0.9|6|10.8|4.8"
                                        << "";
        // The trailing blank counts: the answer is not trimmed before it is compared. The dialog's
        // fields are queued here too, so a dialog that opened in spite of the refusal would show
        // in the line.
        QTest::newRow("wrong password") << "hash:6688" << QStringList{"6688 "} << QStringList{"5", "9", "0.75"}
                                        << "12|1|6|12|6"
                                        << "您输入的打折授权密码不正确，请重试！";
        QTest::newRow("prompt cancelled")
            << "hash:6688" << QStringList{""} << QStringList{"5", "9", "0.75"} << "12|1|6|12|6"
            << "您输入的打折授权密码不正确，请重试！";
        QTest::newRow("dialog closed") << "" << QStringList{} << QStringList{} << "12|1|6|12|6"
                                       << "";
        QTest::newRow("a rate above 1 is 1") << "" << QStringList{} << QStringList{"6", "13", "1.5"} << "13|1|6|13|7"
                                             << "";
        // The price may fall below the cost without a message; the profit is then negative, 5 - 6
        // = -1.
        QTest::newRow("below cost stays") << "" << QStringList{} << QStringList{"6", "5", "0.42"} << "5|0.42|6|5|-1"
                                          << "";
    }
    void priceChange()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, dialog);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        // "hash:" is a mark of the test data only: the five characters are cut off and the rest is
        // stored hashed, as 6688 is for "hash:6688". The empty text is stored as it is and means
        // that no password is asked.
        const QString stored =
            password.startsWith(QLatin1String("hash:")) ? rt::hashPassword(password.mid(5)) : password;
        QVERIFY(run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '45'", {stored}));
        QCOMPARE(db().commit(), 0);
        PasswordStandIn::answers() = typed;
        if (!dialog.isEmpty())
            FieldsStandIn::answers() << dialog;
        else
            FieldsStandIn::answers() << QStringList{};
        QVERIFY(fx.openTill());
        scan(QStringLiteral("88001"));
        // The command works on the current row, and rows count from 1.
        fx.till->dw_det->setRow(1);
        rt::triggerEvent(fx.till, QStringLiteral("ue_xgzk"));
        QCOMPARE(lines(fx.till->dw_det, {"price", "zk", "inprice", "billmoney", "lr"}).join(u';'), expected);
        QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void giftAndDeletion()
    {
        QVERIFY(fx.openTill());
        scan(QStringLiteral("88001"));
        scan(QStringLiteral("69002"));
        fx.till->dw_det->setRow(1);
        rt::triggerEvent(fx.till, QStringLiteral("ue_zs"));
        // Given a second time, the command changes nothing: the name and the remark below carry
        // the gift's mark once.
        rt::triggerEvent(fx.till, QStringLiteral("ue_zs"));
        QCOMPARE(lines(fx.till->dw_det, {"productname", "price", "amount", "billmoney", "jf", "rem"}),
                 (QStringList{"S1衬衫(赠送)|0|1|0|0|赠送", "S1裤子|20|1|20|0|"}));
        // The gift still counts in the quantity and the amount before discount.
        QCOMPARE((QStringList{fx.till->st_sl->text(), fx.till->st_zqje->text(), fx.till->st_zje->text(),
                              fx.till->st_bcjf->text()}),
                 (QStringList{"2", "32", "20", "0"}));
        // Three pieces of the line at 20 make the 60 below; the gift adds nothing to it.
        FieldsStandIn::answers() << QStringList{"3"};
        fx.till->dw_det->setRow(2);
        rt::triggerEvent(fx.till, QStringLiteral("ue_xgsl"));
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("60"));
        // Set directly, without a member, so that the label checked after the deletion can only
        // have been written from this number.
        fx.till->ii_jfye = 120;
        // Deletes the current line, still row 2, and leaves the gift; ue_scqbsp below then removes
        // what is left.
        rt::triggerEvent(fx.till, QStringLiteral("ue_scdqsp"));
        QCOMPARE(fx.till->dw_det->rowCount(), 1);
        QCOMPARE(fx.till->st_jf->text(), QStringLiteral("120"));
        rt::triggerEvent(fx.till, QStringLiteral("ue_scqbsp"));
        QCOMPARE(fx.till->dw_det->rowCount(), 0);
        QCOMPARE(fx.till->st_zje->text(), QStringLiteral("0"));
    }
};

// The test class is declared in this source file, so its moc output has to be included after it;
// without that the Q_OBJECT members would not link.
QTEST_MAIN(TestTillCommands)
#include "test_till_commands.moc"
