/*
 * Checks that rt::ControlSet turns a table of ControlRow entries into the right widgets, and that
 * it refuses faulty tables. Most checks build a Form, a window whose set is made from the rows it
 * is given, then look controls up by name and compare class, geometry, font, colours and flags
 * with the row. The small w_ windows fail on purpose while being constructed, and faultOf turns
 * the exception into its message. The layout named by the data window row has to be registered
 * before a form with that row is built, which initTestCase does.
 */
#include "runtime/core/error.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/treeview.h"
#include "runtime/ui/webbrowser.h"
#include "runtime/ui/window.h"

#include <QtTest>

namespace {

using namespace rt::ctl;

// A layout with one char(10) column, registered as d_table_rows so that the row dw_list has
// something to name.
const char* const kLayout = R"(release 1;
rizazarori(units=0 processing=1)
detail(height=64)
table(column=(type=char(10) name=code dbname="code"))
)";

// Every kind once, in the order a window would list them.
const rt::ControlRow kEveryKind[] = {
    {Text, "st_1", "客户编码：", 5, 256, 407, 80, 0, AlignRight},
    {Edit, "sle_cust", "A01", 411, 256, 471, 84, 0, SelectOnFocus},
    {MultiEdit, "mle_rem", "备注", 10, 400, 900, 200},
    {Masked, "em_money", "########0.00", 10, 620, 400, 84, 0, AllowNegative},
    {Spin, "em_top", "##0.0", 10, 720, 300, 84},
    {DropDown, "ddlb_ck", "", 500, 620, 590, 300, 0, Sorted},
    {PictureDropDown, "ddplb_kind", "", 500, 720, 590, 300},
    {List, "lb_files", "", 1200, 620, 500, 300},
    {Button, "cb_ok", "确定(&O)", 1200, 256, 343, 112, 0, 0, 12},
    {PictureButton, "pb_search", "Preview!", 887, 252, 110, 96},
    {Check, "cbx_1", "含税", 10, 1000, 300, 72, 0, Checked},
    {Radio, "rb_1", "横向(&L)", 400, 1000, 300, 72},
    {Group, "gb_1", "预览", 1800, 10, 558, 628},
    {Tab, "tab_1", "", 10, 1100, 1000, 600},
    {Page, "tabpage_1", "页面"},
    {Page, "tabpage_2", "页边距"},
    {Tree, "tv_1", "", 1100, 1100, 500, 600},
    {Picture, "p_1", "", 1700, 1100, 100, 100},
    {Grid, "dw_list", "d_table_rows", 10, 1800, 2000, 400, 0, EnterNextColumn},
    {Date, "dp_date", "", 2100, 256, 581, 100},
    {Progress, "hpb_1", "", 2100, 400, 581, 60},
    {Line, "ln_1", "", 2100, 500, 581, 24},
    {Browser, "ole_web", "", 2100, 1100, 581, 200},
    {Plain, "p_band", "", 2100, 600, 581, 200, 0, 0, 0, nullptr, 400, -1, 255},
    {Text, "st_title", "标题", 2100, 900, 581, 100, 0, AlignCenter, 16, "黑体", 700, 16711680},
    {Text, "st_add", "新增", 2100, 1000, 200, 76, 0, LinkLook},
};

struct Form : rt::MainWindow {
    Q_OBJECT
public:
    // The MainWindow base is complete before the member set is initialised, so client() can
    // already be called here. The span refers to the caller's rows without copying them; the tests
    // with local rows declare them before the form, so the rows outlive it.
    explicit Form(std::span<const rt::ControlRow> rows, const rt::ControlStyle& style = {})
        : set(this, client(), rows, style)
    {
    }
    rt::ControlSet set;
};

// A window that takes a control under a name its table spells otherwise.
class w_misspelt : public rt::MainWindow {
    Q_OBJECT
public:
    // The constructor is meant to throw: the row is named sle_name and bind asks for sle_nmae. In
    // a constructor's body the object already has its own class, so its meta-object answers
    // w_misspelt, the name the test looks for in the message.
    w_misspelt()
    {
        static const rt::ControlRow rows[] = {{Edit, "sle_name", "", 0, 0, 400, 84}};
        rt::ControlSet(this, client(), rows).bind("sle_nmae", sle_name);
    }
    rt::SingleLineEdit* sle_name = nullptr;
};

