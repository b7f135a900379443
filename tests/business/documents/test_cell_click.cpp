// A click on the line cell being edited, in the editors where a quantity is
// typed after a product's code and Enter: while the cell's text is as it was
// loaded the click keeps it selected, so typing replaces it; once typed into,
// a click places the caret; a double click in a number selects all of it.

#include "business/documents/document_editor.h"
#include "runtime/app/message.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/stock/stock_documents_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using rt::Value;

namespace {

void key(Qt::Key k)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, k);
    QApplication::processEvents();
}

// Where in the cell editor a click lands.
QPoint at(QWidget* editor, const QString& where)
{
    const int y = editor->height() / 2;
    if (where == u"left")
        return {2, y};
    if (where == u"right")
        return {editor->width() - 3, y};
    return {editor->width() / 2, y};
}

} // namespace

class TestCellClick : public QObject {
    Q_OBJECT
    stockdoctest::Fixture fx;
    QPointer<bizcore::DocumentEditor> w;

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(fx.stockIn(stockdoctest::kFrom, "P1", "10"));
    }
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

    void clickInTheQuantity_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("parm");
        QTest::addColumn<QString>("before"); // typed before the click
        QTest::addColumn<QString>("click");  // left, middle, right; "double" for a double click
        QTest::addColumn<QString>("after");  // typed after it
        QTest::addColumn<QString>("stored");
        const char* const editors[][2] = {
            {"w_bill_db_edit", "0"}, {"w_bill_in_edit", "0"}, {"w_bill_bj_edit", "0"}, {"w_bill_edit", ""}};
        for (const auto& e : editors) {
            const QString n = QString::fromLatin1(e[0]);
            auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(n + u' ' + QString::fromLatin1(what)));
            };
            // As loaded: the click keeps the whole "0" selected.
            row("left") << n << e[1] << "" << "left" << "12" << "12";
            row("middle") << n << e[1] << "" << "middle" << "12" << "12";
            row("right") << n << e[1] << "" << "right" << "12" << "12";
            // Typed into: the click places the caret.
            row("typed, left") << n << e[1] << "1" << "left" << "2" << "21";
            row("typed, right") << n << e[1] << "1" << "right" << "2" << "12";
            // A double click takes the whole number, its decimals too.
            row("typed, double") << n << e[1] << "2.70" << "double" << "2.5" << "2.5";
            row("double") << n << e[1] << "" << "double" << "3.25" << "3.25";
        }
    }
    void clickInTheQuantity()
    {
        QFETCH(QString, editor);
        QFETCH(QString, parm);
        QFETCH(QString, before);
        QFETCH(QString, click);
        QFETCH(QString, after);
        QFETCH(QString, stored);
        rt::message().clear();
        w = rt::openWithParm(editor, Value(parm)).as<bizcore::DocumentEditor>();
        QVERIFY(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();

        // A product's code and Enter: the cursor goes on to its quantity.
        if (w->dw_det->rowCount() == 0)
            w->triggerEvent(QStringLiteral("ue_addrow")); // 增行: an editor that opens without lines
        w->dw_det->setFocus(Qt::OtherFocusReason);
        w->dw_det->setRow(1);
        w->dw_det->setColumn(QStringLiteral("productid"));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P1"));
        key(Qt::Key_Return);
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productid")), QStringLiteral("P1"));
        for (int i = 0; i < 10 && w->dw_det->getColumnName().toLower() != u"amount"; ++i)
            key(Qt::Key_Return);
        QCOMPARE(w->dw_det->getColumnName().toLower(), QStringLiteral("amount"));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(cell);
        QVERIFY(w->dw_det->isAncestorOf(cell));

        if (!before.isEmpty())
            QTest::keyClicks(cell, before);
        if (click == u"double")
            QTest::mouseDClick(cell, Qt::LeftButton, {}, at(cell, QStringLiteral("middle")));
        else
            QTest::mouseClick(cell, Qt::LeftButton, {}, at(cell, click));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), after);
        key(Qt::Key_Return);
        QCOMPARE(w->dw_det->getItemDecimal(1, QStringLiteral("amount")).toShortString(), stored);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestCellClick t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_cell_click.moc"
