/*
 * Checks totals that are adjusted as single values change against totals folded afresh over all
 * the values. The first test drives a kept aggregate directly, one replaced value at a time, and
 * the second compares folding a store's cells with folding the items read back from it. The third
 * edits a store of forty rows and tells a long-lived render source about each edit, while a new
 * source made at each check supplies the full pass. Results are compared as text made of type name
 * and value, so a right number of the wrong type or scale still fails.
 */
#include "runtime/dw/aggregate.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"

#include <QtTest>

using rt::Value;
using rt::detail::AggregateFold;
using rt::detail::AggregateKind;
using rt::detail::KeptAggregate;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid decimal. Its digits
// after the point matter: "4.00" and "4" are different inputs here.
Value dec(const char* text) { return Value(*rt::Decimal::parse(QString::fromLatin1(text))); }
Value lng(int64_t v) { return Value(v); }

// The same value and the same type (and scale): what a full pass gives.
QString exact(const Value& v)
{
    // Nulls are taken out first, so two nulls match whatever type they carry.
    if (v.isNull())
        return QStringLiteral("<null>");
    return QString::fromLatin1(rt::typeName(v.type())) + u':' + v.toString();
}

// May throw when the values cannot be folded; callers for which that is possible catch it and
// treat it as a result to compare.
Value folded(AggregateKind kind, const std::vector<Value>& values)
{
    AggregateFold fold(kind);
    for (const Value& v : values)
        fold.add(v);
    return fold.result();
}

const char* kGrid = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=0 color="536870912")
footer(height=40 color="536870912")
table(column=(type=char(10) name=code dbname="code")
 column=(type=decimal(2) name=qty dbname="qty")
 column=(type=long name=n dbname="n")
 retrieve="SELECT code, qty, n FROM t")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="9" y="4" height="68" width="300")
column(name=qty band=detail id=2 tabsequence=20 border="0" color="0" x="319" y="4" height="68" width="300")
column(name=n band=detail id=3 tabsequence=30 border="0" color="0" x="629" y="4" height="68" width="300")
)dwo";

// One column of the type given.
const char* kOne = R"dwo(release 1;
rizazarori(units=0 processing=1)
detail(height=76)
table(column=(type=%1 name=v dbname="v") retrieve="SELECT v FROM t")
)dwo";

// Beyond plain columns, the last two take an expression per row. In the final one an edit of n
// alone changes a sum of qty, so a total depends on more than the column it adds up.
const QStringList kTotals = {
    QStringLiteral("sum(qty for all)"),
    QStringLiteral("count(qty for all)"),
    QStringLiteral("avg(qty for all)"),
    QStringLiteral("max(qty for all)"),
    QStringLiteral("min(qty for all)"),
    QStringLiteral("sum(n for all)"),
    QStringLiteral("max(code for all)"),
    QStringLiteral("min(n * 2 + qty for all)"),
    QStringLiteral("sum(if(n > 3, qty, 0) for all)"),
};

} // namespace

