/*
 * Checks the customer list w_cust and its editor w_cust_edit through their controls, and then the
 * rows left in T_Customer. Each test makes a fresh Installation, most of them filled from
 * kCustomers. Editor tests go through edit(), which opens the window modally, runs a script inside
 * it and returns the messages shown. List tests open w_cust directly and keep a ScriptedDialogs
 * alive, so that questions and file dialogs are answered without a user. Session values changed by
 * a test are put back in cleanup().
 */
#include "business/masterdata/w_cust.h"
#include "business/masterdata/w_cust_edit.h"
#include "business/stock/st_readcard.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using clienttest::Installation;

namespace {

// The rows are chosen for the tests below: the IIDs skip 3 and 4, so a new customer shows whether
// numbering goes on after the highest one. The first level has blanks around it to show where it
// is trimmed. C2 is named by a note and so cannot be deleted, while C5 can.
const char* kCustomers = "INSERT INTO T_Customer (IID, CustID, CustName, Spell, CustLevel, Zk, Jf, Ye, Rem3) VALUES "
                         "(1, '00041', '好邻居', 'hlj', ' 高级会员 ', 0.95, 12, 3.5, '旧'), "
                         "(2, 'C2', '乐购', 'lg', NULL, NULL, NULL, NULL, NULL), "
                         "(5, 'C5', '便民', 'bm', NULL, NULL, NULL, NULL, NULL);"
                         "INSERT INTO T_Bill (IID, BillNO, CustID) VALUES (1, 'N1', 'C2')";

// The table as one text in IID order, so that a test can compare it before and after. "~" stands
// for NULL and is distinct from an empty value, which matters where the editor stores empty text
// and the import stores NULL. The rows are read through rt::sqlca(), not through db.
QString customers(Installation& db)
{
    rt::RowSet rs;
    rt::sqlca().select("SELECT IID, CustID, CustName, Spell, CustLevel, Tel, Rem1 FROM T_Customer ORDER BY IID", {},
                       rs);
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= rs.columnCount(); ++c)
            line << (rs.value(r, c).isNull() ? QStringLiteral("~") : rs.value(r, c).toString());
        out << line.join('|');
    }
    Q_UNUSED(db);
    return out.join(' ');
}

// Runs the editor with parm; script fills it in and presses OK or not.
QStringList edit(const QString& parm, const std::function<void(w_cust_edit*)>& script, bool* stillOpen = nullptr)
{
    // Set up before the window opens and alive until its messages are read, so that what OK says
    // is collected rather than waiting for a user.
    tarvo::test::ScriptedDialogs dialogs;
    // stillOpen is read inside the modal script, because runModal closes a window that is still
    // open right after the script. Read later, it would be false for a refused OK too.
    mdtest::runModal<w_cust_edit>("w_cust_edit", rt::Value(parm), [&](w_cust_edit* w) {
        script(w);
        if (stillOpen)
            *stillOpen = w->isLive();
    });
    return dialogs.messages().texts();
}

// ssconvert takes the format from the extension of name, so "customers.xls" and "customers.xlsx"
// give different workbooks from the same text. The result is empty when the tool is missing, when
// in.csv cannot be opened, or when no workbook appears.
QString sheet(const QTemporaryDir& dir, const QByteArray& csv, const QString& name)
{
    const QString ssconvert = QStandardPaths::findExecutable("ssconvert");
    if (ssconvert.isEmpty())
        return {};
    QFile f(dir.filePath("in.csv"));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(csv);
    // Closing writes out the buffered text before the other process reads the file.
    f.close();
    QProcess p;
    p.start(ssconvert, {dir.filePath("in.csv"), dir.filePath(name)});
    // Waits up to two minutes. Success is judged by the workbook being there, not by the exit
    // code.
    p.waitForFinished(120000);
    return QFile::exists(dir.filePath(name)) ? dir.filePath(name) : QString();
}

} // namespace

