// A sort or filter keeps the control's view and lays out only what changed:
// what it shows afterwards (rows, footer total, group bands, the editor,
// the place scrolled to) equals what a view made from nothing shows.

#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "tests/runtime/ui/datawindow_footer_grid.h"

#include <QImage>
#include <QScrollBar>
#include <QtTest>

using rt::DataWindow;

namespace {

constexpr int kRows = 300;

// kFooterGrid grouped by kind, each group headed by its kind and closed by
// its total.
QString groupedGrid()
{
    QString text = QString::fromUtf8(kFooterGrid);
    text.replace(QStringLiteral(" column=(type=decimal(2) name=qty dbname=\"qty\")"),
                 QStringLiteral(" column=(type=decimal(2) name=qty dbname=\"qty\")\n"
                                " column=(type=char(10) name=kind dbname=\"kind\")"));
    text.replace(QStringLiteral("SELECT code, qty FROM t\")\n"),
                 QStringLiteral("SELECT code, qty, kind FROM t\")\n"
                                "group(level=1 header.height=60 trailer.height=60 by=(\"kind\" ) "
                                "header.color=\"536870912\" trailer.color=\"536870912\" )\n"));
    text.append(QStringLiteral("column(name=kind band=header.1 id=3 border=\"0\" color=\"0\" x=\"9\" y=\"4\" "
                                    "height=\"52\" width=\"300\")\n"
                                    "compute(name=c_kind band=trailer.1 alignment=\"1\" expression=\"sum(qty for group "
                                    "1)\" border=\"0\" color=\"0\" x=\"319\" y=\"4\" height=\"52\" width=\"300\" "
                                    "format=\"0.00\")\n"));
    return text;
}

// kFooterGrid with a group of no height round every row: it draws the same
// but is laid out band by band, never as a run of rows.
QString bandByBandGrid()
{
    QString text = QString::fromUtf8(kFooterGrid);
    text.replace(QStringLiteral("SELECT code, qty FROM t\")\n"),
                 QStringLiteral("SELECT code, qty FROM t\")\n"
                                "group(level=1 header.height=0 trailer.height=0 by=(\"code\" ))\n"));
    return text;
}

QString rows(bool kinds)
{
    QString text;
    for (int i = 1; i <= kRows; ++i) {
        text += QStringLiteral("R%1\t%2").arg(i, 3, 10, QLatin1Char('0')).arg(i % 7);
        if (kinds)
            text += QStringLiteral("\tK%1").arg(i % 4);
        text += u'\n';
    }
    return text;
}

QImage shown(DataWindow& dw, bool children = true)
{
    QWidget* vp = dw.viewport();
    QImage image(vp->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    vp->render(&image, QPoint(), QRegion(),
               children ? QWidget::DrawWindowBackground | QWidget::DrawChildren : QWidget::DrawWindowBackground);
    return image;
}

// What the control shows, and then what a view made from nothing at the
// same place shows.
void compareWithFresh(DataWindow& dw, const char* what)
{
    const QImage kept = shown(dw);
    const int scrolled = dw.verticalScrollBar()->value();
    const int maximum = dw.verticalScrollBar()->maximum();
    const QRect editor = dw.cellEditor() ? dw.cellEditor()->geometry() : QRect();
    dw.refresh();
    QCOMPARE(dw.verticalScrollBar()->maximum(), maximum);
    dw.verticalScrollBar()->setValue(scrolled);
    QCOMPARE(dw.cellEditor() ? dw.cellEditor()->geometry() : QRect(), editor);
    QVERIFY2(shown(dw) == kept, what);
}

int lastInView(const DataWindow& dw) { return dw.describe(QStringLiteral("rizazarori.lastrowonpage")).toInt(); }

QStringList codes(const DataWindow& dw, int first, int last)
{
    QStringList out;
    for (int r = first; r <= last; ++r)
        out << dw.getItemString(r, QStringLiteral("code"));
    return out;
}

} // namespace

class TestDataWindowReorder : public QObject {
    Q_OBJECT

