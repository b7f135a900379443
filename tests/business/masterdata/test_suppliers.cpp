/*
 * Drives the supplier and salesman editors and lists as a user would, then compares the messages
 * shown, the rows stored and where the focus went. Each test that needs data first creates its own
 * Installation and fills it with SQL, and only then opens a window, because the windows and the
 * query helpers share the global connection rt::sqlca(). Editors run modally through edit(), which
 * hands back the message texts; lists are opened with rt::open and sent the same named events
 * their menus carry. Both editors are also reached through their common CodedEditor type, so one
 * data table can cover the two.
 */
#include "business/masterdata/w_supp.h"
#include "business/masterdata/w_supp_edit.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "runtime/app/message.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/database.h"
#include "tests/support/scripted_dialogs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using clienttest::Installation;

namespace {

// Renders a result as one string: columns joined by |, rows by a space, and ~ for null, so that
// null and empty text stay apart. An empty table gives an empty string.
QString rows(const QString& sql)
{
    rt::RowSet rs;
    rt::sqlca().select(sql, {}, rs);
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= rs.columnCount(); ++c)
            line << (rs.value(r, c).isNull() ? QStringLiteral("~") : rs.value(r, c).toString());
        out << line.join('|');
    }
    return out.join(' ');
}

// Tel comes before PhoneNO here. LinkMan, ZipCode and Bank are not included, so a test that cares
// about them has to query them itself.
QString suppliers()
{
    return rows("SELECT IID, SuppID, SuppName, Spell, Address, Tel, PhoneNO, AccNO FROM T_Supplier ORDER BY IID");
}
QString salesmen() { return rows("SELECT IID, Code, Name, Spell, Tel FROM T_SaleMan ORDER BY IID"); }

// Runs an editor with parm; script fills it in and presses OK or not.
template <class W>
QStringList edit(const QString& className, const QString& parm, const std::function<void(W*)>& script,
                 bool* stillOpen = nullptr)
{
    // Must exist before the window runs, as it takes the message boxes the script provokes; their
    // texts are collected once the modal run is over.
    tarvo::test::ScriptedDialogs dialogs;
    mdtest::runModal<W>(className, rt::Value(parm), [&](W* w) {
        script(w);
        // Asked inside the callback, straight after the script, so it tells whether the script's
        // own OK closed the editor.
        if (stillOpen)
            *stillOpen = w->isLive();
    });
    return dialogs.messages().texts();
}

// Converts CSV text into a workbook whose format follows from the extension of name. An empty
// result means the tool is missing or no output appeared, and the caller skips its test on that.
QString sheet(const QTemporaryDir& dir, const QByteArray& csv, const QString& name)
{
    const QString ssconvert = QStandardPaths::findExecutable("ssconvert");
    if (ssconvert.isEmpty())
        return {};
    QFile f(dir.filePath("in.csv"));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(csv);
    // Closing flushes the text to disk before the converter reads the file.
    f.close();
    QProcess p;
    p.start(ssconvert, {dir.filePath("in.csv"), dir.filePath(name)});
    // Waits up to 120000 ms, two minutes. Whether the output file exists then decides success, not
    // the exit code.
    p.waitForFinished(120000);
    return QFile::exists(dir.filePath(name)) ? dir.filePath(name) : QString();
}

// The focus may sit on a widget inside a control, so this climbs the parents until a name starts
// with sle_ or cb_. Null when nothing has the focus or no parent is named so.
QWidget* focused()
{
    QWidget* f = QApplication::focusWidget();
    while (f && !f->objectName().startsWith("sle_") && !f->objectName().startsWith("cb_"))
        f = f->parentWidget();
    return f;
}

// Does nothing, not even show the window, unless TARVO_SCREENS names a folder. Pending events are
// processed before the grab so that the window is laid out and painted.
void saveScreen(QWidget* w, const char* name)
{
    const QString out = qEnvironmentVariable("TARVO_SCREENS");
    if (out.isEmpty())
        return;
    w->show();
    QCoreApplication::processEvents();
    w->grab().save(out + "/" + name);
}

} // namespace

