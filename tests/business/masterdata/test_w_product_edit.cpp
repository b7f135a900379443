/*
 * Drives the product edit window, and the label printing of the product list, as a user would, and
 * compares what the windows show and what the database tables hold afterwards. Each test that
 * needs a database creates its own Installation and inserts its rows before a window opens,
 * because the window reads them while opening. Work on the edit window runs in a callback given to
 * mdtest::runModal, and a picker opened from it is answered by a second callback registered with
 * clienttest::whenModal. Results leave the callbacks through captured variables, so that stored
 * rows and messages can be compared once the window is done. ScriptedDialogs collects the message
 * texts in the tests that expect messages or expect none.
 */
#include "business/masterdata/w_prodtype_select.h"
#include "business/masterdata/w_product.h"
#include "business/masterdata/w_product_edit.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "frame/w_dict_select.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/treeview.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/database.h"
#include "tests/support/label_scan.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using clienttest::Installation;
using rt::Value;

namespace {

using mdtest::rows;

// Common starting rows. The one product has code 00011 and IID 1, so the tests expect the next new
// product to get 00012 and IID 2. The old entries of the three dictionaries are deleted first,
// which fixes the order and number of colours and sizes that the tests count on. Units are left as
// they are.
const char* kDict =
    "DELETE FROM T_Sys_Dict WHERE DictName IN ('产品属性', '颜色', '尺码');"
    "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
    "('t1', '0009', '产品属性', '1', '颜色分类'), ('t2', '0009', '产品属性', '2', '属性2'), "
    "('t3', '0009', '产品属性', '3', '材质'), "
    "('y1', '0007', '颜色', '1', '红'), ('y2', '0007', '颜色', '2', '蓝'), ('y3', '0007', '颜色', '3', '绿'), "
    "('z1', '0008', '尺码', '1', 'S'), ('z2', '0008', '尺码', '2', 'M');"
    "INSERT INTO T_Product (IID, ProductID, ProductName, GG) VALUES (1, '00011', '旧杯', '小')";

// Flattens the stock lines into one string for comparison: colour/size/barcode/quantity, with a
// space between lines. Blank fields keep their slashes, so a blue line of 3 without size and
// barcode reads 蓝///3 and a missing field can't shift the others.
QString lines(rt::DataWindow* dw)
{
    // Rows of a DataWindow count from 1, so the loop includes rowCount() itself.
    QStringList out;
    for (int r = 1; r <= dw->rowCount(); ++r)
        out << dw->getItemString(r, "ys") + "/" + dw->getItemString(r, "size") + "/" + dw->getItemString(r, "tm") + "/"
                + dw->getItemDecimal(r, "amount").toShortString();
    return out.join(' ');
}

// Enters a line in the entry controls: colour and size by their text.
void entry(w_product_edit* w, const QString& ys, const QString& size, const QString& tm, const QString& amount)
{
    // An empty text means no colour. It is chosen through position 1, the blank entry ahead of the
    // dictionary's names, which also drops a colour left over from the line entered before. The
    // size below works the same way.
    w->ddplb_ys->selectItem(ys);
    if (ys.isEmpty())
        w->ddplb_ys->selectItem(1);
    w->ddplb_size->selectItem(size);
    if (size.isEmpty())
        w->ddplb_size->selectItem(1);
    w->sle_tm->setText(tm);
    w->sle_amount->setText(amount);
}

// Fills the form far enough for a save to pass its checks. Tests that want a refusal blank one
// field afterwards, as typedStockOnARefusedSave does with the unit. Colour, size, barcode and
// quantity are not set here, since they come from the entry controls.
void fillProduct(w_product_edit* w)
{
    w->dw_edit->setItem(1, "productname", QStringLiteral("茶杯"));
    w->dw_edit->setItem(1, "gg", QStringLiteral("大"));
    w->dw_edit->setItem(1, "unit", QStringLiteral("个"));
    w->dw_edit->setItem(1, "producttype", QStringLiteral("日用"));
    w->dw_edit->setItem(1, "typecode", QStringLiteral("02"));
    w->dw_edit->setItem(1, "price", Value(rt::Decimal(12)));
    w->dw_edit->setItem(1, "inprice", Value(rt::Decimal(8)));
}

// Per page of a PDF, what the scanner reads on its 36 labels.
QList<QStringList> scanPdf(const QString& pdf, const QTemporaryDir& dir)
{
    // One PNG per page is written into dir under the prefix "page". The directory has to be fresh
    // for each PDF, because the loop below picks up every page*.png in it. A file that can't be
    // rendered yet gives no images and so an empty list, which labelSheets takes as a sign to try
    // again later.
    QProcess p;
    p.start("pdftoppm", {"-r", "150", "-png", pdf, dir.filePath("page")});
    p.waitForFinished(120000);
    QList<QStringList> out;
    // Sorting by name gives page order, since pdftoppm pads its page numbers to equal width.
    for (const QString& f : QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name))
        out << tarvo::test::scanLabelSheet(QImage(dir.filePath(f)), dir);
    return out;
}

} // namespace

