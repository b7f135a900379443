// The coloured delivery note made as the demo makes it (template 1 through
// the designer's steps, saved as a copy) and printed: into a file and on
// the machine's PDF queue. The title comes out in the face 黑体 maps to at
// 18 points, the total in a box, and the note number, set in the face
// "Code 128", as a symbol a scanner reads.

#include "business/delivery/delivery_print.h"
#include "designer/model/script.h"
#include "designer/support/template_io.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/business/templates/templates_fixture.h"

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    QString text;
    QRectF box; // points
};

// The words of page 1 with their boxes (pdftotext -bbox).
QList<Word> words(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Word{m.captured(5).normalized(QString::NormalizationForm_KC),
                    QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return out;
}

std::optional<Word> find(const QList<Word>& ws, const QString& text)
{
    for (const Word& w : ws)
        if (w.text == text.normalized(QString::NormalizationForm_KC))
            return w;
    return std::nullopt;
}

// A dark row of pixels along the whole width of r, within a few points of
// the edge y (an image at 72 dpi: a pixel is a point).
bool darkRow(const QImage& page, const QRectF& r, qreal y)
{
    for (int dy = -6; dy <= 6; ++dy) {
        const int row = int(y) + dy;
        if (row < 0 || row >= page.height())
            continue;
        int dark = 0;
        for (int x = int(r.left()); x <= int(r.right()); ++x)
            dark += qGray(page.pixel(x, row)) < 160;
        if (dark >= int(r.width() * 0.8))
            return true;
    }
    return false;
}

// A dark column of pixels along the height of r, somewhere in the points
// left of it.
bool darkColumnLeftOf(const QImage& page, const QRectF& r, int reach)
{
    for (int x = std::max(0, int(r.left()) - reach); x < int(r.left()); ++x) {
        int dark = 0;
        for (int y = int(r.top()); y <= int(r.bottom()); ++y)
            dark += qGray(page.pixel(x, y)) < 160;
        if (dark >= int(r.height() * 0.8))
            return true;
    }
    return false;
}

// The height of the ink (dark pixels) inside r.
int inkHeight(const QImage& page, const QRectF& r)
{
    int top = -1, bottom = -1;
    for (int y = std::max(0, int(r.top())); y <= std::min(page.height() - 1, int(r.bottom())); ++y)
        for (int x = std::max(0, int(r.left())); x <= std::min(page.width() - 1, int(r.right())); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

class TestDesignPrint : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    QTemporaryDir out;

private Q_SLOTS:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // Into a file: the fonts by name, the words with their boxes, the page.
    // On the queue, whose converter keeps the glyphs but neither font names
    // nor text and may turn the page: the title's ink, the box and the
    // symbol at the file's places; the job is found by its symbol.
    void colouredNote()
    {
        for (const char* tool : {"pdftotext", "pdffonts", "pdftoppm", "zbarimg"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP("poppler-utils and zbar-tools are needed");
        // The note number tells this job from others on the queue.
        const QString number = QStringLiteral("XS%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
        QVERIFY(tmpltest::run(
            QStringLiteral(
                "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, BillDate, SendDate, CustID, CustName, IsPrint) VALUES "
                "(900, 'T900', '%1', '2017-12-08 09:00:00', '2017-12-08 00:00:00', '2017-12-08 00:00:00', 'C01', "
                "'示例客户', '0'); INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, Unit, Amount, "
                "Price, BillMoney) VALUES (1001, 'T900', 'C01', 'P01', '铁钉', '个', 3, 12.5, 37.5)")
                .arg(number)));
        QVERIFY(deliverytest::setOption(QStringLiteral("42"), QStringLiteral("否")));
        gv_reguser = QStringLiteral("公司名称"); // the title the print gives the template

        // Made as scripts/make-demo makes it, the number in Code 128.
        designer::Document doc;
        QCOMPARE(f_getdataobject(doc, QStringLiteral("送货单")), QString());
        QFile steps(QStringLiteral(TARVO_SOURCE_DIR "/db/demo/design_color_note.txt"));
        QVERIFY(steps.open(QIODevice::ReadOnly));
        QString script = QString::fromUtf8(steps.readAll());
        script += QStringLiteral("select showno\nformat .font.face 'Code 128'\nformat .font.charset 0\n"
                                 "modify showno.height=160 showno.y=330\n");
        QString error;
        QVERIFY2(designer::runScript(doc, script, &error), qPrintable(error));
        QString message;
        QCOMPARE(designer::saveTemplateAs(doc, QStringLiteral("送货单"), QStringLiteral("送货单(彩色)"), &message), 1);
        const int iid =
            tmpltest::value(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE ReportDw = '送货单(彩色)'")).toInt();
        QVERIFY(iid > 0);
        bizcore::delivery::DeliveryPrintChoice choice;
        choice.styleId = iid;
        choice.interactive = false;
        rt::DataStore grid;

        const QString pdf = out.filePath(QStringLiteral("file.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            QVERIFY(bizcore::delivery::printDeliveryNote(QStringLiteral("T900"), grid, choice).printed());
        }
        // The title's face: what 黑体 maps to, embedded.
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("NotoSansCJK")), qPrintable(fonts));
        const QList<Word> ws = words(pdf);
        const std::optional<Word> title = find(ws, QStringLiteral("公司名称"));
        const std::optional<Word> caption = find(ws, QStringLiteral("合计："));
        QVERIFY(caption);
        // The total stands in the row of 合计：, beside the line's own 37.50.
        std::optional<Word> total;
        for (const Word& w : ws)
            if (w.text == u"37.50" && caption
                && (!total
                    || std::abs(w.box.center().y() - caption->box.center().y())
                        < std::abs(total->box.center().y() - caption->box.center().y())))
                total = w;
        const std::optional<Word> price = find(ws, QStringLiteral("12.50"));
        QVERIFY2(title && caption && total && price, qPrintable(run(QStringLiteral("pdftotext"), {pdf, "-"})));
        // 18 points high against the 10 points of the rest.
        QVERIFY2(title->box.height() > 16 && title->box.height() < 28,
                 qPrintable(QString::number(title->box.height())));
        QVERIFY(title->box.height() / caption->box.height() > 1.5);
        // The number is no text: it is a symbol.
        QVERIFY(!find(ws, number));

        auto page72 = [&](const QString& file, const QString& name) {
            QProcess::execute(
                QStringLiteral("pdftoppm"),
                {"-r", "72", "-f", "1", "-l", "1", "-singlefile", "-png", file, out.filePath(name + "72")});
            return QImage(out.filePath(name + QStringLiteral("72.png")));
        };
        const QImage filePage = page72(pdf, QStringLiteral("file"));
        QVERIFY(!filePage.isNull());
        auto checkPage = [&](const QImage& page, const QString& file, const QString& name) {
            // The total in a box: dark edges below and beside its figure;
            // an ordinary figure has none.
            QVERIFY2(darkRow(page, total->box, total->box.bottom() + 3), qPrintable(name));
            QVERIFY(darkColumnLeftOf(page, total->box, 80));
            QVERIFY(!darkColumnLeftOf(page, price->box, 40));
            // The title's ink as high as 18 points give it.
            const int ink = inkHeight(page, title->box.adjusted(0, -4, 0, 4));
            QVERIFY2(ink >= 14 && ink <= 22, qPrintable(QString::number(ink)));
            QProcess::execute(
                QStringLiteral("pdftoppm"),
                {"-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png", file, out.filePath(name + "300")});
            const QString scanned =
                run(QStringLiteral("zbarimg"), {"-q", out.filePath(name + QStringLiteral("300.png"))});
            QVERIFY2(scanned.contains(QStringLiteral("CODE-128:") + number), qPrintable(scanned));
        };
        checkPage(filePage, pdf, QStringLiteral("file"));
        if (QTest::currentTestFailed())
            return;

        if (!run(QStringLiteral("lpstat"), {"-p", "PDF"}).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\n"));
        const QDir queueOut(QDir::homePath() + QStringLiteral("/PDF"));
        const QStringList before = queueOut.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QVERIFY(bizcore::delivery::printDeliveryNote(QStringLiteral("T900"), grid, choice).printed());
        // Other programs print on the same queue: ours is the one with our
        // number in its symbol.
        QString queued;
        QStringList looked;
        for (int i = 0; i < 300 && queued.isEmpty(); ++i) {
            QTest::qWait(200);
            for (const QString& f : queueOut.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
                const QString path = queueOut.filePath(f);
                if (before.contains(f) || looked.contains(f) || QFileInfo(path).size() == 0
                    || QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime()) < 500)
                    continue;
                looked << f;
                QProcess::execute(QStringLiteral("pdftoppm"),
                                  {"-r", "150", "-f", "1", "-l", "1", "-singlefile", "-png", path,
                                   out.filePath(QStringLiteral("look"))});
                if (run(QStringLiteral("zbarimg"), {"-q", out.filePath(QStringLiteral("look.png"))}).contains(number)) {
                    queued = path;
                    break;
                }
            }
        }
        QVERIFY2(!queued.isEmpty(), "the job did not come out of the queue");
        // The queue's page as the file's: upright, of the same size (to the
        // point its converter rounds to).
        const QImage queuePage = page72(queued, QStringLiteral("queue"));
        QVERIFY2(qAbs(queuePage.width() - filePage.width()) <= 2 && qAbs(queuePage.height() - filePage.height()) <= 2,
                 qPrintable(QStringLiteral("%1x%2 against %3x%4")
                                .arg(queuePage.width())
                                .arg(queuePage.height())
                                .arg(filePage.width())
                                .arg(filePage.height())));
        checkPage(queuePage, queued, QStringLiteral("queue"));
    }
};

QTEST_MAIN(TestDesignPrint)
#include "test_design_print.moc"