    std::unique_ptr<DataWindow> grid(bool grouped)
    {
        auto dw = std::make_unique<DataWindow>();
        dw->resize(400, 300);
        QString error;
        const QString layout = grouped ? groupedGrid() : QString::fromUtf8(kFooterGrid);
        if (dw->create(layout, &error) != 1)
            qWarning("%s", qPrintable(error));
        dw->importString(rows(grouped));
        dw->show();
        return dw;
    }

private Q_SLOTS:
    void sortShowsTheSortedRowsWhereTheViewWas()
    {
        auto dw = grid(false);
        QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
        QCOMPARE(dw->setRow(150), 1);
        QCOMPARE(dw->setColumn(QStringLiteral("qty")), 1);
        QCOMPARE(dw->scrollToRow(150), 1);
        dw->selectRow(151, true);
        const int scrolled = dw->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const QImage before = shown(*dw);

        QCOMPARE(dw->setSort(QStringLiteral("code D")), 1);
        QCOMPARE(dw->sort(), 1);
        QCOMPARE(dw->rowCount(), kRows);
        QCOMPARE(dw->getRow(), 150);
        QCOMPARE(dw->verticalScrollBar()->value(), scrolled);
        QCOMPARE(dw->getSelectedRow(0), 0);
        QCOMPARE(codes(*dw, 150, 151), (QStringList{"R151", "R150"}));
        // The editor stands on the current row and holds its new value.
        QVERIFY(dw->cellEditor());
        QCOMPARE(dw->cellEditor()->geometry(), dw->cellRect(150, QStringLiteral("qty")));
        QCOMPARE(dw->getText(), QStringLiteral("4.00"));
        QString object;
        int row = 0;
        object = dw->objectAt(dw->cellRect(149, QStringLiteral("code")).center(), &row);
        QCOMPARE(object, QStringLiteral("code"));
        QCOMPARE(row, 149);
        const QImage sorted = shown(*dw);
        QVERIFY(sorted != before);
        compareWithFresh(*dw, "after the sort");

        // Scrolling on, and back to the top, over the rows in their new order.
        QCOMPARE(dw->sort(), 1);
        QCOMPARE(dw->scrollToRow(kRows), 1);
        compareWithFresh(*dw, "scrolled to the end");
        QCOMPARE(dw->setSort(QStringLiteral("code A")), 1);
        QCOMPARE(dw->sort(), 1);
        QCOMPARE(dw->scrollToRow(1), 1);
        compareWithFresh(*dw, "sorted back, at the top");
        QCOMPARE(dw->find(QStringLiteral("code = 'R007'"), 1, dw->rowCount()), 7);
    }

    // Fewer rows, then all of them again: the rows are laid out anew on the
    // kept renderer, the scroll range follows, the total is the shown rows'.
    void filterShowsOnlyTheRowsLeft()
    {
        auto dw = grid(false);
        QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
        QCOMPARE(dw->scrollToRow(200), 1);
        const int fullRange = dw->verticalScrollBar()->maximum();
        const QImage footerBefore = shown(*dw).copy(0, dw->viewport()->height() - 10, dw->viewport()->width(), 10);

        QCOMPARE(dw->setFilter(QStringLiteral("qty = 3")), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->rowCount(), 43); // 3, 10, ..., 297
        QCOMPARE(codes(*dw, 1, 3), (QStringList{"R003", "R010", "R017"}));
        QVERIFY(dw->verticalScrollBar()->maximum() < fullRange);
        QVERIFY(dw->cellRect(44, QStringLiteral("code")).isEmpty());
        QCOMPARE(dw->find(QStringLiteral("code = 'R010'"), 1, dw->rowCount()), 2);
        QCOMPARE(dw->find(QStringLiteral("code = 'R011'"), 1, dw->rowCount()), 0);
        const QImage footer = shown(*dw).copy(0, dw->viewport()->height() - 10, dw->viewport()->width(), 10);
        QVERIFY(footer != footerBefore); // 43 × 3, not the total of all rows
        compareWithFresh(*dw, "filtered");
        QCOMPARE(dw->scrollToRow(43), 1);
        compareWithFresh(*dw, "filtered, at the end");

        QCOMPARE(dw->setFilter(QString()), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->rowCount(), kRows);
        QCOMPARE(dw->verticalScrollBar()->maximum(), fullRange);
        QCOMPARE(dw->scrollToRow(250), 1);
        compareWithFresh(*dw, "unfiltered, scrolled");
    }

