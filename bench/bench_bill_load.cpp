// Loading, navigation and the spreadsheet import of the delivery-note
// editor against the bare work they rest on.
//
// Goals:
// - loading a stored 200-line note into the editor (head, lists, lines,
//   totals, customer line) and one step through its navigation list each
//   take at most 2x retrieving the head and the lines into bare data stores;
// - a 5,000-row workbook of 500 notes imports in one commit; reading it
//   (the workbook, the rule file, the rows the rules take) takes at most
//   1.5x the workbook reader alone.
//
// Links bizcore; its layouts come with loading it as the client does. The
// workbook is written by gnumeric's ssconvert.

#include "business/delivery/bill_import.h"
#include "business/delivery/w_bill_edit.h"

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "bench/bench_db.h"
#include "bench/bench_shop.h"

#include <benchmark/benchmark.h>

namespace {

// Times the note editor against bare data stores, and the spreadsheet import against the bare
// workbook reader, on data built once per process. The database and the workbook are made by the
// first benchmark that asks for them, outside its timed loop, and handed out again by path. The
// editor benchmarks share the global transaction, so each connects it before opening a window and
// disconnects after closing it. The sizes below are also the expected results: a benchmark that
// loads, lists or imports another number of rows is marked as an error instead of reporting a
// time.
constexpr int kLines = 200;
constexpr int kNotes = 3;
constexpr int kSheetRows = 5000;
constexpr int kRowsPerNote = 10;

// Schema and seed, 50 products, two customers and three stored notes of
// 200 lines each in the working month.
QString database()
{
    // Set once the file is filled, so later calls share one database, including the notes that the
    // import has added to it.
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString file = benchdb::freshFile(QStringLiteral("bill-load.db"));
    rt::Transaction t;
    t.connect(file);
    const QString rec = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Price) "
                                   "SELECT i, 'P' || i, '商品' || i, '个', 2.5 FROM n"),
              {50});
    t.execute(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Tel, Address) VALUES "
                             "(1, '1001', '客户一', '0000-1', '地址一'), (2, '1002', '客户二', '0000-2', '地址二')"));
    // Notes B1 to B3 with IID 1 to 3, all of customer 1001; 500 is the sum of 200 lines at 2.5.
    t.execute(
        rec
            + QStringLiteral("INSERT INTO T_Bill (IID, BillNO, ShowNO, NYear, NMonth, NDate, SendDate, CustID, "
                             "CustName, Ck, PayType, SalesmanName, BillMoney, QkMoney, IsCancel, IsPos) SELECT i, "
                             "'B' || i, 'B' || i, 2017, 12, '2017-12-08 08:00:00', '2017-12-08 00:00:00', '1001', "
                             "'客户一', '产品库', '00020001', '', 500, 500, 0, 0 FROM n"),
        {kNotes});
    // Integer division deals the lines out in blocks: i = 200 gives B1, 201 gives B2 and 600 gives
    // B3. The 200 inside the SQL has to match kLines. Products run P2 to P50 and then P1, so each
    // line finds one of the 50 products.
    t.execute(rec
                  + QStringLiteral("INSERT INTO T_BillDetail (IID, BillNO, NDate, CustID, ProductID, ProductName, Ck, "
                                   "Ph, Amount, Price, BillMoney, IsCancel) SELECT i, 'B' || ((i - 1) / 200 + 1), "
                                   "'2017-12-08 08:00:00', '1001', 'P' || (i % 50 + 1), '商品', '产品库', '', 1, 2.5, "
                                   "2.5, 0 FROM n"),
              {kLines * kNotes});
    // The benchmarks read the file through another connection, so the rows must be committed
    // before this one closes.
    t.commit();
    t.disconnect();
    made = file;
    return made;
}

