// The delivery-note editor shaped by its column settings: head captions and
// field states, their arrangement, the detail grid, head and line defaults,
// and the receipt edition's wording.
#include "business/delivery/w_bill_edit.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

using deliverytest::run;

namespace {

// A settings row after the seeded ones, so that it wins for its field.
QString settingsRow(int iid, const QString& flag, const QString& colName, const QString& cnName, const QString& colLen,
                    const QString& dict = QString(), const QString& dflt = QString(),
                    const QString& colType = QStringLiteral("字符"), const QString& editType = QStringLiteral("填写"),
                    const QString& format = QString())
{
    // A null QString becomes NULL while an empty one becomes the literal '', so QString() and ""
    // store different settings. Single quotes are doubled to keep the value inside its SQL
    // literal.
    auto text = [](const QString& v) {
        return v.isNull() ? QStringLiteral("NULL") : u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    // %1 stands twice, so the row's IID is also its SortID: 901 gives both IID 901 and SortID 901.
    // The closing semicolon lets callers join several rows with a plain +. ColLen goes in without
    // quotes because it is a number or NULL.
    return QStringLiteral(
               "INSERT INTO T_Bill_Col (IID, ColName, CnName, ColLen, ColType, ShowFormat, DictName, SortID, "
               "TableFlag, ColDefault, EditType) VALUES (%1, %2, %3, %4, %5, %6, %7, %1, '%8', %9, %10);")
        .arg(iid)
        .arg(text(colName), text(cnName), colLen.isEmpty() ? QStringLiteral("NULL") : colLen, text(colType),
             text(format), text(dict))
        .arg(flag, text(dflt), text(editType));
}

// TableFlag 1 marks a row for the note's head and 2 one for the lines of the detail grid. Type,
// edit type and format stay at the defaults of settingsRow.
QString headRow(int iid, const QString& colName, const QString& cnName, const QString& colLen,
                const QString& dict = QString(), const QString& dflt = QString())
{
    return settingsRow(iid, QStringLiteral("1"), colName, cnName, colLen, dict, dflt);
}

// The entries are inserted against the order of their codes, and one has an empty code. The tests
// expect 白 before 红 and no 无码, which shows that a list is sorted by code and leaves out entries
// without one.
const char* kDictionary = "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                          "('c2', '测试色', '测试色', '02', '红'), ('c1', '测试色', '测试色', '01', '白'), "
                          "('c0', '测试色', '测试色', '', '无码')";

// Positions are compared in the runtime's geometry units, not in pixels, so that the distances of
// 100 and 500 below hold whatever the screen scaling.
int y(const QWidget* w) { return rt::geometryUnits(w).y(); }

// Reads the entries in the order shown. The runtime's lists count from 1, hence the loop from 1 up
// to and including totalItems().
QStringList items(const rt::DropDownListBox* d)
{
    QStringList out;
    for (int i = 1; i <= d->totalItems(); ++i)
        out << d->text(i);
    return out;
}

} // namespace

// Each test starts with a fresh fixture database and opens its own editor. The settings are read
// while the window opens, so a test first writes its T_Bill_Col rows, then calls openEditor, and
// only then looks at controls or calls the default functions. QtTest uses one object of this class
// for all the tests, so anything kept in a member or a global must be put back in cleanup.
class TestWBillEditLayout : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;

    // Writes the dictionary and the settings before opening the window, since the captions, field
    // states and lists are built from them at that point. Without an argument the editor shows the
    // seeded settings, or whatever a test has changed in the table beforehand.
    void openEditor(const QString& settings = QString())
    {
        QVERIFY(run(QString::fromUtf8(kDictionary)));
        if (!settings.isEmpty()) {
            // Rows from settingsRow each end with a semicolon. Only the last one is cut off; those
            // between joined rows are needed to separate the statements.
            QString sql = settings;
            if (sql.endsWith(u';'))
                sql.chop(1);
            QVERIFY(run(sql));
        }
        rt::WindowRef ref = rt::open(QStringLiteral("w_bill_edit"));
        w = ref.as<w_bill_edit>();
        QVERIFY(w);
    }

