// A list's summary line (its 合计) comes into view at the list's end, by
// ctrl+End and by the wheel, however long the list.

#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

using rt::DataWindow;

namespace {

// Lays out one header, one detail row and one summary band. The two columns stand in the order the
// imported lines give them, code and then qty. The test finds t_hj by its name to learn where the
// summary line stands, and c_qty totals qty over all rows. The text holds Chinese characters, so
// it is read with fromUtf8.
const char* kList = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=80 color="536870912")
footer(height=0 color="536870912")
table(column=(type=char(10) name=code dbname="code")
 column=(type=decimal(2) name=qty dbname="qty"))
text(name=code_t band=header alignment="2" text="编码" border="6" color="0" x="9" y="4" height="72" width="300" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
text(name=qty_t band=header alignment="2" text="数量" border="6" color="0" x="319" y="4" height="72" width="300" font.face="宋体" font.height="-10" background.mode="0" background.color="12632256")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="9" y="4" height="68" width="300" font.face="宋体" font.height="-10")
column(name=qty band=detail id=2 tabsequence=20 alignment="1" border="0" color="0" x="319" y="4" height="68" width="300" format="0.00" font.face="宋体" font.height="-10")
text(name=t_hj band=summary alignment="2" text="合计" border="0" color="0" x="9" y="4" height="68" width="300" font.face="宋体" font.height="-10" background.mode="2" background.color="16777215")
compute(name=c_qty band=summary alignment="1" expression="sum(qty for all)" border="0" color="0" x="319" y="4" height="68" width="300" format="0.00" font.face="宋体" font.height="-10" background.mode="2" background.color="16777215")
)dwo";

// Whether the rectangle of the viewport's picture holds a dark pixel: text drawn there.
bool drawn(const QImage& image, const QRect& r)
{
    // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops. An
    // empty rectangle runs no turn and answers false. Grey runs from 0 to 255, so a faint edge of
    // 128 does not count as text, while a stroke of 40 does.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96)
                return true;
    return false;
}

} // namespace

class TestDataWindowSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summaryInViewAtTheEnd_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("wheel");
        // Each size gives two runs, one for each way to the end, so there are six in all. The size
        // is part of the row's name, which keeps the names distinct.
        for (const int rows : {3, 5000, 1600000}) {
            QTest::addRow("%d rows, ctrl+End", rows) << rows << false;
            QTest::addRow("%d rows, the wheel", rows) << rows << true;
        }
    }
    void summaryInViewAtTheEnd()
    {
        QFETCH(int, rows);
        QFETCH(bool, wheel);
        rt::MainWindow window;
        auto* dw = new DataWindow(window.client());
        dw->setGeometry(0, 0, 520, 300);
        // The qualified name picks Qt's own resize, in pixels. The window gets 20 pixels more each
        // way than the data window in it.
        window.QWidget::resize(540, 320);
        QString error;
        QCOMPARE(dw->create(QString::fromUtf8(kList), &error), 1);
        rt::DataStore& ds = dw->dataStore();
        {
            // The block frees the text before the window is shown. The longest line, "C1600000", a
            // tab, "1" and a newline, has 11 characters, so 12 a row are enough for the text to
            // grow without being moved.
            QString text;
            text.reserve(rows * 12);
            for (int r = 1; r <= rows; ++r)
                text += QStringLiteral("C%1\t1\n").arg(r);
            QCOMPARE(ds.importString(text), rows);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dw->setFocus();
        // Starts from the first row, so that the last row being current afterwards is the key's
        // doing.
        dw->setRow(1);
        QScrollBar* bar = dw->verticalScrollBar();
        if (wheel) {
            // Near the end by the bar (a long list is not wheeled through
            // whole), then the wheel down until it moves no more.
            bar->setValue(std::max(0, bar->maximum() - 2000));
            // The -1 lets the first turn run. The loop ends once a notch leaves the bar where it
            // was, and 400 turns bound it if the bar never settles. With a maximum of 5000, the
            // wheel starts at 3000.
            for (int i = 0, before = -1; i < 400 && bar->value() != before; ++i) {
                before = bar->value();
                const QPoint at(100, 150);
                // An angle of -120 is one notch downwards. sendEvent returns after the event has
                // been handled, so the loop's condition reads the bar as this notch left it.
                QWheelEvent e(at, dw->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(dw->viewport(), &e);
            }
        } else {
            // The key goes to the widget that has the focus, as a user's would, which may be a
            // child of the data window. Without a focus widget it goes to the data window itself.
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : dw;
            QTest::keyClick(focus, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(dw->getRow(), rows);
        }
        // Both ways must end at the very end of the bar, not merely near it.
        QCOMPARE(bar->value(), bar->maximum());
        // The object belongs to no detail row, so it is asked for with row 0. The whole rectangle
        // has to lie in the viewport; a label cut off at the bottom fails.
        const QRect hj = dw->objectRect(QStringLiteral("t_hj"), 0);
        QVERIFY2(!hj.isEmpty() && dw->viewport()->rect().contains(hj),
                 qPrintable(QStringLiteral("合计 at %1,%2 %3x%4 in a viewport of %5 high")
                                .arg(hj.x())
                                .arg(hj.y())
                                .arg(hj.width())
                                .arg(hj.height())
                                .arg(dw->viewport()->height())));
        // Every imported line has quantity 1, so the sum over all rows equals their count, 5000
        // for 5000 rows.
        QCOMPARE(dw->describe(QStringLiteral("evaluate('sum(qty for all)', 0)")).toDouble(), double(rows));
        // Taken after the rectangle was found to lie inside the viewport, since drawn() reads
        // pixels without checking bounds.
        const QImage shot = dw->viewport()->grab().toImage();
        QVERIFY2(drawn(shot, hj), "the 合计 text is not drawn where it stands");
        // Pictures are kept for the two long lists, one for each way, such as
        // dw_summary_5000_wheel.png. A picture that cannot be saved fails the run.
        if (rows > 1000)
            QVERIFY(shot.save(tarvo::test::screenPath(QStringLiteral("dw_summary_%1_%2.png")
                                                          .arg(rows)
                                                          .arg(wheel ? QStringLiteral("wheel")
                                                                     : QStringLiteral("ctrl_end")))));
    }
};

QTEST_MAIN(TestDataWindowSummary)
#include "test_datawindow_summary.moc"
