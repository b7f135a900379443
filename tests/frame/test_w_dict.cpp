/*
 * Tests the dictionary window and its editor: how codes are given out, how names and mnemonics are
 * saved, how the two grids follow each other, and which deletions are refused. Types and entries
 * share the table T_Sys_Dict; a type has a four-character IID and a null Code, an entry has its
 * type's code followed by four more digits. The editor is opened either directly with a parameter
 * string or by sending a menu event to the dictionary window, whose ii_focus decides which grid
 * the event is meant for. Expected results are read from the table as well as from the grids.
 */
#include "client/globals.h"
#include "common/w_printview.h"
#include "frame/menu_relay.h"
#include "frame/w_dict.h"
#include "frame/w_dict_edit.h"
#include "runtime/core/error.h"
#include "runtime/ui/application.h"
#include "tests/frame/users_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>

using userstest::Installation;
using userstest::rows;
using userstest::withDialog;

namespace {

const QString kAsk = QStringLiteral("您确定要删除当前记录吗？");

// A null code and name make the row a type; an entry passes both. Leaving out the last argument
// stores a null mnemonic.
bool addRow(Installation& db, const QString& iid, const QString& type, const QString& dictName, const rt::Value& code,
            const rt::Value& name, const rt::Value& spell = {})
{
    return db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name, Spell) VALUES (?, ?, ?, ?, ?, ?)",
                   {rt::Value(iid), rt::Value(type), rt::Value(dictName), code, name, spell});
}

// A user list "0030 颜色样" with entries up to 00300017 and a list without entries.
bool addLists(Installation& db)
{
    // The gap between 0001 and 0017 is deliberate: the next code must be 00300018, which tells the
    // largest code plus one from a count of the rows or a search for the first gap.
    return addRow(db, "0030", "0030", "样品", {}, {})
        && addRow(db, "00300001", "0030", "样品", rt::Value("00300001"), rt::Value("红"))
        && addRow(db, "00300017", "0030", "样品", rt::Value("00300017"), rt::Value("蓝"))
        && addRow(db, "0031", "0031", "空表", {}, {});
}

// Rows count from 1, so 0 can stand for "not found"; a caller has to check it where a missing row
// is possible.
int rowOf(const rt::DataWindow& dw, const QString& column, const QString& value)
{
    for (int r = 1; r <= dw.rowCount(); ++r)
        if (dw.getItemString(r, column) == value)
            return r;
    return 0;
}

// The values come in the order of the grid's rows, so one comparison covers filtering and sorting
// together.
QStringList column(const rt::DataWindow& dw, const QString& name)
{
    QStringList out;
    for (int r = 1; r <= dw.rowCount(); ++r)
        out << dw.getItemString(r, name);
    return out;
}

// The code the editor proposes for a parameter.
QString proposed(const QString& parm)
{
    QString code;
    // The text is copied inside the callback, while the editor is open. Nothing is saved, so
    // asking for a proposal uses up no code.
    withDialog<w_dict_edit>("w_dict_edit", parm, [&](w_dict_edit* e) { code = e->sle_code->text(); });
    return code;
}

} // namespace

class TestWDict : public QObject {
    Q_OBJECT

    w_dict* openDict()
    {
        rt::WindowRef ref = rt::open(QStringLiteral("w_dict"));
        return ref.as<w_dict>();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(nullptr); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        // The window of this test must not remain the target of menu events sent in the next one.
        gv_window.clear();
    }