// The slots run in the order they are declared, with cleanup after each one and after each data
// row. A failed QVERIFY or QCOMPARE inside a callback returns from that callback only: the failure
// is recorded, but the rest of the test still runs.
class TestWProductEdit : public QObject {
    Q_OBJECT

    QString m_home; // the user's, before a test's settings move it

private Q_SLOTS:
    void initTestCase()
    {
        // Has to be read before the first test, as labelSheets looks for printed files below this
        // folder even when the home path has been changed by then.
        m_home = QDir::homePath();
        QVERIFY(mdtest::loadLibraries());
    }
    // Session and window globals outlive a test, so both are put back here, and this also happens
    // when a test has stopped at a failed check.
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    // A new product: the proposed code, the attribute captions of the
    // dictionary, and the attributes that are named shown.
    void opensNew()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        QString code, units;
        QStringList captions, shown;
        // The parameter "abc" is no product key. The window opens for a new product all the same
        // and proposes the code after 00011.
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QStringLiteral("abc")), [&](w_product_edit* w) {
            code = w->dw_edit->getItemString(1, "productid");
            for (int i = 1; i <= 6; ++i) {
                // describe() can return the text in double quotes, which are removed before
                // comparing.
                captions << w->dw_qt->describe(QStringLiteral("rem%1_t.text").arg(i)).remove('"');
                shown << w->dw_qt->describe(QStringLiteral("rem%1.visible").arg(i));
            }
            shown << w->dw_qt->describe("rem.visible");
            units = w->dw_edit->describe("unit.values");
            QVERIFY(w->st_upload->isVisibleTo(w));
            QVERIFY(w->st_add->isVisibleTo(w));
        });
        QCOMPARE(code, QStringLiteral("00012"));
        QCOMPARE(captions, (QStringList{"颜色分类", "属性2", "材质", "Rem4", "Rem5", "Rem6"}));
        // Visibility of rem1 to rem6, then of rem. 颜色分类 and 材质 are shown. 属性2 has a dictionary
        // entry but still carries its numbered placeholder name, so it stays hidden, as do 4 to 6,
        // which have no entry at all.
        QCOMPARE(shown, (QStringList{"1", "0", "1", "0", "0", "0", "1"}));
        // The unit list: the dictionary's names as stored.
        QVERIFY2(units.remove('"').startsWith(QStringLiteral("个\t个/件\t件/箱\t箱/")), qPrintable(units));
    }

    // Unit names holding the list's separators stay entries as they are,
    // shown and stored whole.
    void unitNamesWithSeparators()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        // A code table is written as shown text, tab, stored value, slash. These names contain a
        // slash, a tab and a backslash, so each of them would be split or altered if it went into
        // the list unescaped. The name with the tab is bound as a parameter.
        QVERIFY(db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                        "('u1', '0010', '单位', 'u1', 'kg/箱'), ('u2', '0010', '单位', 'u2', ?), "
                        "('u3', '0010', '单位', 'u3', 'a\\b')",
                        {Value(QStringLiteral("件\t套"))}));
        QList<QPair<QString, QString>> entries;
        QString shown;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            // codeTableEntries takes the described list apart again into pairs of shown text and
            // stored value. Both halves must equal the full name.
            entries = rt::codeTableEntries(w->dw_edit->describe("unit.values"));
            w->dw_edit->setItem(1, "unit", QStringLiteral("kg/箱"));
            const rt::DataStore& form = w->dw_edit->dataStore();
            // Asks the render source for the text that would be drawn, which goes through the code
            // table, whereas getItemString would only give back the value just set.
            shown = rt::DataStoreRenderSource(form).itemText(1, form.columnNumber(QStringLiteral("unit")), QString());
        });
        for (const QString& name : {QStringLiteral("kg/箱"), QStringLiteral("件\t套"), QStringLiteral("a\\b")})
            QVERIFY2(entries.contains(qMakePair(name, name)), qPrintable(name));
        QCOMPARE(shown, QStringLiteral("kg/箱"));
    }

    void keyWithoutProduct()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        // Starts as true, so the test also fails if the callback below never runs.
        bool open = true;
        // Registered before openWithParm, which holds the test until the window is gone. The short
        // wait lets the window report the unknown key and close itself. If it is still there, it
        // is closed here so that the test can end.
        clienttest::whenModal([&] {
            QTest::qWait(100);
            auto* w = clienttest::openWindow<w_product_edit>("w_product_edit");
            open = w != nullptr;
            if (w)
                rt::close(w);
        });
        rt::openWithParm(QStringLiteral("w_product_edit"), Value(QStringLiteral("999")));
        QCOMPARE(dialogs.messages().texts(), QStringList{"没有找到该商品！"});
        QVERIFY(!open);
    }

    // The stock-line events, one after another on one window.
    void lineEvents()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        tarvo::test::ScriptedDialogs dialogs;
        struct Step {
            const char* what;
            QString ys, size, tm, amount;
            QString said;   // the message, "" for none
            QString result; // the lines afterwards
        };
        const QList<Step> steps = {
            {"add", "红", "S", "A1", "0", "请填好数量后再增加库存！", ""},
            {"add", "红", "S", "A1", "0.00", "请填好数量后再增加库存！", ""},
            {"add", "红", "S", "A1", "-2", "", "红/S/A1/-2"},
            {"add", "蓝", "", "A1", "3", "该条码已经存在，不能重复增加！", "红/S/A1/-2"},
            {"add", "蓝", "", "", "3", "", "红/S/A1/-2 蓝///3"},
            {"add", "绿", "", "", "1", "该条码已经存在，不能重复增加！", "红/S/A1/-2 蓝///3"},
            {"row1", "", "", "", "", "", "红/S/A1/-2 蓝///3"},
            {"edit", "红", "M", "A1", "5", "", "红/M/A1/5 蓝///3"},
            {"row2", "", "", "", "", "", "红/M/A1/5 蓝///3"},
            {"edit", "蓝", "", "A1", "3", "该条码已经存在，不能重复增加！", "红/M/A1/5 蓝///3"},
            {"del", "", "", "", "", "", "红/M/A1/5"},
            {"add", "", "", "O'1", "1", "", "红/M/A1/5 //O'1/1"},
            {"add", "", "", "O'1", "1", "该条码已经存在，不能重复增加！", "红/M/A1/5 //O'1/1"},
        };
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            for (const Step& s : steps) {
                // Cleared for each step, so that the comparison below sees this step's message
                // alone.
                dialogs.messages().clear();
                const QString what = QString::fromLatin1(s.what);
                if (what == "add" || what == "edit")
                    entry(w, s.ys, s.size, s.tm, s.amount);
                if (what == "add")
                    w->st_add_clicked();
                else if (what == "edit")
                    w->st_edit_clicked();
                else if (what == "del")
                    w->st_del_clicked();
                else
                    w->dw_kc_clicked(what.right(1).toInt());
                // With no message the joined text is empty, which matches the "" in the table. On
                // a refusal the lines must also be the same as before the step.
                QCOMPARE(dialogs.messages().texts().join(','), s.said);
                QCOMPARE(lines(w->dw_kc), s.result);
            }
            // Selecting a line puts it back into the entry controls.
            w->dw_kc_clicked(2);
            w->dw_kc_clicked(1);
            QCOMPARE(w->sle_tm->text(), QStringLiteral("A1"));
            QCOMPARE(w->ddplb_size->text(), QStringLiteral("M"));
            QCOMPARE(w->sle_amount->text(), QStringLiteral("5"));
        });
    }

    // The form's helpers: the article number of the moment, the search code
    // entering its field, the barcode from the article number.
    void formHelpers()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        tarvo::test::ScriptedDialogs dialogs;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            // No article number has been made yet, so the barcode button only gives its message.
            w->st_tm_clicked();
            QCOMPARE(dialogs.messages().texts(), QStringList{"请生成货号后再来生成条码！"});
            // The window takes the time from this replaceable function, which makes the article
            // number predictable. It is built from day, hour, minute and second: the 7th at
            // 09:05:03 gives 07090503, without year and month.
            w->now = [] { return QDateTime(QDate(2017, 12, 7), QTime(9, 5, 3)); };
            w->dw_edit_clicked("hh_t");
            QCOMPARE(w->dw_edit->getItemString(1, "hh"), QStringLiteral("07090503"));
            w->ddplb_ys->selectItem(QStringLiteral("绿"));
            w->st_tm_clicked();
            // Article number, then two digits for the colour and two for the size. 绿 is the third
            // colour but stands fourth in the list behind the blank entry, which gives 04. No size
            // is chosen, which gives 00. Together that is 07090503 04 00.
            QCOMPARE(w->sle_tm->text(), QStringLiteral("070905030400"));
            w->dw_edit->setItem(1, "productname", QStringLiteral("茶杯 Tea"));
            // The search code is filled when the focus enters its field, from the product name as
            // it stands at that moment, and in lower case.
            w->dw_edit_itemfocuschanged(1, "Spell");
            QCOMPARE(w->dw_edit->getItemString(1, "spell"), f_getpy(Value("茶杯 Tea")).toLower());
        });
    }

    // A stored picture shows from the picture folder; a stored name with
    // folders in it is taken as a file name of that folder.
    void storedPicture_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        // Only the last part of the stored name counts. "../0031.png" becomes 0031.png, which lies
        // in ProductImg and is shown. "../Logo.png" becomes Logo.png, which does not lie there.
        QTest::newRow("plain name") << "0031.png" << true;
        QTest::newRow("leaving the folder") << "../0031.png" << true;
        QTest::newRow("elsewhere") << "../Logo.png" << false;
    }
    void storedPicture()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        Installation db;
        QVERIFY(db.ok);
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(QDir().mkpath(db.folder.filePath("ProductImg")));
        QVERIFY(img.save(db.folder.filePath("ProductImg/0031.png")));
        // This file really exists one level above the picture folder. If the window followed the
        // stored path as written, it would find the picture and the "elsewhere" row would fail.
        QVERIFY(img.save(db.folder.filePath("Logo.png")));
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ImageFile) VALUES (4, '0031', ?)", {Value(stored)}));
        bool hasPicture = false;
        // The window is opened by IID, here 4, and not by the product code 0031.
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QStringLiteral("4")), [&](w_product_edit* w) {
            hasPicture = !w->p_img->pixmap().isNull();
            QVERIFY(!w->st_upload->isVisibleTo(w));
        });
        QCOMPARE(hasPicture, shown);
    }

    // The brand chosen in the dictionary picker is the entry's name, as it stands.
    void chosenBrandEntry()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                            "('b1', '0010', '品牌', '1', '洁美'), ('b2', '0010', '品牌', '2', '安洁')"));
        QStringList listed;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            // The form starts with the other brand, so the final comparison can only pass if the
            // choice has replaced it.
            w->dw_edit->setItem(1, "pp", QStringLiteral("洁美"));
            // Has to be registered before the click on the heading, because that click returns
            // only after the picker has closed.
            clienttest::whenModal([&listed] {
                if (auto* p = clienttest::openWindow<w_dict_select>(QStringLiteral("w_dict_select"))) {
                    for (int r = 1; r <= p->dw_select->rowCount(); ++r)
                        listed << p->dw_select->getItemString(r, "name");
                    // indexOf counts from 0 and gives -1 for a missing name, while rows count from
                    // 1. Adding 1 therefore turns "not found" into 0, and in that case the picker
                    // is closed so that the test goes on to its checks.
                    const int row = int(listed.indexOf(QStringLiteral("安洁"))) + 1;
                    if (row > 0)
                        p->dw_select_doubleclicked(row);
                    else
                        rt::close(p);
                }
            });
            w->dw_edit_clicked(QStringLiteral("pp_t"));
            QCOMPARE(w->dw_edit->getItemString(1, "pp"), QStringLiteral("安洁"));
        });
        QVERIFY(listed.contains(QStringLiteral("安洁")) && listed.contains(QStringLiteral("洁美")));
    }

    // A picker closed without a choice changes nothing of the form.
    void cancelledPickersChangeNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        QStringList opened;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            w->dw_edit->setItem(1, "typecode", QStringLiteral("02"));
            w->dw_edit->setItem(1, "producttype", QStringLiteral("日用"));
            w->dw_edit->setItem(1, "pp", QStringLiteral("洁美"));
            w->dw_edit->setItem(1, "manufacturer", QStringLiteral("供货甲"));
            // Each round registers an answer for one picker and then clicks the heading that opens
            // it. The names collected in opened show that all three pickers really came up;
            // without them, a heading that did nothing would pass as well.
            for (const char* picker : {"w_prodtype_select", "w_dict_select", "w_supp_select"}) {
                const QString name = QString::fromLatin1(picker);
                clienttest::whenModal([&opened, name] {
                    if (rt::Window* p = clienttest::openWindow<rt::Window>(name)) {
                        opened << name;
                        rt::close(p);
                    }
                });
                w->dw_edit_clicked(name == "w_prodtype_select"   ? "producttype_t"
                                       : name == "w_dict_select" ? "pp_t"
                                                                 : "manufacturer_t");
            }
            // The four values are joined, so one comparison covers both category fields, the brand
            // and the manufacturer.
            QCOMPARE(w->dw_edit->getItemString(1, "typecode") + w->dw_edit->getItemString(1, "producttype")
                         + w->dw_edit->getItemString(1, "pp") + w->dw_edit->getItemString(1, "manufacturer"),
                     QStringLiteral("02日用洁美供货甲"));
        });
        QCOMPARE(opened, (QStringList{"w_prodtype_select", "w_dict_select", "w_supp_select"}));
    }

    // OK in the category picker is a choice wherever it stands: on the top
    // item it clears the category.
    void categoryPickerOk_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("category");
        // The expected text is code, slash, name. A lone slash therefore means that both fields
        // were emptied, not just the code.
        QTest::newRow("the top item clears") << ""
                                             << "/";
        QTest::newRow("a category sets") << "01"
                                         << "01/饮料";
    }
    void categoryPickerOk()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, category);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db,
                            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                            "('000101', '0001', '商品类别', '01', '饮料'), "
                            "('00010101', '0001', '商品类别', '0101', '水'), "
                            "('000102', '0001', '商品类别', '02', '日用')"));
        bool picked = false;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            // Starts from category 02, which is neither of the expected results, so a picker whose
            // OK had no effect would fail both data rows.
            w->dw_edit->setItem(1, "typecode", QStringLiteral("02"));
            w->dw_edit->setItem(1, "producttype", QStringLiteral("日用"));
            clienttest::whenModal([&picked, chosen] {
                auto* p = clienttest::openWindow<w_prodtype_select>("w_prodtype_select");
                if (!p)
                    return;
                long found = 0;
                // Tries the item handles from 1 upwards until one carries the wanted code as its
                // data. The top item carries an empty text, so the same search finds it for the
                // row that clears the category.
                for (long h = 1; h <= 50 && !found; ++h) {
                    rt::TreeViewItem item;
                    if (p->tv_1->getItem(h, item) == 1 && item.data.toString() == chosen)
                        found = h;
                }
                if (!found)
                    return;
                p->tv_1->selectItem(found);
                // Set only when an item was found and selected. The check at the end then tells a
                // missing item from a choice that had no effect.
                picked = true;
                p->cb_ok->triggerClicked();
            });
            w->dw_edit_clicked("producttype_t");
            QCOMPARE(w->dw_edit->getItemString(1, "typecode") + "/" + w->dw_edit->getItemString(1, "producttype"),
                     category);
        });
        QVERIFY(picked);
    }

    // A new product with three variant lines saved through the window.
    void savesThreeVariants()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        gs_username = QStringLiteral("张三");
        // Set before the window opens, as are the user name and the size switch below.
        gv_showys = 1;
        gv_showsize = 1;
        tarvo::test::ScriptedDialogs dialogs;
        bool open = true;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            fillProduct(w);
            entry(w, "红", "S", "T1", "2");
            w->st_add_clicked();
            entry(w, "蓝", "M", "T2", "3");
            w->st_add_clicked();
            // The third line has no size, which is expected in the table as ~, just like the
            // columns the starting product never got.
            entry(w, "绿", "", "T3", "4");
            w->st_add_clicked();
            // With TARVO_SCREENS naming a folder, a picture of the filled window is saved there.
            // It has to be taken before OK, which closes the window. Without the variable nothing
            // is shown or written.
            const QString out = qEnvironmentVariable("TARVO_SCREENS");
            if (!out.isEmpty()) {
                w->show();
                QCoreApplication::processEvents();
                w->grab().save(out + "/w_product_edit.png");
            }
            w->cb_ok->triggerClicked();
            open = w->isLive();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QVERIFY(!open);
        // Each line becomes a product of its own with the next code and IID: three lines after
        // 00011 give 00012 to 00014. They share the name from the form, while colour, size and
        // barcode come from the line.
        QCOMPARE(rows("SELECT IID, ProductID, ProductName, Ys, Size, TM FROM T_Product ORDER BY IID"),
                 QStringLiteral("1|00011|旧杯|~|~|~ 2|00012|茶杯|红|S|T1 3|00013|茶杯|蓝|M|T2 4|00014|茶杯|绿|~|T3"));
        QCOMPARE(rows("SELECT PID, Amount FROM T_Store WHERE Ck = '产品库' ORDER BY PID"),
                 QStringLiteral("00012|2 00013|3 00014|4"));
        // The three lines are booked in a single stocktaking document whose total is 2 + 3 + 4 =
        // 9.
        QCOMPARE(rows("SELECT COUNT(*), SUM(BillNum) FROM T_BillPd"), QStringLiteral("1|9"));
    }

    // From the keyboard: Enter in the other attributes moves along the row
    // as Tab, Enter on 确定 saves; 取消 stores nothing.
    void keysAndClosing()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        gs_username = QStringLiteral("张三");
        tarvo::test::ScriptedDialogs dialogs;
        QStringList columns;
        int row = 0;
        bool open = true;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            fillProduct(w);
            entry(w, "", "", "T9", "3");
            w->st_add_clicked();
            // A complete product with a stock line is given up here. The single product counted
            // afterwards is the one from kDict, so neither the form nor the line has reached the
            // tables.
            QTest::mouseClick(w->cb_cancel, Qt::LeftButton);
            open = w->isLive();
        });
        QVERIFY(!open);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Product"), QStringLiteral("1"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Store"), QStringLiteral("0"));

        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            w->show();
            w->activateWindow();
            // Key presses go to the widget with the focus, and that requires an active window.
            QVERIFY(QTest::qWaitForWindowActive(w));
            fillProduct(w);
            w->dw_qt->setFocus();
            w->dw_qt->setRow(1);
            w->dw_qt->setColumn(1);
            QCoreApplication::processEvents();
            columns << w->dw_qt->getColumnName();
            for (int i = 0; i < 2; ++i) {
                // Looked up again for each key press, because the focus may sit on a different
                // widget once the column has changed.
                QWidget* focused = QApplication::focusWidget();
                QVERIFY(focused);
                QTest::keyClick(focused, Qt::Key_Return);
                QCoreApplication::processEvents();
                columns << w->dw_qt->getColumnName();
            }
            row = w->dw_qt->getRow();
            w->cb_ok->setFocus();
            // Enter is sent with Shift held, and the button must still react to it as a press.
            QTest::keyClick(w->cb_ok, Qt::Key_Return, Qt::ShiftModifier);
            open = w->isLive();
        });
        // Two presses must pass through three columns while the row stays at 1. Enter thus moves
        // sideways and doesn't jump to a next row.
        QCOMPARE(row, 1);
        QCOMPARE(columns.size(), 3);
        QVERIFY2(columns.at(0) != columns.at(1) && columns.at(1) != columns.at(2), qPrintable(columns.join(u' ')));
        QVERIFY(!open);
        QCOMPARE(rows("SELECT ProductName FROM T_Product WHERE IID > 1"), QStringLiteral("茶杯"));
    }

    // 当前库存 typed and 确定 without 新增: the quantity is the product's one
    // stock line, with the barcode, colour and size boxes; a blank or 0 one
    // saves the product without stock. A stored product without a line
    // takes it as well.
    void typedStockWithoutAdd_data()
    {
        QTest::addColumn<QString>("stored"); // "" for a new product
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("counted"); // stocktaking lines: book, counted, difference
        // Each row lists the stored key, the typed quantity, the product as "code|colour|barcode",
        // its stock line and the stocktaking line. For 7 pieces on a book stock of 0 the last one
        // is 0|7|7. An empty expectation means that the query returns no row.
        QTest::newRow("new, 7") << ""
                                << "7"
                                << "00012|蓝|T7"
                                << "00012|蓝|T7|7"
                                << "0|7|7";
        QTest::newRow("new, blank") << ""
                                    << ""
                                    << "00012|蓝|T7"
                                    << ""
                                    << "";
        QTest::newRow("new, 0") << ""
                                << "0"
                                << "00012|蓝|T7"
                                << ""
                                << "";
        QTest::newRow("stored without a line, 7") << "1"
                                                  << "7"
                                                  << "00011|红|Q1"
                                                  << "00011|红|Q1|7"
                                                  << "0|7|7";
    }
    void typedStockWithoutAdd()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, product);
        QFETCH(QString, stock);
        QFETCH(QString, counted);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        QVERIFY(db.exec("UPDATE T_Product SET Unit = '个', ProductType = '日用', Ys = '红', TM = 'Q1' WHERE IID = 1"));
        // Product 00011 has a stock row with quantity 0 in every data row. The window shows no
        // line for it, which is the case "stored without a line". The query on T_Store below
        // leaves out zero quantities, so this row does not turn up in the results for the new
        // products.
        QVERIFY(db.exec("INSERT INTO T_Store (IID, Ck, PID, Ph, Ys, Tm, Amount) "
                        "VALUES (1, '产品库', '00011', '', '红', 'Q1', 0)"));
        gv_showys = 1;
        gv_showsize = 1;
        tarvo::test::ScriptedDialogs dialogs;
        bool open = true;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(stored), [&](w_product_edit* w) {
            w->show();
            QCoreApplication::processEvents();
            if (stored.isEmpty()) {
                fillProduct(w);
                w->ddplb_ys->selectItem(QStringLiteral("蓝"));
                w->sle_tm->setFocus();
                QTest::keyClicks(w->sle_tm, QStringLiteral("T7"));
            }
            // Confirms that no line exists before OK, so any stock found later must come from the
            // typed quantity.
            QCOMPARE(w->dw_kc->rowCount(), 0);
            w->sle_amount->setFocus();
            // The box may already hold a 0. With its text selected, the typed 7 replaces it
            // instead of being added to it, and Delete empties the box for the blank case.
            w->sle_amount->selectAll();
            if (typed.isEmpty())
                QTest::keyClick(w->sle_amount, Qt::Key_Delete);
            else
                QTest::keyClicks(w->sle_amount, typed);
            QTest::mouseClick(w->cb_ok, Qt::LeftButton);
            open = w->isLive();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QVERIFY(!open);
        // The product code is the part before the first bar of the expected text, for example
        // 00012 from 00012|蓝|T7.
        QCOMPARE(rows("SELECT ProductID, Ys, TM FROM T_Product WHERE ProductID = '" + product.section('|', 0, 0) + "'"),
                 product);
        QCOMPARE(rows("SELECT PID, Ys, Tm, Amount FROM T_Store WHERE Ck = '产品库' AND Amount <> 0 ORDER BY PID"),
                 stock);
        QCOMPARE(rows("SELECT d.AccAmount, d.PdAmount, d.Amount FROM T_BillPdDetail d"), counted);
    }

    // A typed quantity on a save the checks refuse: the save's message,
    // nothing stored and no line left behind; mended and 确定 again, the
    // product is stocked once.
    void typedStockOnARefusedSave()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        gv_showys = 1;
        gv_showsize = 1;
        tarvo::test::ScriptedDialogs dialogs;
        QStringList afterRefusal;
        bool open = true;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QString()), [&](w_product_edit* w) {
            w->show();
            QCoreApplication::processEvents();
            fillProduct(w);
            // Blanks a required field, so that the first OK is refused although a quantity has
            // been typed.
            w->dw_edit->setItem(1, "unit", QString());
            w->sle_tm->setFocus();
            QTest::keyClicks(w->sle_tm, QStringLiteral("T7"));
            w->sle_amount->setFocus();
            w->sle_amount->selectAll();
            QTest::keyClicks(w->sle_amount, QStringLiteral("7"));
            QTest::mouseClick(w->cb_ok, Qt::LeftButton);
            // Read between the two attempts, while the window is still open: the message, the
            // number of stock lines and the number of stored products with the new code.
            afterRefusal << dialogs.messages().texts() << QString::number(w->dw_kc->rowCount())
                         << rows("SELECT COUNT(*) FROM T_Product WHERE ProductID = '00012'");
            w->dw_edit->setItem(1, "unit", QStringLiteral("个"));
            QTest::mouseClick(w->cb_ok, Qt::LeftButton);
            open = w->isLive();
        });
        QCOMPARE(afterRefusal, (QStringList{"单位不能为空！", "0", "0"}));
        QVERIFY(!open);
        QCOMPARE(rows("SELECT PID, Tm, Amount FROM T_Store WHERE Amount <> 0"), QStringLiteral("00012|T7|7"));
        // One line with a total of 7. Had the refused attempt left its quantity behind, the second
        // save would count it again.
        QCOMPARE(rows("SELECT COUNT(*), SUM(PdAmount) FROM T_BillPdDetail"), QStringLiteral("1|7"));
    }

    // The stored product's own line: shown, its quantity corrected.
    void correctsStoredProduct()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(mdtest::run(db, kDict));
        // The product says 蓝 while its stock row says 红. The window has to show the colour and
        // barcode of the stock row, and OK writes these back to the product, which is why 红|Q1 is
        // expected at the end although nothing was edited.
        QVERIFY(db.exec("UPDATE T_Product SET Unit = '个', ProductType = '日用', Ys = '蓝' WHERE IID = 1"));
        QVERIFY(db.exec("INSERT INTO T_Store (IID, Ck, PID, Ph, Ys, Tm, Amount) "
                        "VALUES (1, '产品库', '00011', '', '红', 'Q1', 0)"));
        tarvo::test::ScriptedDialogs dialogs;
        mdtest::runModal<w_product_edit>("w_product_edit", Value(QStringLiteral("1")), [&](w_product_edit* w) {
            QCOMPARE(w->dw_kc->rowCount(), 0); // a stored 0 shows no line
            QCOMPARE(w->sle_tm->text(), QStringLiteral("Q1"));
            QCOMPARE(w->sle_amount->text(), QStringLiteral("0"));
            QCOMPARE(w->ddplb_ys->text(), QStringLiteral("红"));
            // For a stored product the colour is fixed, and the buttons for adding lines and
            // uploading are not offered.
            QVERIFY(!w->ddplb_ys->isEnabled());
            QVERIFY(!w->st_add->isVisibleTo(w));
            QVERIFY(!w->st_upload->isVisibleTo(w));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rows("SELECT Ys, TM FROM T_Product WHERE IID = 1"), QStringLiteral("红|Q1"));
    }

    // A sheet that does not print stops the run and names its product.
    void failedSheetStopsTheRun()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName, GG) VALUES "
                        "(1, '20001', '茶杯', '大'), (2, '20002', '茶壶', '小')"));
        auto* w = rt::open("w_product").as<w_product>();
        QVERIFY(w);
        w->dw_list->setItem(1, "checkit", Value(1));
        w->dw_list->setItem(2, "checkit", Value(1));
        tarvo::test::ScriptedDialogs dialogs;
        // Sends the printing to a file in a folder that doesn't exist, so the first sheet already
        // fails. It has to stay in scope until the event has run.
        rt::PrintFileScope toNowhere(QStringLiteral("/nonexistent/folder/labels.pdf"));
        w->triggerEvent("ue_barcodeprintall");
        // Both products are ticked, but only 20001 is named and only one message appears: the run
        // ended before it came to 20002.
        QCOMPARE(dialogs.messages().texts(), QStringList{"条码打印没有成功：20001"});
    }

    // Three ticked products, one hidden by the search: two sheets of 36
    // labels on the PDF queue, each of its own product.
    void labelSheets()
    {
        // The test needs a barcode scanner and a print system with a queue named PDF. Without them
        // it is skipped rather than failed.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("lpstat").isEmpty())
            QSKIP("zbarimg or CUPS is not installed");
        QProcess lp;
        lp.start("lpstat", {"-p", "PDF"});
        lp.waitForFinished(10000);
        if (!QString::fromUtf8(lp.readAllStandardOutput()).contains("PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine");
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName, GG) VALUES "
                        "(1, '20001', '茶杯', '大'), (2, '20002', '茶壶', '小'), (3, '30003', '杯垫', '圆')"));
        // The queue writes its files below the home folder or the spool, and
        // other programs may print meanwhile: ours are known by their codes.
        const QStringList dirs = {m_home + "/PDF", "/var/spool/cups-pdf/ANONYMOUS"};
        auto pdfs = [&dirs] {
            QStringList all;
            for (const QString& d : dirs)
                for (const QFileInfo& f : QDir(d).entryInfoList({"*.pdf"}, QDir::Files))
                    all << f.absoluteFilePath();
            return all;
        };
        // Remembers the files that are already there, so that sheets from earlier runs are not
        // taken for this one's.
        const QStringList before = pdfs();
        auto* w = rt::open("w_product").as<w_product>();
        QVERIFY(w);
        for (int r = 1; r <= 3; ++r)
            w->dw_list->setItem(r, "checkit", Value(1));
        // The search hides the third after the ticks were set.
        w->dw_list->setFilter(w_product::listFilter(QString(), "2000"));
        w->dw_list->filter();
        QCOMPARE(w->dw_list->rowCount(), 2);
        tarvo::test::ScriptedDialogs dialogs;
        auto* action = w->dw_list->findChild<QAction*>("barcodeprintall");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("条码整页打印"));
        action->trigger();
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QStringList found;
        QSet<QString> seen;
        // The queue works on its own time, so the folders are polled every 200 ms for up to 150
        // rounds, about 30 seconds plus the time for scanning. The loop ends early once two sheets
        // have been found.
        for (int i = 0; i < 150 && found.size() < 2; ++i) {
            QTest::qWait(200);
            for (const QString& f : pdfs()) {
                if (before.contains(f) || seen.contains(f))
                    continue;
                QTemporaryDir dir;
                const QList<QStringList> pages = scanPdf(f, dir);
                if (pages.isEmpty())
                    continue; // still being written
                // Marked only after the file gave at least one page. A file that is still being
                // written stays unmarked and is read again in the next round.
                seen.insert(f);
                const QStringList& labels = pages.first();
                // The first label decides whether a sheet belongs to this test. The hidden product
                // 30003 is listed as well, so a sheet printed for it is collected and spoils the
                // final comparison instead of being skipped as another program's.
                static const QStringList ours = {"CODE-128:20001", "CODE-128:20002", "CODE-128:30003"};
                if (labels.isEmpty() || !ours.contains(labels.first()))
                    continue;
                // Every product has its own file with one page, and all 36 labels on it carry the
                // same code.
                QCOMPARE(pages.size(), 1);
                QCOMPARE(labels.size(), 36);
                QCOMPARE(labels.count(labels.first()), 36);
                found << labels.first();
            }
        }
        // The sheets may arrive in either order, so they are sorted before comparing.
        found.sort();
        QCOMPARE(found, (QStringList{"CODE-128:20001", "CODE-128:20002"}));
    }
};

// Supplies main() with the QApplication that the windows need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWProductEdit)
#include "test_w_product_edit.moc"
