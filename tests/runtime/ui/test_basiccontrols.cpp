/*
 * Exercises the rt user-interface controls under Qt Test: a slot builds its own window or control,
 * sets it from code or sends it simulated clicks and keys, and compares what it then reports.
 * Where focus or clicks on a shown window matter, showActive brings the window to the front first.
 * Slots ending in _data hand rows to the slot of the same name, which runs once per row. The date
 * tests share the process-wide fixed clock, so it has to be set before a picker is made and is
 * handed a null time at the end. The last slot puts the controls together on one window and grabs
 * a picture, and main runs the whole set.
 */
#include "runtime/core/clock.h"
#include "runtime/core/colour.h"
#include "runtime/core/units.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"
#include "runtime/ui/window.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QCalendarWidget>
#include <QDir>
#include <QtTest>

namespace {

// Shows the window, asks for activation and waits until it has it; the result is false if the wait
// times out. Keyboard focus belongs to the active window, so callers wrap this in QVERIFY before
// they send input or look at the focus.
bool showActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

// Qt Test finds the private slots through the meta-object, so a new test needs only a slot here.
// As Q_OBJECT stands in a .cpp file, the .moc include at the end has to stay.
class TestBasicControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placedInLayoutUnits()
    {
        rt::MainWindow w;
        auto* st = new rt::StaticText("标题", w.client());
        rt::setGeometryUnits(st, 320, 40, 640, 80); // 32 units across = 7 px, 4 down = 1 px
        QCOMPARE(st->geometry(), QRect(70, 10, 140, 20));
        QCOMPARE(rt::geometryUnits(st), QRect(320, 40, 640, 80));
        // Only the position changes here; the arguments are the new place, not an offset, so the
        // label lands at (7, 1) and not at (77, 11).
        rt::moveUnits(st, 32, 4);
        QCOMPARE(st->pos(), QPoint(7, 1));
    }