    // The order number (index 0) or custom field n.
    rt::StaticText* caption(int n) const { return w->rem_captions[n]; }
    // sle_rems and ddlb_rems start with Rem1 at index 0, while rem_captions keeps the order number
    // at 0 and Rem1 at 1. The shift by one lets the tests use a single number n from 0 to 15 for
    // caption, edit and list.
    rt::SingleLineEdit* edit(int n) const { return n == 0 ? w->sle_orderno : w->sle_rems[n - 1]; }
    rt::DropDownListBox* list(int n) const { return n == 0 ? w->ddlb_orderno : w->ddlb_rems[n - 1]; }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        // Year, month and edition are globals that the editor takes over, so they are set before
        // any window opens. Edition 1 is the delivery note; the edition test replaces it before
        // calling openEditor.
        gv_year = 2017;
        gv_month = 12;
        gv_systype = QStringLiteral("1");
        // The purchase lines are inserted with IID 2 ahead of IID 1, so a test can tell "first by
        // IID" from "first inserted". IN1 and IN2 have an empty batch and IN3 has batch B1. The
        // customer's Zk is a number and Bank is NULL, which the reference defaults need for their
        // number and null cases.
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', 'GG', 'Φ20', '根', 8, 12.5);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, LinkMan, Zk, Bank) "
                    "VALUES (1, '1001', '示例五金店', 'SLWJD', '示例路1号', '0000-0000000', '王', 9.5, NULL);"
                    "INSERT INTO T_BillInDetail (IID, BillNO, ProductID, ProductName, Ph, InPrice, Rem1) VALUES "
                    "(2, 'IN2', 'P1', '钢管', '', 9, '后进'), (1, 'IN1', 'P1', '钢管', '', 8.5, '先进'),"
                    "(3, 'IN3', 'P1', '钢管', 'B1', 7, '批次')"));
    }
    // The window is closed first and its pending events are handled while the fixture is still up;
    // only then is the fixture taken down. In the other order, closing code could reach a database
    // that is already gone.
    void cleanup()
    {
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        // gridHeightClamped opens no editor. Without this reset its cleanup would work on the
        // window closed by the test before.
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
        gv_systype.clear();
    }

    // Captions "CnName:" of the fixed fields; more than four characters
    // give the text size 12; names are trimmed and matched exactly. Every
    // row has ColLen 0, which hides no fixed field.
    void fixedCaptions_data()
    {
        // Column names and types here must match the QFETCH lines of the test function exactly,
        // because QtTest looks the values up by name and checks the type at run time.
        QTest::addColumn<QString>("colName");
        QTest::addColumn<QString>("cnName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::newRow("four characters") << "CustID"
                                         << "客户代码"
                                         << "客户代码:" << -12;
        // The name is counted without its colon: 客户代码 has four characters and keeps -12, 客户的代码 has
        // five and gets 12.
        QTest::newRow("five characters") << "CustID"
                                         << "客户的代码"
                                         << "客户的代码:" << 12;
        QTest::newRow("blanks around") << "  CustID "
                                       << "  客户代码  "
                                       << "客户代码:" << -12;
        QTest::newRow("empty name") << "CustID"
                                    << ""
                                    << ":" << -12;
        QTest::newRow("lower case") << "custid"
                                    << "客户代码"
                                    << "客户编号:" << -12; // the seeded row's
    }
    void fixedCaptions()
    {
        QFETCH(QString, colName);
        QFETCH(QString, cnName);
        QFETCH(QString, caption);
        QFETCH(int, size);
        // Row 901 competes with the seeded row for CustID and wins by coming later. In the
        // lower-case case it names no field, so the seeded caption 客户编号: stays.
        openEditor(headRow(901, colName, cnName, QStringLiteral("0")));
        QCOMPARE(w->custid_t->text(), caption);
        QCOMPARE(bizcore::HeadLayout::captionSize(w->custid_t), size);
        QVERIFY(!w->custid_t->isHidden());
        QVERIFY(!w->sle_cust->isHidden());
        // The seeded store row captions the store from its own name.
        QCOMPARE(w->ck_t->text(), QStringLiteral("仓库:"));
    }

    // Without head rows every field keeps its design.
    void noHeadRows()
    {
        // The rows have to go before the window opens. The expected captions end in the full-width
        // colon of the design, whereas captions made from settings end in an ASCII one, so the two
        // cannot be confused.
        QVERIFY(run("DELETE FROM T_Bill_Col WHERE TableFlag = '1'"));
        openEditor();
        QCOMPARE(w->custid_t->text(), QStringLiteral("客户编码："));
        QCOMPARE(caption(0)->text(), QStringLiteral("自定义1："));
        for (int n = 0; n <= 15; ++n) {
            QVERIFY(!caption(n)->isHidden());
            QVERIFY(!edit(n)->isHidden());
            QVERIFY(list(n)->isHidden());
        }
    }

    // The order number and the custom fields: hidden, typed or a list.
    void switchableFields_data()
    {
        QTest::addColumn<QString>("colLen");
        QTest::addColumn<QString>("dict");
        QTest::addColumn<QString>("state"); // "hidden", "typed", "list"
        QTest::addColumn<QStringList>("entries");
        // A dictionary does not make a field visible: with ColLen 0 the field stays hidden and its
        // list is not even filled.
        QTest::newRow("ColLen 0") << "0"
                                  << "测试色"
                                  << "hidden" << QStringList();
        QTest::newRow("ColLen -1") << "-1"
                                   << ""
                                   << "hidden" << QStringList();
        // The empty text is written as NULL, which must hide the field just as 0 and negative
        // lengths do.
        QTest::newRow("no ColLen") << ""
                                   << ""
                                   << "hidden" << QStringList();
        QTest::newRow("ColLen 1, typed") << "1"
                                         << ""
                                         << "typed" << QStringList();
        QTest::newRow("dictionary") << "20"
                                    << "测试色"
                                    << "list" << QStringList{"白", "红"};
        // Naming a dictionary is enough to turn the field into a list, even if it has no entries.
        // The field does not fall back to the edit.
        QTest::newRow("empty dictionary") << "20"
                                          << "没有这个"
                                          << "list" << QStringList();
    }
    void switchableFields()
    {
        QFETCH(QString, colLen);
        QFETCH(QString, dict);
        QFETCH(QString, state);
        QFETCH(QStringList, entries);
        openEditor(headRow(901, "OrderNO", "订单", colLen, dict) + headRow(902, "Rem3", "颜色的名称", colLen, dict));
        // The order number and Rem3 get the same settings, to show that they switch alike. Their
        // captions differ in length, four and five characters, so both text sizes are covered.
        for (int n : {0, 3}) {
            const QString name = n == 0 ? QStringLiteral("订单:") : QStringLiteral("颜色的名称:");
            // A shown field has its caption and exactly one of edit and list visible; a hidden
            // field has none of the three.
            QCOMPARE(caption(n)->isHidden(), state == u"hidden");
            QCOMPARE(edit(n)->isHidden(), state != u"typed");
            QCOMPARE(list(n)->isHidden(), state != u"list");
            QCOMPARE(items(list(n)), entries);
            if (state == u"hidden" && n > 0) {
                // A custom field keeps its caption; the order number takes its name all the same.
                QVERIFY(caption(n)->text() != name);
            } else {
                QCOMPARE(caption(n)->text(), name);
                QCOMPARE(bizcore::HeadLayout::captionSize(caption(n)), n == 0 ? -12 : 12);
            }
            // A filled list opens with its first entry selected, here 白. For an empty list
            // value(0) gives an empty string, so the field must show nothing.
            if (state == u"list")
                QCOMPARE(list(n)->text(), entries.value(0));
        }
        // Fields that no added row names: as the seed has them (hidden).
        QVERIFY(bizcore::HeadLayout::isHidden(*w->head.field(QStringLiteral("Rem5"))));
    }

    // Two fields on one dictionary each get its entries; two rows of one
    // field add theirs up.
    void listsOfOneDictionary()
    {
        // The entries of the second Rem2 row are appended without removing duplicates, while Rem1,
        // which has one row, is not affected by the others using its dictionary.
        openEditor(headRow(901, "Rem1", "甲", "10", "测试色") + headRow(902, "Rem2", "乙", "10", "测试色")
                   + headRow(903, "Rem2", "乙", "10", "测试色"));
        QCOMPARE(items(list(1)), (QStringList{"白", "红"}));
        QCOMPARE(items(list(2)), (QStringList{"白", "红", "白", "红"}));
    }

    // Every list on its edit; the remark on the row of the first hidden of
    // the order number, Rem4, Rem8, Rem12, or below Rem12; the grid below it.
    void arrangement_data()
    {
        QTest::addColumn<QStringList>("shown");  // fields shown (typed), the rest hidden
        QTest::addColumn<QStringList>("listed"); // fields shown as lists
        QTest::addColumn<int>("row");            // the field whose row the remark takes; -1 below Rem12
        QTest::newRow("all four shown") << QStringList{"OrderNO", "Rem4", "Rem8", "Rem12"} << QStringList() << -1;
        QTest::newRow("order number hidden") << QStringList{"Rem4", "Rem8", "Rem12"} << QStringList() << 0;
        // Two fields are hidden here and the first in the tested order decides: Rem8 comes before
        // Rem12, so the remark goes to row 8.
        QTest::newRow("Rem8 and Rem12 hidden") << QStringList{"OrderNO", "Rem4"} << QStringList() << 8;
        QTest::newRow("Rem12 hidden") << QStringList{"OrderNO", "Rem4", "Rem8"} << QStringList() << 12;
        QTest::newRow("a list counts as shown") << QStringList{"OrderNO", "Rem8", "Rem12"} << QStringList{"Rem4"} << -1;
    }
    void arrangement()
    {
        QFETCH(QStringList, shown);
        QFETCH(QStringList, listed);
        QFETCH(int, row);
        QString sql;
        int iid = 901;
        // A row is written for each of the four fields, including the hidden ones, so the result
        // does not depend on how the seed sets them. Length 10 shows a field and 0 hides it; the
        // dictionary is given only to those listed.
        for (const QString f : {"OrderNO", "Rem4", "Rem8", "Rem12"})
            sql += headRow(iid++, f, QStringLiteral("项"), shown.contains(f) || listed.contains(f) ? "10" : "0",
                           listed.contains(f) ? QStringLiteral("测试色") : QString());
        openEditor(sql);
        // The positions must agree for hidden controls too, since either one of the pair may be
        // the one shown.
        for (int n = 0; n <= 15; ++n)
            QCOMPARE(rt::geometryUnits(list(n)).topLeft(), rt::geometryUnits(edit(n)).topLeft());
        // The remark moves only vertically; its two x positions are the same whichever row it
        // takes.
        QCOMPARE(rt::geometryUnits(w->rem_t).x(), 9);
        QCOMPARE(rt::geometryUnits(w->sle_rem).x(), 411);
        // With no free row the remark gets a new one, 100 units below Rem12. Otherwise it takes
        // over the caption and edit positions of the hidden field.
        if (row < 0) {
            QCOMPARE(y(w->rem_t), y(caption(12)) + 100);
            QCOMPARE(y(w->sle_rem), y(edit(12)) + 100);
        } else {
            QCOMPARE(y(w->rem_t), y(caption(row)));
            QCOMPARE(y(w->sle_rem), y(edit(row)));
        }
        // The grid follows the remark at 100 units and ends 500 units above the bottom of the
        // designed window. A remark that moves up therefore makes the grid taller by the same
        // amount.
        const QRect grid = rt::geometryUnits(w->dw_det);
        QCOMPARE(grid.y(), y(w->sle_rem) + 100);
        QCOMPARE(grid.height(), w_bill_edit::kDesignedHeight - grid.y() - 500);
        QCOMPARE(grid.x(), 18);
    }

    // The grid's height never goes below 0.
    void gridHeightClamped()
    {
        // Calls the layout class directly, because the real window is too tall for its grid to run
        // out of room. The field has no list, so a null list pointer must be accepted.
        bizcore::HeadLayout head;
        rt::StaticText caption;
        rt::SingleLineEdit edit;
        QWidget grid;
        rt::setGeometryUnits(&grid, 0, 0, 100, 100);
        rt::setGeometryUnits(&edit, 0, 900, 100, 84);
        bizcore::HeadArrangement a;
        a.testedFields = {QStringLiteral("Rem12")};
        a.remarkCaption = &caption;
        a.remarkEdit = &edit;
        a.grid = &grid;
        // The edit stands at 900 in a window of 1000. Even if the remark shares that row, the grid
        // starts at 1000 and 1000 - 1000 - 500 gives -500, which has to come out as 0.
        a.windowHeight = 1000;
        head.setFields({bizcore::HeadField{QStringLiteral("Rem12"), bizcore::HeadField::Kind::Switchable, &caption,
                                           &edit, nullptr, true}});
        head.arrange(a);
        QCOMPARE(rt::geometryUnits(&grid).height(), 0);
    }

    // The detail grid from the line rows, read back through describe.
    void detailGrid()
    {
        // Changes the seeded row instead of adding one, so the hidden state of the Rem column
        // comes from the seed's own row. It must run before the editor opens.
        QVERIFY(run("UPDATE T_Bill_Col SET ColLen = 0 WHERE TableFlag = '2' AND ColName = 'Rem'"));
        // The four rows cover a plain column, a filled dictionary, a hidden column with a
        // dictionary and mask, and a dictionary without entries. Rem2 shows that a mask is set
        // even when ColLen 0 hides the column.
        openEditor(settingsRow(901, "2", "ProductName", "品名", "520")
                   + settingsRow(902, "2", "Rem1", "颜色", "300", "测试色", QString(), "字符", "选择")
                   + settingsRow(903, "2", "Rem2", "只一个", "0", "测试色", QString(), "字符", "选择", "!!!")
                   + settingsRow(904, "2", "Rem3", "空表", "200", "没有这个", QString(), "字符", "选择"));
        rt::DataStore& det = w->dw_det->dataStore();
        struct Case {
            const char* request;
            const char* expected;
        };
        // Settings name columns in mixed case, but the grid is asked in lower case. In Values each
        // entry is the shown text, a tab and the stored text, with a slash between entries; both
        // halves are the dictionary name.
        const Case cases[] = {
            {"productname.Visible", "1"},
            {"productname_t.Text", "品名"},
            {"productname.Width", "520"},
            {"rem1.Visible", "1"},
            {"rem1.Values", "白\t白/红\t红"},
            {"rem2.Visible", "0"},
            {"rem2.EditMask.Mask", "!!!"},
            {"rem3.Visible", "1"},
            {"rem.Visible", "0"},
            // A figure shows as it is typed, its total as its lines.
            {"amount.EditMask.Mask", "##,##0.##"},
            {"amount.Format", "##,##0.##"},
            {"price.Format", "##,##0.00"},
            {"s_amount.Format", "##,##0.##;-##,##0.##; "},
        };
        for (const Case& c : cases)
            QCOMPARE(det.describe(QString::fromLatin1(c.request)), QString::fromUtf8(c.expected));
        // A column without entries may be reported either as an empty string or as the question
        // mark that describe gives for an unset property.
        QVERIFY(det.describe(QStringLiteral("rem3.Values")).isEmpty()
                || det.describe(QStringLiteral("rem3.Values")) == u"?");
    }

    // The head defaults: keywords, customer references when ColLen is
    // above 0, the text itself otherwise, into the edits only.
    void headDefaults_data()
    {
        QTest::addColumn<QString>("colName");
        QTest::addColumn<QString>("colLen");
        QTest::addColumn<QString>("dflt");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("expected"); // the edit had "旧" before
        // Keywords are trimmed, ignore case and work with ColLen 0 as well. The expected date and
        // time are constants, so the clock the editor reads has to stand at 2017-12-08 10:00:00.
        QTest::newRow("today any case") << "Rem3"
                                        << "0"
                                        << "  ToDay " << false << "2017-12-08";
        QTest::newRow("time") << "OrderNO"
                              << "10"
                              << "time" << false << "10:00:00";
        // Only the whole word is a keyword. With one more character the text counts as a literal
        // and is written as it stands.
        QTest::newRow("time and more") << "OrderNO"
                                       << "10"
                                       << "time:" << false << "time:";
        QTest::newRow("text reference") << "Rem1"
                                        << "20"
                                        << "[Address]" << true << "示例路1号";
        // At ColLen 0 the brackets have no meaning and the reference itself is written into the
        // edit, even though a customer is known.
        QTest::newRow("reference, ColLen 0") << "Rem1"
                                             << "0"
                                             << "[Address]" << true << "[Address]";
        QTest::newRow("number reference") << "Rem2"
                                          << "20"
                                          << "<Zk>" << true << "9.5";
        QTest::newRow("any closing character") << "Rem2"
                                               << "20"
                                               << "[LinkMan)" << true << "王";
        QTest::newRow("missing bracket") << "Rem1"
                                         << "20"
                                         << "[Address" << true << "旧";
        QTest::newRow("nothing between") << "Rem1"
                                         << "20"
                                         << "[]" << true << "旧";
        // Square brackets read text columns and angle brackets read number columns. Asking for the
        // number Zk in the text form finds nothing, so the edit is left alone.
        QTest::newRow("text form, number column") << "Rem1"
                                                  << "20"
                                                  << "[Zk]" << true << "旧";
        // A column that exists but is NULL clears the edit, unlike a reference that cannot be
        // resolved, which leaves the old text.
        QTest::newRow("null column empties") << "Rem1"
                                             << "20"
                                             << "[Bank]" << true << "";
        QTest::newRow("no customer") << "Rem1"
                                     << "20"
                                     << "[Address]" << false << "旧";
        QTest::newRow("empty default") << "Rem1"
                                       << "20"
                                       << "   " << true << "旧";
        QTest::newRow("remark") << "Rem"
                                << "10"
                                << "上午送到" << false << "上午送到";
        QTest::newRow("lower-case name") << "rem1"
                                         << "20"
                                         << "文字" << false << "旧";
        QTest::newRow("literal") << "Rem15"
                                 << ""
                                 << "文字" << false << "文字";
    }
    void headDefaults()
    {
        QFETCH(QString, colName);
        QFETCH(QString, colLen);
        QFETCH(QString, dflt);
        QFETCH(bool, customer);
        QFETCH(QString, expected);
        openEditor(headRow(901, colName, QStringLiteral("项"), colLen, QString(), dflt));
        // Fields are looked up by exact name. For the settings row named rem1 the test has to
        // watch the real field Rem1, to prove that the row did not reach it.
        const QString target = colName.toLower() == u"rem1" ? QStringLiteral("Rem1") : colName;
        const bizcore::HeadField* f = w->head.field(target);
        QVERIFY(f && f->edit);
        // The marker is set after opening, so only the call below is measured. It also separates
        // "not written", which leaves 旧, from "written empty".
        f->edit->setText(QStringLiteral("旧"));
        w->sle_cust->setText(customer ? QStringLiteral("1001") : QString());
        QCOMPARE(w->fu_setdefault(), 1);
        QCOMPARE(f->edit->text(), expected);
        // The customer list is left on the note's customer.
        QCOMPARE(w->dw_cust->rowCount(), customer ? 1 : 0);
    }

    // A field shown as a list shows no default.
    void listFieldTakesNoDefault()
    {
        // Rem4 has both a dictionary and a default. The list must keep its first entry 白 and not
        // take 文字; in the zero-based array Rem4 is index 3.
        openEditor(headRow(901, "Rem4", "颜色", "10", "测试色", "文字"));
        w->sle_cust->setText(QString());
        w->fu_setdefault();
        QCOMPARE(w->ddlb_rems[3]->text(), QStringLiteral("白"));
    }

    // The line defaults of a line that received a product.
    void lineDefaults_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("colType");
        QTest::addColumn<QString>("dflt");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expected"); // the cell as text; it held "旧" / 1 before
        // An empty batch matches the two purchase lines without one, IN1 and IN2. The one with the
        // lower IID supplies the value, so 先进 is expected although 后进 was inserted earlier.
        QTest::newRow("first purchase line") << "Rem1"
                                             << "字符"
                                             << "  f_getin(rem1) "
                                             << ""
                                             << "先进";
        QTest::newRow("purchase line number") << "InPrice"
                                              << "数字"
                                              << "f_getin(inprice)"
                                              << ""
                                              << "8.5";
        // Batch B1 matches only the third purchase line. A batch that no line has, as in the next
        // case, leaves the cell unchanged.
        QTest::newRow("purchase line of the batch") << "Rem1"
                                                    << "字符"
                                                    << "f_getin(rem1)"
                                                    << "B1"
                                                    << "批次";
        QTest::newRow("no purchase line") << "Rem1"
                                          << "字符"
                                          << "f_getin(rem1)"
                                          << "B9"
                                          << "旧";
        QTest::newRow("product") << "Rem2"
                                 << "字符"
                                 << "f_getcp(gg)"
                                 << ""
                                 << "Φ20";
        QTest::newRow("no such product column") << "Rem2"
                                                << "字符"
                                                << "f_getcp(nosuch)"
                                                << ""
                                                << "旧";
        QTest::newRow("customer text") << "Rem3"
                                       << "字符"
                                       << "[Address]"
                                       << ""
                                       << "示例路1号";
        // The number from the customer is converted to the type of the target column: text for
        // Rem4 here, a decimal for Rem11 in the next case.
        QTest::newRow("customer number as text") << "Rem4"
                                                 << "字符"
                                                 << "<Zk>"
                                                 << ""
                                                 << "9.5";
        QTest::newRow("customer number") << "Rem11"
                                         << "数字"
                                         << "<Zk>"
                                         << ""
                                         << "9.5";
        QTest::newRow("literal number") << "Rem11"
                                        << "数字"
                                        << "12.5"
                                        << ""
                                        << "12.5";
        QTest::newRow("literal text") << "Rem5"
                                      << "字符"
                                      << "12.5"
                                      << ""
                                      << "12.5";
        // A date literal is stored as a date with time, so the cell reads back with midnight
        // added.
        QTest::newRow("literal date") << "NDate"
                                      << "日期"
                                      << "2017-12-01"
                                      << ""
                                      << "2017-12-01 00:00:00";
        QTest::newRow("blank default") << "Rem6"
                                       << "字符"
                                       << "   "
                                       << ""
                                       << "旧";
    }
    void lineDefaults()
    {
        QFETCH(QString, column);
        QFETCH(QString, colType);
        QFETCH(QString, dflt);
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        // ColLen is left NULL in all these cases, so a line default applies without a length,
        // unlike a customer reference in the head.
        openEditor(settingsRow(901, "2", column, "项", "", QString(), dflt, colType));
        w->sle_cust->setText(QStringLiteral("1001"));
        rt::DataStore& det = w->dw_det->dataStore();
        const int row = det.rowCount() > 0 ? 1 : det.insertRow(0);
        // fu_set_det_default takes no row number and fills the grid's current row, so the row
        // under test must be made current first.
        det.setRow(row);
        const bool number = colType == u"数字";
        const bool date = colType == u"日期";
        // Number columns start at 1 because they cannot hold the text marker. The date cell gets
        // no marker, as its only case expects a new value.
        if (!date)
            det.setItem(row, column.toLower(), number ? rt::Value(rt::Decimal(1)) : rt::Value(QStringLiteral("旧")));
        QCOMPARE(w->fu_set_det_default(QStringLiteral("P1"), batch), 1);
        const QString cell = stocktest::cell(det.getItem(row, column.toLower()));
        // For a number column an expected 旧 is read as "still 1", so the table can use one word
        // for an unchanged cell.
        QCOMPARE(cell, expected == u"旧" && number ? QStringLiteral("1") : expected);
    }

    void lineDefaultsWithoutLine()
    {
        openEditor(settingsRow(901, "2", "Rem1", "项", "", QString(), "f_getin(rem1)"));
        // Opening may leave a line in the grid, so it is emptied here. The call must then answer 0
        // before it reads any purchase line, which the empty dw_billin shows.
        w->dw_det->dataStore().reset();
        QCOMPARE(w->fu_set_det_default(QStringLiteral("P1"), QString()), 0);
        QCOMPARE(w->dw_billin->rowCount(), 0);
    }

    // fu_getin answers 1 and does nothing else: unlike the purchase-line
    // default of the same name it reads no purchase line and writes no cell.
    void getinAnswersOneAndDoesNothing()
    {
        openEditor(settingsRow(901, "2", "Rem1", "项", "", QString(), "f_getin(rem1)"));
        w->sle_cust->setText(QStringLiteral("1001"));
        rt::DataStore& det = w->dw_det->dataStore();
        const int row = det.rowCount() > 0 ? 1 : det.insertRow(0);
        det.setRow(row);
        det.setItem(row, "rem1", rt::Value(QStringLiteral("旧")));
        // The counts are taken after the marker is written, since that setItem can itself mark the
        // row as modified.
        const int lines = det.rowCount();
        const int modified = det.modifiedCount();
        QCOMPARE(w->fu_getin(QStringLiteral("P1")), 1);
        QCOMPARE(det.getItemString(row, "rem1"), QStringLiteral("旧"));
        QCOMPARE(det.rowCount(), lines);
        QCOMPARE(det.modifiedCount(), modified);
        QCOMPARE(w->dw_billin->rowCount(), 0);
        // An empty product gets the same answer, and no message may have been shown for either
        // call.
        QCOMPARE(w->fu_getin(QString()), 1);
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    // The receipt edition: a charge editor with the received amount and
    // this note's arrears alone; other editions unchanged.
    void edition_data()
    {
        QTest::addColumn<QString>("systype");
        QTest::addColumn<bool>("charges");
        QTest::newRow("receipts") << "3" << true;
        QTest::newRow("delivery notes") << "1" << false;
        QTest::newRow("stock") << "2" << false;
        // The edition is compared as exact text: neither surrounding blanks nor a leading zero is
        // accepted as 3.
        QTest::newRow("blanks around") << " 3 " << false;
        QTest::newRow("leading zero") << "03" << false;
        QTest::newRow("empty") << "" << false;
    }
    void edition()
    {
        QFETCH(QString, systype);
        QFETCH(bool, charges);
        gv_systype = systype;
        openEditor();
        QCOMPARE(w->title(), charges ? QStringLiteral("收费管理") : QStringLiteral("开单管理"));
        // These amounts, rates and the message text are hidden in the receipt edition and shown in
        // the others, so one comparison with the flag covers both directions.
        const QList<QWidget*> hidden{w->st_ysje, w->em_billmoney, w->st_yhje, w->em_zk,   w->st_zk,
                                     w->em_yhje, w->st_yf,        w->em_yf,   w->st_qqhk, w->em_qqhk,
                                     w->st_lqhk, w->em_lqhk,      w->st_msg};
        for (QWidget* c : hidden)
            QCOMPARE(c->isHidden(), charges);
        for (QWidget* c : std::initializer_list<QWidget*>{w->st_ssje, w->em_ssje, w->st_bcqk, w->em_qkje})
            QVERIFY(!c->isHidden());
        // Opening has already applied the edition. A second call must not switch anything back or
        // alter the title.
        QCOMPARE(w->fu_setsys(), 1); // again: the same
        QCOMPARE(w->title(), charges ? QStringLiteral("收费管理") : QStringLiteral("开单管理"));
    }
};

// QTEST_MAIN supplies main() with the QApplication that widgets need. The class with Q_OBJECT is
// defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestWBillEditLayout)
#include "test_w_bill_edit_layout.moc"
