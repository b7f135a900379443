// Filters through the compiled predicate and through the interpreter must
// keep the same rows: the compiled form is only a faster way of asking.

#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/filterprogram.h"

#include <QtTest>

using rt::DataStore;
using rt::Value;

namespace {

const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1)
detail(height=80)
table(column=(type=char(20) name=productid dbname="productid")
 column=(type=char(40) name=productname dbname="productname")
 column=(type=char(40) name=spell dbname="spell")
 column=(type=char(40) name=gg dbname="gg")
 column=(type=char(10) name=typecode dbname="typecode")
 column=(type=decimal(2) name=amount dbname="amount")
 column=(type=long name=qty dbname="qty")
 column=(type=datetime name=ndate dbname="ndate"))
compute(name=c_twice visible="1" band=detail expression="qty * 2" x="9" y="4" height="68" width="300")
)dw";

struct Item {
    Value code, name, spell, gg, type, amount, qty, date;
};

rt::Value dec(const char* t) { return Value(*rt::Decimal::parse(QString::fromLatin1(t))); }

// Texts in several cases and scripts, nulls in every column, a number
// stored as text, a letter whose lower case is two characters.
QList<Item> items()
{
    return {
        {Value("0001"), Value("矿泉水"), Value("KQS"), Value("550ml"), Value("01"), dec("12.50"), Value(3),
         Value(QDateTime(QDate(2026, 3, 1), QTime(8, 0)))},
        {Value("0101"), Value("毛巾 Blue"), Value("MJ"), Value("Ab%_c"), Value("0101"), dec("-7.25"), Value(0),
         Value(QDateTime(QDate(2026, 3, 2), QTime(0, 0)))},
        {Value("a01"), Value("O'Neil"), Value("onEIL"), Value(), Value("02"), Value(), Value(), Value()},
        {Value(), Value(), Value(), Value("İstanbul"), Value(), dec("0"), Value(-2), Value()},
        {Value("12"), Value("12"), Value(""), Value(""), Value("01"), dec("12"), Value(12),
         Value(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)))},
        {Value("ΣΑΣ"), Value("𝐀bc"), Value("ÀÉÎ"), Value("ǅ"), Value("0102"), dec("0.10"), Value(1), Value()},
    };
}

void fill(DataStore& ds)
{
    for (const Item& it : items()) {
        const int r = ds.insertRow(0);
        const Value v[] = {it.code, it.name, it.spell, it.gg, it.type, it.amount, it.qty, it.date};
        for (int c = 0; c < 8; ++c)
            ds.setItem(r, c + 1, v[c]);
    }
}

QStringList rowsOf(const DataStore& ds, rt::Buffer b)
{
    QStringList out;
    const int n = b == rt::Buffer::Primary ? ds.rowCount() : ds.filteredCount();
    for (int r = 1; r <= n; ++r)
        out << ds.getItemString(r, QStringLiteral("productid"), b) + u'/' + ds.getItemString(r, QStringLiteral("qty"), b);
    return out;
}

// The rows shown after the filters, one after another; hidden rows after a
// '|'. Both buffers keep an order that a later filter or none shows.
QStringList kept(const QStringList& filters, bool compiled, int* status)
{
    rt::setFilterProgramsEnabled(compiled);
    DataStore ds;
    if (ds.create(QString::fromUtf8(kLayout)) != 1)
        qFatal("layout");
    fill(ds);
    for (const QString& f : filters) {
        *status = ds.setFilter(f);
        ds.filter();
    }
    rt::setFilterProgramsEnabled(true);
    QStringList out = rowsOf(ds, rt::Buffer::Primary);
    if (filters.size() > 1)
        out << QStringLiteral("|") << rowsOf(ds, rt::Buffer::Filter);
    return out;
}

QStringList kept(const QString& filter, bool compiled, int* status) { return kept(QStringList{filter}, compiled, status); }

