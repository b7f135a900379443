// A line's figures in every editor on the document editor base: a digit
// typed past a cell's mask is refused with the system's beep and the cell's
// text as it was, never dropped without a word; the masks the column
// settings are seeded with take a price of 99,999.99 and a quantity of
// 99,999.99; the seeded widths show a line's price, quantity and amount
// (9,999,999.99) and the document's total (99,999,999.99) whole, shown and
// while typed.

#include "business/documents/document_editor.h"
#include "business/stock/stock_document_editor.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/text_fit.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/keys.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using rt::Value;
using stockdoctest::run;

namespace {

struct Editor {
    const char* name;
    const char* parm;
    const char* quantity; // the quantity a user types
    bool priceTyped;      // its price cell takes typing
    bool masked;          // its line settings give quantity and price a mask
};
const Editor kEditors[] = {
    {"w_bill_edit", "", "amount", true, true},        {"w_bill_dd_edit", "", "amount", true, true},
    {"w_bill_bj_edit", "0", "amount", true, false},   {"w_bill_in_edit", "0", "amount", true, true},
    {"w_bill_db_edit", "0", "amount", false, false},  {"w_bill_sy_edit", "0", "amount", false, false},
    {"w_bill_pd_edit", "0", "pdamount", true, false},
};

void key(Qt::Key k)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k);
    QApplication::processEvents();
}

// Key by key, with the text the keyboard delivers.
void type(const QString& text)
{
    for (const QChar c : text) {
        const int k = c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &up);
    }
    QApplication::processEvents();
}

rt::Decimal dec(const char* text) { return *rt::Decimal::parse(QString::fromLatin1(text)); }

} // namespace

class TestLineFigures : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QPointer<bizcore::DocumentEditor> w;

    // The editor as the desk opens it for a new document.
    void open(const QString& editor, const QString& parm)
    {
        rt::message().clear();
        w = rt::openWithParm(editor, Value(parm)).as<bizcore::DocumentEditor>();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        while (w->dw_det->rowCount() < 2)
            w->triggerEvent(QStringLiteral("ue_addrow"));
        w->dw_det->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // A real click into a cell of the lines.
    void click(int row, const QString& column)
    {
        const QRect r = w->dw_det->cellRect(row, column);
        QVERIFY2(!r.isEmpty(), qPrintable(column));
        QTest::mouseClick(w->dw_det->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        QCOMPARE(w->dw_det->getRow(), row);
        QCOMPARE(w->dw_det->getColumnName().toLower(), column);
    }
    QLineEdit* line() const
    {
        rt::DwCellEditor* e = w->dw_det->cellEditor();
        return e ? qobject_cast<QLineEdit*>(e->input()) : nullptr;
    }

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        if (w && w->isLive()) {
            w->markUnchanged();
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fx.tearDown();
    }

    // Typed past the places its mask has, a cell keeps what it took and
    // beeps at each key it refuses; a cell without a mask takes every
    // digit. What it shows is what it keeps.
    void keysPastTheMask_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        for (const Editor& e : kEditors) {
            QStringList columns{QString::fromLatin1(e.quantity)};
            if (e.priceTyped)
                columns << QStringLiteral("price");
            for (const QString& column : columns)
                QTest::newRow(qPrintable(QString::fromLatin1(e.name) + u' ' + column))
                    << QString::fromLatin1(e.name) << QString::fromLatin1(e.parm) << column
                    << (e.masked ? QStringLiteral("99999.99") : QStringLiteral("999999.99")) << (e.masked ? 1 : 0);
        }
    }
    void keysPastTheMask()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        click(1, column);
        if (QTest::currentTestFailed())
            return;
        const int before = rt::beepCount();
        type(QStringLiteral("999999.99"));
        QCOMPARE(w->dw_det->getText(), shown);
        QCOMPARE(rt::beepCount() - before, beeps);
        QCOMPARE(w->dw_det->acceptText(), 1);
        QCOMPARE(w->dw_det->getItem(1, column).toDecimal(), *rt::Decimal::parse(shown));
    }

    // The seeded widths show a line's figures whole in the run-time format
    // and face of each cell, and its total under the amount; typed into,
    // each cell's editor shows the whole figure too, none of it scrolled out.
    void seededWidthsShowTheFigures_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("parm");
        for (const Editor& e : kEditors)
            if (e.masked)
                QTest::newRow(e.name) << QString::fromLatin1(e.name) << QString::fromLatin1(e.parm);
    }
    void seededWidthsShowTheFigures()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        // A new document: an empty parm opens the purchase editor as a view.
        open(editor, parm);
        if (QTest::currentTestFailed())
            return;
        rt::DataStore& ds = w->dw_det->dataStore();
        const std::pair<const char*, const char*> figures[] = {
            {"amount", "99999.99"}, {"price", "99999.99"}, {"billmoney", "9999999.99"}};
        for (const auto& [column, figure] : figures)
            QCOMPARE(ds.setItem(1, QString::fromLatin1(column), Value(dec(figure))), 1);
        // The rest of the document's total on the second line.
        QCOMPARE(ds.setItem(2, QStringLiteral("billmoney"), Value(dec("90000000.00"))), 1);
        auto units = [&](const QString& object) {
            return ds.describe(object + QStringLiteral(".width")).remove(u'"').toInt();
        };
        auto firstSection = [&](const QString& object) {
            return ds.describe(object + QStringLiteral(".format")).remove(u'"').section(u';', 0, 0);
        };
        for (const auto& [name, figure] : figures) {
            const QString column = QString::fromLatin1(name);
            const QString text = rt::format(ds.getItem(1, column), firstSection(column));
            QVERIFY2(rt::figureTextUnits(ds, column, {text}) <= units(column),
                     qPrintable(QStringLiteral("%1 \"%2\" needs %3, has %4")
                                    .arg(column, text)
                                    .arg(rt::figureTextUnits(ds, column, {text}))
                                    .arg(units(column))));
        }
        const QString total = rt::format(Value(dec("99999999.99")), firstSection("s_billmoney"));
        QVERIFY2(rt::figureTextUnits(ds, QStringLiteral("s_billmoney"), {total}) <= units("s_billmoney"),
                 qPrintable(QStringLiteral("s_billmoney \"%1\" needs %2, has %3")
                                .arg(total)
                                .arg(rt::figureTextUnits(ds, QStringLiteral("s_billmoney"), {total}))
                                .arg(units("s_billmoney"))));

        for (const auto& [name, figure] : figures) {
            const QString column = QString::fromLatin1(name);
            click(1, column);
            if (QTest::currentTestFailed())
                return;
            QLineEdit* e = line();
            QVERIFY(e);
            QCOMPARE(e->text(), QString::fromLatin1(figure));
            // A line edit keeps two pixels each side of its text and a
            // caret's width after it; more text than that scrolls.
            const QMargins m = e->textMargins();
            const int room = e->contentsRect().width() - m.left() - m.right() - 2 * 2 - 1;
            const int needs = QFontMetrics(e->font()).horizontalAdvance(e->text());
            QVERIFY2(needs <= room,
                     qPrintable(QStringLiteral("%1 typed needs %2 px, has %3").arg(column).arg(needs).arg(room)));
        }
    }
};

QTEST_MAIN(TestLineFigures)
#include "test_line_figures.moc"
