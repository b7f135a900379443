/*
 * Runs the dialog for recalling held sales and the dialog for till settings against a test till,
 * and checks what they show, return, store and leave on disk. A test builds its till first, then
 * prepares held files or a settings file, and hands runModal a body that works the open dialog by
 * its controls. Values needed later are copied into locals inside the body and compared once
 * runModal has returned. The settings tests share one process-wide store beside the file on disk,
 * so both have to be set up before the dialog opens.
 */
#include "business/till/dialog_parts.h"
#include "business/till/held_sales.h"
#include "business/till/till_settings.h"
#include "business/till/w_pos_qd.h"
#include "business/till/w_print_set.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/till/tilldlg_fixture.h"
#include "tests/shell/clipped_texts.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>

using mdtest::runModal;
using tilldlgtest::rows;

namespace {

// Holds a sale of the named products at that moment (this year).
QString hold(int month, int day, int h, int m, int s, const QStringList& products)
{
    // The sale is built as rows of the till's detail DataWindow and goes through the real store,
    // so file name and contents are the ones the dialog meets in use. The moment passed in decides
    // the name: 8 December, 10:15:00 is listed as 1208-101500.
    rt::DataStore lines;
    lines.setDataObject("dw_pos_det");
    for (const QString& p : products) {
        // Row 0 asks for a new row at the end, so the sale keeps the order of the products; the
        // preview check for P2, P3 relies on it.
        const int r = lines.insertRow(0);
        lines.setItem(r, "productid", rt::Value(p));
        lines.setItem(r, "amount", rt::Value(rt::Decimal(1)));
    }
    return bizcore::HeldSaleStore().hold(lines, QDateTime(QDate(2026, month, day), QTime(h, m, s))).path;
}

// The list's bill numbers from top to bottom. Rows count from 1 to rowCount inclusive, and an
// empty list gives an empty result.
QStringList entries(rt::DataWindow* dw)
{
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "billno");
    return out;
}

QString readFile(const QString& path) { return rt::readTextFile(path); }

// The settings store as the client starts with it: read from the file.
void startWith(const QString& posSet)
{
    // A null text removes the file, which is the state of a first start. An empty text that is not
    // null writes an empty file instead, so the two must not be swapped.
    if (posSet.isNull())
        QFile::remove(bizcore::TillSettings::filePath());
    else
        rt::writeTextFile(bizcore::TillSettings::filePath(), posSet);
    // The store outlives a single test. Without this reload, the dialog and f_poskey would still
    // see the values of the test before.
    bizcore::TillSettings::load(bizcore::TillSettings::store());
}