    // After a filter the rows stand where their arithmetic puts them, not
    // in a list laid out row by row: a few rows and all of them again, the
    // end of the list reached by scrolling and by the keyboard, the last row
    // hit by the pointer.
    void filteredRowsStandWhereTheyBelong()
    {
        auto dw = grid(false);
        QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
        const int fullRange = dw->verticalScrollBar()->maximum();
        QCOMPARE(dw->scrollToRow(250), 1);

        QCOMPARE(dw->setFilter(QStringLiteral("code = 'R005' or code = 'R300'")), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->rowCount(), 2);
        QCOMPARE(dw->verticalScrollBar()->maximum(), 0);
        QCOMPARE(dw->verticalScrollBar()->value(), 0);
        // Heading 20 px, rows of 19, the column 1 px into its row.
        QCOMPARE(dw->cellRect(1, QStringLiteral("code")).top(), 21);
        QCOMPARE(dw->cellRect(2, QStringLiteral("code")).top(), 40);
        QVERIFY(dw->cellRect(3, QStringLiteral("code")).isEmpty());
        int row = 0;
        QCOMPARE(dw->objectAt(dw->cellRect(2, QStringLiteral("qty")).center(), &row), QStringLiteral("qty"));
        QCOMPARE(row, 2);
        QCOMPARE(dw->objectAt(QPoint(20, 70), &row), QString()); // below the last row
        QCOMPARE(row, 0);
        QCOMPARE(lastInView(*dw), 2);
        dw->selectRow(2, true);
        QCOMPARE(dw->setRow(2), 1);
        compareWithFresh(*dw, "two rows left");

        QCOMPARE(dw->setFilter(QString()), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->rowCount(), kRows);
        QCOMPARE(dw->verticalScrollBar()->maximum(), fullRange);
        QCOMPARE(dw->setFilter(QStringLiteral("qty = 3")), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->rowCount(), 43);

        // Scrolled to the end: the last row just above the footer.
        dw->verticalScrollBar()->setValue(dw->verticalScrollBar()->maximum());
        QCOMPARE(lastInView(*dw), 43);
        const QRect last = dw->cellRect(43, QStringLiteral("code"));
        QVERIFY(last.bottom() < dw->viewport()->height() - 10);
        QVERIFY(last.bottom() > dw->viewport()->height() - 10 - 19 - 4);
        QCOMPARE(dw->objectAt(last.center(), &row), QStringLiteral("code"));
        QCOMPARE(row, 43);
        compareWithFresh(*dw, "filtered, scrolled to the end");

        // The keyboard from the top to the last row.
        QCOMPARE(dw->scrollToRow(1), 1);
        QCOMPARE(dw->setRow(1), 1);
        dw->setFocus();
        for (int i = 0; i < 10 && dw->getRow() < 43; ++i)
            QTest::keyClick(dw->cellEditor() ? dw->cellEditor()->input() : static_cast<QWidget*>(dw.get()), Qt::Key_PageDown);
        QCOMPARE(dw->getRow(), 43);
        QCOMPARE(lastInView(*dw), 43);
        QCOMPARE(dw->verticalScrollBar()->value(), dw->verticalScrollBar()->maximum());
        QVERIFY(dw->cellEditor());
        QCOMPARE(dw->cellEditor()->geometry(), dw->cellRect(43, QStringLiteral("code")));
        QCOMPARE(dw->getItemString(43, QStringLiteral("code")), QStringLiteral("R297"));
        compareWithFresh(*dw, "the last row reached by the keyboard");
    }

