// The product import of a 10,000-row workbook (.xlsx, 23 columns) in one
// unit of work, against reading the same workbook alone plus inserting its
// rows raw in one transaction. Goal: at most 1.5 times (the "ratio" counter
// of BM_ImportVsRaw).
//
// Links bizcore; the pinyin of empty search codes and the category lookup
// are part of what is measured.

#include "bench/bench_db.h"
#include "business/masterdata/product_import.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <xlsxwriter.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_product_import";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

const QString& workbook()
{
    static const QString path = [] {
        const QString file = benchdb::folder().path() + QStringLiteral("/products.xlsx");
        lxw_workbook* wb = workbook_new(file.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (int c = 0; c < 23; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), "h", nullptr);
        for (int r = 1; r <= kRows; ++r) {
            const QByteArray code = QByteArray::number(100000 + r);
            worksheet_write_string(ws, lxw_row_t(r), 0, code.constData(), nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 1, "纯棉毛巾", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 2, "个人护理", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 3, "34x76cm", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 6, "条", nullptr);
            for (int c = 7; c < 14; ++c)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), 7.5 + c, nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 14, "义乌洁美日化有限公司", nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 15, 20, nullptr);
        }
        workbook_close(wb);
        return file;
    }();
    return path;
}

void connectFresh()
{
    static const QString file = benchdb::freshFile(QStringLiteral("import.mdb"));
    if (!rt::sqlca().isConnected())
        rt::sqlca().connect(file);
    rt::sqlca().execute(QStringLiteral("DELETE FROM T_Product"));
    rt::sqlca().commit();
}

qint64 importOnce()
{
    connectFresh();
    QElapsedTimer t;
    t.start();
    const bizcore::SheetImport::Result r = bizcore::importProducts(workbook());
    const qint64 ns = t.nsecsElapsed();
    if (r.stored != kRows)
        qFatal("imported %d rows: %s", r.stored, qPrintable(r.error));
    return ns;
}

qint64 rawOnce()
{
    connectFresh();
    QElapsedTimer t;
    t.start();
    rt::WorkbookReader wb;
    wb.open(workbook());
    rt::Transaction& tr = rt::sqlca();
    QStringList marks(25, QStringLiteral("?"));
    const QString sql =
        QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, TypeCode, Spell, GG, Ys, "
                       "Unit, Zl, InPrice, Price, Price2, Price3, Price4, Price5, Bzs, Manufacturer, Rem, Rem1, "
                       "Rem2, Rem3, Rem4, Rem5, Rem6) VALUES (")
        + marks.join(u',') + u')';
    // The key, the 23 sheet columns and an empty category code: 25 values
    // for the 25 columns. A refused insert would leave the limit measuring
    // no inserts at all, so it stops the run as the import's does.
    for (int r = 2; r <= wb.rowCount(); ++r) {
        QList<rt::Value> params{rt::Value(r - 1)};
        for (int c = 1; c <= 23; ++c)
            params << (wb.has(r, c) ? rt::Value(wb.text(r, c)) : rt::Value());
        params.insert(4, rt::Value(QString()));
        if (tr.execute(sql, params) != 0)
            qFatal("raw insert of row %d: %s", r, qPrintable(tr.sqlErrText()));
    }
    tr.commit();
    return t.nsecsElapsed();
}

void BM_Import(benchmark::State& state)
{
    app();
    for (auto _ : state)
        state.SetIterationTime(double(importOnce()) / 1e9);
}
BENCHMARK(BM_Import)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReadAndInsertRaw(benchmark::State& state)
{
    app();
    for (auto _ : state)
        state.SetIterationTime(double(rawOnce()) / 1e9);
}
BENCHMARK(BM_ReadAndInsertRaw)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportVsRaw(benchmark::State& state)
{
    app();
    for (auto _ : state)
        state.counters["ratio"] = double(importOnce()) / double(std::max<qint64>(rawOnce(), 1));
}
BENCHMARK(BM_ImportVsRaw)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