// The workbook of the import: 5,000 rows, 500 runs of ten rows whose
// customer alternates, in the shipped rule file's columns.
QString workbook()
{
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    // An empty path tells the callers to skip. It is not remembered, so the next call looks for
    // the program again.
    if (ssconvert.isEmpty())
        return {};
    const QString dir = benchdb::folder().path();
    QByteArray csv = "编码,名称,电话,地址,联系人,产品,规格,单位,数量,单价,金额,备注\n";
    for (int r = 0; r < kSheetRows; ++r) {
        // Rows 0 to 9 give customer 1, 10 to 19 customer 2, 20 to 29 customer 1 again.
        // Neighbouring runs must differ for 5,000 rows to become 500 notes. Code, customer name
        // and product name match the rows that database() stores.
        const int cust = (r / kRowsPerNote) % 2 + 1;
        csv += QStringLiteral("100%1,客户%2,,,,商品%3,,个,%4,2.5,%5,\n")
                   .arg(cust)
                   .arg(cust == 1 ? QStringLiteral("一") : QStringLiteral("二"))
                   .arg(r % 50 + 1)
                   .arg(r % 7 + 1)
                   .arg((r % 7 + 1) * 2.5)
                   .toUtf8();
    }
    QFile f(dir + QStringLiteral("/rows.csv"));
    f.open(QIODevice::WriteOnly);
    f.write(csv);
    // Closing flushes the buffered rows before the other process reads the file.
    f.close();
    QProcess p;
    p.start(ssconvert, {QStringLiteral("--import-encoding=UTF-8"), f.fileName(), dir + QStringLiteral("/rows.xlsx")});
    p.waitForFinished(300000);
    made = dir + QStringLiteral("/rows.xlsx");
    return QFile::exists(made) ? made : QString();
}

// The program folder of the import, with the shipped rule file.
void shipRules()
{
    const QString dir = benchdb::folder().path() + QStringLiteral("/program");
    QDir().mkpath(dir + QStringLiteral("/Model"));
    const QString rules = QStringLiteral("/Model/出库单导入规则.txt");
    // QFile::copy does not overwrite, so a copy left by an earlier call goes first.
    QFile::remove(dir + rules);
    QFile::copy(benchdb::sourceDb() + QStringLiteral("/../program") + rules, dir + rules);
    // A process-wide global, which keeps pointing here after the benchmark ends.
    gs_path = dir;
}

// Answers the file dialog with the workbook and keeps the last message.
class Answers : public rt::DialogService {
public:
    QString path, last;
    // Returns at once, so no message box can hold up the timed import; the text is kept because
    // the benchmark judges success by it.
    int messageBox(const rt::MessageBoxRequest& r) override
    {
        last = r.text;
        return 1;
    }
    int fileOpen(const rt::FileDialogRequest&, QString& p, QString& name) override
    {
        p = path;
        name = QFileInfo(path).fileName();
        return 1;
    }
    int fileSave(const rt::FileDialogRequest&, QString&, QString&) override { return 0; }
    int printerSetup() override { return 0; }
};

w_bill_edit* openEditor()
{
    // The message object is shared by the process; clearing it keeps leftovers of an earlier
    // window out of this opening.
    rt::message().clear();
    return rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
}

void closeEditor(w_bill_edit* w)
{
    rt::close(w);
    // Handles the events the close has posted before the caller disconnects or opens the next
    // editor. The pointer must not be used after this.
    QCoreApplication::processEvents();
}

void BM_BareHeadAndLines(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    for (auto _ : state) {
        // Fresh stores in each pass, so setting up both layouts counts towards the baseline. IID 1
        // and B1 are the same note, the one BM_LoadNote loads.
        rt::DataStore head, lines;
        head.setDataObject(QStringLiteral("dw_bill"));
        head.setTransObject(t);
        lines.setDataObject(QStringLiteral("dw_bill_det"));
        lines.setTransObject(t);
        benchmark::DoNotOptimize(head.retrieve(rt::Value(qint64(1))) + lines.retrieve(rt::Value(QStringLiteral("B1"))));
    }
    t.disconnect();
}