// One that takes an edit as a masked edit.
class w_wrongkind : public rt::MainWindow {
    Q_OBJECT
public:
    w_wrongkind()
    {
        // The name is found this time, so the fault can only come from the type: an Edit row makes
        // a SingleLineEdit, which is no MaskedEdit.
        static const rt::ControlRow rows[] = {{Edit, "em_money", "", 0, 0, 400, 84}};
        rt::ControlSet(this, client(), rows).bind("em_money", em_money);
    }
    rt::MaskedEdit* em_money = nullptr;
};

// One whose table names a control twice.
class w_twice : public rt::MainWindow {
    Q_OBJECT
public:
    w_twice()
    {
        // The kinds differ, so the name alone makes these rows clash. No bind follows, which means
        // that building the set must already throw.
        static const rt::ControlRow rows[] = {{Edit, "sle_1", "", 0, 0, 400, 84}, {Text, "sle_1", "", 0, 0, 9, 9}};
        rt::ControlSet(this, client(), rows);
    }
};

// Builds a W and returns the message of the RuntimeError its constructor throws, or an empty
// string if it throws none. Exceptions of other types pass through to the caller.
template <class W> QString faultOf()
{
    try {
        W w;
    } catch (const rt::RuntimeError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestControlTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the first test, and a failure here keeps the tests from running.
    void initTestCase()
    {
        QVERIFY(rt::LayoutRegistry::instance().registerLayout("d_table_rows", QString::fromUtf8(kLayout)));
    }

    // The expected class and content for the names in kEveryKind, with "" where the row gives no
    // content. The two pages are left out because they belong to the tab and not to the client
    // area, which the test demands as parent; rowsSetWhatTheirFlagsSay checks them instead.
    void everyKindIsMadeNamedAndPlaced_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("shows"); // the text, mask, picture or layout it was given
        QTest::newRow("static text") << "st_1"
                                     << "rt::StaticText"
                                     << "客户编码：";
        QTest::newRow("edit") << "sle_cust"
                              << "rt::SingleLineEdit"
                              << "A01";
        QTest::newRow("multi-line edit") << "mle_rem"
                                         << "rt::MultiLineEdit"
                                         << "备注";
        QTest::newRow("masked edit") << "em_money"
                                     << "rt::MaskedEdit"
                                     << "########0.00";
        QTest::newRow("spin edit") << "em_top"
                                   << "rt::MaskedSpinEdit"
                                   << "##0.0";
        QTest::newRow("drop-down") << "ddlb_ck"
                                   << "rt::DropDownListBox"
                                   << "";
        QTest::newRow("picture drop-down") << "ddplb_kind"
                                           << "rt::DropDownPictureListBox"
                                           << "";
        QTest::newRow("list box") << "lb_files"
                                  << "rt::ListBox"
                                  << "";
        QTest::newRow("button") << "cb_ok"
                                << "rt::CommandButton"
                                << "确定(&O)";
        QTest::newRow("picture button") << "pb_search"
                                        << "rt::PictureButton"
                                        << "Preview!";
        QTest::newRow("check box") << "cbx_1"
                                   << "rt::CheckBox"
                                   << "含税";
        QTest::newRow("radio button") << "rb_1"
                                      << "rt::RadioButton"
                                      << "横向(&L)";
        QTest::newRow("group box") << "gb_1"
                                   << "rt::GroupBox"
                                   << "预览";
        QTest::newRow("tab control") << "tab_1"
                                     << "rt::TabControl"
                                     << "";
        QTest::newRow("tree view") << "tv_1"
                                   << "rt::TreeView"
                                   << "";
        // A Picture row makes a StaticText too, so the test has to tell it from a text by its
        // name.
        QTest::newRow("picture") << "p_1"
                                 << "rt::StaticText"
                                 << "";
        QTest::newRow("data window") << "dw_list"
                                     << "rt::DataWindow"
                                     << "d_table_rows";
        QTest::newRow("date picker") << "dp_date"
                                     << "rt::DatePicker"
                                     << "";
        QTest::newRow("progress bar") << "hpb_1"
                                      << "rt::ProgressBar"
                                      << "";
        QTest::newRow("line") << "ln_1"
                              << "QFrame"
                              << "";
        QTest::newRow("browser") << "ole_web"
                                 << "rt::WebBrowser"
                                 << "";
        QTest::newRow("plain") << "p_band"
                               << "QWidget"
                               << "";
    }
    void everyKindIsMadeNamedAndPlaced()
    {
        QFETCH(QString, name);
        QFETCH(QString, cls);
        QFETCH(QString, shows);
        Form f(kEveryKind);
        // The row supplies the expected position. Each name in the data function must also occur
        // in kEveryKind, because the result is dereferenced without a test for the end.
        const auto row = std::find_if(std::begin(kEveryKind), std::end(kEveryKind),
                                      [&](const rt::ControlRow& r) { return name == QLatin1String(r.name); });
        QWidget* w = f.set.control(row->name);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->parentWidget(), f.client());
        // Converting the row's units on a second widget avoids fixed pixel numbers, which would
        // tie the test to one scale.
        QWidget probe; // where the runtime puts a control of those units
        rt::setGeometryUnits(&probe, row->x, row->y, row->width, row->height);
        QCOMPARE(w->geometry(), probe.geometry());

        // Narrow classes are tried before wide ones. A MaskedEdit is also a QLineEdit, so with the
        // order reversed em_money would give its text instead of its mask "########0.00". A
        // control that fits no branch leaves the string empty, which matches the "" in its data
        // row.
        QString given;
        if (auto* t = qobject_cast<QLabel*>(w))
            given = t->text();
        else if (auto* m = qobject_cast<rt::MaskedEdit*>(w))
            given = m->mask();
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            given = e->text();
        else if (auto* s = qobject_cast<rt::MaskedSpinEdit*>(w))
            given = s->mask();
        else if (auto* m = qobject_cast<rt::MultiLineEdit*>(w))
            given = m->text();
        else if (auto* p = qobject_cast<rt::PictureButton*>(w))
            given = p->pictureName();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            given = b->text();
        else if (auto* g = qobject_cast<rt::GroupBox*>(w))
            given = g->text();
        else if (auto* d = qobject_cast<rt::DataWindow*>(w))
            given = d->dataObject();
        QCOMPARE(given, shows);

        // Picks the controls whose font is checked. The picture p_1 is excluded by name, since its
        // class is the same StaticText as that of a real text.
        const bool textual = !qobject_cast<rt::PictureButton*>(w) && !qobject_cast<rt::DataWindow*>(w) && name != "p_1"
            && cls != "QFrame" && cls != "QWidget" && cls != "rt::ProgressBar" && cls != "rt::WebBrowser";
        if (textual) {
            // The family is compared with what runtimeFont yields for the face, not with the
            // face's name, so the check also holds if the two differ.
            QCOMPARE(w->font().family(), rt::runtimeFont(QStringLiteral("宋体"), -9).family());
            // Only cb_ok gives a size of its own among the rows checked here, 12 points; the
            // others leave it at 0 and get the default of 9.
            QCOMPARE(w->font().pointSizeF(), name == "cb_ok" ? 12.0 : 9.0);
        }
        if (auto* b = qobject_cast<QPushButton*>(w))
            QVERIFY(!b->autoDefault()); // Enter presses no button by itself
    }

    void rowsSetWhatTheirFlagsSay()
    {
        Form f(kEveryKind);
        auto* st = qobject_cast<rt::StaticText*>(f.set.control("st_1"));
        // The mask drops the vertical bits, which would otherwise make the comparison fail.
        QCOMPARE(st->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        auto* sle = qobject_cast<rt::SingleLineEdit*>(f.set.control("sle_cust"));
        QVERIFY(sle->selectOnFocus());
        QVERIFY(qobject_cast<rt::MaskedEdit*>(f.set.control("em_money"))->allowNegative());
        QVERIFY(qobject_cast<rt::DropDownListBox*>(f.set.control("ddlb_ck"))->sorted());
        QVERIFY(qobject_cast<rt::CheckBox*>(f.set.control("cbx_1"))->checked());
        // The row rb_1 lacks the Checked flag, so this shows that the state comes from the flag
        // and not from the kind.
        QVERIFY(!qobject_cast<rt::RadioButton*>(f.set.control("rb_1"))->checked());
        auto* dw = qobject_cast<rt::DataWindow*>(f.set.control("dw_list"));
        QCOMPARE(dw->enterAction(), rt::DataWindow::EnterAction::NextColumn);

        // Pages go to the tab above them, in order, with their captions.
        auto* tab = qobject_cast<rt::TabControl*>(f.set.control("tab_1"));
        // Pages are counted from 1: page(1) is the first Page row after tab_1, and pageCaption(2)
        // is the text of the second.
        QCOMPARE(tab->totalPages(), 2);
        QCOMPARE(tab->page(1), f.set.control("tabpage_1"));
        QCOMPARE(tab->pageCaption(2), QString("页边距"));

        // Face, points, weight and colours of a row of its own.
        auto* title = qobject_cast<QLabel*>(f.set.control("st_title"));
        QCOMPARE(title->font().family(), rt::runtimeFont(QStringLiteral("黑体"), -16).family());
        QCOMPARE(title->font().pointSizeF(), 16.0);
        // The row's weight of 700 is the value of QFont::Bold.
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // Colours in a row are numbers with red in the lowest byte and blue in the third. 16711680
        // is 255 * 65536, so it is pure blue, while the 255 of p_band below is pure red.
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(f.set.control("p_band")->palette().color(QPalette::Window), QColor(255, 0, 0));
        // The row st_add gives neither a colour nor an underline; LinkLook alone brings both.
        QVERIFY(qobject_cast<rt::StaticText*>(f.set.control("st_add"))->linkLook());
        QVERIFY(f.set.control("st_add")->font().underline());
        QCOMPARE(f.set.control("st_add")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(!qobject_cast<rt::StaticText*>(f.set.control("st_1"))->linkLook());
    }

    // A row that gives no face or size takes them from the style passed to the set. So sle_cust
    // becomes Arial at 12 points, while st_title, which asks for 16, is not changed.
    void theSetsStyleIsEveryRowsDefault()
    {
        Form f(kEveryKind, rt::ControlStyle{"Arial", 12});
        QCOMPARE(f.set.control("sle_cust")->font().family(), rt::runtimeFont(QStringLiteral("Arial"), -12).family());
        QCOMPARE(f.set.control("sle_cust")->font().pointSizeF(), 12.0);
        QCOMPARE(f.set.control("st_title")->font().pointSizeF(), 16.0); // its own stays
    }

    void hiddenAndDisplayOnly_data()
    {
        // The flags are applied to three kinds of edit at once. Hidden, read-only and enabled are
        // independent of each other: display-only leaves a control enabled, and disabled does not
        // make it read-only.
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << 0u << true << false << true;
        QTest::newRow("hidden") << unsigned(Hidden) << false << false << true;
        QTest::newRow("display-only") << unsigned(DisplayOnly) << true << true << true;
        QTest::newRow("hidden and display-only") << unsigned(Hidden | DisplayOnly) << false << true << true;
        QTest::newRow("disabled") << unsigned(Disabled) << true << false << false;
    }
    void hiddenAndDisplayOnly()
    {
        QFETCH(unsigned, flags);
        QFETCH(bool, visible);
        QFETCH(bool, readOnly);
        QFETCH(bool, enabled);
        const rt::ControlRow rows[] = {
            {Edit, "sle_1", "", 0, 0, 400, 84, 0, flags},
            {Masked, "em_1", "##0.00", 0, 100, 400, 84, 0, flags},
            {MultiEdit, "mle_1", "", 0, 200, 400, 184, 0, flags},
        };
        Form f(rows);
        // isVisible is true only when the parents are shown as well, so without this the rows
        // expecting a visible control would fail.
        f.show();
        for (QWidget* w : f.set.controls()) {
            QCOMPARE(w->isVisible(), visible);
            QCOMPARE(w->isEnabled(), enabled);
            // The single-line and masked edits are QLineEdits and the multi-line one is a
            // QPlainTextEdit. A row of a kind that is neither would make the second cast null.
            const bool ro = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w)->isReadOnly()
                                                        : qobject_cast<QPlainTextEdit*>(w)->isReadOnly();
            QCOMPARE(ro, readOnly);
        }
    }

    // Tab follows the table's tab values, not its row order, and passes over
    // hidden controls and those that take the focus only by a click.
    void tabFollowsTheTabOrder_data()
    {
        // Position i in tabs and flags belongs to row i of the test's table: sle_a, sle_b, cb_c,
        // ddlb_d. The first name in visited is where the focus starts, and its repetition at the
        // end shows that the chain closes into a ring.
        QTest::addColumn<QList<int>>("tabs");
        QTest::addColumn<QList<unsigned>>("flags");
        QTest::addColumn<QStringList>("visited");
        using F = QList<unsigned>;
        QTest::newRow("row order") << QList<int>{1, 2, 3, 4} << F{0, 0, 0, 0}
                                   << QStringList{"sle_a", "sle_b", "cb_c", "ddlb_d", "sle_a"};
        // Sorted by value: 10 is sle_b, 20 is ddlb_d, 30 is cb_c and 40 is sle_a, then round to
        // sle_b again.
        QTest::newRow("by value") << QList<int>{40, 10, 30, 20} << F{0, 0, 0, 0}
                                  << QStringList{"sle_b", "ddlb_d", "cb_c", "sle_a", "sle_b"};
        // The sort must be stable: the two tens, sle_b and ddlb_d, come first in row order, then
        // the two twenties, sle_a and cb_c.
        QTest::newRow("equal values keep row order")
            << QList<int>{20, 10, 20, 10} << F{0, 0, 0, 0} << QStringList{"sle_b", "ddlb_d", "sle_a", "cb_c", "sle_b"};
        QTest::newRow("hidden skipped") << QList<int>{1, 2, 3, 4} << F{0, Hidden, 0, 0}
                                        << QStringList{"sle_a", "cb_c", "ddlb_d", "sle_a"};
        // The button cb_c stays visible and enabled, yet Tab goes from sle_b straight to ddlb_d.
        QTest::newRow("click focus skipped")
            << QList<int>{1, 2, 3, 4} << F{0, 0, ClickFocus, 0} << QStringList{"sle_a", "sle_b", "ddlb_d", "sle_a"};
    }
    void tabFollowsTheTabOrder()
    {
        QFETCH(QList<int>, tabs);
        QFETCH(QList<unsigned>, flags);
        QFETCH(QStringList, visited);
        // Not in their tab order on purpose.
        const rt::ControlRow rows[] = {
            {Edit, "sle_a", "", 0, 0, 400, 84, tabs[0], flags[0]},
            {Edit, "sle_b", "", 0, 100, 400, 84, tabs[1], flags[1]},
            {Button, "cb_c", "确定", 0, 200, 400, 100, tabs[2], flags[2]},
            {DropDown, "ddlb_d", "", 0, 320, 400, 300, tabs[3], flags[3]},
        };
        Form f(rows);
        // The lowest row ends at 320 + 300 = 620 units, so 800 by 800 leaves room for the
        // controls.
        f.resizeUnits(800, 800);
        f.show();
        f.activateWindow();
        // QApplication::focusWidget() is null while no window of the program has the focus, and
        // the lines below dereference it.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.set.control(visited.first().toLatin1().constData())->setFocus();
        QStringList seen{QApplication::focusWidget()->objectName()};
        // Starts at 1 because the starting control is already in seen. Each Tab goes to whichever
        // control has the focus now, so five expected names take four key presses.
        for (qsizetype i = 1; i < visited.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, visited);
    }

    void faultsNameWindowAndControl_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("named");
        // The windows are built here, while the data table is filled, so the test itself only gets
        // the messages. For this the application object must already exist.
        QTest::newRow("misspelt member") << faultOf<w_misspelt>() << QStringList{"w_misspelt", "sle_nmae"};
        QTest::newRow("member of another kind")
            << faultOf<w_wrongkind>() << QStringList{"w_wrongkind", "em_money", "rt::MaskedEdit"};
        QTest::newRow("name twice") << faultOf<w_twice>() << QStringList{"w_twice", "sle_1"};
    }
    void faultsNameWindowAndControl()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, named);
        // An empty string means that the constructor did not throw, so the faulty table was
        // accepted.
        QVERIFY(!fault.isEmpty());
        // Only the names have to appear in the message; its wording may change without breaking
        // the test.
        for (const QString& n : named)
            QVERIFY2(fault.contains(n), qPrintable(fault));
    }

    void aPageWithoutATabIsRefused()
    {
        // No Tab row precedes the page, so there is no control it could be added to.
        const rt::ControlRow rows[] = {{Page, "tabpage_1", "页面"}};
        QWidget parent;
        bool refused = false;
        try {
            rt::ControlSet(&parent, &parent, rows);
        } catch (const rt::RuntimeError& e) {
            refused = e.message().contains("tabpage_1");
        }
        QVERIFY(refused);
    }

    // Rows for controls a base window made: placed, fonted and ordered by
    // the table, never made twice; a name the parent lacks is refused.
    void inheritedRowsPlaceTheBasesControls()
    {
        rt::MainWindow w;
        auto* st = new rt::StaticText(QStringLiteral("日期："), w.client());
        // The object name is the only link between a base's control and its row, so it must be set
        // before the set is built.
        st->setObjectName(QStringLiteral("st_1"));
        // The base's alignments differ from what the rows might bring: st_1 starts at the right so
        // that AlignLeft has a visible effect, and st_2 is centred to show that a row without an
        // alignment leaves it alone.
        st->setAlignmentKind(rt::StaticText::Alignment::Right);
        auto* st2 = new rt::StaticText(QStringLiteral("-"), w.client());
        st2->setObjectName(QStringLiteral("st_2"));
        st2->setAlignmentKind(rt::StaticText::Alignment::Center);
        auto* dp = new rt::DatePicker(w.client());
        dp->setObjectName(QStringLiteral("dp_start"));
        // Taken before the table is applied, to prove later that KeepFont left the picker's font
        // as it was.
        const QFont pickerFont = dp->font();
        const rt::ControlRow rows[] = {
            {Text, "st_1", "客户名称：", 37, 240, 384, 76, 0, Inherited | AlignLeft, 12},
            {Text, "st_2", "", 360, 240, 30, 76, 0, Inherited},
            {Date, "dp_start", "", 398, 224, 567, 100, 0, Inherited | KeepFont},
            {Edit, "sle_cust", "", 1000, 224, 500, 100},
        };
        rt::ControlSet set(&w, w.client(), rows);
        // The pointers are compared, so a newly made control with the same name would not pass.
        QCOMPARE(set.control("st_1"), st);
        QCOMPARE(set.control("dp_start"), dp);
        // Still the two texts made above; a row that created its own copy would raise the number.
        QCOMPARE(w.client()->findChildren<rt::StaticText*>().size(), 2);
        QWidget probe;
        rt::setGeometryUnits(&probe, 37, 240, 384, 76);
        QCOMPARE(st->geometry(), probe.geometry());
        QCOMPARE(st->text(), QString("客户名称："));
        QCOMPARE(st->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(st->font().pointSizeF(), 12.0);
        // A row naming no text or alignment keeps the base's.
        QCOMPARE(st2->text(), QString("-"));
        QCOMPARE(st2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(dp->font(), pickerFont);
        rt::setGeometryUnits(&probe, 398, 224, 567, 100);
        QCOMPARE(dp->geometry(), probe.geometry());

        // Nothing under the client area is called st_9, and an Inherited row must not make the
        // missing control itself.
        const rt::ControlRow missing[] = {{Text, "st_9", "", 0, 0, 100, 76, 0, Inherited}};
        QString fault;
        try {
            rt::ControlSet(&w, w.client(), missing);
        } catch (const rt::RuntimeError& e) {
            fault = e.message();
        }
        // The window here is a plain rt::MainWindow, so that is the class the message has to name
        // beside the control.
        QVERIFY2(fault.contains("st_9") && fault.contains("MainWindow"), qPrintable(fault));
    }

    void aFlatLineIsOneTone()
    {
        // Apart from name and position the rows differ only in FlatLine, so the change of frame
        // shadow is due to the flag.
        const rt::ControlRow rows[] = {{Line, "ln_1", "", 0, 0, 400, 8},
                                       {Line, "ln_2", "", 0, 20, 400, 8, 0, FlatLine}};
        Form f(rows);
        QCOMPARE(qobject_cast<QFrame*>(f.set.control("ln_1"))->frameShadow(), QFrame::Sunken);
        QCOMPARE(qobject_cast<QFrame*>(f.set.control("ln_2"))->frameShadow(), QFrame::Plain);
    }

    void boundMembersAreTheTablesControls()
    {
        Form f(kEveryKind);
        rt::SingleLineEdit* sle_cust = nullptr;
        rt::DataWindow* dw_list = nullptr;
        QWidget* p_band = nullptr;
        // The calls can be chained, and each sets the pointer passed to it. A Plain row has no
        // class of its own and is bound as a QWidget.
        f.set.bind("sle_cust", sle_cust).bind("dw_list", dw_list).bind("p_band", p_band);
        QCOMPARE(sle_cust, f.set.control("sle_cust"));
        QCOMPARE(dw_list, f.set.control("dw_list"));
        QCOMPARE(p_band, f.set.control("p_band"));
        // A masked edit is a single-line edit too.
        rt::SingleLineEdit* em_money = nullptr;
        // Binding to a base class is allowed, as the control only has to be convertible to the
        // member's type. The opposite direction is the fault that w_wrongkind provokes.
        f.set.bind("em_money", em_money);
        QCOMPARE(em_money, f.set.control("em_money"));
    }
};

int main(int argc, char** argv)
{
    // Must come before qExec, because the data functions and tests create widgets, and Qt needs an
    // application object for those. The value returned below is nonzero when tests fail, which
    // makes the program's exit code report it.
    rt::Application app(argc, argv);
    TestControlTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_controltable.moc"