    // The rows kept as arithmetic show what the rows laid out band by band
    // show: after a filter, at the top and at the end, the current and the
    // selected row, the pointer over the last row.
    void rowsByArithmeticMatchRowsByBand()
    {
        auto runs = grid(false);
        auto bands = std::make_unique<DataWindow>();
        bands->resize(runs->size());
        QString error;
        QVERIFY2(bands->create(bandByBandGrid(), &error) == 1, qPrintable(error));
        bands->importString(rows(false));
        bands->show();
        QVERIFY(QTest::qWaitForWindowExposed(runs.get()));
        QVERIFY(QTest::qWaitForWindowExposed(bands.get()));
        for (const QString& filter : {QStringLiteral("qty = 3"), QStringLiteral("code = 'R300'"), QString()}) {
            for (DataWindow* dw : {runs.get(), bands.get()}) {
                QCOMPARE(dw->setFilter(filter), 1);
                QCOMPARE(dw->filter(), 1);
                QCOMPARE(dw->setRow(dw->rowCount()), 1);
                dw->selectRow(1, true);
            }
            for (int at : {0, 1}) {
                for (DataWindow* dw : {runs.get(), bands.get()})
                    dw->verticalScrollBar()->setValue(at ? dw->verticalScrollBar()->maximum() : 0);
                QCOMPARE(runs->verticalScrollBar()->maximum(), bands->verticalScrollBar()->maximum());
                QCOMPARE(runs->verticalScrollBar()->value(), bands->verticalScrollBar()->value());
                const int last = runs->rowCount();
                QCOMPARE(runs->cellRect(last, QStringLiteral("qty")), bands->cellRect(last, QStringLiteral("qty")));
                QCOMPARE(lastInView(*runs), lastInView(*bands));
                const QPoint p = runs->cellRect(last, QStringLiteral("code")).center();
                int a = 0, b = 0;
                QCOMPARE(runs->objectAt(p, &a), bands->objectAt(p, &b));
                QCOMPARE(a, b);
                QCOMPARE(runs->cellEditor()->geometry(), bands->cellEditor()->geometry());
                // Without the editors: only one of them has the focus and its caret.
                QVERIFY2(shown(*runs, false) == shown(*bands, false), qPrintable(filter));
            }
        }
    }

    // Group breaks move with the rows: bands, their totals and the rows
    // between are laid out again.
    void groupedLayoutBreaksWhereTheSortedRowsDo()
    {
        auto dw = grid(true);
        QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
        // Imported in row order, every row is a group of its own kind.
        QVERIFY(dw->objectRect(QStringLiteral("kind"), 2) != dw->objectRect(QStringLiteral("kind"), 1));
        QCOMPARE(dw->setSort(QStringLiteral("kind A, code A")), 1);
        QCOMPARE(dw->sort(), 1);
        QCOMPARE(dw->getItemString(1, QStringLiteral("kind")), QStringLiteral("K0"));
        QCOMPARE(dw->getItemString(76, QStringLiteral("kind")), QStringLiteral("K1"));
        // Rows 1 and 2 now share the group header of K0; 76 heads K1.
        QCOMPARE(dw->objectRect(QStringLiteral("kind"), 2), dw->objectRect(QStringLiteral("kind"), 1));
        QVERIFY(dw->objectRect(QStringLiteral("kind"), 76) != dw->objectRect(QStringLiteral("kind"), 1));
        // Four groups of 75: the rows, four headers and four trailers.
        const QRect first = dw->cellRect(1, QStringLiteral("code"));
        const QRect next = dw->cellRect(76, QStringLiteral("code"));
        QCOMPARE(next.top() - first.top(), 75 * 19 + 15 + 15);
        compareWithFresh(*dw, "grouped, sorted");
        QCOMPARE(dw->scrollToRow(76), 1);
        compareWithFresh(*dw, "grouped, at the second group");

        QCOMPARE(dw->setFilter(QStringLiteral("kind = 'K2'")), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->rowCount(), 75);
        compareWithFresh(*dw, "grouped, filtered");
    }

    // The preview shows the printed pages of the rows as they are now.
    void previewFollowsAFilter()
    {
        auto dw = grid(false);
        QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
        QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.preview=yes")), QString());
        const int sheets = dw->previewSheetCount();
        QVERIFY(sheets > 1);
        QCOMPARE(dw->setFilter(QStringLiteral("qty = 3")), 1);
        QCOMPARE(dw->filter(), 1);
        QCOMPARE(dw->previewSheetCount(), 1);
        QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.preview=no")), QString());
        QCOMPARE(dw->rowCount(), 43);
        compareWithFresh(*dw, "after the preview");
    }
};

QTEST_MAIN(TestDataWindowReorder)
#include "test_datawindow_reorder.moc"