    void coloursAndFonts()
    {
        rt::MainWindow w;
        auto* st = new rt::StaticText("x", w.client());
        // The low byte of a colour code is red: 255 gives (255, 0, 0).
        rt::setTextColorCode(st, 255);
        QCOMPARE(st->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        rt::setBackColorCode(st, 32890309); // high byte 1: the low 24 bits as RGB
        QVERIFY(st->autoFillBackground());
        QCOMPARE(st->palette().color(QPalette::Window), rt::colorFromCode(32890309));
        // The transparent code has to undo the fill set just before: auto-fill goes off again and
        // the window colour gets alpha 0.
        rt::setBackColorCode(st, rt::ColorCode::TransparentBackground);
        QVERIFY(!st->autoFillBackground());
        QCOMPARE(st->palette().color(QPalette::Window).alpha(), 0);
        // The size is given as a negative number and comes out as its absolute value in points,
        // -12 as 12.0; weight 700 reads back as bold.
        rt::setControlFont(st, "黑体", -12, 700);
        QCOMPARE(st->font().pointSizeF(), 12.0);
        QVERIFY(st->font().bold());
        QCOMPARE(st->font().family(), QString("黑体"));
    }

    // A field a group box frames takes a click even when made before the
    // box: the box lies behind it.
    void clickReachesAFieldUnderItsGroupBox()
    {
        // Three orders are covered: a field made before its box, a field made after it, and a box
        // made without a parent that joins the client area when the field is already there. Each
        // time the field must stay above the box.
        rt::MainWindow w;
        auto* before = new rt::SingleLineEdit(w.client());
        rt::setGeometryUnits(before, 100, 100, 600, 96);
        auto* gb = new rt::GroupBox("支付", w.client());
        rt::setGeometryUnits(gb, 20, 20, 1400, 400);
        auto* after = new rt::SingleLineEdit(w.client());
        rt::setGeometryUnits(after, 800, 100, 500, 96);
        auto* loose = new rt::GroupBox("其他");
        auto* under = new rt::SingleLineEdit(w.client());
        rt::setGeometryUnits(under, 100, 500, 600, 96);
        // Being reparented puts the box on top of its new siblings and hides it, hence the
        // explicit show below and the need for the box to go behind the field by itself.
        loose->setParent(w.client());
        rt::setGeometryUnits(loose, 20, 450, 1400, 300);
        loose->show();
        // The qualified call takes pixels. 400 by 250 holds the three fields: the rightmost ends
        // at 1300 units, about 284 px, and the lowest at 596 units, 149 px.
        w.QWidget::resize(400, 250);
        QVERIFY(showActive(w));
        for (QWidget* field : {before, after, under}) {
            const QPoint at = field->mapTo(&w, field->rect().center());
            // The click goes to the window at the field's centre, so Qt itself picks the widget
            // lying on top there. A click sent straight to the field would reach it even with the
            // box in front.
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), field);
        }
    }

    void tabSelectionChanged()
    {
        tarvo::test::ScriptedDialogs dialogs;
        rt::MainWindow w;
        auto* tab_1 = new rt::TabControl(w.client());
        tab_1->setObjectName("tab_1");
        tab_1->setGeometry(0, 0, 300, 200);
        // addPage returns the new page's number, counted from 1, and the first page added becomes
        // the selected one.
        QCOMPARE(tab_1->addPage("页面"), 1);
        QCOMPARE(tab_1->addPage("页边距"), 2);
        QCOMPARE(tab_1->addPage("纸张来源"), 3);
        QCOMPARE(tab_1->addPage("列"), 4);
        QCOMPARE(tab_1->selectedTab(), 1);
        QList<QPair<int, int>> events;
        // The designer's guard: leaving for another page than 4 goes back to 4.
        tab_1->onSelectionChanged = [&](int oldIndex, int newIndex) {
            events << qMakePair(oldIndex, newIndex);
            // Selecting a page inside the handler calls the handler again. That ends by itself:
            // the inner call comes with oldIndex 2 after a click on page 2, so the condition
            // fails.
            if (oldIndex == 4 && newIndex != 4)
                tab_1->selectTab(4);
        };
        QVERIFY(showActive(w));
        // selectTab returns 1 when the page is selected afterwards, also if it was before, and -1
        // for a number outside 1 to the page count.
        QCOMPARE(tab_1->selectTab(4), 1);
        QCOMPARE(events, (QList<QPair<int, int>>{{1, 4}}));
        QCOMPARE(tab_1->selectTab(4), 1); // already there: nothing
        QCOMPARE(events.size(), 1);
        QCOMPARE(tab_1->selectTab(0), -1);
        QCOMPARE(tab_1->selectTab(5), -1);
        // A user's click on the second tab.
        QTabBar* bar = tab_1->tabBar();
        // QTabBar counts from 0, so tabRect(1) is page 2. The click reports 4 to 2, the guard goes
        // back and reports 2 to 4, and page 4 is selected in the end.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(events, (QList<QPair<int, int>>{{1, 4}, {4, 2}, {2, 4}}));
        QCOMPARE(tab_1->selectedTab(), 4);
        // A hidden page keeps its number but can't be selected: 3 is now refused like a number out
        // of range.
        tab_1->setPageVisible(3, false);
        QCOMPARE(tab_1->selectTab(3), -1);
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void checkAndRadioStateBeforeClicked()
    {
        rt::MainWindow w;
        auto* cbx = new rt::CheckBox("含税", w.client());
        auto* rb_1 = new rt::RadioButton("纵向", w.client());
        auto* rb_2 = new rt::RadioButton("横向", w.client());
        cbx->setGeometry(0, 0, 100, 20);
        rb_1->setGeometry(0, 30, 100, 20);
        rb_2->setGeometry(0, 60, 100, 20);
        QList<bool> seen;
        // The handlers read the state while they run, which proves that a control has its new
        // state before onClicked is called. For the radio buttons the old choice must be off by
        // then too.
        cbx->onClicked = [&] { seen << cbx->checked(); };
        rb_2->onClicked = [&] { seen << rb_2->checked() << rb_1->checked(); };
        rb_1->setChecked(true);
        QVERIFY(showActive(w));
        QTest::mouseClick(cbx, Qt::LeftButton, {}, QPoint(6, 10));
        QTest::mouseClick(rb_2, Qt::LeftButton, {}, QPoint(6, 10));
        // The first true is the check box; the other two are rb_2 now on and rb_1 now off.
        QCOMPARE(seen, (QList<bool>{true, true, false})); // one parent, one exclusive group
        cbx->setChecked(false);                           // from code: no clicked
        QCOMPARE(seen.size(), 3);
        cbx->setThirdState(true); // not a three-state box: stays
        QVERIFY(!cbx->thirdState());
        cbx->setThreeState(true);
        cbx->setThirdState(true);
        QVERIFY(cbx->thirdState());
        // The third state is not a checked state: checked() stays false in it.
        QVERIFY(!cbx->checked());
    }

    void staticTextLinkLook()
    {
        rt::MainWindow w;
        auto* st_link = new rt::StaticText("充值", w.client());
        st_link->setGeometry(0, 0, 80, 20);
        int clicks = 0, doubles = 0;
        st_link->onClicked = [&] { ++clicks; };
        st_link->onDoubleClicked = [&] { ++doubles; };
        st_link->setLinkLook(true);
        QVERIFY(st_link->font().underline());
        QCOMPARE(st_link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(st_link->cursor().shape(), Qt::PointingHandCursor);
        // A link look must not make the label a tab stop or let it take the focus from a field.
        QCOMPARE(st_link->focusPolicy(), Qt::NoFocus);
        QVERIFY(showActive(w));
        QTest::mouseClick(st_link, Qt::LeftButton);
        QTest::mouseDClick(st_link, Qt::LeftButton);
        // Only a lower bound, since the presses and releases that make up the double click may
        // count as clicks as well.
        QVERIFY(clicks >= 1);
        QCOMPARE(doubles, 1);
    }

    void pictureButtonPictures()
    {
        // The name is a stock picture's, so the button shows a picture and has no text.
        rt::PictureButton pb("Preview!");
        QVERIFY(pb.hasPicture());
        QVERIFY(pb.text().isEmpty());
        const QImage enabled = pb.icon().pixmap(pb.iconSize(), QIcon::Normal).toImage();
        // The disabled state gets a picture of its own instead of a greyed copy of the normal one.
        // The comparison asks for the name in lower case, so stock names are found whatever their
        // case.
        pb.setDisabledName("Exit!");
        const QImage disabled = pb.icon().pixmap(pb.iconSize(), QIcon::Disabled).toImage();
        QVERIFY(enabled != disabled);
        QCOMPARE(disabled, rt::stockPicture("exit!").pixmap(pb.iconSize()).toImage());
        // A name that yields no picture also drops the one shown before, so hasPicture turns
        // false.
        pb.setPictureName("res\\missing.bmp");
        QVERIFY(!pb.hasPicture());
    }

    void datePicker()
    {
        // The picker takes today from this clock, which makes the default date predictable.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
        rt::DatePicker dp;
        QCOMPARE(dp.value().toDate(), QDate(2026, 3, 5)); // no stored value: today
        QCOMPARE(dp.text(), QString("2026-03-05"));
        dp.setValue(rt::Value(QDate(2017, 11, 26))); // a stored value is kept
        QCOMPARE(dp.value().toDate(), QDate(2017, 11, 26));
        dp.setValue(rt::Value(QDate(1700, 1, 1))); // below the range: its minimum
        QCOMPARE(dp.value().toDate(), QDate(1800, 1, 1));
        // A lower-case m stands for the month in this format, unlike in Qt's own date formats,
        // where it means minutes.
        dp.setFormat("yyyy年m月d日");
        dp.setValue(rt::Value(QDate(2024, 2, 9)));
        QCOMPARE(dp.text(), QString("2024年2月9日")); // single letters: no padding
        rt::setFixedClock(QDateTime());
    }

    // Typed over as the mask shows it: digit by digit, a selection replaced,
    // an impossible date refused when the field is left, with a message and
    // the field's date kept; a key past the mask (a digit with no place
    // left, a letter) beeps and leaves the text.
    void datePickerTyped_data()
    {
        // These letters are commands to the loop in datePickerTyped and can't be typed as text;
        // other characters go to the field as they are.
        QTest::addColumn<QString>("keys"); // A Ctrl+A, H Home, E Shift+End, m select the month, > Right
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("beeps");
        QTest::newRow("all selected, a whole date") << "A20261201"
                                                    << "2026-12-01" << QDate(2026, 12, 1) << 0;
        QTest::newRow("Home, Shift+End, a whole date") << "HE20250704"
                                                       << "2025-07-04" << QDate(2025, 7, 4) << 0;
        QTest::newRow("the month selected") << "m11"
                                            << "2026-11-05" << QDate(2026, 11, 5) << 0;
        // Without a selection digits overwrite in place, so the month and day stay. With all
        // selected, as in the row of A2026, the rest is cleared and the date is unfinished.
        QTest::newRow("over the start, digit by digit") << "H2019"
                                                        << "2019-03-05" << QDate(2019, 3, 5) << 0;
        // After the year's four digits the fifth goes past the dash into the month: 202604 turns
        // 2026-03-05 into 2026-04-05.
        QTest::newRow("past the separator") << "H202604"
                                            << "2026-04-05" << QDate(2026, 4, 5) << 0;
        QTest::newRow("impossible day refused") << "A20260230"
                                                << "2026-03-05" << QDate(2026, 3, 5) << 0;
        QTest::newRow("impossible month refused") << "m13"
                                                  << "2026-03-05" << QDate(2026, 3, 5) << 0;
        QTest::newRow("unfinished, left") << "A2026"
                                          << "2026-03-05" << QDate(2026, 3, 5) << 0;
        QTest::newRow("typed with its dashes") << "A2026-01-01"
                                               << "2026-01-01" << QDate(2026, 1, 1) << 0;
        QTest::newRow("typed with slashes") << "A2025/11/30"
                                            << "2025-11-30" << QDate(2025, 11, 30) << 0;
        QTest::newRow("a dash at a separator") << "H2027-"
                                               << "2027-03-05" << QDate(2027, 3, 5) << 0;
        // A key past the mask beeps, the text as it was.
        QTest::newRow("a digit past the end") << "A202601019"
                                              << "2026-01-01" << QDate(2026, 1, 1) << 1;
        // The letter beeps but doesn't end the typing: the 0101 after it still fills month and
        // day.
        QTest::newRow("a letter") << "A2026x0101"
                                  << "2026-01-01" << QDate(2026, 1, 1) << 1;
    }
    void datePickerTyped()
    {
        QFETCH(QString, keys);
        tarvo::test::ScriptedDialogs dialogs;
        rt::setFixedClock(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
        QWidget top;
        auto* dp = new rt::DatePicker(&top);
        // Gives the focus somewhere to go, as the typed date is judged when the picker loses it.
        auto* other = new QLineEdit(&top);
        other->move(0, 40);
        top.show();
        dp->setFocus();
        QApplication::setActiveWindow(&top);
        QLineEdit* edit = dp->findChild<QLineEdit*>();
        QVERIFY(edit);
        // The counter runs on over the rows, so the test compares the difference.
        const int beeps = rt::beepCount();
        for (QChar k : keys) {
            if (k == u'A')
                QTest::keyClick(dp, Qt::Key_A, Qt::ControlModifier);
            else if (k == u'H')
                QTest::keyClick(dp, Qt::Key_Home);
            else if (k == u'E')
                QTest::keyClick(dp, Qt::Key_End, Qt::ShiftModifier);
            else if (k == u'm')
                edit->setSelection(5, 2);
            else
                QTest::keyClicks(dp, QString(k));
        }
        // The picture has to be taken before the focus moves, because leaving puts the old date
        // back.
        if (keys == QLatin1String("A2026")) {
            QVERIFY(dp->grab().save(tarvo::test::screenPath(QStringLiteral("date_picker_half_typed.png"))));
        }
        other->setFocus(); // leaving the field
        QApplication::processEvents();
        QTEST(rt::beepCount() - beeps, "beeps");
        QTEST(dp->text(), "text");
        QTEST(dp->value().toDate(), "date");
        // Refusal is told from the end of the key string. A new row with an impossible date needs
        // one of these endings or a further condition here, and a valid row must not end in
        // either.
        const bool refused = keys.endsWith(QLatin1String("0230")) || keys.endsWith(QLatin1String("13"));
        QCOMPARE(dialogs.messages().texts(),
                 refused ? QStringList{QStringLiteral("日期：输入的日期不存在！")} : QStringList());
        // A refused date takes the focus back to the picker; an unfinished one is dropped without
        // a message and lets the focus go.
        QCOMPARE(QApplication::focusWidget(), refused ? static_cast<QWidget*>(dp) : static_cast<QWidget*>(other));
        rt::setFixedClock(QDateTime());
    }

    // The calendar speaks the interface's language, with today marked.
    void datePickerCalendar_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("screen");
        QTest::newRow("simplified") << "zh_CN"
                                    << "zh_CN"
                                    << "date_picker_calendar_zh_CN.png";
        QTest::newRow("traditional") << "zh_TW"
                                     << "zh_TW"
                                     << "";
        // An empty language means no translation, so the calendar is expected to keep the default
        // locale.
        QTest::newRow("English") << "" << QLocale().name() << "";
    }
    void datePickerCalendar()
    {
        QFETCH(QString, lang);
        QFETCH(QString, locale);
        QFETCH(QString, screen);
        rt::setFixedClock(QDateTime(QDate(2026, 12, 29), QTime(9, 30)));
        // The language and the clock are in place before the picker is built; the inner block
        // destroys the picker before both are reset.
        rt::translateQtTexts(lang);
        {
            rt::DatePicker dp;
            QCalendarWidget* calendar = dp.calendarWidget();
            QVERIFY(calendar);
            QCOMPARE(calendar->locale().name(), locale);
            QCOMPARE(calendar->dateTextFormat(QDate(2026, 12, 29)).fontWeight(), int(QFont::Bold));
            // The day before serves as a counter-check that only today is emphasised, not the
            // whole month.
            QCOMPARE(calendar->dateTextFormat(QDate(2026, 12, 28)).fontWeight(), int(QFont::Normal));
            if (!screen.isEmpty()) {
                // Moves the selection away from the 29th so that its highlight doesn't cover the
                // mark on today in the picture.
                calendar->setSelectedDate(QDate(2026, 12, 15));
                calendar->resize(320, 220);
                QVERIFY(calendar->grab().save(tarvo::test::screensFolder() + u'/' + screen));
            }
        }
        rt::translateQtTexts(QString());
        rt::setFixedClock(QDateTime());
    }

    void progressBarSteps_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("position");
        QTest::newRow("to the end") << 5 << 1 << 5 << 5;
        QTest::newRow("by ten") << 100 << 10 << 3 << 30;
        // 40, 80, then 120 is past 100. The positions 0 to 100 are 101 in number, so the bar goes
        // on at 120 - 101 = 19.
        QTest::newRow("past the end starts over") << 100 << 40 << 3 << 19;
    }
    void progressBarSteps()
    {
        QFETCH(int, max);
        QFETCH(int, step);
        QFETCH(int, steps);
        QFETCH(int, position);
        rt::ProgressBar hpb;
        hpb.setMaxPosition(max);
        hpb.setStep(step);
        int before = -1;
        for (int i = 0; i < steps; ++i)
            before = hpb.stepIt();
        QCOMPARE(hpb.position(), position);
        // stepIt returns the position before its step, here that before the last one: 80 in the
        // third row. The formula holds as long as no step but the last passes the end.
        QCOMPARE(before, (steps - 1) * step);
        // Setting a position past the end stops at the maximum, whereas stepping past it wraps.
        hpb.setPosition(max + 10);
        QCOMPARE(hpb.position(), max);
    }

    void multiLineEdit()
    {
        rt::MainWindow w;
        auto* mle = new rt::MultiLineEdit(w.client());
        auto* other = new rt::SingleLineEdit(w.client());
        mle->setGeometry(0, 0, 200, 80);
        other->setGeometry(0, 100, 100, 20);
        int modified = 0;
        mle->onModified = [&] { ++modified; };
        mle->setText("第一行\n第二行");
        QVERIFY(showActive(w));
        // Takes the focus in and out once without typing: onModified is due on leaving, and only
        // after an edit by the user.
        other->setFocus();
        mle->setFocus();
        other->setFocus();
        QCOMPARE(modified, 0); // set from code
        mle->setFocus();
        mle->moveCursor(QTextCursor::End);
        QTest::keyClick(mle, Qt::Key_Return); // Enter is a new line
        QTest::keyClicks(mle, "abc");
        QCOMPARE(mle->text(), QString("第一行\n第二行\nabc"));
        QTest::keyClick(mle, Qt::Key_Tab); // Tab moves on
        QVERIFY(other->hasFocus());
        // One call for the whole visit, not one per key.
        QCOMPARE(modified, 1);
        // Positions count from 1 and a line break counts as one character: three characters and
        // the break come first, so the second line starts at 5.
        mle->selectText(5, 3);
        QCOMPARE(mle->selectedText(), QString("第二行"));
        QCOMPARE(mle->selectedStart(), 5);
        mle->replaceText("2");
        QCOMPARE(mle->text(), QString("第一行\n2\nabc"));
        // The caret ends up behind the inserted text: one character put in at 5 leaves it at 6.
        QCOMPARE(mle->position(), 6);
        // The limit also cuts text set from code, not just typing.
        mle->setLimit(4);
        mle->setText("123456");
        QCOMPARE(mle->text(), QString("1234"));
    }

    // Every control on one window, grabbed for a look.
    void gallery()
    {
        rt::setFixedClock(QDateTime(QDate(2026, 3, 5), QTime(9, 30)));
        rt::MainWindow w;
        w.setTitle("控件");
        w.client()->setAutoFillBackground(true);
        QWidget* c = w.client();
        // Coordinates are relative to the control's parent, so the radio buttons in the group box
        // and the edit on the tab page are placed from those, not from the window.
        auto place = [](QWidget* ctl, int x, int y, int wd, int ht) { rt::setGeometryUnits(ctl, x, y, wd, ht); };

        auto* st = new rt::StaticText("单号:", c);
        place(st, 40, 40, 300, 80);
        auto* sle = new rt::SingleLineEdit(c);
        sle->setText("XS20260305001");
        place(sle, 360, 32, 700, 96);
        auto* link = new rt::StaticText("充值", c);
        link->setLinkLook(true);
        place(link, 1100, 40, 300, 80);
        auto* em = new rt::MaskedEdit("###,###,##0.00", c);
        em->setValue(rt::Value(rt::Decimal(1234567)));
        place(em, 360, 150, 700, 96);
        auto* spin = new rt::MaskedSpinEdit("###0", c);
        // Lowest and highest value, parted by a tilde; the 100 set next lies within them.
        spin->setSpinRange("10~500");
        spin->setValue(rt::Value(100));
        place(spin, 1100, 150, 400, 96);
        auto* ddlb = new rt::DropDownListBox(c);
        for (const char* t : {"100%", "75%", "50%"})
            ddlb->addItem(t);
        ddlb->selectItem(1);
        place(ddlb, 360, 270, 700, 96);
        auto* ddplb = new rt::DropDownPictureListBox(c);
        ddplb->addPicture("Print!");
        ddplb->addItem("打印机", 1);
        ddplb->selectItem(1);
        place(ddplb, 1100, 270, 600, 96);
        auto* gb = new rt::GroupBox("方向", c);
        place(gb, 40, 400, 1000, 300);
        auto* rb1 = new rt::RadioButton("纵向", gb);
        place(rb1, 60, 100, 400, 80);
        rb1->setChecked(true);
        auto* rb2 = new rt::RadioButton("横向", gb);
        place(rb2, 500, 100, 400, 80);
        auto* cbx = new rt::CheckBox("含税", c);
        cbx->setChecked(true);
        place(cbx, 1100, 420, 400, 80);
        auto* dp = new rt::DatePicker(c);
        place(dp, 1100, 520, 600, 96);
        auto* lb = new rt::ListBox(c);
        for (const char* t : {"一月", "二月", "三月"})
            lb->addItem(t);
        lb->selectItem(2);
        place(lb, 40, 740, 700, 400);
        auto* tv = new rt::TreeView(c);
        tv->addPicture("Custom039!");
        tv->addPicture("Open!");
        tv->addPicture("Center!");
        // Parent 0 puts the item at the top level. The returned handle is the parent for the next
        // two, and the last argument is a picture's number in the order added, from 1.
        const long root = tv->insertItemLast(0, "全部类别", 1);
        tv->insertItemLast(root, "饮料", 3);
        tv->insertItemLast(root, "食品", 3);
        // Without this the two child items would not show in the picture.
        tv->expandItem(root);
        place(tv, 780, 740, 900, 400);
        auto* tab = new rt::TabControl(c);
        tab->addPage("页面");
        tab->addPage("页边距");
        auto* mle = new rt::MultiLineEdit(tab->page(1));
        mle->setText("备注\n第二行");
        place(mle, 20, 20, 700, 160);
        place(tab, 40, 1180, 800, 300);
        auto* hpb = new rt::ProgressBar(c);
        hpb->setPosition(60);
        place(hpb, 900, 1200, 800, 60);
        auto* pb = new rt::PictureButton("Preview!", c);
        pb->setToolTip("预览");
        place(pb, 900, 1300, 160, 120);
        auto* cb = new rt::CommandButton("确定(&O)", c);
        place(cb, 1100, 1320, 400, 96);
        auto* colored = new rt::StaticText("颜色", c);
        rt::setBackColorCode(colored, 32890309);
        rt::setTextColorCode(colored, 255);
        place(colored, 1550, 1320, 200, 96);

        // 1800 by 1560 units leave a margin around the controls: the rightmost ends at 1750 and
        // the lowest at 1480.
        w.QWidget::resize(rt::unitsToPixels(1800, rt::Axis::X), rt::unitsToPixels(1560, rt::Axis::Y) + 30);
        QVERIFY(showActive(w));
        const QImage shot = w.grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save("/tmp/controls.png");
        rt::setFixedClock(QDateTime());
    }
};

int main(int argc, char** argv)
{
    // Must exist before any widget is made. The value of qExec is the number of failed tests and
    // becomes the exit code, so 0 means that all passed.
    rt::Application app(argc, argv);
    TestBasicControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_basiccontrols.moc"
