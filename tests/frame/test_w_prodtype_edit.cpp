/*
 * Drives the category editor w_prodtype_edit through the text it is opened with and the text it
 * hands back. The parameter is a code, a comma and a name; an empty name means a new category, a
 * given one a rename. run() opens the window, lets a script act on it and returns the result left
 * in rt::message(), and row() reads the stored T_Sys_Dict entry for comparison. The message is
 * shared state, so its PickerResult must be looked at before the next run.
 */
#include "common/paged_picker.h"
#include "frame/w_prodtype_edit.h"
#include "runtime/app/message.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using clienttest::Installation;

class TestWProdtypeEdit : public QObject {
    Q_OBJECT

    QString run(const QString& parm, const std::function<void(w_prodtype_edit*)>& script)
    {
        // The script is registered before the window is opened, because openWithParm returns only
        // once the dialog has been closed.
        clienttest::whenModal([script] {
            auto* w = clienttest::openWindow<w_prodtype_edit>("w_prodtype_edit");
            if (!w)
                return;
            script(w);
            // A script that leaves the window open gets it closed here, as by its close box.
            // Without this openWithParm would not return.
            if (w->isLive())
                rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_prodtype_edit"), rt::Value(parm));
        return rt::message().stringParm.toString();
    }

    // Joins the columns of each row found for the code with '|'. No row gives an empty string, and
    // a second row with the same code would lengthen the text, so a duplicate fails the comparison
    // too.
    QString row(Installation& db, const QString& code)
    {
        rt::RowSet rs;
        rt::sqlca().select("SELECT IID, DictType, Code, DictName, Name, Spell FROM T_Sys_Dict WHERE Code = ?",
                           {rt::Value(code)}, rs);
        QStringList out;
        for (int r = 1; r <= rs.rowCount(); ++r)
            for (int c = 1; c <= rs.columnCount(); ++c)
                out << rs.value(r, c).toString();
        // The query runs on the shared connection, so db is not used; the parameter makes the
        // caller have an installation ready.
        Q_UNUSED(db);
        return out.join('|');
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void cleanup() { clienttest::resetSession(nullptr); }

    // Nothing follows the comma in "0102,", so the window starts with an empty name. The stored
    // key is the type and the code joined: "0001" and "0102" give "00010102".
    void newCategory()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        QStringList seen;
        const QString result = run("0102,", [&](w_prodtype_edit* w) {
            seen << w->st_code->text() << w->sle_name->text() << QString::number(w->ii_worktype);
            w->sle_name->setText("饮料");
            // The key event comes after the text is set, and sle_spell then holds "yl", the
            // initials of the two syllables.
            w->sle_name->onKey(13, 0);
            seen << w->sle_spell->text();
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(seen, QStringList({"0102", "", "1", "yl"}));
        QCOMPARE(result, QStringLiteral("饮料"));
        QCOMPARE(row(db, "0102"), QStringLiteral("00010102|0001|0102|商品类别|饮料|yl"));
        QVERIFY(dialogs.messages().texts().isEmpty());
        QVERIFY(!rt::message().object<brix::PickerResult>()->cancelled);
    }

    // Only the first comma of the parameter separates: "01,食品,副食" gives code "01" and name
    // "食品,副食".
    void renameKeepsCommasInTheName()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name, Spell) VALUES "
                        "('000101', '0001', '商品类别', '01', '食品,副食', 'sp')"));
        QString name;
        const QString result = run("01,食品,副食", [&](w_prodtype_edit* w) {
            name = w->sle_name->text();
            w->sle_name->setText("食品");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(name, QStringLiteral("食品,副食"));
        QCOMPARE(result, QStringLiteral("食品"));
        // The mnemonic box was left empty: the stored one goes.
        QCOMPARE(row(db, "01"), QStringLiteral("000101|0001|01|商品类别|食品|"));
        // The close box hands back the name it was given; nothing written.
        QCOMPARE(run("01,食品", [](w_prodtype_edit* w) { w->sle_name->setText("别的"); }), QStringLiteral("食品"));
        // The close box returns the given name, the same text a save could return, so only this
        // flag tells the two apart. The cancel button below returns an empty string instead.
        QVERIFY(rt::message().object<brix::PickerResult>()->cancelled);
        QCOMPARE(run("01,食品", [](w_prodtype_edit* w) { w->cb_cancel->triggerClicked(); }), QString());
        QCOMPARE(row(db, "01"), QStringLiteral("000101|0001|01|商品类别|食品|"));
    }

    // Two refusals in one dialog: no name, then a code that exists already. Opened with an empty
    // name, the window tries to add "01" and must not overwrite the stored 甲.
    void failures()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                        "('000101', '0001', '商品类别', '01', '甲')"));
        tarvo::test::ScriptedDialogs dialogs;
        bool open = false;
        const QString result = run("01,", [&](w_prodtype_edit* w) {
            w->cb_ok->triggerClicked(); // no name
            w->sle_name->setText("乙");
            w->cb_ok->triggerClicked(); // the code is taken
            // Noted before the cancel click, which closes the window.
            open = w->isLive();
            w->cb_cancel->triggerClicked();
        });
        QCOMPARE(result, QString());
        QVERIFY(open);
        QCOMPARE(dialogs.messages().texts().size(), 2);
        QCOMPARE(dialogs.messages().texts().at(0), QStringLiteral("请输入名称后再保存！"));
        QVERIFY(dialogs.messages().texts().at(1).startsWith(QStringLiteral("数据保存没有成功！")));
        // The entry was inserted without Spell; the null reads as an empty text, hence the '|' at
        // the end.
        QCOMPARE(row(db, "01"), QStringLiteral("000101|0001|01|商品类别|甲|"));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWProdtypeEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_prodtype_edit.moc"
