// The expression language: compile, then evaluate on every row of a small
// data window. evaluate() promises never to throw, so any exception that
// leaves it aborts the run. As a filter, the compiled predicate must keep
// exactly the rows the interpreter keeps, read from cells or from values.

#include "runtime/core/decimal.h"
#include "runtime/core/error.h"
#include "runtime/core/functionhook.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/filterprogram.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>

namespace {

// One input is compiled once, then judged through three Rows contexts that hold the same data but
// offer it differently. A filter program is built against each context, and its verdict on a row
// is compared with the interpreter's result on the plain context, turned to bool. The contexts are
// function statics, built at the first input that compiles and shared by later ones, so they must
// stay unchanged between runs. Calls to global functions are answered from a fixed table that the
// initializer registers.
rt::Value dec(const char* text) { return rt::Value(*rt::Decimal::parse(QString::fromLatin1(text))); }

// Four rows of a text, a decimal, a real and a whole-number column, with
// nulls; one computed field over them.
class Rows : public rt::ExpressionContext {
public:
    // Items as values only, as cells one by one, or as each row's cells at once.
    enum Reading { Values, Cells, RowCells };
    // RowCells turns on both flags, so cell() answers there as well as rowCells().
    explicit Rows(Reading reading = Values) : m_withCells(reading != Values), m_rowCells(reading == RowCells)
    {
        // The values aim at edge cases: row 3 is null but for its real number, and row 4 holds the
        // characters % and _. Summing rowid gives 3 - 2 + the int64_t maximum, one more than
        // int64_t can hold.
        m_rows = {
            {rt::Value("xx01"), dec("12.50"), rt::Value(1.5), rt::Value(int64_t(3))},
            {rt::Value("商品"), dec("-7.25"), rt::Value(2.0), rt::Value(int64_t(-2))},
            {rt::Value(), rt::Value(), rt::Value(0.0), rt::Value()},
            {rt::Value("ab%_AB x"), dec("0"), rt::Value(-1.0), rt::Value(std::numeric_limits<int64_t>::max())},
        };
        // Compiled once for computed() to evaluate on demand. The non-null amounts add up to 12.50
        // - 7.25 + 0 = 5.25.
        m_total = rt::Expression::compile(QStringLiteral("sum(billmoney for all)"));
        if (!m_total)
            std::abort();
        // The cells mirror m_rows in shape and order, since one bounds check serves both. Nothing
        // changes m_cells after the constructor, so the pointers handed out hold as long as the
        // object lives.
        for (const QList<rt::Value>& r : m_rows) {
            std::vector<rt::Cell> cells;
            for (const rt::Value& v : r)
                cells.emplace_back(v);
            m_cells.push_back(std::move(cells));
        }
    }
    const rt::Cell* cell(int row, int column) const override
    {
        // Rows and columns count from 1: row 2, column 1 is m_cells[1][0]. Here nullptr means
        // either no cells in this reading or a position out of range.
        if (!m_withCells || row < 1 || row > rowCount() || column < 1 || column > columnCount())
            return nullptr;
        return &m_cells[size_t(row - 1)][size_t(column - 1)];
    }
    const rt::Cell* rowCells(int row) const override
    {
        // The pointer is to the cell of column 1, so column c is at offset c - 1.
        return m_rowCells && row >= 1 && row <= rowCount() ? m_cells[size_t(row - 1)].data() : nullptr;
    }
    // indexOf gives -1 for an unknown name, which becomes 0, a number no column has; "BillMoney"
    // is found at index 1 and gives 2.
    int columnNumber(const QString& name) const override { return int(m_columns.indexOf(name.toLower())) + 1; }
    int columnCount() const override { return int(m_columns.size()); }
    int rowCount() const override { return int(m_rows.size()); }
    rt::Value item(int row, int column) const override
    {
        // Unlike cell(), a bad position throws here, which evaluate() has to absorb.
        if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
            throw rt::RuntimeError(QStringLiteral("bad row or column"), rt::RuntimeError::BadIndex);
        return m_rows.at(row - 1).at(column - 1);
    }
    bool hasComputed(const QString& name) const override
    {
        return name.compare(u"s_billmoney", Qt::CaseInsensitive) == 0;
    }
    // The name is not looked at because hasComputed() accepts just one. Passing *this makes the
    // sum read its items through the same context.
    rt::Value computed(const QString&, int row) const override { return m_total->evaluate(*this, row); }
    // Fixed at 2, whichever row is being evaluated.
    int currentRow() const override { return 2; }
    int page() const override { return 1; }
    int pageCount() const override { return 2; }
    QString describe(const QString& path) const override
    {
        return path.compare(u"t_1.x", Qt::CaseInsensitive) == 0 ? QStringLiteral("120") : QStringLiteral("!");
    }

private:
    QStringList m_columns = {QStringLiteral("code"), QStringLiteral("billmoney"), QStringLiteral("goodslength"),
                             QStringLiteral("rowid")};
    QList<QList<rt::Value>> m_rows;
    std::vector<std::vector<rt::Cell>> m_cells;
    bool m_withCells;
    bool m_rowCells;
    std::optional<rt::Expression> m_total;
};

// Stand-ins for global functions of the client libraries: one that answers
// and one that fails the way a failing outside call does.
const QHash<QString, rt::GlobalFunction>& globals()
{
    // The table is never altered once built, so the resolver can hand out pointers into it.
    static const QHash<QString, rt::GlobalFunction> table = {
        {QStringLiteral("f_chnmoney"),
         [](const QList<rt::Value>& a) { return a.isEmpty() ? rt::Value() : rt::Value(a[0].toString() + u'元'); }},
        {QStringLiteral("f_fail"),
         [](const QList<rt::Value>&) -> rt::Value {
             throw rt::RuntimeError(QStringLiteral("failed"), rt::RuntimeError::FailedCall);
         }},
    };
    return table;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The lookup is case-sensitive and the keys are lower case, so it relies on getting the name
    // in lower case.
    rt::setGlobalFunctionResolver([](const QString& lowerName) -> const rt::GlobalFunction* {
        const auto it = globals().constFind(lowerName);
        return it == globals().constEnd() ? nullptr : &it.value();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<rt::Expression> e = rt::Expression::compile(text, &error);
    // Text that does not compile is an ordinary outcome, not a failure.
    if (!e)
        return 0;
    static const Rows rows;
    static const Rows cellRows(Rows::Cells);
    static const Rows rowCellRows(Rows::RowCells);
    const Rows* contexts[] = {&rows, &cellRows, &rowCellRows};
    std::optional<rt::FilterProgram> programs[3];
    // Program i belongs to context i, and the row loop pairs them by the same index. A context for
    // which build() gives no program is skipped there.
    for (int i = 0; i < 3; ++i)
        programs[i] = rt::FilterProgram::build(*e, *contexts[i]);
    for (int row = 1; row <= rows.rowCount(); ++row) {
        const bool interpreted = e->evaluate(rows, row).toBool();
        for (int i = 0; i < 3; ++i) {
            if (!programs[i])
                continue;
            if (programs[i]->passes(*contexts[i], row) != interpreted) {
                std::fprintf(stderr, "fuzz_expression: the compiled filter disagrees on row %d: %s\n", row,
                             text.toUtf8().constData());
                std::abort();
            }
        }
        // The second evaluation also asks for the reason text. Turning the result into strings is
        // inside the try too, so a throw from that ends the run as well.
        try {
            QString why;
            const rt::Value v = e->evaluate(rows, row, &why);
            (void)v.toString();
            (void)v.debugString();
        } catch (const std::exception& x) {
            std::fprintf(stderr, "fuzz_expression: evaluate threw on row %d: %s\n", row, x.what());
            std::abort();
        } catch (...) {
            std::fprintf(stderr, "fuzz_expression: evaluate threw on row %d\n", row);
            std::abort();
        }
    }
    return 0;
}