// Shows the widget and, if TARVO_SCREENS names a folder, saves a picture of it there as name.png.
// With the variable unset or empty nothing is written.
void screen(QWidget* w, const char* name)
{
    w->show();
    // Pending show and layout events have to run before the grab, or the picture could miss them.
    QCoreApplication::processEvents();
    const QString out = qEnvironmentVariable("TARVO_SCREENS");
    if (!out.isEmpty())
        w->grab().save(out + "/" + name + ".png");
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, cleanup and the slots ending
// in _data, which supply the rows for the slot of the same name. A test with rows runs once for
// each row, with a fresh till each time.
class TestHeldAndSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Runs after each test and each data row, also when a failed check has left the test early, so
    // no session carries over into the next one.
    void cleanup() { clienttest::resetSession(nullptr); }

    void recallListsNewestFirstAndTakesAPath()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        // The sales are held out of order on purpose: the one of 1 January is held last but must
        // be listed last, so the list has to sort by the moment and not by when the file was
        // written.
        hold(12, 8, 9, 30, 0, {"P1"});
        const QString newest = hold(12, 8, 10, 15, 0, {"P2", "P3"});
        hold(1, 1, 8, 0, 0, {"P4"});
        const QString before = QDir::currentPath();
        QStringList listed, preview;
        const QString text = runModal<w_pos_qd>("w_pos_qd", rt::Value(), [&](w_pos_qd* w) {
            // A check that fails in here returns from the lambda only, and the test goes on after
            // runModal. Reading the list before ib_listed is set could find it still empty.
            QTRY_VERIFY(w->ib_listed); // the listing runs once the opening is done
            listed = entries(w->dw_gd);
            for (int r = 1; r <= w->dw_det->rowCount(); ++r)
                preview << w->dw_det->getItemString(r, "productid");
            screen(w, "w_pos_qd");
            w->cb_ok->triggerClicked();
        });
        // The first row is also the one previewed, without any click: its two products are P2 and
        // P3.
        QCOMPARE(listed, (QStringList{"1208-101500", "1208-093000", "0101-080000"}));
        QCOMPARE(preview, (QStringList{"P2", "P3"}));
        // The dialog's result is the full path of the chosen file, not the bill number shown in
        // the list.
        QCOMPARE(text, QFileInfo(newest).absoluteFilePath());
        QVERIFY(QFileInfo(text).isAbsolute());
        QVERIFY(QFile::exists(newest)); // the till deletes it once it has read it
        // The working folder belongs to the whole process, so listing the held files must leave it
        // as it was.
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(!bizcore::lastDialogResult()->cancelled);
    }

    // The preview shows each figure of the held lines whole.
    void recallShowsItsFiguresWhole()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        rt::DataStore lines;
        lines.setDataObject("dw_pos_det");
        const int r = lines.insertRow(0);
        lines.setItem(r, "productid", rt::Value(QStringLiteral("0031")));
        lines.setItem(r, "productname", rt::Value(QStringLiteral("纯棉毛巾")));
        lines.setItem(r, "amount", rt::Value(rt::Decimal(2)));
        lines.setItem(r, "storeprice", rt::Value(*rt::Decimal::parse(QStringLiteral("13.90"))));
        lines.setItem(r, "price", rt::Value(*rt::Decimal::parse(QStringLiteral("13.90"))));
        // With six decimals this is the longest figure in the row, eight characters against five
        // for 13.90, so it is the likeliest to be cut off.
        lines.setItem(r, "zk", rt::Value(*rt::Decimal::parse(QStringLiteral("0.950501"))));
        lines.setItem(r, "billmoney", rt::Value(*rt::Decimal::parse(QStringLiteral("27.80"))));
        QVERIFY(bizcore::HeldSaleStore().hold(lines, QDateTime(QDate(2026, 3, 1), QTime(10, 0))).ok);
        QStringList cut;
        runModal<w_pos_qd>("w_pos_qd", rt::Value(), [&](w_pos_qd* w) {
            QTRY_VERIFY(w->ib_listed);
            QCOMPARE(w->dw_det->rowCount(), 1);
            // Both the list and the preview are searched. Each clipped text is noted with its
            // place and the width it needs against the width it has, so a failure names the column
            // to widen.
            for (rt::DataWindow* dw : {w->dw_gd, w->dw_det})
                for (const shelltest::Clipped& c : shelltest::clippedIn(QStringLiteral("w_pos_qd"), *dw))
                    cut << c.where + QStringLiteral(": ") + c.text + QStringLiteral(" (%1/%2)").arg(c.needs).arg(c.has);
            w->cb_close->triggerClicked();
        });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    void recallDelete_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Answer 2 is no and leaves both sales; answer 1 is yes and removes the newer one, which
        // is the row selected on opening.
        QTest::newRow("no") << 2 << QStringList{"0302-100000", "0301-100000"};
        QTest::newRow("yes") << 1 << QStringList{"0301-100000"};
    }
    void recallDelete()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        hold(3, 1, 10, 0, 0, {"P1"});
        const QString first = hold(3, 2, 10, 0, 0, {"P2"});
        // Set before the dialog opens, because the question comes up inside the click on delete
        // and is answered from here.
        till.dialogs->messages().answer(answer);
        QStringList listed;
        int previewed = -1;
        const QString text = runModal<w_pos_qd>("w_pos_qd", rt::Value(), [&](w_pos_qd* w) {
            QTRY_VERIFY(w->ib_listed);
            w->cb_del->triggerClicked();
            listed = entries(w->dw_gd);
            previewed = w->dw_det->rowCount();
        });
        QCOMPARE(till.shown(), QStringList{"您确定要删除当前选中的单据吗？"});
        QCOMPARE(listed, left);
        QCOMPARE(QFile::exists(first), answer == 2);
        // After a yes the preview is empty although the sale of 1 March is still listed; after a
        // no it keeps its one line.
        QCOMPARE(previewed, answer == 2 ? 1 : 0);
        // The body never presses OK, so the dialog returns an empty text whatever the answer was.
        QCOMPARE(text, QString());
    }

    void recallFromNothing()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        const QString text = runModal<w_pos_qd>("w_pos_qd", rt::Value(), [&](w_pos_qd* w) {
            QTRY_VERIFY(w->ib_listed);
            QCOMPARE(w->dw_gd->rowCount(), 0);
            // With no row to act on, delete must not ask its question and OK must not close the
            // dialog; the live check and the empty message list prove both.
            w->cb_del->triggerClicked();
            w->cb_ok->triggerClicked();
            QVERIFY(w->isLive());
        });
        QCOMPARE(text, QString());
        QCOMPARE(till.shown(), QStringList());
    }

    void unreadableHeldSaleIsNamedAndKept()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        hold(3, 1, 10, 0, 0, {"P1"});
        // The name is well formed and later than the good sale's, so this file comes first in the
        // list and is the one the dialog tries to preview. Only its contents are wrong.
        const QString bad = QDir(bizcore::HeldSaleStore().folder()).filePath("0309-120000.txt");
        QVERIFY(rt::writeTextFile(bad, "not\ta\theld\tsale\n"));
        runModal<w_pos_qd>("w_pos_qd", rt::Value(), [&](w_pos_qd* w) {
            QTRY_VERIFY(w->ib_listed);
            QCOMPARE(w->dw_det->rowCount(), 0);
        });
        // One message for the bad file, no matter that a readable sale is listed too.
        QCOMPARE(till.shown().size(), 1);
        QVERIFY2(till.shown().first().contains("0309-120000.txt"), qPrintable(till.shown().first()));
        QVERIFY(QFile::exists(bad));
    }

    void settingsFirstTime()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        startWith(QString());
        QStringList shown, prompts;
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) {
            // The order here is the order of the expected list below: both titles, both remarks,
            // width, number of prints, template.
            shown << w->sle_title1->text() << w->sle_title2->text() << w->mle_rem1->text() << w->mle_rem2->text()
                  << w->sle_width->text() << w->sle_printnum->text() << w->sle_model->text();
            prompts << w->sle_title1->placeholderText() << w->mle_rem1->placeholderText()
                    << w->mle_rem2->placeholderText();
            w->sle_printnum->setText("2");
            screen(w, "w_print_set");
            w->cb_ok->triggerClicked();
        });
        // The prompts are hints in empty fields; what is stored is what was typed.
        QCOMPARE(shown, (QStringList{"", "感谢惠顾", "", "", "58", "1", ""}));
        QCOMPARE(prompts, (QStringList{"请输入您的店名", "请输入您的店址", "请输入您的联系方式"}));
        // The whole file is compared, so the order of the eight rows, the lower-case names, the
        // tab after each name and the CRLF endings are all fixed by this check. Empty values are
        // written as rows too.
        QCOMPARE(readFile(bizcore::TillSettings::filePath()),
                 QStringLiteral("printer\t\r\ntitle\t\r\ntitle2\t感谢惠顾\r\nrem1\t\r\n"
                                "rem2\t\r\nbillwidth\t58\r\nprintnum\t2\r\nmodelname\t\r\n"));
        // The row was written as printnum and is found as PrintNum: names are looked up without
        // regard to case.
        QCOMPARE(bizcore::f_poskey("PrintNum"), QStringLiteral("2"));
        // OK also writes name, address and telephone to the option table. The fields were left
        // empty, so the rows must hold empty text and not the prompts.
        QCOMPARE(rows("SELECT KeyData FROM T_Sys_Option WHERE KeyName = '公司名称'"), QStringList{""});
        QCOMPARE(rows("SELECT KeyData FROM T_Sys_Option WHERE KeyName = '公司地址'"), QStringList{""});
        QCOMPARE(rows("SELECT KeyData FROM T_Sys_Option WHERE KeyName = '固定电话'"), QStringList{""});
        QCOMPARE(till.shown(), QStringList());
    }

    // The template is a name typed into a single-line edit, shown as stored.
    void settingsTemplateTyped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typed"); // "" keeps what is shown
        QTest::addColumn<QString>("shown"); // the field as opened
        QTest::addColumn<QString>("stored");
        QTest::newRow("typed") << ""
                               << "我的小票"
                               << ""
                               << "我的小票";
        QTest::newRow("kept") << "ModelName\tPOS小票\r\n"
                              << ""
                              << "POS小票"
                              << "POS小票";
        QTest::newRow("an unknown name kept") << "ModelName\t旧模板\r\n"
                                              << ""
                                              << "旧模板"
                                              << "旧模板";
    }
    void settingsTemplateTyped()
    {
        QFETCH(QString, file);
        QFETCH(QString, typed);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        startWith(file);
        QString shown;
        bool single = false;
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) {
            // The template has a line edit and no list of its own; the one drop-down list box left
            // on the dialog is another field's.
            single = w->sle_model && !w->ddlb_model && w->findChildren<rt::DropDownListBox*>().size() == 1;
            shown = w->sle_model->text();
            if (!typed.isEmpty())
                w->sle_model->setText(typed);
            w->cb_ok->triggerClicked();
        });
        QVERIFY(single);
        // QTEST compares with the named column of the current row, which is why shown and stored
        // are not fetched above.
        QTEST(shown, "shown");
        QTEST(bizcore::f_poskey("ModelName"), "stored");
    }

    void settingsFileCases_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typedTitle"); // "" keeps the shown title
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("after"); // the file after OK, without its last six lines
        // An existing row keeps its place and the spelling of its name while its value changes.
        // The printer none comes back as an empty value.
        QTest::newRow("capitals") << "TITLE\t旧店\r\nPRINTER\tnone\r\n"
                                  << "新店"
                                  << "旧店"
                                  << "TITLE\t新店\r\nPRINTER\t\r\n";
        // With a name given twice the first row counts, for reading and for writing: 甲 is shown
        // and replaced by 丙, while 乙 stays.
        QTest::newRow("duplicates") << "Title\t甲\r\nTitle\t乙\r\n"
                                    << "丙"
                                    << "甲"
                                    << "Title\t丙\r\nTitle\t乙\r\n";
        // Names that merely begin like a known one are not taken for it, and their rows are
        // carried over unchanged.
        QTest::newRow("unknown rows") << "Printer2\tP2\r\nModelName2\tM2\r\n"
                                      << ""
                                      << ""
                                      << "Printer2\tP2\r\nModelName2\tM2\r\n";
        QTest::newRow("empty value") << "Title\t\r\n"
                                     << ""
                                     << ""
                                     << "Title\t\r\n";
        // The #escaped row marks a file whose values use escapes, so backslash and t are read as a
        // tab and written back the same way.
        QTest::newRow("escapes") << "#escaped\t\r\nTitle\t店\\t名\r\n"
                                 << ""
                                 << "店\t名"
                                 << "#escaped\t\r\nTitle\t店\\t名\r\n";
        // A file of an older till knows no escapes: its backslashes are text.
        QTest::newRow("older file") << "Title\t\\\\srv\\new\r\n"
                                    << ""
                                    << "\\\\srv\\new"
                                    << "Title\t\\\\srv\\new\r\n";
        // The typed tab needs an escape, so the whole file changes over: the marker row is added
        // and the backslash in the untouched Rem9 is doubled, c:\x becoming c:\\x. Otherwise the
        // next reading would take old backslashes for escapes.
        QTest::newRow("older file, a tab typed") << "Title\t\\\\srv\\new\r\nRem9\tc:\\x\r\n"
                                                 << "a\tb"
                                                 << "\\\\srv\\new"
                                                 << "Title\ta\\tb\r\nRem9\tc:\\\\x\r\n#escaped\t\r\n";
    }
    void settingsFileCases()
    {
        QFETCH(QString, file);
        QFETCH(QString, typedTitle);
        QFETCH(QString, shownTitle);
        QFETCH(QString, after);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        startWith(file);
        QString shown;
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) {
            shown = w->sle_title1->text();
            if (!typedTitle.isEmpty())
                w->sle_title1->setText(typedTitle);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(shown, shownTitle);
        const QStringList lines = readFile(bizcore::TillSettings::filePath()).split("\r\n");
        QStringList head;
        // Drops the rows the dialog adds for settings the file lacked; these have lower-case
        // names. The comparison is case-sensitive, so Title or TITLE from the given file stays in,
        // and so does the marker row.
        for (const QString& l : lines)
            if (!l.isEmpty()
                && !(l.startsWith("title2\t") || l.startsWith("rem1\t") || l.startsWith("rem2\t")
                     || l.startsWith("billwidth\t") || l.startsWith("printnum\t") || l.startsWith("modelname\t")
                     || l.startsWith("printer\t") || l.startsWith("title\t")))
                head << l;
        QCOMPARE(head.join("\r\n") + "\r\n", after);
    }

    void settingsWithLineBreaksRoundTrip()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        startWith(QString());
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) {
            w->mle_rem1->setText("杭州市\n样板街\t12号");
            w->cb_ok->triggerClicked();
        });
        // Each setting takes one line with a tab as separator, so a line break or tab inside a
        // value has to be stored as a backslash and a letter.
        QVERIFY(readFile(bizcore::TillSettings::filePath()).contains("rem1\t杭州市\\n样板街\\t12号\r\n"));
        // Loads the store again from the file, so that the second opening shows what was read back
        // and not what was still in memory.
        startWith(readFile(bizcore::TillSettings::filePath()));
        QString shown;
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) { shown = w->mle_rem1->text(); });
        QCOMPARE(shown, QStringLiteral("杭州市\n样板街\t12号"));
    }

    void settingsFailureChangesNothing_data()
    {
        QTest::addColumn<QString>("breakIt"); // SQL that makes one option row fail
        QTest::addColumn<QString>("message");
        QTest::newRow("name refused") << "refuse:NEW.KeyName = '公司名称'"
                                      << "店名保存没有成功！";
        QTest::newRow("address refused") << "refuse:NEW.KeyName = '公司地址'"
                                         << "地址保存没有成功！";
        QTest::newRow("no telephone row") << "DELETE FROM T_Sys_Option WHERE KeyName = '固定电话'"
                                          << "电话保存没有成功！";
    }
    void settingsFailureChangesNothing()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, message);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        // A known old value in the three rows makes a partial save visible: if the address or
        // telephone fails after the name was written, the name must read 旧 again.
        QVERIFY(
            till.run("UPDATE T_Sys_Option SET KeyData = '旧' WHERE KeyName IN ('公司名称', '公司地址', '固定电话')"));
        // Two ways to fail: a trigger that refuses the update, with the condition after the seven
        // characters of the prefix, or plain SQL that removes the row so that the update finds
        // none.
        if (breakIt.startsWith("refuse:")) {
            QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_no_option",
                                               "BEFORE UPDATE ON T_Sys_Option WHEN " + breakIt.mid(7), "refused"));
            // Committed before the dialog runs, so that undoing the failed save does not take the
            // trigger away with it.
            QCOMPARE(rt::sqlca().commit(), 0);
        } else {
            QVERIFY(till.run(breakIt));
        }
        const QString file = QStringLiteral("Title\t旧店\r\n");
        startWith(file);
        bool open = false;
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) {
            w->sle_title1->setText("新店");
            w->cb_ok->triggerClicked();
            open = w->isLive();
        });
        // The dialog stays open after the failure, so what was typed is not lost.
        QVERIFY(open);
        QCOMPARE(till.shown().size(), 1);
        QVERIFY2(till.shown().first().startsWith(message), qPrintable(till.shown().first()));
        QCOMPARE(readFile(bizcore::TillSettings::filePath()), file);
        QCOMPARE(bizcore::f_poskey("Title"), QStringLiteral("旧店"));
        // A successful OK would have added rows for the other settings; a single row shows that
        // the store in memory was left alone as well as the file.
        QCOMPARE(bizcore::TillSettings::store().rowCount(), 1);
        QCOMPARE(rows("SELECT KeyData FROM T_Sys_Option WHERE KeyName = '公司名称'"), QStringList{"旧"});
    }

    void settingsCancel()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        const QString file = QStringLiteral("Title\t旧店\r\n");
        startWith(file);
        runModal<w_print_set>("w_print_set", rt::Value(), [&](w_print_set* w) {
            w->sle_title1->setText("新店");
            w->cb_cancel->triggerClicked();
        });
        // Typing alone must reach neither the file nor the store; both still give the old title
        // after cancel.
        QCOMPARE(readFile(bizcore::TillSettings::filePath()), file);
        QCOMPARE(bizcore::f_poskey("Title"), QStringLiteral("旧店"));
    }
};

// The class with Q_OBJECT stands in a source file and not in a header, so its moc code has to be
// included below, after the class is complete.
QTEST_MAIN(TestHeldAndSettings)
#include "test_held_and_settings.moc"
