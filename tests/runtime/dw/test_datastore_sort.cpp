// The data store's sort against a plain stable sort of the same keys: texts
// in GB2312 order (nulls first, then the empty text), moments and numbers by
// their values (nulls first), ties in the order the rows had, over many rows
// that repeat a few of each.

#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using rt::DataStore;
using rt::Value;

namespace {

// The retrieve is never run here; the rows are inserted by hand. The layout sets no sort of its
// own, so the order comes from setSort alone.
const char* const kLayout = R"dwo(release 1;
rizazarori(units=0 processing=1)
header(height=80)
detail(height=76)
summary(height=0)
footer(height=0)
table(column=(type=char(20) name=name dbname="name")
 column=(type=long name=n dbname="n")
 column=(type=long name=id dbname="id")
 column=(type=datetime name=at dbname="at")
 retrieve="SELECT name, n, id, at FROM t")
column(name=name band=detail id=1 x="0" y="0" height="60" width="200")
)dwo";

// A plain copy of what goes into the store. The id is the row's insertion number and unique, so it
// tells which of several rows with equal keys stands where.
struct Row {
    Value name;
    int n;
    int id;
    Value at;
};

// -1, 0 or 1: null first, then texts in GB2312 order.
int compareNames(const Value& a, const Value& b)
{
    // Two nulls are equal, which leaves the decision to the next key or to the insertion order.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return rt::gb2312Compare(a.toString(), b.toString());
}