void BM_LoadNote(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    // Opened once ahead of the loop, so the time covers loading into an open editor and not
    // building the window.
    w_bill_edit* w = openEditor();
    for (auto _ : state)
        benchmark::DoNotOptimize(w->fu_loadbill(1));
    if (w->dw_det->rowCount() != kLines)
        state.SkipWithError("the note did not load");
    closeEditor(w);
    t.disconnect();
}

void BM_NavigationStep(benchmark::State& state)
{
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    w_bill_edit* w = openEditor();
    if (w->dw_bill->rowCount() != kNotes)
        state.SkipWithError("no navigation list");
    // Flag 3 moves towards the last row and 2 towards the first. Turning at the ends gives rows 1,
    // 2, 3, 2, 1, so no pass is spent on a step that has nowhere to go; on the middle row the
    // direction is kept.
    int flag = 3;
    for (auto _ : state) {
        if (w->dw_bill->getRow() == kNotes)
            flag = 2;
        else if (w->dw_bill->getRow() == 1)
            flag = 3;
        benchmark::DoNotOptimize(w->fu_seek(flag));
    }
    closeEditor(w);
    t.disconnect();
}

void BM_WorkbookReaderAlone(benchmark::State& state)
{
    const QString file = workbook();
    if (file.isEmpty()) {
        state.SkipWithError("ssconvert is not installed");
        return;
    }
    for (auto _ : state) {
        rt::WorkbookReader book;
        benchmark::DoNotOptimize(book.open(file));
    }
}

void BM_ImportReading(benchmark::State& state)
{
    const QString file = workbook();
    if (file.isEmpty()) {
        state.SkipWithError("ssconvert is not installed");
        return;
    }
    shipRules();
    // The columns handed to the rule parser, built outside the loop; reading and parsing the rule
    // file is timed.
    const QSet<QString> columns{"productid", "productname", "gg",  "unit",  "amount",
                                "price",     "billmoney",   "rem", "custid"};
    for (auto _ : state) {
        const auto rules =
            bizcore::delivery::parseImportRules(rt::readTextFile(bizcore::delivery::importRulePath()), columns);
        rt::WorkbookReader book;
        book.open(file);
        const auto rows = bizcore::delivery::readImportRows(book, rules);
        // The heading row of the sheet must not be counted among the rows.
        if (rows.size() != kSheetRows)
            state.SkipWithError("the rows were not read");
    }
}

void BM_ImportWorkbook(benchmark::State& state)
{
    const QString file = workbook();
    if (file.isEmpty()) {
        state.SkipWithError("ssconvert is not installed");
        return;
    }
    shipRules();
    Answers answers;
    answers.path = file;
    // The service holds a pointer to a local object, so the previous one has to be put back before
    // this function returns.
    rt::DialogService* previous = rt::setDialogService(&answers);
    rt::Transaction& t = rt::sqlca();
    t.connect(database());
    for (auto _ : state) {
        state.PauseTiming();
        w_bill_edit* w = openEditor();
        // Counted anew in each pass because imported notes stay: the table grows from 3 to 503 and
        // then 1,003.
        QList<rt::Value> before;
        t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill"), {}, before);
        state.ResumeTiming();
        w->ue_import();
        state.PauseTiming();
        QList<rt::Value> after;
        t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill"), {}, after);
        // Both the closing message and the growth by 5000 / 10 = 500 notes must be right.
        if (answers.last != QStringLiteral("数据导入成功！")
            || after.value(0).toLong() - before.value(0).toLong() != kSheetRows / kRowsPerNote)
            state.SkipWithError(qPrintable(QStringLiteral("import: ") + answers.last));
        closeEditor(w);
        state.ResumeTiming();
    }
    t.disconnect();
    rt::setDialogService(previous);
}

BENCHMARK(BM_BareHeadAndLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigationStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookReaderAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportReading)->Unit(benchmark::kMillisecond);
// The fixed count bounds how far the shared database grows. Registered last, because
// BM_NavigationStep expects exactly three notes in its list.
BENCHMARK(BM_ImportWorkbook)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

// No options are passed; the import installs its own dialog answers.
int main(int argc, char** argv) { return benchdb::runShopBenches(argc, argv, {}); }