// Steps over one store and a second one sharing its rows: "?f" filters by
// f ("?" alone: no filter), "set r column value" (or "other set ...", by the
// second store; value "null" for none), "insert", "delete r", "sort keys",
// "discard" and "move" (the first hidden row), "destroy c" (a column). The rows
// after each filter, hidden ones after a '|'.
QStringList afterSteps(const QStringList& steps, bool compiled)
{
    rt::setFilterProgramsEnabled(compiled);
    DataStore ds, other;
    if (ds.create(QString::fromUtf8(kLayout)) != 1 || other.create(QString::fromUtf8(kLayout)) != 1)
        qFatal("layout");
    fill(ds);
    ds.shareData(other);
    QStringList out;
    for (const QString& step : steps) {
        QStringList w = step.split(u' ');
        DataStore& by = w.first() == u"other" ? other : ds;
        if (&by == &other)
            w.removeFirst();
        const QString op = w.first();
        if (op.startsWith(u'?')) {
            ds.setFilter(step.mid(1));
            ds.filter();
            out << (rowsOf(ds, rt::Buffer::Primary) << QStringLiteral("|") << rowsOf(ds, rt::Buffer::Filter)).join(u' ');
        } else if (op == u"set") {
            by.setItem(w[1].toInt(), w[2], w[3] == u"null" ? Value() : Value(w[3]));
        } else if (op == u"insert") {
            by.setItem(by.insertRow(1), QStringLiteral("spell"), Value(QStringLiteral("jj")));
        } else if (op == u"delete") {
            by.deleteRow(w[1].toInt());
        } else if (op == u"sort") {
            by.setSort(w.mid(1).join(u' '));
            by.sort();
        } else if (op == u"discard") {
            by.rowsDiscard(1, 1, rt::Buffer::Filter);
        } else if (op == u"move") {
            by.rowsMove(1, 1, rt::Buffer::Filter, by, 1, rt::Buffer::Primary);
        } else if (op == u"destroy") {
            by.modify(QStringLiteral("destroy column ") + w[1]);
        } else {
            qFatal("step");
        }
    }
    rt::setFilterProgramsEnabled(true);
    return out;
}

} // namespace