// -1, 0 or 1: null first, then the earlier moment.
int compareMoments(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const QDateTime x = a.asDateTime(), y = b.asDateTime();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

class TestDataStoreSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortMatchesAStableSortOfTheKeys_data()
    {
        // Each row states its order twice: keys goes to the store, the other columns steer the
        // reference sort, and the two have to agree. "at D name A n D", for example, is
        // atDirection -1, nameDescending false and nDirection -1. Keys are listed as moment, text,
        // number, the order in which the reference compares them.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("nameDescending");
        QTest::addColumn<int>("nDirection"); // 0 no second key, 1 ascending, -1 descending
        QTest::addColumn<int>("atDirection"); // the moment's, before the text: 0 none
        QTest::addColumn<bool>("nulls");
        QTest::addColumn<int>("manyNames"); // that many distinct texts instead of the few below
        QTest::newRow("one text key") << "name A" << false << 0 << 0 << true << 0;
        QTest::newRow("one text key, descending") << "name D" << true << 0 << 0 << true << 0;
        QTest::newRow("text then number") << "name A, n D" << false << -1 << 0 << true << 0;
        // Written without a comma between the keys, where the row above has one; both forms are to
        // be accepted.
        QTest::newRow("text descending then number") << "name D n A" << true << 1 << 0 << true << 0;
        QTest::newRow("moment, text, number") << "at A, name A, n A" << false << 1 << 1 << true << 0;
        QTest::newRow("moment descending, text, number") << "at D name D n D" << true << -1 << -1 << true << 0;
        QTest::newRow("moment, text, number, none null") << "at A, name A, n A" << false << 1 << 1 << false << 0;
        QTest::newRow("moment descending, text, number, none null")
            << "at D name A n D" << false << -1 << -1 << false << 0;
        QTest::newRow("many texts, then number") << "name A, n A" << false << 1 << 0 << true << 1500;
        QTest::newRow("moment, many texts descending, none null")
            << "at A, name D" << true << 0 << 1 << false << 1500;
    }
    void sortMatchesAStableSortOfTheKeys()
    {
        QFETCH(QString, keys);
        QFETCH(bool, nameDescending);
        QFETCH(int, nDirection);
        QFETCH(int, atDirection);
        QFETCH(bool, nulls);
        QFETCH(int, manyNames);
        // Null and the empty text are both present because they sort apart. 客户1 is the beginning
        // of 客户10, so a comparison that stops at the shorter text would call them equal.
        QList<Value> names = {Value(),
                                    Value(QString()),
                                    Value(QStringLiteral("abc")),
                                    Value(QStringLiteral("ABC")),
                                    Value(QStringLiteral("abd")),
                                    Value(QStringLiteral("螺丝")),
                                    Value(QStringLiteral("螺母")),
                                    Value(QStringLiteral("垫圈")),
                                    Value(QStringLiteral("客户1")),
                                    Value(QStringLiteral("客户10")),
                                    Value(QStringLiteral("z客户")),
                                    Value(QStringLiteral("𠀀"))}; // outside GB2312
        // Moments a second and a day apart, before 1970 and after, and none.
        const QDate day(2026, 3, 1);
        QList<Value> moments = {Value(),
                                Value(QDateTime(day, QTime(9, 0, 0))),
                                Value(QDateTime(day, QTime(9, 0, 1))),
                                Value(QDateTime(day.addDays(1), QTime(0, 0, 0))),
                                Value(QDateTime(day.addDays(-1), QTime(23, 59, 59, 999))),
                                Value(QDateTime(QDate(1969, 12, 31), QTime(12, 0, 0)))};
        // A fixed seed gives the same rows on every run, so a failure can be repeated.
        QRandomGenerator random(36);
        if (manyNames > 0) {
            names.clear();
            // Every third text is 单 with its index and so unique; the others draw from 100000
            // numbers and may repeat. The null went with the short list, so these cases have no
            // null names.
            for (int i = 0; i < manyNames; ++i)
                names << Value(i % 3 ? QStringLiteral("XS%1").arg(random.bounded(100000)) : QStringLiteral("单%1").arg(i));
        }
        if (!nulls) {
            names.removeAll(Value());
            moments.removeAll(Value());
        }
        DataStore ds;
        QString error;
        QVERIFY2(ds.create(QString::fromUtf8(kLayout), &error) == 1, qPrintable(error));
        std::vector<Row> expected;
        // At most 12 names, 6 moments and 5 numbers make 360 combinations, so with the short list
        // 2000 rows are bound to hold ties even when all three keys are used.
        for (int i = 1; i <= 2000; ++i) {
            const Row row{names.at(int(random.bounded(names.size()))), int(random.bounded(5)), i,
                          moments.at(int(random.bounded(moments.size())))};
            const int r = ds.insertRow(0);
            ds.setItem(r, "name", row.name);
            ds.setItem(r, "n", Value(int64_t(row.n)));
            ds.setItem(r, "id", Value(int64_t(row.id)));
            ds.setItem(r, "at", row.at);
            expected.push_back(row);
        }
        // Equal keys return false both ways, and stable_sort then keeps the insertion order, which
        // the store's sort has to match. Descending turns the whole comparison round, so nulls
        // come last there.
        std::stable_sort(expected.begin(), expected.end(), [&](const Row& a, const Row& b) {
            int c = atDirection == 0 ? 0 : compareMoments(a.at, b.at);
            if (c != 0)
                return atDirection < 0 ? c > 0 : c < 0;
            c = compareNames(a.name, b.name);
            if (c != 0)
                return nameDescending ? c > 0 : c < 0;
            // With no number key c stays 0, and rows equal so far count as ties.
            c = nDirection == 0 ? 0 : (a.n < b.n ? -1 : (a.n > b.n ? 1 : 0));
            return nDirection < 0 ? c > 0 : c < 0;
        });
        QCOMPARE(ds.setSort(keys), 1);
        // setSort only sets the keys; this call puts the rows in order.
        QCOMPARE(ds.sort(), 1);
        for (int r = 1; r <= ds.rowCount(); ++r) {
            // Store rows count from 1, the vector from 0.
            const Row& want = expected[size_t(r - 1)];
            QCOMPARE(ds.getItemNumber(r, "id"), double(want.id));
            // Tells a null name from an empty one, which the id check alone would not show.
            QCOMPARE(ds.getItem(r, "name").isNull(), want.name.isNull());
        }
    }
};

QTEST_MAIN(TestDataStoreSort)
#include "test_datastore_sort.moc"
