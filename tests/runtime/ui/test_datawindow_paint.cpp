#include "runtime/dw/datastore.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "tests/runtime/ui/datawindow_footer_grid.h"
#include "tests/runtime/ui/datawindow_kinds_layout.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QtTest>

#include <functional>

using rt::DataWindow;
using rt::Renderer;

namespace {

const char* const kGrid = kFooterGrid;

constexpr int kRows = 5000;

} // namespace

Q_DECLARE_METATYPE(std::function<void(rt::DataWindow&)>)

class TestDataWindowPaint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_dw = std::make_unique<DataWindow>();
        m_dw->resize(400, 300);
        QString error;
        QVERIFY2(m_dw->create(QString::fromUtf8(kGrid), &error) == 1, qPrintable(error));
        QString rows;
        for (int i = 1; i <= kRows; ++i)
            rows += QStringLiteral("R%1\t%2\n").arg(i).arg(i % 7);
        QCOMPARE(m_dw->importString(rows), kRows);
        QCOMPARE(m_dw->rowCount(), kRows);
        m_dw->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dw.get()));
    }

    void paintTouchesTheVisibleRowsOnly_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("top") << 1;
        QTest::newRow("middle") << kRows / 2;
        QTest::newRow("bottom") << kRows;
    }

    void paintTouchesTheVisibleRowsOnly()
    {
        QFETCH(int, row);
        QCOMPARE(m_dw->scrollToRow(row), 1);
        QWidget* vp = m_dw->viewport();
        // The body between heading (20 px) and footer (10 px) holds whole
        // rows of 19 px and a part row at each edge.
        const int visible = (vp->height() - 20 - 10) / 19 + 2;
        QImage image(m_dw->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // A change first that draws the rows again: the view stays laid out.
        QCOMPARE(m_dw->selectRow(0, false), 1);
        m_dw->render(&image);
        Renderer::resetPaintedDetailBands();
        QCOMPARE(m_dw->selectRow(0, false), 1);
        m_dw->render(&image);
        const qint64 painted = Renderer::paintedDetailBands();
        QVERIFY2(painted >= visible - 2, qPrintable(QString::number(painted)));
        // A band either side may be touched where the heading and footer meet the body.
        QVERIFY2(painted <= visible + 4, qPrintable(QStringLiteral("%1 of %2 visible").arg(painted).arg(visible)));
        // The row scrolled to is among them.
        const QRect cell = m_dw->cellRect(row, QStringLiteral("code"));
        QVERIFY(cell.intersects(QRect(0, 20, vp->width(), vp->height() - 30)));
    }

    // What the viewport shows after scrolling equals a full repaint: the
    // range drawn is the range visible.
    void scrolledPaintShowsTheRowsThere()
    {
        QCOMPARE(m_dw->scrollToRow(1234), 1);
        QWidget* vp = m_dw->viewport();
        QImage image(vp->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        vp->render(&image);
        const QRect cell = m_dw->cellRect(1234, QStringLiteral("code"));
        QVERIFY(!cell.isEmpty());
        QImage blank(cell.size(), image.format());
        blank.fill(Qt::white);              // the layout's paper
        QVERIFY(image.copy(cell) != blank); // "R1234" is drawn there
    }

    // The footer's total follows an edit at once: what the view keeps
    // between paints is dropped by the edit, and the strip equals one drawn
    // from scratch.
    void footerTotalFollowsEdits()
    {
        QWidget* vp = m_dw->viewport();
        auto footer = [&] {
            QImage image(vp->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            vp->render(&image);
            return image.copy(0, vp->height() - 10, vp->width(), 10);
        };
        const QImage before = footer();
        const rt::Value old = m_dw->getItem(kRows, QStringLiteral("qty"));
        QCOMPARE(m_dw->setItem(kRows, QStringLiteral("qty"), rt::Value(9000)), 1);
        const QImage edited = footer();
        QVERIFY(edited != before);
        m_dw->refresh();
        QCOMPARE(footer(), edited);
        // Typed into the cell, too.
        QCOMPARE(m_dw->setRow(2), 1);
        QCOMPARE(m_dw->setColumn(QStringLiteral("qty")), 1);
        QCOMPARE(m_dw->setText(QStringLiteral("8000")), 1);
        QCOMPARE(m_dw->acceptText(), 1);
        const QImage typed = footer();
        QVERIFY(typed != edited);
        m_dw->refresh();
        QCOMPARE(footer(), typed);
        m_dw->setItem(kRows, QStringLiteral("qty"), old);
        m_dw->setItem(2, QStringLiteral("qty"), rt::Value(2 % 7));
    }

    // The rows' area without the editor on it, as drawn now.
    QImage rowsArea()
    {
        QWidget* vp = m_dw->viewport();
        QImage image(vp->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        vp->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }

    // A paint with nothing changed since the last one draws no row again
    // and shows the same.
    void anUnchangedGridIsDrawnOnce()
    {
        QCOMPARE(m_dw->scrollToRow(40), 1);
        const QImage first = rowsArea();
        Renderer::resetPaintedDetailBands();
        QCOMPARE(rowsArea(), first);
        QCOMPARE(Renderer::paintedDetailBands(), qint64(0));
        m_dw->refresh();
        QCOMPARE(rowsArea(), first);
        QVERIFY(Renderer::paintedDetailBands() > 0);
    }

    // Whatever changes what the rows show is drawn at the next paint: each
    // change, made after a paint, shows what a grid drawn from nothing
    // shows, and shows something else than before.
    void everyChangeIsDrawn_data()
    {
        using Change = std::function<void(DataWindow&)>;
        QTest::addColumn<Change>("change");
        QTest::newRow("set item") << Change([](DataWindow& dw) { dw.setItem(2, QStringLiteral("code"), rt::Value(QStringLiteral("改"))); });
        QTest::newRow("set through the store") << Change([](DataWindow& dw) {
            dw.dataStore().setItem(3, QStringLiteral("code"), rt::Value(QStringLiteral("店")));
        });
        QTest::newRow("select") << Change([](DataWindow& dw) { dw.selectRow(4, true); });
        QTest::newRow("unselect") << Change([](DataWindow& dw) { dw.selectRow(0, false); });
        QTest::newRow("indicator") << Change([](DataWindow& dw) { dw.setRowFocusIndicator(DataWindow::RowFocusIndicator::Hand); });
        QTest::newRow("row") << Change([](DataWindow& dw) { dw.setRow(5); });
        QTest::newRow("scroll") << Change([](DataWindow& dw) { dw.verticalScrollBar()->setValue(dw.verticalScrollBar()->value() + 7); });
        QTest::newRow("insert") << Change([](DataWindow& dw) { dw.insertRow(1); });
        QTest::newRow("delete") << Change([](DataWindow& dw) { dw.deleteRow(1); });
        QTest::newRow("discard through the store") << Change([](DataWindow& dw) {
            dw.dataStore().rowsDiscard(1, 1, rt::Buffer::Primary);
        });
        QTest::newRow("sort") << Change([](DataWindow& dw) {
            dw.setSort(QStringLiteral("code D"));
            dw.sort();
        });
        QTest::newRow("palette") << Change([](DataWindow& dw) {
            QPalette p = dw.palette();
            p.setColor(QPalette::Highlight, QColor(200, 40, 40));
            dw.setPalette(p);
        });
        QTest::newRow("disabled") << Change([](DataWindow& dw) { dw.setEnabled(false); });
        QTest::newRow("enabled") << Change([](DataWindow& dw) { dw.setEnabled(true); });
        QTest::newRow("taller") << Change([](DataWindow& dw) { dw.resize(dw.width(), dw.height() + 40); });
    }

    void everyChangeIsDrawn()
    {
        using Change = std::function<void(DataWindow&)>;
        QFETCH(Change, change);
        QCOMPARE(m_dw->scrollToRow(1), 1);
        m_dw->selectRow(2, true);
        const QImage before = rowsArea();
        change(*m_dw);
        QApplication::processEvents();
        const QImage after = rowsArea();
        QVERIFY(after != before);
        m_dw->refresh();
        QCOMPARE(after, rowsArea());
    }

    // A drop-down's rows give the texts its column shows: a change to them
    // alone is drawn, though the grid's own rows stay as they were.
    void aDropDownsRowsChangingIsDrawn()
    {
        QVERIFY(rt::LayoutRegistry::instance().registerLayout("d_paint_kinds", QString::fromUtf8(kKindsLayout)));
        DataWindow dw;
        dw.resize(400, 200);
        QString error;
        QVERIFY2(dw.create(QString::fromUtf8(kGrid), &error) == 1, qPrintable(error));
        QCOMPARE(dw.modify(QStringLiteral("code.dddw.name=d_paint_kinds code.dddw.displaycolumn=kname "
                                          "code.dddw.datacolumn=kcode")),
                 QString());
        QCOMPARE(dw.importString(QStringLiteral("R\t1\nW\t2\n")), 2);
        dw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dw));
        auto area = [&dw] {
            QImage image(dw.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            dw.viewport()->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            return image;
        };
        const QImage before = area();
        rt::DataStore* kinds = dw.dataStore().getChild(QStringLiteral("code"));
        QVERIFY(kinds);
        QCOMPARE(kinds->setItem(2, QStringLiteral("kname"), rt::Value(QStringLiteral("会员价"))), 1);
        const QImage after = area();
        QVERIFY(after != before);
        dw.refresh();
        QCOMPARE(after, area());
    }

private:
    std::unique_ptr<DataWindow> m_dw;
};

QTEST_MAIN(TestDataWindowPaint)
#include "test_datawindow_paint.moc"