class TestFilterProgram : public QObject {
    Q_OBJECT

private slots:
    void sameRowsAsInterpreter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("expected"); // rows kept, as a check on both
        // The filters the windows set.
        QTest::newRow("product search") << "(ProductID Like '%1%') OR (ProductName Like '%1%') OR (Lower(Spell) Like "
                                           "'%ei%') OR (Lower(gg) Like '%ei%')"
                                        << 4;
        QTest::newRow("tree click") << "(TypeCode = '01') OR (Left(TypeCode,2) = '01')" << 4;
        QTest::newRow("code equals") << "productid = 'a01'" << 1;
        QTest::newRow("code quoted") << "productname = 'O~'Neil'" << 1;
        QTest::newRow("prefix and search")
            << "((TypeCode = '01') OR (Left(TypeCode,2) = '01')) AND ((ProductID Like '0%') OR (Lower(Spell) LIKE "
               "'%q%'))"
            << 2;
        // Null in AND, OR and NOT.
        QTest::newRow("not null side") << "NOT (qty > 0)" << 2;
        QTest::newRow("or with null") << "qty > 0 OR spell = 'KQS'" << 3;
        QTest::newRow("and with null") << "NOT (qty > 0 AND amount > 0)" << 2;
        QTest::newRow("not like") << "productid NOT LIKE '0%'" << 3;
        // Mixed kinds: a number against a text column, a text against numbers.
        QTest::newRow("text column vs number") << "productid = 12" << 1;
        QTest::newRow("number vs text") << "qty = '12'" << 1;
        QTest::newRow("decimal compare") << "amount >= 0.1" << 3;
        // Whole numbers against a whole-number literal, as the pickers page.
        QTest::newRow("page of numbers") << "qty > 0 AND qty <= 3" << 2;
        QTest::newRow("number literal left") << "0 < qty" << 3;
        QTest::newRow("number equal negative") << "qty = -2" << 1;
        QTest::newRow("number not equal") << "qty <> 12" << 4;
        QTest::newRow("number at the limit") << "qty < 9223372036854775807 and -9223372036854775807 <= qty" << 5;
        QTest::newRow("decimal column, whole literal") << "amount > 0" << 3;
        QTest::newRow("text column, whole literal") << "productid > 5" << 2;
        QTest::newRow("computed, whole literal") << "c_twice >= 2" << 3;
        QTest::newRow("date compare") << "ndate < 2026-03-02" << 2;
        QTest::newRow("date vs text") << "ndate >= '2026-03-01'" << 2;
        QTest::newRow("like on number") << "qty like '1%'" << 2;
        QTest::newRow("like on date") << "ndate like '2026-03%'" << 2;
        // Texts: case, scripts and lower case.
        QTest::newRow("lower ascii") << "lower(spell) = 'oneil'" << 1;
        QTest::newRow("lower accented") << "lower(spell) = 'àéî'" << 1;
        QTest::newRow("lower dotted I") << "lower(gg) like 'i%'" << 1;
        QTest::newRow("lower sigma") << "lower(productid) = 'σασ'" << 1;
        QTest::newRow("lower titlecase") << "lower(gg) = 'ǆ'" << 1;
        QTest::newRow("lower surrogate") << "lower(productname) like '%bc'" << 1;
        QTest::newRow("lower twice, left") << "left(lower(lower(productname)), 2) = '毛巾'" << 1;
        QTest::newRow("left negative") << "left(productid, -1) = ''" << 5;
        QTest::newRow("left beyond") << "left(productid, 99) = productid" << 5;
        QTest::newRow("case sensitive like") << "spell like 'one%'" << 0;
        QTest::newRow("underscore") << "gg like 'Ab%_c'" << 1;
        QTest::newRow("ordered strings") << "productid > '0100' and productid <= 'a01'" << 3;
        // The text on the left of the comparison.
        QTest::newRow("literal left, ordered") << "'0100' < productid" << 4;
        QTest::newRow("literal left, equal") << "'a01' = productid" << 1;
        QTest::newRow("literal left, left()") << "'01' >= left(typecode, 2)" << 4;
        QTest::newRow("literal left, lower") << "'oneil' <> lower(spell)" << 4;
        // LIKE patterns of every shape: no '%', prefix, suffix, texts in
        // order between, a prefix and a suffix that would overlap, empty.
        QTest::newRow("like exact") << "spell like 'MJ'" << 1;
        QTest::newRow("like empty pattern") << "spell like ''" << 1;
        QTest::newRow("like only percents") << "spell like '%%'" << 5;
        QTest::newRow("like suffix") << "productname like '%Blue'" << 1;
        QTest::newRow("like prefix and suffix") << "productid like '01%01'" << 1;
        QTest::newRow("like texts in order") << "productid like '0%1%1'" << 1;
        QTest::newRow("like a text twice") << "productid like '%0%0%'" << 2;
        QTest::newRow("like overlapping ends") << "productid like '12%2'" << 0;
        QTest::newRow("like chinese") << "productname like '%泉%'" << 1;
        QTest::newRow("like surrogate") << "productname like '%𝐀%'" << 1;
        QTest::newRow("not like with null") << "gg not like '%b%'" << 3;
        QTest::newRow("like on decimal") << "amount like '12%'" << 2;
        QTest::newRow("like lower of left") << "lower(left(productname, 5)) like '%bl%'" << 1;
        // pos() as the search windows write it.
        QTest::newRow("pos") << "pos(lower(spell), 'e') > 0" << 1;
        QTest::newRow("pos start") << "pos(productid, '1', 3) = 4" << 2;
        QTest::newRow("pos empty needle") << "pos(productid, '') = 0" << 5;
        QTest::newRow("pos start past end") << "pos(productid, '0', 9) = 0" << 5;
        // isnull() of a column read in place, of anything else interpreted.
        QTest::newRow("isnull text") << "isnull(gg)" << 1;
        QTest::newRow("isnull or unequal") << "isnull(gg) or gg <> 'x'" << 6;
        QTest::newRow("not isnull number") << "not isnull(qty) and qty > 0" << 3;
        QTest::newRow("isnull date") << "isnull(ndate)" << 3;
        QTest::newRow("isnull computed") << "isnull(c_twice)" << 1;
        QTest::newRow("isnull column number") << "isnull(#7)" << 1;
        // IN with nulls and mixed kinds.
        QTest::newRow("in") << "typecode in ('01', '02')" << 3;
        QTest::newRow("not in with null") << "typecode not in ('01', null)" << 0;
        QTest::newRow("in numbers on text") << "productid in (12, 1)" << 2;
        // Parts the interpreter keeps: computed fields, arithmetic, functions.
        QTest::newRow("computed") << "c_twice > 2 and productid like '%0%'" << 1;
        QTest::newRow("arithmetic") << "qty * 2 >= amount" << 3;
        QTest::newRow("other function") << "len(productid) = 4 or trim(spell) = 'MJ'" << 2;
        QTest::newRow("column numbers") << "#1 = '0001' or #7 = 0" << 2;
        // Failures anywhere make the whole expression null, so no row passes,
        // even where a compiled side alone would decide.
        QTest::newRow("failing right of or") << "productid = '0001' or ndate > 5" << 0;
        QTest::newRow("failing left of and") << "ndate > 5 and productid = 'x'" << 0;
        QTest::newRow("failing ordered text") << "productname < ndate or qty = 3" << 0;
        QTest::newRow("division by zero") << "qty / 0 > 1 or productid = '0001'" << 0;
        QTest::newRow("literal only") << "1 = 1" << 6;
        // Chains of one operator, with nulls and failures at either end.
        QTest::newRow("or chain, null first") << "qty > 5 or productid = '0101' or spell = 'MJ' or gg = 'x'" << 2;
        QTest::newRow("and chain, null last") << "productid like '%0%' and typecode like '01%' and qty >= 0" << 2;
        QTest::newRow("or chain, failure last") << "productid = '0001' or spell = 'MJ' or ndate > 5" << 0;
        QTest::newRow("and chain, failure after false") << "productid = 'x' and spell = 'y' and qty / 0 > 1" << 0;
        QTest::newRow("nested chains") << "(productid = '0001' or (qty = 0 and (spell = 'MJ' or gg = 'x'))) or not (qty < 5)"
                                       << 3;
    }

    void sameRowsAsInterpreter()
    {
        QFETCH(QString, filter);
        QFETCH(int, expected);
        int statusCompiled = 0, statusInterpreted = 0;
        const QStringList compiled = kept(filter, true, &statusCompiled);
        const QStringList interpreted = kept(filter, false, &statusInterpreted);
        QCOMPARE(statusCompiled, statusInterpreted);
        QCOMPARE(compiled, interpreted);
        QCOMPARE(int(compiled.size()), expected);
    }

    // A filter over rows an earlier one hid: rows come back after those
    // still shown, and both buffers keep the order the interpreter gives.
    void refilterSameRowsAsInterpreter_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QString>("expected");
        QTest::newRow("narrower") << QStringList{"productid like '%0%'", "productid like '%1%'"}
                                  << "0001/3 0101/0 a01/ 12/12 | /-2 ΣΑΣ/1";
        QTest::newRow("wider") << QStringList{"typecode = '02'", "typecode like '0%'"}
                               << "a01/ 0001/3 0101/0 12/12 ΣΑΣ/1 | /-2";
        QTest::newRow("the same twice") << QStringList{"lower(spell) like '%j%'", "lower(spell) like '%j%'"}
                                        << "0101/0 | 0001/3 a01/ /-2 12/12 ΣΑΣ/1";
        QTest::newRow("none, then all") << QStringList{"productid = 'none'", "productid like '%'"}
                                        << "0001/3 0101/0 a01/ 12/12 ΣΑΣ/1 | /-2";
        QTest::newRow("rows leave both buffers")
            << QStringList{"productid like '%1%'", "qty >= 3 or productid = 'ΣΑΣ'"} << "0001/3 12/12 ΣΑΣ/1 | 0101/0 a01/ /-2";
        QTest::newRow("then the interpreter's part")
            << QStringList{"productid like '%1%'", "c_twice >= 0 and productid like '%0%'"} << "0001/3 0101/0 | a01/ 12/12 /-2 ΣΑΣ/1";
    }

    void refilterSameRowsAsInterpreter()
    {
        QFETCH(QStringList, filters);
        QFETCH(QString, expected);
        int statusCompiled = 0, statusInterpreted = 0;
        const QStringList compiled = kept(filters, true, &statusCompiled);
        const QStringList interpreted = kept(filters, false, &statusInterpreted);
        QCOMPARE(compiled, interpreted);
        QCOMPARE(compiled.join(u' '), expected);
    }

    // A search typed again and again reads the texts it tests from a copy
    // kept beside the rows: after every change of the rows (by either store
    // sharing them) it must see them as they are now, and clearing the
    // filter or another search must not lose their order.
    void searchesOverChangingRows_data()
    {
        QTest::addColumn<QStringList>("steps");
        const QString j = QStringLiteral("?lower(spell) like '%j%'");
        const QString search = QStringLiteral(
            "?(ProductID Like '%1%') OR (ProductName Like '%1%') OR (Lower(Spell) Like '%s%') OR (Lower(gg) Like '%s%')");
        QTest::newRow("searches typed one after another")
            << QStringList{j, j, "?lower(spell) like '%k%' or gg like '%5%'", "?lower(spell) like '%e%' or gg = ''",
                           "?lower(spell) like '%%'", "?lower(spell) like '%q%' or gg like '%b%'",
                           "?lower(spell) like '%j%' or gg like '%5%'", j, "?lower(spell) like '%i%'"};
        QTest::newRow("item set") << QStringList{j, j, j, "set 1 spell KQS", j, j, "?", "set 3 spell JX", j, j};
        QTest::newRow("item set to null") << QStringList{j, j, j, "set 1 spell null", j, j, "?", j};
        QTest::newRow("item set by the sharing store") << QStringList{j, j, j, "other set 1 spell Q", j, j};
        QTest::newRow("row inserted") << QStringList{j, j, j, "insert", j, j, "set 1 spell x", j};
        QTest::newRow("row deleted") << QStringList{j, j, j, "delete 1", j, j, "?", j, j};
        QTest::newRow("rows sorted") << QStringList{"?", "?", search, search, search, "sort productid D", search,
                                                    search, "?", "set 2 gg SIZE", search};
        QTest::newRow("hidden row discarded") << QStringList{j, j, j, "discard", j, j};
        QTest::newRow("hidden row moved") << QStringList{j, j, j, "move", j, j, "set 1 spell q", j};
        QTest::newRow("column destroyed") << QStringList{"?spell like '%J%'", "?spell like '%J%'", "?spell like '%J%'",
                                                         "destroy productname", "?gg like '%b%'",
                                                         "?spell like '%J%'"};
        QTest::newRow("filter cleared between") << QStringList{search, search, search, "?", search, "?", "?", search};
        QTest::newRow("other columns, then all of them")
            << QStringList{j, j, j, "?gg like '%b%'", "?gg like '%b%'", search, search, "set 2 productid 99", search};
        QTest::newRow("the interpreter between")
            << QStringList{search, search, search, "?c_twice >= 0", search, search, "set 1 productname 1", search};
        QTest::newRow("numbers, nulls and texts")
            << QStringList{"?qty > 0 and spell like '%J%'", "?qty > 0 and spell like '%J%'", "?amount like '12%'",
                           "?amount like '12%'", "?amount like '12%'", "set 1 amount 1", "?amount like '12%'",
                           "?gg = '' or gg like 'A%'", "?gg = '' or gg like 'A%'", "?gg = '' or gg like 'A%'"};
    }

    void searchesOverChangingRows()
    {
        QFETCH(QStringList, steps);
        const QStringList compiled = afterSteps(steps, true);
        const QStringList interpreted = afterSteps(steps, false);
        QCOMPARE(compiled, interpreted);
    }

    // The filters the search windows set must take the compiled path, or
    // their speed quietly falls back to the interpreter's.
    void windowFiltersCompile()
    {
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        class Names : public rt::ExpressionContext {
        public:
            explicit Names(const DataStore& d) : m_d(d) {}
            int columnNumber(const QString& n) const override { return m_d.columnNumber(n); }
            int columnCount() const override { return m_d.columnCount(); }
            int rowCount() const override { return 0; }
            Value item(int, int) const override { return Value(); }

        private:
            const DataStore& m_d;
        } names(ds);
        for (const char* f : {"(ProductID Like '%a%') OR (Lower(Spell) Like '%a%')",
                              "(TypeCode = '01') OR (Left(TypeCode,2) = '01')", "pos(lower(gg), 'x') > 0"}) {
            const auto e = rt::Expression::compile(QString::fromUtf8(f));
            QVERIFY(e);
            QVERIFY2(rt::FilterProgram::build(*e, names).has_value(), f);
        }
        const auto interpreted = rt::Expression::compile(QStringLiteral("c_twice > 2"));
        QVERIFY(!rt::FilterProgram::build(*interpreted, names).has_value());
    }
};

QTEST_GUILESS_MAIN(TestFilterProgram)
#include "test_filterprogram.moc"