class TestSuppliers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    void cleanup()
    {
        // Runs after each data row, also after a failed check. The session and gv_window are
        // global and would otherwise carry over into the next row.
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    // The code a new record is offered and the key its save takes.
    void keys_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("largest");
        QTest::addColumn<QString>("proposal");
        // Four cases for each of two editors, eight rows. The proposal is the largest key plus
        // one, padded to four digits: 7 gives 0008, 9 gives 0010, and 9999 grows to 10000 rather
        // than being cut.
        for (const char* e : {"w_supp_edit", "w_sale_edit"}) {
            QTest::addRow("%s empty", e) << e << 0 << "0001";
            QTest::addRow("%s 7", e) << e << 7 << "0008";
            QTest::addRow("%s 9", e) << e << 9 << "0010";
            QTest::addRow("%s 9999", e) << e << 9999 << "10000";
        }
    }
    void keys()
    {
        QFETCH(QString, editor);
        QFETCH(int, largest);
        QFETCH(QString, proposal);
        Installation db;
        QVERIFY(db.ok);
        const bool supp = editor == "w_supp_edit";
        // Zero stands for an empty table. The codes inserted, S and 5, differ from the keys on
        // purpose: with key 7 and code 5 the proposal has to be 0008, so it follows from the key
        // and not from the code.
        if (largest > 0)
            QVERIFY(db.exec(supp ? "INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (?, 'S', 'x')"
                                 : "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (?, '5', 'x')",
                            {rt::Value(largest)}));
        QString shown;
        bool open = true;
        const QStringList said = edit<bizcore::CodedEditor>(
            editor, "",
            [&](bizcore::CodedEditor* w) {
                // Read before anything is filled in. The script leaves the code alone, so the save
                // must store exactly what was offered.
                shown = w->field("sle_code")->text();
                w->field("sle_name")->setText("新人");
                w->field("sle_pym")->setText("xr");
                w->cb_ok->triggerClicked();
            },
            &open);
        QCOMPARE(shown, proposal);
        QCOMPARE(said, QStringList{});
        QVERIFY(!open);
        // Looking the record up by largest + 1 checks the key and the code together: after 9999
        // the new row must have IID 10000 and code 10000.
        QCOMPARE(
            db.value(supp ? "SELECT SuppID FROM T_Supplier WHERE IID = ?" : "SELECT Code FROM T_SaleMan WHERE IID = ?",
                     {rt::Value(largest + 1)})
                .toString(),
            proposal);
    }

    void checks_data()
    {
        // An empty parm opens a new record, a number opens the record with that IID. An empty
        // message means the save must succeed, and stored is then part of the resulting row.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spell");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // the row of the saved record
        QTest::newRow("supp empty code") << "w_supp_edit"
                                         << ""
                                         << "  "
                                         << "n"
                                         << "s"
                                         << "编码不能为空！"
                                         << "";
        // With several fields empty only the code is complained of: the checks stop at the first
        // failure, and the code comes first.
        QTest::newRow("supp code and name empty") << "w_supp_edit"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "编码不能为空！"
                                                  << "";
        QTest::newRow("supp blank name") << "w_supp_edit"
                                         << ""
                                         << "S9"
                                         << "  "
                                         << "s"
                                         << "名称不能为空！"
                                         << "";
        QTest::newRow("supp blank spell") << "w_supp_edit"
                                          << ""
                                          << "S9"
                                          << "n"
                                          << " "
                                          << "助记码不能为空！"
                                          << "";
        // Differs from the stored S1 only in case, so supplier codes are compared without regard
        // to it.
        QTest::newRow("supp code taken") << "w_supp_edit"
                                         << ""
                                         << "s1"
                                         << "n"
                                         << "s"
                                         << "客户编码已被使用，请选择其他编码！"
                                         << "";
        // The search for a taken code has to leave out the record being edited, or no supplier
        // could be saved under its present code. The spaces around the name are dropped.
        QTest::newRow("supp keeps its own code") << "w_supp_edit"
                                                 << "1"
                                                 << "S1"
                                                 << " 新名 "
                                                 << "xm"
                                                 << ""
                                                 << "1|S1|新名|xm";
        // Keys 1 and 2 are in the table, so the new row takes 3.
        QTest::newRow("supp new, trimmed") << "w_supp_edit"
                                           << ""
                                           << " S9 "
                                           << "新"
                                           << "x"
                                           << ""
                                           << "3|S9|新|x";
        QTest::newRow("sale letters") << "w_sale_edit"
                                      << ""
                                      << "12a"
                                      << "n"
                                      << "s"
                                      << "编码必须为数字！"
                                      << "";
        // A sign is refused although -12 reads as a number: the code must consist of digits.
        QTest::newRow("sale sign") << "w_sale_edit"
                                   << ""
                                   << "-12"
                                   << "n"
                                   << "s"
                                   << "编码必须为数字！"
                                   << "";
        // Salesman codes are compared as text, so 0012 and 12 are two codes, and the leading zeros
        // are stored.
        QTest::newRow("sale 0012 beside 12") << "w_sale_edit"
                                             << ""
                                             << "0012"
                                             << "n"
                                             << "s"
                                             << ""
                                             << "3|0012|n|s";
        // Trimming has to come before the digit check, which would otherwise refuse the spaces.
        QTest::newRow("sale spaces trimmed") << "w_sale_edit"
                                             << ""
                                             << " 0012 "
                                             << " n "
                                             << "s"
                                             << ""
                                             << "3|0012|n|s";
        QTest::newRow("sale 12 taken") << "w_sale_edit"
                                       << ""
                                       << "12"
                                       << "n"
                                       << "s"
                                       << "编码已被使用，请选择其他编码！"
                                       << "";
        QTest::newRow("sale keeps its own code") << "w_sale_edit"
                                                 << "1"
                                                 << "12"
                                                 << "甲"
                                                 << "j"
                                                 << ""
                                                 << "1|12|甲|j";
        QTest::newRow("sale blank name") << "w_sale_edit"
                                         << ""
                                         << "77"
                                         << " "
                                         << "s"
                                         << "名称不能为空！"
                                         << "";
        // No record has key 9, yet the editor opens. The empty code stops the save, so the table
        // must stay as it was.
        QTest::newRow("sale gone record") << "w_sale_edit"
                                          << "9"
                                          << ""
                                          << "n"
                                          << "s"
                                          << "编码不能为空！"
                                          << "";
    }
    void checks()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, spell);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'S1', '甲', 'j'), "
                            "(2, 'S2', '乙', 'y');"
                            "INSERT INTO T_SaleMan (IID, Code, Name, Spell) VALUES (1, '12', '张', 'z'), "
                            "(2, '13', '李', 'l')"));
        const bool supp = editor == "w_supp_edit";
        // Taken after the inserts and before the editor runs; a refused save is compared with the
        // whole of it, not just with the row concerned.
        const QString before = supp ? suppliers() : salesmen();
        bool open = false;
        bool codeLocked = false;
        const QStringList said = edit<bizcore::CodedEditor>(
            editor, parm,
            [&](bizcore::CodedEditor* w) {
                // The code is display-only when the editor was opened on a key and editable for a
                // new record; parm alone decides, so this holds for the missing record 9 too.
                codeLocked = w->field("sle_code")->displayOnly();
                w->field("sle_code")->setText(code);
                w->field("sle_name")->setText(name);
                w->field("sle_pym")->setText(spell);
                w->cb_ok->triggerClicked();
            },
            &open);
        QCOMPARE(codeLocked, !parm.isEmpty());
        QCOMPARE(said, message.isEmpty() ? QStringList{} : QStringList{message});
        // A message and a window still open go together: a refused save keeps the dialog, an
        // accepted one closes it.
        QCOMPARE(open, !message.isEmpty());
        // A saved row is looked for as a part of the text, because both helpers print further
        // columns after the search code: 1|S1|新名|xm is followed by the address and the rest.
        const QString after = supp ? suppliers() : salesmen();
        if (!message.isEmpty())
            QCOMPARE(after, before);
        else
            QVERIFY2(after.contains(stored), qPrintable(after));
    }

    void supplierLoadsAndWalks()
    {
        Installation db;
        QVERIFY(db.ok);
        // The two phone numbers differ, 139 in Tel and 0571 in PhoneNO, so fields bound the wrong
        // way round would show.
        QVERIFY(
            db.exec("INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell, Address, Tel, PhoneNO, LinkMan, ZipCode, "
                    "Bank, AccNO) VALUES (12, 'S12', '东方', 'df', '某路', '139', '0571', '王', '310000', '某行', "
                    "'6222')"));
        QStringList seen;
        QStringList path;
        edit<w_supp_edit>("w_supp_edit", "12", [&](w_supp_edit* w) {
            // The fields are read in the order of the walk below, where sle_phoneno precedes
            // sle_tel; hence 0571 before 139 in the expected list.
            for (rt::SingleLineEdit* e : {w->sle_code, w->sle_name, w->sle_pym, w->sle_address, w->sle_phoneno,
                                          w->sle_tel, w->sle_man, w->sle_zipcode, w->sle_bank, w->sle_accno})
                seen << e->text();
            // Keyboard focus needs a visible, active window, so it is shown and its events
            // processed before the first setFocus.
            w->show();
            w->activateWindow();
            QCoreApplication::processEvents();
            saveScreen(w, "w_supp_edit.png");
            // Mixed Latin and Chinese on purpose: the search code made from it is zhangs, the
            // letters in lower case followed by the initial of 三.
            w->sle_name->setText("Zhang三");
            for (rt::SingleLineEdit* from : {w->sle_code, w->sle_name, w->sle_pym, w->sle_address, w->sle_phoneno,
                                             w->sle_tel, w->sle_man, w->sle_zipcode, w->sle_bank, w->sle_accno}) {
                from->setFocus();
                // Shift does not turn the direction round: Return with it still goes forward, from
                // the last field to cb_ok.
                QTest::keyClick(from, Qt::Key_Return, Qt::ShiftModifier);
                QWidget* f = focused();
                // A lost focus is recorded as an empty name, so the path comparison fails at that
                // step instead of the test crashing on a null pointer.
                path << (f ? f->objectName() : QString());
            }
            // Return in the name field replaced the loaded df on the way, so zhangs is expected
            // although nothing was typed into the search code.
            path << w->sle_pym->text();
            // Tab out of the name keeps a typed search code.
            w->sle_pym->setText("own");
            w->sle_name->setFocus();
            QTest::keyClick(w->sle_name, Qt::Key_Tab);
            path << w->sle_pym->text();
            // Enter on OK saves.
            w->cb_ok->setFocus();
            QTest::keyClick(w->cb_ok, Qt::Key_Return);
        });
        QCOMPARE(seen, QStringList({"S12", "东方", "df", "某路", "0571", "139", "王", "310000", "某行", "6222"}));
        QCOMPARE(path,
                 QStringList({"sle_name", "sle_pym", "sle_address", "sle_phoneno", "sle_tel", "sle_man", "sle_zipcode",
                              "sle_bank", "sle_accno", "cb_ok", "zhangs", "own"}));
        // The fields not touched must come through the save unchanged, and the search code is the
        // typed own, not one made again from the name.
        QCOMPARE(suppliers(), QStringLiteral("12|S12|Zhang三|own|某路|139|0571|6222"));
    }

    void salesmanWalk()
    {
        Installation db;
        QVERIFY(db.ok);
        QStringList path;
        edit<w_sale_edit>("w_sale_edit", "", [&](w_sale_edit* w) {
            w->show();
            w->activateWindow();
            QCoreApplication::processEvents();
            w->sle_name->setText("李四");
            // Put in to be overwritten: Return in the name field makes ls from 李四 even where a
            // search code is already present.
            w->sle_pym->setText("typed");
            for (rt::SingleLineEdit* from : {w->sle_code, w->sle_name, w->sle_pym, w->sle_tel}) {
                from->setFocus();
                QTest::keyClick(from, Qt::Key_Return);
                QWidget* f = focused();
                path << (f ? f->objectName() : QString());
            }
            path << w->sle_pym->text();
            // An empty name gives an empty search code, so Return here wipes the ls made before;
            // this is the last, empty entry of the path.
            w->sle_name->clear();
            QTest::keyClick(w->sle_name, Qt::Key_Return);
            path << w->sle_pym->text();
        });
        QCOMPARE(path, QStringList({"sle_name", "sle_pym", "sle_tel", "cb_ok", "ls", ""}));
    }

    void failedWriteKeepsTheDialog()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_refuse", "BEFORE INSERT ON T_SaleMan", "refused"));
        // Commits the refusing trigger before the editor opens, so that a rollback after the
        // failed save cannot remove it.
        QCOMPARE(rt::sqlca().commit(), 0);
        bool open = false;
        QString code;
        const QStringList said = edit<w_sale_edit>(
            "w_sale_edit", "",
            [&](w_sale_edit* w) {
                w->sle_name->setText("n");
                w->sle_pym->setText("s");
                w->cb_ok->triggerClicked();
                // Read after the refused save: the code first offered must still stand in the
                // field, so the user can press OK again.
                code = w->sle_code->text();
            },
            &open);
        QVERIFY(open);
        QCOMPARE(code, QStringLiteral("0001"));
        QCOMPARE(said.size(), 1);
        // The message is a fixed opening with the database's own text after it, so the two parts
        // are checked separately.
        QVERIFY(said.first().startsWith("数据保存失败，可能是数据库正忙！"));
        QVERIFY(said.first().contains("refused"));
        QCOMPARE(salesmen(), QString());
    }

    void referencedDeletes_data()
    {
        // reference is a statement that makes a document point at the record, empty for none. An
        // empty message means the delete must go through.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("message");
        QTest::newRow("free supplier") << "w_supp"
                                       << ""
                                       << "";
        // The purchase names s1 and the supplier is S1: the search for references ignores case as
        // well.
        QTest::newRow("supplier on a purchase") << "w_supp"
                                                << "INSERT INTO T_BillIn (IID, BillNO, SuppID) VALUES (1, 'I1', 's1')"
                                                << "该供应商已有单据记录，不允许删除！";
        // A payment alone is enough to hold the supplier; there is no purchase in this row.
        QTest::newRow("supplier paid") << "w_supp"
                                       << "INSERT INTO T_BillInPay (IID, SuppID) VALUES (1, 'S1')"
                                       << "该供应商已有单据记录，不允许删除！";
        // Despite its name, SalesmanID holds the salesman's name, not the code 12. This note names
        // 李, so 张 stays free to be deleted.
        QTest::newRow("free salesman") << "w_sale"
                                       << "INSERT INTO T_Bill (IID, BillNO, SalesmanID) VALUES (1, 'N1', '李')"
                                       << "";
        QTest::newRow("salesman on a delivery note")
            << "w_sale"
            << "INSERT INTO T_Bill (IID, BillNO, SalesmanID) VALUES (1, 'N1', '张')"
            << "该业务员已有单据记录，不允许删除！";
        QTest::newRow("salesman on a transfer")
            << "w_sale"
            << "INSERT INTO T_BillDb (IID, BillNO, SalesmanID) VALUES (1, 'D1', '张')"
            << "该业务员已有单据记录，不允许删除！";
    }
    void referencedDeletes()
    {
        QFETCH(QString, list);
        QFETCH(QString, reference);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        // One record in each table, so the list under test opens with exactly one row and the
        // counts afterwards are 0 or 1.
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (1, 'S1', '甲');"
                            "INSERT INTO T_SaleMan (IID, Code, Name) VALUES (1, '12', '张')"));
        if (!reference.isEmpty())
            QVERIFY(db.exec(reference));
        tarvo::test::ScriptedDialogs dialogs;
        // PlainList is common to both lists, so the same steps serve w_supp and w_sale.
        auto* w = rt::open(list).as<frame::PlainList>();
        QVERIFY(w);
        QCOMPARE(w->dw_list->rowCount(), 1);
        w->dw_list->setRow(1);
        w->triggerEvent("ue_Del");
        const QString table = list == "w_supp" ? "T_Supplier" : "T_SaleMan";
        if (message.isEmpty()) {
            // No answer is set, and the scripted dialogs then let the question pass as a yes. The
            // row leaves the list at once, without a reload.
            QCOMPARE(dialogs.messages().texts(), QStringList{"您确定要删除当前记录吗？"});
            QCOMPARE(db.value("SELECT COUNT(*) FROM " + table).toLong(), 0);
            QCOMPARE(w->dw_list->rowCount(), 0);
        } else {
            // The references are looked up before the question is asked, so the refusal must be
            // the only message.
            QCOMPARE(dialogs.messages().texts(), QStringList{message});
            QCOMPARE(db.value("SELECT COUNT(*) FROM " + table).toLong(), 1);
            QCOMPARE(w->dw_list->rowCount(), 1);
        }
    }

    void listCommands()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(
            db,
            "INSERT INTO T_Supplier (IID, SuppID, SuppName, Address, PhoneNO, Tel) VALUES "
            "(1, 'S1', '东方五金', '某路1号', '0571-0000', '13900000000'), (2, 'S2', '西城建材', '', '', '')"));
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_supp").as<w_supp>();
        QVERIFY(w);
        QCOMPARE(w->dw_list->rowCount(), 2);
        // No to the question changes nothing.
        dialogs.messages().answer(2);
        // The answer 2, the second button, was queued before this event, because the question is
        // asked while ue_Del runs.
        w->dw_list->setRow(2);
        w->triggerEvent("ue_Del");
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Supplier").toLong(), 2);
        w->dw_list->setRow(1);
        saveScreen(w, "w_supp.png");
    }

    void import_data()
    {
        QTest::addColumn<QString>("file");
        // Both formats are made from the same text and must give the same result; the extension is
        // the only difference.
        QTest::newRow("xls") << "in.xls";
        QTest::newRow("xlsx") << "in.xlsx";
    }
    void import()
    {
        QFETCH(QString, file);
        Installation db;
        QVERIFY(db.ok);
        // Key 7 fixes the keys of the import, which go on at 8, and S7 is there for the sheet's s7
        // to collide with.
        QVERIFY(db.exec("INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (7, 'S7', '旧')"));
        QTemporaryDir dir;
        // Columns 3 to 5 and after 12 never reach the table.
        const QString path = sheet(dir,
                                   "编码,名称,c3,c4,c5,地址,固话,手机,邮编,银行,账号,联系人,c13\n"
                                   "A1,东方五金,x,x,x,某路,0571-1,139,310000,某行,6222,王,y\n"
                                   "A2,,x,,,,,,,,,,\n"
                                   "a1,重复在文件,,,,,,,,,,,\n"
                                   "s7,重复在表,,,,,,,,,,,\n"
                                   "A3,西城,,,,,,,,,,,\n"
                                   ",无码,,,,,,,,,,,\n"
                                   "A4,不再读,,,,,,,,,,,\n",
                                   file);
        if (path.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_supp").as<w_supp>();
        QVERIFY(w);
        // Queued before the event, since the file dialog opens while ue_Import is running.
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(),
                 QStringList{"数据导入成功：导入 2 条，跳过 4 条（编码或名称为空、编码重复）；第 7 行没有编码，"
                             "导入在此停止，以下各行没有导入"});
        // Skipped rows use up no key, so A1 gets 8 and A3 gets 9. The search code is made from the
        // name, in capitals, and blank cells are stored as null, not as empty text.
        QCOMPARE(suppliers(),
                 QStringLiteral("7|S7|旧|~|~|~|~|~ 8|A1|东方五金|DFWJ|某路|139|0571-1|6222 9|A3|西城|")
                     + f_getpy(rt::Value("西城")) + "|~|~|~|~");
        // The three imported columns that suppliers() leaves out.
        QCOMPARE(rows("SELECT ZipCode, Bank, LinkMan FROM T_Supplier WHERE IID = 8"), QStringLiteral("310000|某行|王"));
        // The list shows the new rows at its next reload only.
        QCOMPARE(w->dw_list->rowCount(), 1);

        // A row the database refuses undoes the run.
        QVERIFY(db.exec("DELETE FROM T_Supplier WHERE IID > 7"));
        // Refuses A3 only, so A1 has already been inserted when the run fails. Finding S7 alone
        // afterwards shows that the earlier insert was undone too.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_refuse",
                                           "BEFORE INSERT ON T_Supplier WHEN NEW.SuppID = 'A3'", "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        // The texts add up over the life of dialogs, so they are cleared before each further run.
        dialogs.messages().clear();
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据导入失败！refused"});
        QCOMPARE(suppliers(), QStringLiteral("7|S7|旧|~|~|~|~|~"));

        // An unreadable file is named; nothing is written.
        QFile bad(dir.filePath("bad.xls"));
        // Carries the extension of a workbook but plain text inside, so the failure comes from
        // reading it and not from choosing it.
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a workbook");
        bad.close();
        dialogs.messages().clear();
        dialogs.answerFileOpen(bad.fileName());
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts().size(), 1);
        QVERIFY(dialogs.messages().texts().first().startsWith("无法读取文件"));
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Supplier").toLong(), 1);

        // Cancelled: nothing, and the working folder stays.
        const QString cwd = QDir::currentPath();
        dialogs.messages().clear();
        // No file is queued this time, which the scripted dialog treats as cancelling.
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(QDir::currentPath(), cwd);
    }

    void printAndMenus()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        auto* s = rt::open("w_supp").as<w_supp>();
        QVERIFY(s);
        QStringList supp, tool;
        // Each item becomes name=event, with + added when it is visible. The expected lists have
        // no +, so an item turned visible fails the comparison, as does a changed order.
        for (const rt::MenuItem& i : s->menu->items())
            supp << i.name + "=" + i.event + (i.visible ? "+" : "");
        auto* l = rt::open("w_sale").as<w_sale>();
        QVERIFY(l);
        for (const rt::MenuItem& i : l->menu->items())
            tool << i.name + "=" + i.event + (i.visible ? "+" : "");
        QCOMPARE(supp,
                 QStringList({"m_新增=ue_Add", "m_修改=ue_Edit", "m_删除=ue_Del", "m_导入=ue_Import", "m_打印=ue_Print",
                              "m_退出=ue_Close"}));
        // The salesman list has the supplier list's commands except the import.
        QCOMPARE(
            tool,
            QStringList({"m_新增=ue_Add", "m_修改=ue_Edit", "m_删除=ue_Del", "m_打印=ue_Print", "m_退出=ue_Close"}));
        // The salesman headings translate themselves.
        QCOMPARE(l->dw_list->describe("name_t.text").remove('"'), QStringLiteral("姓名\tf_lang('姓名')"));
        QCOMPARE(s->dw_list->describe("suppid_t.text").remove('"'), QStringLiteral("供应商编码"));
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestSuppliers)
#include "test_suppliers.moc"