class TestCustomers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Runs after each test. cardFill switches the card reader option on, and left on it would
    // change how the editor's label behaves in later tests.
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
        gv_isreadcard = 0;
    }

    // The short list of every customer: four columns, the code without
    // trailing blanks, the headers as the columns are named.
    void shortList()
    {
        Installation db;
        QVERIFY(db.ok);
        // C1 is stored with two trailing blanks and C2 without a phone number; the list must show
        // "C1" and an empty text.
        QVERIFY(db.exec("INSERT INTO T_Customer (IID, CustID, CustName, PhoneNO, Tel, Address) VALUES "
                        "(1, 'C1  ', '甲店', '0000-0000001', '0000-0000002', '示例路1号'), "
                        "(2, 'C2', '乙店', NULL, '0000-0000003', NULL)"));
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_cust_list")), 1);
        QCOMPARE(ds.describe(QStringLiteral("rizazarori.column.count")).toInt(), 4);
        QStringList headers;
        // A column's header is a text object named after it with "_t". describe() may put quotes
        // around a text, so they are removed before comparing.
        for (const char* c : {"custid", "custname", "phoneno", "tel"})
            headers << ds.describe(QString::fromLatin1(c) + QStringLiteral("_t.text")).remove(u'"');
        QCOMPARE(headers, (QStringList{"Custid", "Custname", "Phoneno", "Tel"}));
        ds.setTransObject(rt::sqlca());
        QCOMPARE(ds.retrieve(), 2);
        QStringList rows;
        for (int r = 1; r <= ds.rowCount(); ++r)
            rows << QStringList{ds.getItemString(r, QStringLiteral("custid")),
                                ds.getItemString(r, QStringLiteral("custname")),
                                ds.getItemString(r, QStringLiteral("phoneno")),
                                ds.getItemString(r, QStringLiteral("tel"))}
                        .join(u'|');
        // Sorted here, so the test does not depend on the order in which the rows are retrieved.
        rows.sort();
        QCOMPARE(rows, (QStringList{"C1|甲店|0000-0000001|0000-0000002", "C2|乙店||0000-0000003"}));
    }

    void proposedCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposal");
        // No number yet counts as 0; plus 1 and padded to five digits it gives 00001.
        QTest::newRow("none yet") << QStringList{} << "00001";
        QTest::newRow("five digits") << QStringList{"00041"} << "00042";
        // Padding only fills up: 123457 has six digits and keeps them.
        QTest::newRow("more digits kept") << QStringList{"123456"} << "123457";
        // Compared as text "9" would come after "10" and the proposal would be 00010; as numbers
        // the maximum is 10 and the proposal 00011.
        QTest::newRow("9 and 10: the numeric maximum") << QStringList{"9", "10"} << "00011";
        QTest::newRow("letters are no number") << QStringList{"A1", "ZZ"} << "00001";
        // A99 is passed over, 0012 counts as 12 and beats 9, so 13 is proposed as 00013.
        QTest::newRow("mixed") << QStringList{"9", "A99", "0012"} << "00013";
    }
    void proposedCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposal);
        Installation db;
        QVERIFY(db.ok);
        int iid = 1;
        for (const QString& c : codes)
            QVERIFY(db.exec("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (?, ?, 'x')",
                            {rt::Value(iid++), rt::Value(c)}));
        QString shown;
        // An empty parm opens the editor for a new customer, and the proposal is there before
        // anything is typed. The script only reads it; runModal closes the window without OK.
        edit("", [&](w_cust_edit* w) { shown = w->sle_code->text(); });
        QCOMPARE(shown, proposal);
    }

    // parm is the IID of a stored customer, or empty for a new one. An empty message means that OK
    // is accepted.
    void checks_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spell");
        QTest::addColumn<QString>("message");
        // A code of blanks counts as empty.
        QTest::newRow("empty code") << ""
                                    << "  "
                                    << "n"
                                    << "s"
                                    << "编码不能为空！";
        QTest::newRow("empty name") << ""
                                    << "X1"
                                    << " "
                                    << "s"
                                    << "名称不能为空！";
        QTest::newRow("empty pinyin") << ""
                                      << "X1"
                                      << "n"
                                      << ""
                                      << "助记码不能为空！";
        // The stored code is C2: upper and lower case make no difference when looking for a code
        // in use.
        QTest::newRow("code in use") << ""
                                     << "c2"
                                     << "n"
                                     << "s"
                                     << "客户编码已被使用，请选择其他编码！";
        // The customer's own row must not count as another user of its code, or no stored customer
        // could be saved.
        QTest::newRow("a stored customer keeps its code") << "2"
                                                          << "C2"
                                                          << "n"
                                                          << "s"
                                                          << "";
        // Customer 1 is given the code of customer 5, so the check also has to run for stored
        // customers.
        QTest::newRow("another's code") << "1"
                                        << "C5"
                                        << "n"
                                        << "s"
                                        << "客户编码已被使用，请选择其他编码！";
        // The blanks around code and name are there to be trimmed before storing.
        QTest::newRow("new") << ""
                             << " X1 "
                             << " 新客户 "
                             << "xkh"
                             << "";
    }
    void checks()
    {
        QFETCH(QString, parm);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, spell);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        bool open = false;
        const QString before = customers(db);
        const QStringList shown = edit(
            parm,
            [&](w_cust_edit* w) {
                w->sle_code->setText(code);
                w->sle_name->setText(name);
                w->sle_pym->setText(spell);
                w->cb_ok->triggerClicked();
            },
            &open);
        QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
        // A refused OK leaves the editor open for correction; an accepted one closes it.
        QCOMPARE(open, !message.isEmpty());
        // After a refusal the table is unchanged. A new customer gets IID 6, one above the
        // highest, with code and name trimmed. Level and phone left blank are stored as empty
        // text, not NULL, while rem1 stays NULL. For customer 2 this turns the NULL level and
        // phone into empty texts.
        if (!message.isEmpty())
            QCOMPARE(customers(db), before);
        else if (parm.isEmpty())
            QVERIFY(customers(db).endsWith("6|X1|新客户|xkh|||~"));
        else
            QVERIFY(customers(db).contains("2|C2|n|s|||~"));
    }

    void storedCustomerFillsTheEditor()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        QStringList seen;
        edit("1", [&](w_cust_edit* w) {
            // A stored customer's code is display only. The level arrives without the blanks it is
            // stored with, and rem3 comes from the detail DataWindow rather than from an entry
            // field.
            seen << w->sle_code->text() << QString::number(w->sle_code->displayOnly()) << w->ddlb_level->text()
                 << w->sle_zk->text() << w->sle_jf->text() << w->sle_ye->text() << w->dw_det->getItemString(1, "rem3");
            // One value goes into the detail DataWindow and one into an entry field, since a
            // single OK has to save both.
            w->dw_det->setItem(1, "rem1", rt::Value("附加"));
            w->sle_tel->setText(" 139 ");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(seen, QStringList({"00041", "1", "高级会员", "0.95", "12", "3.5", "旧"}));
        // Saving also stores the level trimmed, although the test never touched it, and the phone
        // number without its blanks.
        QVERIFY(customers(db).startsWith("1|00041|好邻居|hlj|高级会员|139|附加"));
    }

    void enterChain()
    {
        Installation db;
        QVERIFY(db.ok);
        QStringList path;
        edit("", [&](w_cust_edit* w) {
            // Key presses move the focus only in a shown, active window, so its events are
            // processed before the first Enter.
            w->show();
            w->activateWindow();
            QCoreApplication::processEvents();
            // Gives the name field something to derive the pinyin code from; the last entry of
            // path shows it as ZS.
            w->sle_name->setText("张三");
            QList<QWidget*> chain = {w->sle_code, w->sle_name, w->sle_pym, w->ddlb_level, w->sle_zk};
            // The focus is set anew for each step, so one wrong jump shows up as one wrong entry
            // instead of shifting those after it.
            for (QWidget* from : chain) {
                from->setFocus();
                QTest::keyClick(from, Qt::Key_Return);
                QWidget* f = QApplication::focusWidget();
                path << (f ? f->objectName() : QString());
            }
            for (rt::SingleLineEdit* from : {w->sle_address, w->sle_phoneno, w->sle_tel, w->sle_man, w->sle_zipcode,
                                             w->sle_bank, w->sle_accno, w->sle_jf, w->sle_ye}) {
                from->setFocus();
                QTest::keyClick(from, Qt::Key_Return);
                QWidget* f = QApplication::focusWidget();
                // The focus may sit on a widget inside the control, such as the cell editor of
                // dw_det. Climbing the parents gives the name of the control itself; with no such
                // parent f ends as null and an empty name is noted.
                while (f && !f->objectName().startsWith("sle_") && !f->objectName().startsWith("dw_"))
                    f = f->parentWidget();
                path << (f ? f->objectName() : QString());
            }
            path << w->sle_pym->text();
        });
        // The first five names answer the first chain, code to name up to discount to province.
        // The next nine answer the second: address leads to phoneno and so on to accno, which
        // leads to dw_det; sle_jf leads back to sle_accno and sle_ye to dw_det.
        QCOMPARE(
            path,
            QStringList({"sle_name", "sle_pym", "ddlb_level", "sle_zk", "sle_prov", "sle_phoneno", "sle_tel", "sle_man",
                         "sle_zipcode", "sle_bank", "sle_accno", "dw_det", "sle_accno", "dw_det", "ZS"}));
    }

    void customFields()
    {
        Installation db;
        QVERIFY(db.ok);
        // Each update sets up one case: a caption with blanks around it, one of a single
        // character, one of five, a spare field given a length and a caption, and a spare field
        // that picks from a dictionary and has a default. Rem5 is left as shipped for comparison.
        QVERIFY(
            mdtest::run(db,
                        "UPDATE T_Bill_Col SET CnName = ' 客户名称 ' WHERE TableFlag = '9' AND ColName = 'CustName';"
                        "UPDATE T_Bill_Col SET CnName = '区' WHERE TableFlag = '9' AND ColName = 'Town';"
                        "UPDATE T_Bill_Col SET CnName = '银行账号码' WHERE TableFlag = '9' AND ColName = 'AccNO';"
                        "UPDATE T_Bill_Col SET ColLen = 60, CnName = '生日' WHERE TableFlag = '9' AND ColName = 'Rem3';"
                        "UPDATE T_Bill_Col SET ColLen = 8, CnName = '颜色', EditType = '选择', DictName = '测试色', "
                        "ColDefault = '红' WHERE TableFlag = '9' AND ColName = 'Rem4';"
                        "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                        "('00980001', '0098', '测试色', '1', '红'), ('00980002', '0098', '测试色', '2', '绿')"));
        QStringList seen;
        edit("", [&](w_cust_edit* w) {
            // A caption is trimmed and followed by a colon, except 区, which appears without one.
            // The width is ten times ColLen, 60 giving 600. The choices of rem4 are pairs of shown
            // text and stored value, tab between the two and "/" between pairs, both being the
            // dictionary's name.
            seen << w->st_2->text() << w->st_11->text() << w->st_8->text() << w->dw_det->describe("rem3.visible")
                 << w->dw_det->describe("rem3.width") << w->dw_det->describe("rem3_t.text")
                 << w->dw_det->describe("rem4.values") << w->dw_det->getItemString(1, "rem4")
                 << w->dw_det->describe("rem5.visible");
            w->show();
            QCoreApplication::processEvents();
            // With TARVO_SCREENS set, a picture of the window is saved in that directory; the
            // checks do not depend on it.
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty())
                w->grab().save(out + "/w_cust_edit.png");
        });
        for (QString& s : seen)
            s.remove('"');
        QCOMPARE(seen, QStringList({"客户名称:", "区", "银行账号码:", "1", "600", "生日", "红\t红/绿\t绿", "红", "0"}));
    }

    void cardFill()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        st_readcard card;
        card.name = "王五";
        card.idno = "330100199001011234";
        card.addr = "某路1号";
        QStringList seen;
        // A new customer takes the card's number as its code, replacing the proposed one, and the
        // card's name as both customer and contact; the pinyin code WW follows from the name.
        edit("", [&](w_cust_edit* w) {
            w->fillFromCard(card);
            seen << w->sle_code->text() << w->sle_name->text() << w->sle_man->text() << w->sle_pym->text();
        });
        // A stored customer keeps its code 00041 and its pinyin code hlj, while the name becomes
        // the card's. An empty card read afterwards must not wipe that name.
        edit("1", [&](w_cust_edit* w) {
            w->fillFromCard(card);
            seen << w->sle_code->text() << w->sle_pym->text();
            st_readcard none;
            w->fillFromCard(none);
            seen << w->sle_name->text();
        });
        QCOMPARE(seen, QStringList({"330100199001011234", "王五", "王五", "WW", "00041", "hlj", "王五"}));
        // Without the reader option the label does nothing; with it the
        // reader dialog opens, and an empty record closed by its close box
        // changes nothing.
        QStringList opened;
        QString name;
        const QStringList shown = edit("", [&](w_cust_edit* w) {
            w->st_1_clicked();
            gv_isreadcard = 1;
            w->sle_name->setText(QStringLiteral("原名"));
            // The closer has to be set before the click, because the click does not return until
            // the reader dialog has closed.
            tarvo::test::closeNextModal(&opened);
            w->st_1_clicked();
            name = w->sle_name->text();
        });
        QCOMPARE(opened, QStringList{"w_readcard"});
        QCOMPARE(name, QStringLiteral("原名"));
        QCOMPARE(shown, QStringList{});
    }

    void listSearchAndDeletes()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_cust").as<w_cust>();
        QVERIFY(w);
        QCOMPARE(w->dw_list->rowCount(), 3);
        QCOMPARE(w->dw_list->describe("custid_t.text").remove('"'), QStringLiteral("客户编码"));
        // The width is ten times the column's ColLen, by the same measure as the fields in the
        // editor.
        QCOMPARE(w->dw_list->describe("custid.width").remove('"'),
                 QStringLiteral("360")); // ColLen 36: codes and heading fit
        QCOMPARE(w->dw_list->describe("rem1.visible").remove('"'), QStringLiteral("0"));
        // Every column left to right under its own header: the address
        // before its province, city and county, the spare fields before the
        // remark.
        QStringList headers;
        int x = 0;
        for (const char* c : {"custid", "custname", "spell", "custlevel", "address", "phoneno", "tel", "linkman",
                              "province", "city", "town", "zipcode", "bank", "accno", "yszk", "sellnum", "sellmoney",
                              "zkmoney", "paymoney", "accmoney", "fpmoney", "jf"}) {
            const QString col = QString::fromLatin1(c);
            // x holds the position of the column before, so a column that is level with it or
            // further left fails under its own name.
            QVERIFY2(w->dw_list->describe(col + ".x").toInt() > x, c);
            x = w->dw_list->describe(col + ".x").toInt();
            QCOMPARE(w->dw_list->describe(col + ".visible").remove('"'), QStringLiteral("1"));
            headers << w->dw_list->describe(col + "_t.text").remove('"');
        }
        // Entries 4 to 7 of the list above, address to contact; the second comparison starts at
        // entry 14, yszk.
        QCOMPARE(headers.mid(4, 4), (QStringList{"联系地址", "固定电话", "手机号码", "联系人"}));
        QCOMPARE(headers.mid(14),
                 (QStringList{"期初应收款", "交易笔数", "销售额", "折扣", "已收款", "应收款", "开票额", "积分"}));
        {
            // The spare fields, hidden by the shipped settings, in the layout.
            rt::DataStore layout;
            layout.setDataObject(QStringLiteral("dw_cust"));
            // Starts at jf, the last column checked above; from there rem1 to rem20 and then rem
            // must each lie further right. A separate DataStore reads the layout as it is before
            // the window applies its settings.
            int at = layout.describe(QStringLiteral("jf.x")).toInt();
            for (int n = 1; n <= 20; ++n) {
                QVERIFY(layout.describe(QStringLiteral("rem%1.x").arg(n)).toInt() > at);
                at = layout.describe(QStringLiteral("rem%1.x").arg(n)).toInt();
            }
            QVERIFY(layout.describe(QStringLiteral("rem.x")).toInt() > at);
        }
        // "C" finds the codes C2 and C5, "HL" the pinyin code hlj whatever its case, and "0004%"
        // the code 00041. A single quote is ordinary text that finds nothing and must not break
        // the search. The empty text comes last, as the deletes below need the three rows back.
        for (const auto& [text, count] :
             {std::pair{"C", 2}, std::pair{"HL", 1}, std::pair{"0004%", 1}, std::pair{"'", 0}, std::pair{"", 3}}) {
            w->sle_find->setText(QString::fromUtf8(text));
            // Key 13 is Enter, which starts the search; setting the text alone does not.
            w->sle_find->onKey(13, 0);
            QCOMPARE(w->dw_list->rowCount(), count);
        }
        // C2 is named by a note.
        w->dw_list->setRow(2);
        w->triggerEvent("ue_Del");
        w->triggerEvent("ue_DelAll");
        w->dw_list->setRow(3);
        w->triggerEvent("ue_Del");
        // Three commands, five messages: deleting C2 asks and is refused, deleting everything asks
        // and is refused because of the same note, and deleting the third row asks and goes
        // through without another word.
        QCOMPARE(
            dialogs.messages().texts(),
            QStringList({"您确定要删除当前记录吗？", "该客户已有单据记录，不允许删除！", "您确定要删除全部客户资料吗？",
                         "有客户已有单据记录，不允许全部删除！", "您确定要删除当前记录吗？"}));
        // Counted in the database and in the list, as the row has to leave both.
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Customer").toLong(), 2);
        QCOMPARE(w->dw_list->rowCount(), 2);
        w->show();
        QCoreApplication::processEvents();
        const QString out = qEnvironmentVariable("TARVO_SCREENS");
        if (!out.isEmpty())
            w->grab().save(out + "/w_cust.png");
    }

    // The code and a click on the label recount every shown customer and
    // say nothing; the code with a blank is no code.
    void maintenanceRecount()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        QVERIFY(mdtest::run(db, kCustomers));
        // 999 marks a total that was not recounted: the fixture's documents carry no amounts, so a
        // rebuilt total cannot come out as 999.
        QVERIFY(db.exec("UPDATE T_Customer SET AccMoney = 999"));
        auto* w = rt::open("w_cust").as<w_cust>();
        w->sle_find->setText("71430 ");
        w->st_1->onClicked();
        QCOMPARE(db.value("SELECT AccMoney FROM T_Customer WHERE IID = 1").toLong(), 999);
        w->sle_find->setText("71430");
        w->st_1->onClicked();
        // No marker may be left on any of the three customers, not just the first.
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Customer WHERE AccMoney = 999").toLong(), 0);
        QCOMPARE(dialogs.messages().texts(), QStringList());
    }

    // The two formats run through the same test and must give the same result.
    void import_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "customers.xls";
        QTest::newRow("xlsx") << "customers.xlsx";
    }
    void import()
    {
        QFETCH(QString, file);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kCustomers));
        QTemporaryDir dir;
        // The header and six rows, each a case: 1001 has no pinyin code and gets ZSSD from its
        // name; the second 1001 repeats a code in the file; c2 repeats the stored C2 despite its
        // case; 1002 keeps its own ls4. The row without a code is sheet row 6 and stops the
        // import, so 1003 is never read. That makes 2 imported and 3 skipped.
        const QString path = sheet(dir,
                                   "序号,编码,名称,助记码,等级,地址,固定电话,手机,联系人,省,市,县,邮编,银行,账号,备1\n"
                                   "1,1001,张三商店,,普通会员,,,13900000001,,,,,,,,甲\n"
                                   "2,1001,重复在文件,,,,,,,,,,,,,\n"
                                   "3,c2,重复在表,,,,,,,,,,,,,\n"
                                   "4,1002,李四,ls4,,,,,,,,,,,,\n"
                                   "5,,无码,,,,,,,,,,,,,\n"
                                   "6,1003,不再读取,,,,,,,,,,,,,\n",
                                   file);
        if (path.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_cust").as<w_cust>();
        // The answer is set before the event, as the file dialog opens and closes while the event
        // runs.
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(),
                 QStringList{"数据导入成功：导入 2 条，跳过 3 条（编码或名称为空、编码重复）；第 6 行没有编码，"
                             "导入在此停止，以下各行没有导入"});
        // The new rows go on at IID 6 and 7. Empty cells are stored as NULL, unlike the empty
        // texts the editor writes. The stored customers are unchanged, even the blanks around the
        // first one's level.
        QCOMPARE(customers(db),
                 QStringLiteral("1|00041|好邻居|hlj| 高级会员 |~|~ 2|C2|乐购|lg|~|~|~ 5|C5|便民|bm|~|~|~ "
                                "6|1001|张三商店|ZSSD|普通会员|13900000001|甲 7|1002|李四|ls4|~|~|~"));
        // The open list shows the three old and two new customers without being opened again.
        QCOMPARE(w->dw_list->rowCount(), 5);
        // A damaged file is named, and nothing is written.
        QFile bad(dir.filePath("bad.xlsx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file starts like a zip archive, which an .xlsx is, but no archive follows, so the
        // first bytes alone must not pass it as a workbook.
        bad.write("PK\x03\x04 damaged");
        bad.close();
        // Clears the message of the first import, so that the count below covers this one alone.
        dialogs.messages().clear();
        dialogs.answerFileOpen(bad.fileName());
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts().size(), 1);
        QVERIFY(dialogs.messages().texts().first().contains("bad.xlsx"));
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Customer").toLong(), 5);
        // Cancelled: nothing.
        dialogs.messages().clear();
        // No file is set as the answer this time, so the dialog returns without one.
        w->triggerEvent("ue_Import");
        QVERIFY(dialogs.messages().texts().isEmpty());
    }
};

// The application object comes before the test and outlives it, as the windows opened in the slots
// need one.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestCustomers test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_customers.moc"