    // Codes: the numeric largest plus one, taken again inside the save.
    void codes_data()
    {
        QTest::addColumn<QStringList>("stored"); // IIDs of rows: 4 characters a type, 8 an entry
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("code");
        // Parameter "1" asks for a new type. The row 0009 is inserted last, so taking the latest
        // row instead of the largest code would give 0010.
        QTest::newRow("type after 0012") << QStringList{"0001", "0012", "0009"} << "1"
                                         << "0013";
        QTest::newRow("first type") << QStringList{} << "1"
                                    << "0001";
        // Parameter "10005" is the 1 for adding followed by the type 0005, and a type without
        // entries starts at 0001.
        QTest::newRow("first entry") << QStringList{"0005"} << "10005"
                                     << "00050001";
        // 00060020 is larger but belongs to another type, so it must not influence the result.
        QTest::newRow("entry after 00050017") << QStringList{"0005", "00050003", "00050017", "00060020"} << "10005"
                                              << "00050018";
        // Four digits end at 9999. No code is proposed then, rather than one with a fifth digit.
        QTest::newRow("type 9999 is the last") << QStringList{"9999"} << "1"
                                               << "";
        QTest::newRow("entry 9999 is the last") << QStringList{"0005", "00059999"} << "10005"
                                                << "";
    }
    void codes()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, parm);
        QFETCH(QString, code);
        Installation db;
        QVERIFY(db.ok);
        // The shipped rows are removed so that the stored codes of the data row alone decide the
        // result.
        QVERIFY(db.exec("DELETE FROM T_Sys_Dict"));
        for (const QString& iid : stored) {
            const bool type = iid.size() == 4;
            QVERIFY(addRow(db, iid, iid.left(4), "表" + iid.left(4), type ? rt::Value() : rt::Value(iid),
                           type ? rt::Value() : rt::Value("项" + iid)));
        }
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QCOMPARE(proposed(parm), code);
        // The save: a row under that code, or a refusal when none is left.
        withDialog<w_dict_edit>("w_dict_edit", parm, [](w_dict_edit* e) {
            e->sle_name->setText("新");
            e->cb_ok->triggerClicked();
        });
        // With no code left the save must be refused with a message, and the row count shows that
        // nothing was stored without a code.
        if (code.isEmpty()) {
            QCOMPARE(dialogs.messages().texts().size(), 1);
            QVERIFY(dialogs.messages().texts().at(0).startsWith("数据保存没有成功！"));
            QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Dict"), QStringList{QString::number(stored.size())});
        } else {
            QCOMPARE(dialogs.messages().texts(), QStringList{});
            // The columns of a row are joined with "|". A new type gives "0013|1", where the 1
            // says that Code is null; a new entry gives "0005|0".
            QCOMPARE(rows("SELECT DictType, Code IS NULL FROM T_Sys_Dict WHERE IID = ?", {rt::Value(code)}),
                     QStringList{code.left(4) + (parm == "1" ? "|1" : "|0")});
        }
    }

    // The shown code is a proposal: a row stored meanwhile moves the save on;
    // the highest entry deleted gives its code out again.
    void codeTakenAtSave()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addLists(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        // With 17 gone the largest entry left is 00300001, so the proposal falls back to 00300002.
        QVERIFY(db.exec("DELETE FROM T_Sys_Dict WHERE IID = '00300017'"));
        withDialog<w_dict_edit>("w_dict_edit", "10030", [&](w_dict_edit* e) {
            QCOMPARE(e->sle_code->text(), QStringLiteral("00300002"));
            // Another user's row takes the proposed code while the editor is open. The save has to
            // move on to 00300003 instead of failing or overwriting that row.
            QVERIFY(addRow(db, "00300002", "0030", "样品", rt::Value("00300002"), rt::Value("别人的")));
            e->sle_name->setText("绿");
            e->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rows("SELECT Name, DictName FROM T_Sys_Dict WHERE IID = '00300003'"), QStringList{"绿|样品"});
    }

    // Parameter forms and the mnemonic.
    void editModes_data()
    {
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("shown"); // code|name|spell
        QTest::addColumn<int>("worktype");
        // The first character of the parameter is the action, 1 for adding and 2 for editing. The
        // rest is a code whose length tells a type from an entry: "20030" edits type 0030,
        // "200300001" edits entry 00300001. The last column is 1 for a type and 2 for an entry.
        QTest::newRow("edit a type") << "20030"
                                     << "0030|样品|" << 1;
        QTest::newRow("edit an entry") << "200300001"
                                       << "00300001|红|" << 2;
        QTest::newRow("new entry") << "10030"
                                   << "00300018||" << 2;
    }
    void editModes()
    {
        QFETCH(QString, parm);
        QFETCH(QString, shown);
        QFETCH(int, worktype);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addLists(db));
        startup::loadLanguageTable();
        QString seen;
        int wt = 0;
        bool codeLocked = false;
        withDialog<w_dict_edit>("w_dict_edit", parm, [&](w_dict_edit* e) {
            seen = e->sle_code->text() + "|" + e->sle_name->text() + "|" + e->sle_spell->text();
            wt = e->ii_worktype;
            codeLocked = e->sle_code->isReadOnly();
            e->show();
            QCoreApplication::processEvents();
            e->grab().save(QDir::temp().filePath("w_dict_edit.png"));
        });
        QCOMPARE(seen, shown);
        QCOMPARE(wt, worktype);
        QVERIFY(codeLocked);
    }

    void mnemonicOnEnterOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("spell");
        // Chinese characters give the first letter of their pinyin and other characters stay as
        // they are: 仓库A1 becomes ckA1.
        QTest::newRow("Enter fills it") << "仓库A1" << true << "ckA1";
        QTest::newRow("replaces a typed one") << "红色" << true << "hs";
        QTest::newRow("without Enter it stays") << "红色" << false << "mine";
    }
    void mnemonicOnEnterOnly()
    {
        QFETCH(QString, name);
        QFETCH(bool, enter);
        QFETCH(QString, spell);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addLists(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_dict_edit>("w_dict_edit", "10030", [&](w_dict_edit* e) {
            QApplication::setActiveWindow(e);
            // A mnemonic is typed in each case, so the rows with Enter show that it is replaced
            // and the row without Enter shows that leaving the field alone keeps it.
            e->sle_spell->setText("mine");
            e->sle_name->setText(name);
            if (enter)
                QTest::keyClick(e->sle_name, Qt::Key_Return);
            e->cb_ok->triggerClicked();
        });
        // The mnemonic is stored in lower case, so ckA1 arrives in the table as cka1.
        QCOMPARE(rows("SELECT Name, Spell FROM T_Sys_Dict WHERE IID = '00300018'"),
                 QStringList{name + "|" + spell.toLower()});
    }

    // Renaming a type renames it on its entries too; a failed save keeps the fields.
    void renameAndFailure()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addLists(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_dict_edit>("w_dict_edit", "20030", [](w_dict_edit* e) {
            e->sle_name->setText("样本");
            e->cb_ok->triggerClicked();
        });
        // Each entry carries its own copy of the type's name. DISTINCT gives a single row here if
        // the type and both of its entries were changed together.
        QCOMPARE(rows("SELECT DISTINCT DictName FROM T_Sys_Dict WHERE DictType = '0030'"), QStringList{"样本"});

        // The trigger refuses inserts, so the next save of a new entry fails. It is committed so
        // that the rollback of that save leaves it in place.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "busy", "BEFORE INSERT ON T_Sys_Dict", "locked")
                && rt::sqlca().commit() == 0);
        QString kept;
        withDialog<w_dict_edit>("w_dict_edit", "10030", [&](w_dict_edit* e) {
            e->sle_name->setText("黄");
            e->sle_spell->setText("h");
            e->cb_ok->triggerClicked();
            // The fields are read if the editor is still open; a closed one would show in the
            // comparison as "closed".
            kept =
                e->isLive() ? e->sle_code->text() + "|" + e->sle_name->text() + "|" + e->sle_spell->text() : "closed";
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据保存没有成功！locked"});
        QCOMPARE(kept, QStringLiteral("00300018|黄|h"));
        QVERIFY(!rt::sqlca().inUnitOfWork());
    }

    void emptyNameIsRefused()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        // The whole table is compared, so a row stored under an empty name or a changed neighbour
        // would be noticed.
        const QStringList before = rows("SELECT * FROM T_Sys_Dict ORDER BY IID");
        withDialog<w_dict_edit>("w_dict_edit", "1", [](w_dict_edit* e) { e->cb_ok->triggerClicked(); });
        QCOMPARE(dialogs.messages().texts(), QStringList{"请输入名称后再保存！"});
        QCOMPARE(rows("SELECT * FROM T_Sys_Dict ORDER BY IID"), before);
    }

    // The window: types without the product categories, entries of the chosen
    // type, a blank row for an empty one, the filter kept across reloads.
    void browsing()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addLists(db));
        // An entry is added to the product categories so that leaving them out of the type grid is
        // not just a matter of their being empty.
        QVERIFY(addRow(db, "00011", "0001", "商品类别", rt::Value("01"), rt::Value("食品")));
        // A type code with a quote in it filters as text.
        QVERIFY(addRow(db, "0'1", "0'1", "引号", {}, {})
                && addRow(db, "0'10001", "0'1", "引号", rt::Value("0'10001"), rt::Value("甲")));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_dict* w = openDict();
        QVERIFY(w);
        // Opening the window has to make it the target of the menu events, since the relay calls
        // below name no window.
        QVERIFY(gv_window == rt::WindowRef(w));
        QCOMPARE(w->ii_focus, 2);
        QVERIFY(!column(*w->dw_type, "dictname").contains("商品类别"));
        QCOMPARE(w->dw_type->getRow(), 1);
        const QStringList types = column(*w->dw_list, "dicttype");
        // A set drops duplicates, so a size of 1 means that the entries shown on opening all
        // belong to one type.
        QCOMPARE(QSet<QString>(types.begin(), types.end()).size(), 1);

        w->dw_type->setRow(rowOf(*w->dw_type, "dicttype", "0030"));
        QCOMPARE(column(*w->dw_list, "name"), QStringList({"红", "蓝"}));
        // Put into a filter expression as it is, the quote would end the text too early, and the
        // filter would fail or match the wrong rows.
        w->dw_type->setRow(rowOf(*w->dw_type, "dicttype", "0'1"));
        QCOMPARE(column(*w->dw_list, "name"), QStringList{"甲"});
        w->dw_type->setRow(rowOf(*w->dw_type, "dicttype", "0031"));
        // A type without entries shows one blank row rather than none, so a row count of 1 does
        // not mean that there is an entry. The empty IID is what marks the blank row.
        QCOMPARE(w->dw_list->rowCount(), 1);
        QCOMPARE(w->dw_list->getItemString(1, "iid"), QString()); // the blank row

        // The blank row is no target: nothing opens, nothing is asked.
        int editors = 0;
        // An editor opened by mistake is counted and closed again, so the test would fail on the
        // count instead of waiting at a modal window.
        clienttest::whenModal([&] {
            if (auto* e = clienttest::openWindow<w_dict_edit>("w_dict_edit")) {
                ++editors;
                rt::close(e);
            }
        });
        QVERIFY(frame::relayToWindow("ue_Edit"));
        QVERIFY(frame::relayToWindow("ue_Del"));
        // Pending events are handled before the count is read, in case a window is opened a little
        // later than the menu event.
        QCoreApplication::processEvents();
        QCOMPARE(editors, 0);
        QVERIFY(dialogs.messages().shown().isEmpty());

        // Adding to the chosen type; the reload keeps the type and the rows.
        w->dw_type->setRow(rowOf(*w->dw_type, "dicttype", "0030"));
        // The second row is chosen before the add, so the check after the reload can see that the
        // selection stays there and does not jump to the first row or to the new third one.
        w->dw_list->setRow(2);
        QString parm;
        clienttest::whenModal([&] {
            if (auto* e = clienttest::openWindow<w_dict_edit>("w_dict_edit")) {
                parm = e->is_iid;
                e->sle_name->setText("紫");
                e->cb_ok->triggerClicked();
            }
        });
        QVERIFY(frame::relayToWindow("ue_Add"));
        // The window builds the editor's parameter from the chosen type: 1 for adding, then 0030.
        QCOMPARE(parm, QStringLiteral("10030"));
        QCOMPARE(w->dw_type->getItemString(w->dw_type->getRow(), "dicttype"), QStringLiteral("0030"));
        QCOMPARE(column(*w->dw_list, "name"), QStringList({"红", "蓝", "紫"}));
        QCOMPARE(w->dw_list->getRow(), 2);
        QCOMPARE(w->ii_focus, 2);

        // With the focus on the types, add opens a new type.
        w->ii_focus = 1;
        // ii_focus is now 1, so the same menu event must pass the bare "1" for a new type,
        // although a type is still chosen. The event name is written "ue_add" this time, which
        // shows that its case does not matter.
        clienttest::whenModal([&] {
            if (auto* e = clienttest::openWindow<w_dict_edit>("w_dict_edit")) {
                parm = e->is_iid;
                rt::close(e);
            }
        });
        QVERIFY(frame::relayToWindow("ue_add"));
        QCOMPARE(parm, QStringLiteral("1"));

        w->show();
        QCoreApplication::processEvents();
        w->grab().save(tarvo::test::screenPath("w_dict.png"));
    }

    // The refused types are exactly those a new installation ships.
    void shippedTypesAreTheSeedTypes()
    {
        Installation db;
        QVERIFY(db.ok);
        // A null Code picks out the type rows. The query is sorted by DictType, so shippedTypes()
        // has to keep its list in that order too.
        QCOMPARE(rows("SELECT DictType FROM T_Sys_Dict WHERE Code IS NULL ORDER BY DictType"), w_dict::shippedTypes());
    }

    void addWithoutTypeIsRefused()
    {
        Installation db;
        QVERIFY(db.ok);
        // Type 0001 is the one type left, and the window does not show it. The type grid therefore
        // holds just its blank row.
        QVERIFY(db.exec("DELETE FROM T_Sys_Dict WHERE IID <> '0001'"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_dict* w = openDict();
        QVERIFY(w);
        QCOMPARE(w->dw_type->rowCount(), 1); // blank
        QVERIFY(frame::relayToWindow("ue_Add"));
        QCOMPARE(dialogs.messages().texts(), QStringList{"请选择字典类别后再增加项目！"});
        QVERIFY(!clienttest::openWindow<w_dict_edit>("w_dict_edit"));
    }

    // Deletes: one unit; what the seed ships and what is stored by name stays.
    void deletes_data()
    {
        // A type is looked up by DictType and an entry by IID. An empty use column means that the
        // test stores nothing extra that refers to the row.
        QTest::addColumn<QString>("grid");    // type or entry
        QTest::addColumn<QString>("key");     // DictType or IID
        QTest::addColumn<QString>("use");     // a statement that stores the entry by name
        QTest::addColumn<QString>("message"); // "" = deleted after the question
        QTest::newRow("user type with entries") << "type"
                                                << "0030"
                                                << ""
                                                << "";
        QTest::newRow("shipped type") << "type"
                                      << "0006"
                                      << ""
                                      << "系统字典类别不能删除！";
        QTest::newRow("unused entry") << "entry"
                                      << "00300001"
                                      << ""
                                      << "";
        // The statement stores the entry's name, not its IID, so the window has to search the
        // other tables by name to find this use.
        QTest::newRow("store in stock")
            << "entry"
            << "00060001"
            << "INSERT INTO T_Store (IID, Ck, PID) VALUES (1, (SELECT Name FROM T_Sys_Dict WHERE IID = '00060001'), 'p1')"
            << "该项目已被使用，不能删除！";
        // No statement is needed here, because the new installation already has a user in this
        // department.
        QTest::newRow("department of a user") << "entry"
                                              << "00040001"
                                              << ""
                                              << "该项目已被使用，不能删除！";
        QTest::newRow("brand of a product")
            << "entry"
            << "00050001"
            << "INSERT INTO T_Product (IID, ProductID, PP) VALUES (1, 'p1', (SELECT Name FROM T_Sys_Dict WHERE IID = '00050001'))"
            << "该项目已被使用，不能删除！";
    }
    void deletes()
    {
        QFETCH(QString, grid);
        QFETCH(QString, key);
        QFETCH(QString, use);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addLists(db));
        QVERIFY(addRow(db, "00050001", "0005", "品牌", rt::Value("00050001"), rt::Value("自有品牌")));
        if (!use.isEmpty())
            QVERIFY(db.exec(use));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        w_dict* w = openDict();
        QVERIFY(w);
        // The first four characters give the type in both cases: "00300001" leads to 0030, and a
        // type's key is left whole.
        const QString type = key.left(4);
        // The type is chosen first, since the entry grid shows the entries of the chosen type and
        // the entry could not be found there otherwise.
        w->dw_type->setRow(rowOf(*w->dw_type, "dicttype", type));
        if (grid == "type") {
            // The menu event is the same for both grids, and this field decides whether it deletes
            // the type or the entry.
            w->ii_focus = 1;
        } else {
            const int r = rowOf(*w->dw_list, "iid", key);
            QVERIFY2(r > 0, qPrintable(key));
            w->dw_list->setRow(r);
            w->ii_focus = 2;
        }
        // For a type the count runs over DictType and so includes its entries. Deleting 0030 must
        // bring it from three rows to 0, not just remove the type's own row.
        const QString where = grid == "type" ? "DictType = ?" : "IID = ?";
        const QString before = rows("SELECT COUNT(*) FROM T_Sys_Dict WHERE " + where, {rt::Value(key)}).value(0);
        QVERIFY(frame::relayToWindow("ue_Del"));
        // A refusal comes in place of the question, not after it. Where the question is expected
        // no answer is scripted, and it then counts as Yes.
        QCOMPARE(dialogs.messages().texts(), message.isEmpty() ? QStringList{kAsk} : QStringList{message});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_Dict WHERE " + where, {rt::Value(key)}),
                 QStringList{message.isEmpty() ? "0" : before});
        // Refused or carried out, the delete must not leave a transaction open.
        QVERIFY(!rt::sqlca().inUnitOfWork());
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWDict test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_w_dict.moc"
