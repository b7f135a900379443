// The designer against the template store: loading (stored, broken, without
// layout, missing, twice named), saving byte for byte, save-as and export;
// every seed template and built-in layout opened and saved unchanged, and a
// note printed through each delivery template the same before and after.

#include "business/delivery/delivery_print.h"
#include "business/templates/template_store.h"
#include "designer/model/script.h"
#include "designer/support/template_io.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>

using rt::Value;

namespace {

// Reads the layout as it lies in T_Bill_Style, past the designer, so a test compares what was
// really written and not what a Document believes it wrote. A template without a layout is told by
// isNull() on the result.
QByteArray stored(const QString& name)
{
    QByteArray bytes;
    rt::sqlca().selectBlob(QStringLiteral("SELECT DwSyntax FROM T_Bill_Style WHERE ReportDw = ?"), {Value(name)},
                           bytes);
    return bytes;
}

// The condition is pasted into the statement as it is, so it must be a complete SQL expression;
// the default one holds for every row. Ordering by IID makes a run go through the templates in a
// fixed order.
QStringList templateNames(const QString& where = QStringLiteral("1 = 1"))
{
    QStringList out;
    for (const QString& r : tmpltest::rows(QStringLiteral("SELECT ReportDw FROM T_Bill_Style WHERE ") + where
                                           + QStringLiteral(" ORDER BY IID")))
        out << r;
    return out;
}

// The pages of a PDF as images, one hash per page.
QStringList pageImages(const QString& pdf)
{
    // The images land beside the PDF under its full name: for a.pdf they are a.pdf-page-1.png and
    // so on. Two PDFs with different names in one folder therefore keep their images apart, but
    // the folder must be writable.
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), pdf, prefix});
    QStringList out;
    const QFileInfo info(pdf);
    // Sorting by name gives page order, since pdftoppm pads the page numbers to equal width. When
    // pdftoppm fails there are no files and the list stays empty, so a caller has to check for
    // that before it compares two lists.
    for (const QString& f :
         QDir(info.path()).entryList({info.fileName() + QStringLiteral("-page*.png")}, QDir::Files, QDir::Name)) {
        QFile in(QDir(info.path()).filePath(f));
        if (in.open(QIODevice::ReadOnly))
            out << QString::fromLatin1(QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

} // namespace

class TestDesignStore : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    // One folder for the whole run, not one per test: files of different tests and data rows must
    // have different names here.
    QTemporaryDir out;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row. The rows of loading()
    // insert IID 900 and the name x again and again, so they need a store that does not hold the
    // previous row's data.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // Each seed template, opened and saved without a change or after a move
    // and its way back, keeps its stored text to the byte.
    void seedTemplatesSaveUnchanged()
    {
        const QStringList names = templateNames();
        // A floor on the number of templates, so that the loop cannot pass by having next to
        // nothing to go through.
        QVERIFY(names.size() >= 10);
        int opened = 0;
        for (const QString& name : names) {
            // Must be read before the template is opened: opening a row without layout already
            // writes the built-in text into the store, and the two cases could no longer be told
            // apart.
            const QByteArray before = stored(name);
            designer::Document doc;
            const QString base = tmpltest::value("SELECT BaseDw FROM T_Bill_Style WHERE ReportDw = ?", {Value(name)});
            // Three cases follow from here: a stored layout; none, but a built-in one under
            // BaseDw; or neither. In the last the open has to fail and leave the row without a
            // layout, and the template does not count as opened.
            if (before.isNull() && !rt::LayoutRegistry::instance().find(base)) {
                // A row without layout whose built-in layout is not there.
                QCOMPARE(f_getdataobject(doc, name), QStringLiteral("创建动态数据窗口失败。"));
                QVERIFY(stored(name).isNull());
                continue;
            }
            QVERIFY2(f_getdataobject(doc, name).isEmpty(), qPrintable(name));
            ++opened;
            // The built-in text is in the store right after opening, before any save.
            if (before.isNull())
                QCOMPARE(stored(name), rt::LayoutRegistry::instance().find(base)->toUtf8());
            // A layout without objects has nothing to move; it is saved as opened.
            if (!doc.layout().objects().isEmpty()) {
                const QString first = doc.layout().objects().first().name();
                doc.select(first);
                // Two moves that cancel out: +40 and then -40 put the object back where it was,
                // yet the document counts as modified. The save below thus starts from an edited
                // document and must still give the original bytes.
                QVERIFY(doc.move({first}, 40, 0, designer::titles::GroupMove));
                QVERIFY(doc.move({first}, -40, 0, designer::titles::GroupMove));
                QVERIFY(doc.isModified());
            }
            QString message;
            QVERIFY2(designer::saveTemplate(doc, name, &message), qPrintable(name + message));
            QCOMPARE(message, designer::SavedText);
            QVERIFY(!doc.isModified());
            // What to expect depends on the start: a template that had a layout keeps its old
            // bytes, one that had none holds the text the document was loaded with.
            QVERIFY2(stored(name) == (before.isNull() ? doc.loadedText().toUtf8() : before), qPrintable(name));
        }
        QVERIFY(opened >= 10);
    }

    // Every registered built-in layout: a template without layout that
    // names it takes its text as it is, and saving keeps it; a grid is
    // designed, and so saved, as the free-form layout of the same objects.
    void builtInLayoutsSaveUnchanged()
    {
        const QStringList layouts = rt::LayoutRegistry::instance().names();
        QVERIFY(layouts.size() > 20);
        // The number is raised before use, so the first inserted row is 1001.
        int iid = 1000, grids = 0;
        for (const QString& layout : layouts) {
            const QString name = QStringLiteral("内置-") + layout;
            // The number is filled in first, then both names in one call: the two-string arg()
            // replaces %2 and %3 together, so a percent sign within the first name is not taken
            // for a place to fill.
            QVERIFY(tmpltest::run(QStringLiteral("INSERT INTO T_Bill_Style (IID, ReportDw, BaseDw, BillType) "
                                                 "VALUES (%1, '%2', '%3', '1')")
                                      .arg(++iid)
                                      .arg(name, layout)));
            designer::Document doc;
            // The row has a BaseDw but no DwSyntax, so this open copies the built-in text into it;
            // the byte comparison below looks at that copy before the save.
            QCOMPARE(f_getdataobject(doc, name), QString());
            const QByteArray text = rt::LayoutRegistry::instance().find(layout)->toUtf8();
            QVERIFY2(stored(name) == text, qPrintable(layout));
            QString message;
            QVERIFY(designer::saveTemplate(doc, name, &message));
            // Parsed afresh from the registry's text, independent of the document, to serve as the
            // yardstick for grids.
            std::optional<rt::Layout> builtIn = rt::Layout::parse(QString::fromUtf8(text));
            QVERIFY(builtIn);
            // Processing 1 marks a grid. Every other layout must come back byte for byte and is
            // done here.
            if (builtIn->root().number(u"processing") != 1) {
                QVERIFY2(stored(name) == text, qPrintable(layout));
                continue;
            }
            ++grids;
            // modify() answers with an empty string on success. Changing this one property turns
            // the yardstick into the free-form layout the designer should have saved.
            QCOMPARE(builtIn->modify(QStringLiteral("rizazarori.processing=0")), QString());
            // Compared as parsed layouts and not as bytes: for a grid the test asks for the same
            // content, not for the same spelling of the text.
            const std::optional<rt::Layout> saved = rt::Layout::parse(QString::fromUtf8(stored(name)));
            QVERIFY2(saved && *saved == *builtIn, qPrintable(layout));
        }
        // Without at least one grid among the registered layouts the branch above would go
        // untested unnoticed.
        QVERIFY(grids > 0);
    }

    // A grid template, as imported, opens for design as a free-form one:
    // its objects are placed and move; the store keeps the grid until the
    // design is saved. Opened for its rows it stays a grid.
    void gridTemplateDesignedFreeForm()
    {
        // A small grid: processing is 1, one column, and its heading productname_t at x 9. The
        // heading's x is what the move at the end is measured by.
        const QString grid = QStringLiteral(
            "release 1;\r\nrizazarori(units=0 processing=1 color=1073741824)\r\nheader(height=80)\r\n"
            "detail(height=64)\r\nsummary(height=0)\r\nfooter(height=0)\r\n"
            "table(column=(type=char(20) name=productname dbname=\"T_BillDetail.ProductName\")\r\n"
            " retrieve=\"SELECT ProductName FROM T_BillDetail\")\r\n"
            "text(name=productname_t band=header alignment=\"2\" text=\"品名\" x=\"9\" y=\"4\" height=\"64\" "
            "width=\"400\")\r\n"
            "column(name=productname band=detail id=1 alignment=\"0\" x=\"9\" y=\"4\" height=\"64\" "
            "width=\"400\")\r\n");
        // Makes sure the sample itself parses, so that a later failure points at the loading and
        // not at this text.
        QVERIFY(rt::Layout::parse(grid));
        QVERIFY(tmpltest::run(
            QStringLiteral("INSERT INTO T_Bill_Style (IID, ReportDw, BillType) VALUES (950, '导入网格', '1')")));
        // The row is inserted without a layout and the text is bound as a blob afterwards, which
        // keeps its quotes and line ends out of the SQL. Zero means success, here and for the
        // commit.
        QCOMPARE(rt::sqlca().updateBlob(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE IID = 950"),
                                        grid.toUtf8()),
                 0);
        QCOMPARE(rt::sqlca().commit(), 0);

        // With false as third argument the template is opened for its rows and keeps processing 1;
        // the open below, without that argument, is for design and turns it into 0.
        designer::Document shown;
        QCOMPARE(f_getdataobject(shown, QStringLiteral("导入网格"), false), QString());
        QCOMPARE(shown.layout().describe(QStringLiteral("rizazarori.processing")), QStringLiteral("1"));

        designer::Document doc;
        QCOMPARE(f_getdataobject(doc, QStringLiteral("导入网格")), QString());
        QCOMPARE(doc.layout().describe(QStringLiteral("rizazarori.processing")), QStringLiteral("0"));
        // The change from grid to free form is part of loading: it neither marks the document as
        // modified nor touches the stored text. A user who just looks at an imported grid leaves
        // it as it was.
        QVERIFY(!doc.isModified());
        QCOMPARE(QString::fromUtf8(stored(QStringLiteral("导入网格"))), grid);
        doc.select(QStringLiteral("productname_t"));
        QVERIFY(doc.move({QStringLiteral("productname_t")}, 100, 0, designer::titles::GroupMove));
        QString message;
        QVERIFY(designer::saveTemplate(doc, QStringLiteral("导入网格"), &message));
        const std::optional<rt::Layout> saved =
            rt::Layout::parse(QString::fromUtf8(stored(QStringLiteral("导入网格"))));
        QVERIFY(saved);
        // Now that the design is saved the store holds the free-form layout, with the heading
        // moved from 9 by 100 to 109.
        QCOMPARE(saved->describe(QStringLiteral("rizazarori.processing")), QStringLiteral("0"));
        QCOMPARE(saved->describe(QStringLiteral("productname_t.x")), QStringLiteral("109"));
    }

    // Each row gives the SQL that prepares the template x, the message opening it must return, and
    // the text the store must hold afterwards.
    void loading_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedAfter");
        // The text is 17 characters long and ends in the open bracket, so the parser misses the
        // closing one at column 18, just past the end. The message carries that position, unlike
        // the cases in which there is no text to parse.
        QTest::newRow("broken text") << "INSERT INTO T_Bill_Style (IID, ReportDw, DwSyntax) VALUES (900, 'x', "
                                        "'release 1; table(')"
                                     << "创建动态数据窗口失败。第1行第18列：应为“)”"
                                     << "release 1; table(";
        QTest::newRow("no layout, no base") << "INSERT INTO T_Bill_Style (IID, ReportDw) VALUES (900, 'x')"
                                            << "创建动态数据窗口失败。"
                                            << "";
        QTest::newRow("no layout, unknown base")
            << "INSERT INTO T_Bill_Style (IID, ReportDw, BaseDw) VALUES (900, 'x', 'dw_nowhere')"
            << "创建动态数据窗口失败。"
            << "";
        // No template named x at all. The caller sees the same message as for a row without a
        // usable layout.
        QTest::newRow("no row") << ""
                                << "创建动态数据窗口失败。"
                                << "";
    }
    void loading()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(QString, storedAfter);
        QVERIFY(tmpltest::run(setup));
        designer::Document doc;
        QCOMPARE(f_getdataobject(doc, QStringLiteral("x")), message);
        // After a failed open the document holds no layout, and the line below checks that the
        // store was not repaired or overwritten: the broken text is still there.
        QVERIFY(!doc.isLoaded());
        QCOMPARE(QString::fromUtf8(stored(QStringLiteral("x"))), storedAfter);
    }

    // The save stores the layout on screen; save-as makes a row of the
    // source's kind with its geometry, lines per page, numbering and base.
    void saveAndSaveAs()
    {
        // Mostly different values, so that a column copied into the wrong place shows up in the
        // comparison below. Row and BaseDw are set too, as the copy must take them over.
        QVERIFY(tmpltest::run(QStringLiteral(
            "UPDATE T_Bill_Style SET BillWidth = '21', BillHeight = '9.3', BillTop = '1', BillLeft = '0.8', "
            "MoveTop = '2', MoveLeft = '3', Row = '6', IsShowSort = 1, BaseDw = 'dw_print_001' WHERE IID = 1")));
        designer::Document doc;
        QCOMPARE(f_getdataobject(doc, QStringLiteral("送货单")), QString());
        QString error;
        // Changes the document but does not save it; the summary height of 300 is looked for in
        // the store once the template is saved.
        QVERIFY2(designer::runScript(doc, QStringLiteral("select t_title\nmove 100 20\nband summary 300\n"), &error),
                 qPrintable(error));
        QString message;
        // The three results of a save-as: 0 when no name is given, -1 with a message when the name
        // is taken, be it by the source itself, and 1 when the copy was made.
        QCOMPARE(designer::saveTemplateAs(doc, QStringLiteral("送货单"), QString(), &message), 0);
        QCOMPARE(designer::saveTemplateAs(doc, QStringLiteral("送货单"), QStringLiteral("送货单"), &message), -1);
        QCOMPARE(message, designer::NameTakenText);
        QCOMPARE(designer::saveTemplateAs(doc, QStringLiteral("送货单"), QStringLiteral("新送货单"), &message), 1);
        QCOMPARE(tmpltest::rows("SELECT BillType, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft, Row, "
                                "IsShowSort, BaseDw, IsDefault FROM T_Bill_Style WHERE ReportDw = '新送货单'"),
                 QStringList{"1|21|9.3|1|0.8|2|3|6|1|dw_print_001|~"});
        QCOMPARE(QString::fromUtf8(stored(QStringLiteral("新送货单"))), doc.textToSave());
        QVERIFY(doc.isModified()); // a copy is no save of the template
        // The source still has its old layout, although the copy just received the edited one.
        const QByteArray old = stored(QStringLiteral("送货单"));
        QVERIFY(QString::fromUtf8(old) != doc.textToSave());
        // Each save raises the template's stamp, a copy starting at 0.
        auto stamps = [] {
            // Read anew on each call, the source's stamp first and the copy's second.
            return QStringList{tmpltest::value("SELECT EditStamp FROM T_Bill_Style WHERE ReportDw = '送货单'"),
                               tmpltest::value("SELECT EditStamp FROM T_Bill_Style WHERE ReportDw = '新送货单'")};
        };
        QCOMPARE(stamps(), (QStringList{"0", "0"}));
        QVERIFY(designer::saveTemplate(doc, QStringLiteral("送货单"), &message));
        QCOMPARE(QString::fromUtf8(stored(QStringLiteral("送货单"))), doc.textToSave());
        // Saved again without a change in between: the stamp still rises, so two saves take it
        // from 0 to 2, while the copy stays at 0.
        QVERIFY(designer::saveTemplate(doc, QStringLiteral("送货单"), &message));
        QCOMPARE(stamps(), (QStringList{"2", "0"}));
        const std::optional<rt::Layout> again = rt::Layout::parse(QString::fromUtf8(stored(QStringLiteral("送货单"))));
        QVERIFY(again);
        QCOMPARE(again->describe("rizazarori.summary.height"), QString("300"));
        // A failed write keeps the change to save and says why.
        QVERIFY(doc.move({"t_title"}, 5, 0, designer::titles::GroupMove));
        // From here on the database refuses updates of T_Bill_Style. The move above gives the
        // document a fresh change, without which isModified() after the failed save would show
        // nothing.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), QStringLiteral("no_layouts"),
                                           QStringLiteral("BEFORE UPDATE ON T_Bill_Style"), QStringLiteral("locked")));
        QVERIFY(!designer::saveTemplate(doc, QStringLiteral("送货单"), &message));
        QVERIFY(message.startsWith(designer::SaveFailedText));
        QVERIFY(doc.isModified());
        // The refused save did not raise the stamp either: it moves together with the layout or
        // not at all.
        QCOMPARE(stamps(), (QStringList{"2", "0"}));
    }

    void exportFile()
    {
        designer::Document doc;
        QCOMPARE(f_getdataobject(doc, QStringLiteral("送货单")), QString());
        // The proposed name is the template's name, the date as year, month and day without
        // separators, and the ending srd.
        QCOMPARE(designer::exportFileName(QStringLiteral("送货单"), QDate(2017, 12, 8)),
                 QStringLiteral("送货单20171208.srd"));
        // Another ending than the proposed one, to show that the first line of the export repeats
        // the name of the file actually written.
        const QString path = out.filePath(QStringLiteral("送货单20171208.txt"));
        QString message;
        QVERIFY(designer::exportTemplate(doc, path, &message));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xff\xfe"));
        // The file is UTF-16 without a byte order mark, two bytes to a unit, hence half the byte
        // count. Without a mark fromUtf16() takes the machine's own byte order.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QCOMPARE(text, QStringLiteral("TARVO-LAYOUT 1 送货单20171208.txt\r\n") + doc.loadedText());
        // The folder does not exist, so the file cannot be opened for writing, and the message has
        // to say that the export failed.
        QVERIFY(!designer::exportTemplate(doc, out.filePath(QStringLiteral("no/such/folder/x.srd")), &message));
        QVERIFY(message.startsWith(designer::ExportFailedText));
    }

    // A note printed through each delivery template, before and after the
    // designer opened and saved it: the same page images; into a file, and
    // on the machine's PDF queue where it has one.
    void printsTheSameAfterASave_data()
    {
        QTest::addColumn<bool>("queue");
        QTest::newRow("file") << false;
        QTest::newRow("queue") << true;
    }
    void printsTheSameAfterASave()
    {
        QFETCH(bool, queue);
        if (queue)
            QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\n"));
        // Both data rows write into the same folder; the prefix keeps the files of one from being
        // taken for those of the other.
        const QString mode = queue ? QStringLiteral("queue-") : QStringLiteral("file-");
        if (queue) {
            QProcess lp;
            lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
            // An lpstat that is not installed or hangs counts as having no queue:
            // waitForFinished() returns false for both.
            if (!lp.waitForFinished(10000) || !QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
                QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("no pdftoppm");
        // A note with a single line, 3 at 12.5 making 37.5. The same note goes through every
        // template, so a difference between two prints can come from the template alone.
        QVERIFY(tmpltest::run(QStringLiteral(
            "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, BillDate, SendDate, CustID, CustName, IsPrint) VALUES "
            "(900, 'T900', 'XS-0900', '2017-12-08 09:00:00', '2017-12-08 00:00:00', '2017-12-08 00:00:00', 'C01', "
            "'示例客户', '0'); INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, Unit, Amount, "
            "Price, BillMoney) VALUES (1001, 'T900', 'C01', 'P01', '铁钉', '个', 3, 12.5, 37.5)")));
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        // Templates without a stored layout are left out; the ones chosen have a text of their own
        // that the save could alter.
        const QStringList ids = tmpltest::rows(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE BillType = '1' "
                                                              "AND DwSyntax IS NOT NULL ORDER BY IID"));
        QVERIFY(ids.size() >= 5);
        // Prints into out/file; on the queue, then takes the queue's new file.
        auto print = [&](int iid, const QString& file) {
            bizcore::delivery::DeliveryPrintChoice choice;
            choice.styleId = iid;
            choice.interactive = false;
            rt::DataStore grid;
            if (!queue) {
                // The redirection lasts as long as this object. The print in the return statement
                // is finished before it is destroyed.
                rt::PrintFileScope toFile(out.filePath(file));
                return bizcore::delivery::printDeliveryNote(QStringLiteral("T900"), grid, choice).printed();
            }
            // Must be made before printing: it is what tells the job's file from those already
            // lying in the queue's folder.
            const tarvo::test::PdfQueueWatch watch;
            const bizcore::PrintOutcome o = bizcore::delivery::printDeliveryNote(QStringLiteral("T900"), grid, choice);
            if (!o.printed()) {
                // The caller's QVERIFY2 names only the template, so the reason is written out
                // here.
                qWarning().noquote() << "not printed:" << o.message;
                return false;
            }
            // The job's file is named after its title, the note's number.
            const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("T900"));
            if (queued.size() == 1) {
                // QFile::copy() does not overwrite, so a file of that name has to go first.
                QFile::remove(out.filePath(file));
                return QFile::copy(queued.first().path, out.filePath(file));
            }
            qWarning().noquote() << "no file of the job in" << tarvo::test::pdfQueueFolder();
            return false;
        };
        for (const QString& id : ids) {
            const QString name = tmpltest::value(QStringLiteral("SELECT ReportDw FROM T_Bill_Style WHERE IID = ") + id);
            // The order matters: print, then open and save, then print again. The first print must
            // come from the layout as it stood before the designer touched it.
            QVERIFY2(print(id.toInt(), mode + id + QStringLiteral("-before.pdf")), qPrintable(name));
            designer::Document doc;
            QCOMPARE(f_getdataobject(doc, name), QString());
            QString message;
            QVERIFY(designer::saveTemplate(doc, name, &message));
            QVERIFY2(print(id.toInt(), mode + id + QStringLiteral("-after.pdf")), qPrintable(name));
            const QStringList before = pageImages(out.filePath(mode + id + QStringLiteral("-before.pdf")));
            // Two empty lists would compare equal, so a failed conversion to images must not get
            // past this line.
            QVERIFY(!before.isEmpty());
            // Equal lists mean as many pages, in the same order, with identical images.
            QCOMPARE(pageImages(out.filePath(mode + id + QStringLiteral("-after.pdf"))), before);
        }
    }

    // The demo's "送货单(按单位合计)", made from template 1 by its design
    // steps: a note printed through it shows each unit above its lines and
    // their sums below them; into a file (its text read) and on the PDF
    // queue where the machine has one (a page for a page).
    void demoTemplateByUnit()
    {
        // TARVO_SOURCE_DIR is a string literal from the build, joined to the path by the
        // preprocessor; the test needs the source tree at that place.
        QFile steps(QStringLiteral(TARVO_SOURCE_DIR "/db/demo/design_unit_totals.txt"));
        QVERIFY(steps.open(QIODevice::ReadOnly));
        designer::Document doc;
        QCOMPARE(f_getdataobject(doc, QStringLiteral("送货单")), QString());
        QString error;
        QVERIFY2(designer::runScript(doc, QString::fromUtf8(steps.readAll()), &error), qPrintable(error));
        QString message;
        // Saved under a new name, so template 1 itself keeps its layout.
        QCOMPARE(
            designer::saveTemplateAs(doc, QStringLiteral("送货单"), QStringLiteral("送货单(按单位合计)"), &message), 1);
        const int iid = tmpltest::value("SELECT IID FROM T_Bill_Style WHERE ReportDw = '送货单(按单位合计)'").toInt();
        QVERIFY(iid > 0);
        // As the demo has it: no filler lines, which would be a group of their own.
        QVERIFY(tmpltest::run(QStringLiteral("UPDATE T_Bill_Style SET Row = '0' WHERE IID = %1").arg(iid)));
        // Three lines in two units. 盒 has 3 at 12.5 and 2 at 10: amount 5, money 57.50. 瓶 has 4 at
        // 2.5: amount 4, money 10.00. These are the sums looked for in the text below.
        QVERIFY(tmpltest::run(QStringLiteral(
            "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, BillDate, SendDate, CustID, CustName, IsPrint) VALUES "
            "(901, 'T901', 'XS-0901', '2017-12-08 09:00:00', '2017-12-08 00:00:00', '2017-12-08 00:00:00', 'C01', "
            "'示例客户', '0'); INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, Unit, Amount, "
            "Price, BillMoney) VALUES (1101, 'T901', 'C01', 'P01', '铁钉', '盒', 3, 12.5, 37.5), "
            "(1102, 'T901', 'C01', 'P02', '螺丝', '盒', 2, 10, 20), (1103, 'T901', 'C01', 'P03', '胶水', '瓶', 4, 2.5, "
            "10)")));
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        bizcore::delivery::DeliveryPrintChoice choice;
        choice.styleId = iid;
        choice.interactive = false;
        rt::DataStore grid;
        const QString file = out.filePath(QStringLiteral("by-unit.pdf"));
        {
            // The braces end the redirection before the second print further down, which has to go
            // to the queue.
            rt::PrintFileScope toFile(file);
            QVERIFY(bizcore::delivery::printDeliveryNote(QStringLiteral("T901"), grid, choice).printed());
        }
        const QString text = tarvo::test::pdfText(file);
        // Each group: its unit, its lines, its sums; in that order.
        const QStringList order{"单位", "盒", "铁钉", "螺丝", "小计", "5",     "57.50",
                                "单位", "瓶", "胶水", "小计", "4",    "10.00", "合计"};
        // Each search starts behind the word found last, so the list checks the order and not just
        // the presence: the second 单位 has to stand after the 57.50 of the first group.
        qsizetype at = 0;
        for (const QString& word : order) {
            const qsizetype next = text.indexOf(word, at);
            QVERIFY2(next >= 0, qPrintable(word + QStringLiteral(" after ") + QString::number(at) + u'\n' + text));
            at = next + word.size();
        }
        QCOMPARE(text.count(QStringLiteral("小计")), 2); // no group of filler lines
        // The date and the page numbers in the footer.
        QVERIFY(text.contains(QStringLiteral("2017年12月8日")));
        // The blanks are removed first, because text taken from a PDF may have gaps between the
        // pieces of a line. The pattern asks for a page count, one character and then page 1, as
        // in 共1页第1.
        QVERIFY2(QString(text).remove(u' ').contains(QRegularExpression(QStringLiteral("共\\d+\\S第1"))),
                 qPrintable(text));

        QProcess lp;
        // Asked for only now, so that the checks on the file have run even on a machine without
        // the queue.
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        if (!lp.waitForFinished(10000) || !QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\n"));
        // Made before the print, so that files already in the folder do not count as this job's.
        const tarvo::test::PdfQueueWatch watch;
        QVERIFY(bizcore::delivery::printDeliveryNote(QStringLiteral("T901"), grid, choice).printed());
        // The job's file is named after its title, the note's number.
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, QStringLiteral("T901"));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        // Looked at in our own folder: the queue's stays as the queue left it.
        const QString copy = out.filePath(QStringLiteral("queue-by-unit.pdf"));
        // The copy is needed because pageImages() writes its images beside the PDF it is given.
        QVERIFY(QFile::copy(queued.first().path, copy));
        // Just the number of pages is compared here, not the images themselves.
        QCOMPARE(pageImages(copy).size(), pageImages(file).size());
    }
};

QTEST_MAIN(TestDesignStore)
#include "test_design_store.moc"
