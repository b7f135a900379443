// The head of the delivery-note and order editors on the demo firm: each
// caption ends short of the field it names, so that its last character does
// not read as the field's first.

#include "runtime/app/classregistry.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/window.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/frame/test_w_frame_support.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QtTest>

// Opens the delivery-note editor and the order editor by name on a fresh demo database and
// measures, in pixels, the space between the last drawn character of a caption and the field after
// it. The session, dialogs and installation made in init serve one data row and are dropped in
// cleanup. Captions that sit too close are gathered first, so that a failure names them together
// with their gaps.
class TestCaptionGaps : public QObject {
    Q_OBJECT
    std::unique_ptr<clienttest::Installation> db;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

private slots:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        clienttest::resetSession(nullptr);
        db = std::make_unique<clienttest::Installation>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        QVERIFY(db->ok);
        QVERIFY(tarvo::test::freshDatabase(db->folder.filePath("Database/Database.mdb"), true));
        frametest::loggedIn(QStringLiteral("admin"), QStringLiteral("admin"));
    }
    void cleanup()
    {
        // The session is reset while the installation it ran on still exists; dialogs and
        // installation then go in the reverse order of init.
        clienttest::resetSession(nullptr);
        dialogs.reset();
        db.reset();
    }

    void captionsEndShortOfTheirFields_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("delivery note") << "w_bill_edit";
        QTest::newRow("order") << "w_bill_dd_edit";
    }
    void captionsEndShortOfTheirFields()
    {
        QFETCH(QString, editor);
        rt::WindowRef ref = rt::open(editor);
        auto* w = ref.as<rt::Window>();
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
        QList<QWidget*> fields;
        // Only visible direct children of the client area count, because geometry() is relative to
        // the parent and is compared with the captions' below.
        for (QWidget* c : w->client()->findChildren<QWidget*>())
            if (c->isVisible() && c->parentWidget() == w->client()
                && (qobject_cast<rt::SingleLineEdit*>(c) || qobject_cast<rt::DropDownListBox*>(c)
                    || qobject_cast<rt::DatePicker*>(c)))
                fields << c;
        QStringList touching;
        int captions = 0;
        for (rt::StaticText* st : w->client()->findChildren<rt::StaticText*>()) {
            const QString text = st->text();
            if (!st->isVisible() || !(st->alignment() & Qt::AlignRight) || !text.endsWith(u':'))
                continue;
            // The field on the caption's row that begins nearest after it.
            const QRect box = st->geometry();
            const QWidget* field = nullptr;
            for (QWidget* f : std::as_const(fields)) {
                const QRect g = f->geometry();
                // A field counts from the caption's middle onwards, so one that overlaps the
                // caption's end is still found and gives a negative gap.
                if (g.bottom() < box.top() || g.top() > box.bottom() || g.left() < box.left() + box.width() / 2)
                    continue;
                if (!field || g.left() < field->geometry().left())
                    field = f;
            }
            if (!field)
                continue;
            ++captions;
            // Right-aligned text starts one advance width before the right edge; QRect::right() is
            // the last pixel inside, hence the + 1. With box left 10, contents right 79, advance
            // 60 and ink right 57, the ink ends at 87, and a field at 90 leaves 3.
            const QFontMetricsF fm(st->font());
            const qreal inkRight = box.left() + st->contentsRect().right() + 1 - fm.horizontalAdvance(text)
                + fm.tightBoundingRect(text).right();
            const qreal gap = field->geometry().left() - inkRight;
            if (gap < 2)
                touching << QStringLiteral("%1 %2 → %3: %4 px").arg(st->objectName(), text, field->objectName())
                                .arg(gap, 0, 'f', 1);
        }
        // Without a minimum count the test would pass when no caption matched at all.
        QVERIFY(captions >= 8);
        // Saved before the verdict, so a failing run leaves its picture too.
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("%1_captions.png").arg(editor))));
        QVERIFY2(touching.isEmpty(), qPrintable(touching.join(u'\n')));
        rt::close(w);
    }
};

QTEST_MAIN(TestCaptionGaps)
#include "test_caption_gaps.moc"