class TestKeptAggregates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One value replaced at a time; after each the kept result equals the
    // fold over all values, type and scale included.
    void replaceMatchesFold_data()
    {
        QTest::addColumn<std::vector<Value>>("values");
        QTest::addColumn<int>("index");
        QTest::addColumn<Value>("now");
        // The largest long stands twice, at 3 and 4. Among the decimals below, 0.125 is both the
        // smallest value and the only one with three decimals.
        const std::vector<Value> longs = {lng(3), lng(-1), Value(), lng(7), lng(7)};
        const std::vector<Value> decimals = {dec("1.50"), lng(2), dec("0.125"), Value(), dec("4")};
        QTest::newRow("long edited") << longs << 0 << lng(10);
        QTest::newRow("long to null") << longs << 1 << Value();
        QTest::newRow("null to long") << longs << 2 << lng(-5);
        // One 7 becomes 1 while the other stays, so the maximum must still be 7.
        QTest::newRow("max row lowered (tie)") << longs << 3 << lng(1);
        QTest::newRow("long to decimal") << longs << 0 << dec("0.33");
        // Leaves 1.50, 2, 1 and 4: nothing with three decimals remains, and the kept scale has to
        // agree with a fresh fold of those.
        QTest::newRow("scale holder edited") << decimals << 2 << lng(1);
        QTest::newRow("decimal to long") << decimals << 0 << lng(1);
        // Moves both ends at once: the minimum goes from 0.125 to 1.50 and the maximum from 4 to
        // 9.9.
        QTest::newRow("min row raised") << decimals << 2 << dec("9.9");
        QTest::newRow("new max") << decimals << 1 << dec("100.1");
        QTest::newRow("new min") << decimals << 4 << dec("-3");
        // Equal in value to the 4 at the end but with another scale, so the text compared shows
        // which of the two the maximum reports.
        QTest::newRow("equal to max") << decimals << 0 << dec("4.00");
        QTest::newRow("last value to null") << std::vector<Value>{dec("2.5")} << 0 << Value();
        QTest::newRow("first value from null") << std::vector<Value>{Value(), Value()} << 1 << dec("2.5");
        QTest::newRow("double joins") << decimals << 1 << Value(0.1);
        // Once 0.1 is replaced, only longs and a decimal are left; a result that stayed a double
        // would differ in type.
        QTest::newRow("double leaves") << std::vector<Value>{Value(0.1), dec("0.2"), lng(1)} << 0 << lng(2);
        // The sum starts at INT64_MAX - 2 and would become INT64_MAX + 5, which no longer fits
        // int64.
        QTest::newRow("longs near the edge") << std::vector<Value>{lng(INT64_MAX), lng(-5), lng(3)} << 2 << lng(10);
        QTest::newRow("texts") << std::vector<Value>{Value("b"), Value("a"), Value()} << 2 << Value("c");
    }
    void replaceMatchesFold()
    {
        QFETCH(std::vector<Value>, values);
        QFETCH(int, index);
        QFETCH(Value, now);
        for (AggregateKind kind :
             {AggregateKind::Sum, AggregateKind::Count, AggregateKind::Avg, AggregateKind::Max, AggregateKind::Min}) {
            // Optional because the constructor folds the values and may throw; the object then
            // does not exist and the kind is skipped.
            std::optional<KeptAggregate> kept;
            try {
                kept.emplace(kind, values);
            } catch (...) {
                continue; // a fold that fails is not kept
            }
            std::vector<Value> after = values;
            after[size_t(index)] = now;
            Value expected;
            bool fails = false;
            // A throwing fold is a legitimate outcome here: it becomes the answer that replace has
            // to match.
            try {
                expected = folded(kind, after);
            } catch (...) {
                fails = true;
            }
            // Replace must return false exactly when the full fold throws, and the kept result is
            // read only after it returned true.
            const bool ok = kept->replace(size_t(index), now);
            QCOMPARE(ok, !fails);
            if (ok)
                QCOMPARE(exact(kept->result()), exact(expected));
            // And back again.
            if (ok && kept->replace(size_t(index), values[size_t(index)]))
                QCOMPARE(exact(kept->result()), exact(folded(kind, values)));
        }
    }

    // Stored items folded from their cells give what the fold of their
    // values gives, type and scale included; kinds it leaves to the values
    // say so.
    void cellsFoldAsValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<std::vector<Value>>("values");
        QTest::addColumn<bool>("folds"); // sum, count and avg from the cells
        QTest::newRow("longs") << "long" << std::vector<Value>{lng(3), lng(-1), Value(), lng(7)} << true;
        // The running sum passes INT64_MAX at the second item and ends at INT64_MAX + 2, so the
        // total itself lies outside int64.
        QTest::newRow("longs leave int64") << "long" << std::vector<Value>{lng(INT64_MAX), lng(5), lng(-3)} << true;
        QTest::newRow("decimals of several scales")
            << "decimal" << std::vector<Value>{dec("1.50"), lng(2), dec("0.125"), Value(), dec("-4")} << true;
        QTest::newRow("decimals of one scale")
            << "decimal(2)" << std::vector<Value>{dec("1.5"), dec("0.07"), Value(), dec("-4.10")} << true;
        // The large value has twenty digits before the point, more than 64 bits can hold, and sits
        // between values that fit easily.
        QTest::newRow("a decimal past 64 bits among small ones")
            << "decimal" << std::vector<Value>{dec("0.25"), dec("98765432109876543210.5"), dec("-1.75"), dec("3")}
            << true;
        QTest::newRow("no items") << "decimal(2)" << std::vector<Value>{Value(), Value()} << true;
        QTest::newRow("doubles") << "number" << std::vector<Value>{dec("0.2"), Value(0.1)} << false;
        QTest::newRow("texts") << "char(10)" << std::vector<Value>{Value("b"), Value("a")} << false;
    }
    void cellsFoldAsValues()
    {
        QFETCH(QString, type);
        QFETCH(std::vector<Value>, values);
        QFETCH(bool, folds);
        rt::DataStore one;
        QCOMPARE(one.create(QString::fromLatin1(kOne).arg(type)), 1);
        std::vector<Value> stored;
        for (const Value& v : values) {
            const int row = one.insertRow(0);
            QCOMPARE(one.setItem(row, 1, v), 1);
            // Read back, not taken from the input, so the expected fold uses what the column
            // really holds, including any change made on storing.
            stored.push_back(one.getItem(row, 1));
        }
        rt::DataStoreRenderSource source(one);
        for (const auto& [name, kind] : {std::pair{"sum", AggregateKind::Sum}, std::pair{"count", AggregateKind::Count},
                                         std::pair{"avg", AggregateKind::Avg}}) {
            Value v;
            // The return value says whether the cells could be folded; v is looked at only when
            // they could.
            QCOMPARE(one.foldColumn(kind, 1, 1, one.rowCount(), &v), folds);
            Value expected;
            try {
                // Throwing is accepted only for types that foldColumn declines; with no expected
                // value, the layout total is then not compared.
                expected = folded(kind, stored);
            } catch (...) {
                QVERIFY(!folds);
                continue;
            }
            if (folds)
                QCOMPARE(exact(v), exact(expected));
            // As a layout's total shows it, whichever way it is folded.
            QCOMPARE(
                exact(source.evaluate(QStringLiteral("%1(v for all)").arg(QLatin1String(name)), 1, rt::RenderScope())),
                exact(expected));
        }
        Value none;
        // Max is declined for all the types in the table, including those whose sum folds from the
        // cells.
        QVERIFY(!one.foldColumn(AggregateKind::Max, 1, 1, one.rowCount(), &none));
    }

    // Through a render source that keeps its totals: edits adjust them,
    // and after each step every total equals a fresh source's full pass.
    void sourceFollowsRows()
    {
        rt::DataStore store;
        QCOMPARE(store.create(QString::fromUtf8(kGrid)), 1);
        QString rows;
        // Row 1 reads P1, 1.5, 1 and row 3 reads P3, 3.25, 3, tab-separated in the column order of
        // the table.
        for (int i = 1; i <= 40; ++i)
            rows += QStringLiteral("P%1\t%2.%3\t%4\n")
                        .arg(i)
                        .arg(i % 7)
                        .arg(i % 3 == 0 ? QStringLiteral("25") : QStringLiteral("5"))
                        .arg(i % 5);
        QCOMPARE(store.importString(rows), 40);
        rt::DataStoreRenderSource kept(store);
        kept.setKeepAggregates(true);
        const rt::RenderScope scope;
        auto check = [&](const char* step) {
            // Made anew at each check, so it cannot hold totals from an earlier step.
            rt::DataStoreRenderSource fresh(store);
            for (const QString& e : kTotals) {
                const QString got = exact(kept.evaluate(e, 1, scope));
                const QString want = exact(fresh.evaluate(e, 1, scope));
                if (got != want)
                    QFAIL(qPrintable(
                        QStringLiteral("%1, %2: %3, a full pass %4").arg(QLatin1String(step), e, got, want)));
            }
        };
        // The store changes before the source is told, so the row already holds its new value when
        // rowChanged runs.
        auto edit = [&](int row, const char* column, const Value& v) {
            QCOMPARE(store.setItem(row, QString::fromLatin1(column), v), 1);
            kept.rowChanged(row);
        };
        // Evaluates the totals once before any edit, so the edits that follow have something to
        // adjust.
        check("first paint");
        edit(5, "qty", dec("100.75"));
        check("new max");
        // Moves both ends: the maximum falls back to 6.5, held by other rows, and 0.01 becomes the
        // minimum.
        edit(5, "qty", dec("0.01"));
        check("max row lowered");
        edit(7, "qty", Value());
        edit(8, "n", Value());
        check("nulls");
        edit(7, "qty", dec("-2.5"));
        check("new min");
        // The minimum returns to the 0.01 still in row 5.
        edit(7, "qty", dec("3"));
        check("min row raised");
        edit(1, "code", Value("Z9"));
        check("text max");
        // Row 12 had n = 2, so its qty of 5.25 counted as 0 in the conditional sum; with n = 9 it
        // counts in full.
        edit(12, "n", lng(9));
        check("condition turns");
        // Rows that come and go or change places: the owner drops the totals.
        QVERIFY(store.insertRow(3) > 0);
        // After the insert the old row 3 is row 4, so anything kept by row number would belong to
        // the wrong row.
        kept.dropCaches();
        // This edit arrives right after the drop, before any total was evaluated again.
        edit(3, "qty", dec("5.5"));
        check("insert");
        QCOMPARE(store.deleteRow(10), 1);
        kept.dropCaches();
        check("delete");
        QCOMPARE(store.setFilter(QStringLiteral("n <> 2")), 1);
        QCOMPARE(store.filter(), 1);
        kept.dropCaches();
        check("filter");
        // Row 2 now means the second row that passed the filter.
        edit(2, "qty", dec("8.125"));
        check("edit after filter");
        QCOMPARE(store.setSort(QStringLiteral("qty D")), 1);
        QCOMPARE(store.sort(), 1);
        kept.dropCaches();
        check("sort");
        // Sorted by qty descending, row 1 holds the 8.125 set above, so this edit lowers the
        // maximum.
        edit(1, "qty", dec("1"));
        check("edit after sort");
    }
};

QTEST_GUILESS_MAIN(TestKeptAggregates)
#include "test_kept_aggregates.moc"
