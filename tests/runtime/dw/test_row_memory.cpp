// Retrieved rows keep their items and texts in their retrieve's arena: every
// way a row or an item leaves that memory (copies, moves to another store,
// a set over a retrieved text, a layout change, a retrieve again) must leave
// texts that still read right. Meant to run under AddressSanitizer too.

#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#if defined(__linux__)
#include <sys/resource.h>
#endif

using namespace rt;

namespace {

const char* kLayout = R"dw(release 1;
table(column=(type=long key=yes name=iid dbname="T_Goods.IID")
 column=(type=char(10) update=yes name=code dbname="T_Goods.Code")
 column=(type=char(40) update=yes name=name dbname="T_Goods.Name")
 column=(type=decimal(2) update=yes name=price dbname="T_Goods.Price")
 retrieve="SELECT IID, Code, Name, Price FROM T_Goods WHERE Code LIKE :as_code || '%' ORDER BY IID"
 update="T_Goods" updatewhere=0 arguments=(("as_code", string)))
)dw";

QStringList column(const DataStore& ds, const char* name, Buffer b = Buffer::Primary)
{
    QStringList out;
    const int n = b == Buffer::Primary ? ds.rowCount() : b == Buffer::Filter ? ds.filteredCount() : ds.deletedCount();
    for (int r = 1; r <= n; ++r)
        out << ds.getItemString(r, QString::fromLatin1(name), b);
    return out;
}

// The process's resident memory in bytes (VmRSS); -1 where unknown.
qint64 resident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The page faults this thread took; -1 where unknown.
qint64 threadFaults()
{
#if defined(RUSAGE_THREAD)
    rusage u{};
    return getrusage(RUSAGE_THREAD, &u) == 0 ? qint64(u.ru_minflt) + qint64(u.ru_majflt) : -1;
#else
    return -1;
#endif
}

// A text longer than an arena block takes a block of its own.
const QString kLong = QString(20000, u'长');

} // namespace

class TestRowMemory : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Transaction m_t;

    void open(DataStore& ds, const QString& code = QString())
    {
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        ds.setTransObject(m_t);
        QVERIFY(ds.retrieve(Value(code)) >= 0);
    }

private slots:
    void initTestCase()
    {
        const QString db = m_dir.filePath("goods.db");
        QFile(db).open(QIODevice::WriteOnly);
        QCOMPARE(m_t.connect(db), 0);
        QCOMPARE(m_t.executeScript(QStringLiteral(
                     "CREATE TABLE T_Goods (IID INTEGER PRIMARY KEY, Code TEXT, Name TEXT, Price DECIMAL(18,2));"
                     "INSERT INTO T_Goods VALUES (1, 'A01', '螺丝', 12.5);"
                     "INSERT INTO T_Goods VALUES (2, 'A02', '', 1);"
                     "INSERT INTO T_Goods VALUES (3, 'B01', '𠀋 surrogate', NULL);")),
                 0);
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Goods VALUES (4, 'B02', ?, 2)"), {Value(kLong)}), 0);
        m_t.commit();
    }

    // --- one row ---

    void arenaRowsOutliveTheirBuilderAndCopiesOutliveThem()
    {
        RowArena* arena = RowArena::create();
        Rows rows;
        for (int i = 0; i < 200; ++i) {
            DataRow r(*arena, 3);
            const QByteArray text = QByteArray::number(i).repeated(i % 7 + 1);
            QVERIFY(r.putUtf8(0, text.constData(), int(text.size())));
            QVERIFY(r.putUtf8(1, "", 0));
            r.put(2, Cell(Value(Decimal::parse(QStringLiteral("123456789012345678901234.5")).value())));
            rows.push_back(std::move(r));
        }
        QVERIFY(!DataRow(*arena, 1).putUtf8(0, "\xEF\xBB\xBFx", 4)); // a byte-order mark: through QString
        // Requests larger than the block a new arena would cut next, smaller
        // than a block of their own: 700 items, then texts of 6 to 18 KB.
        RowArena* fresh = RowArena::create();
        DataRow wide(*fresh, 700);
        for (const int units : {3000, 7000, 9000}) {
            const QByteArray text(units, 'x');
            QVERIFY(wide.putUtf8(units / 1000, text.constData(), units));
        }
        QVERIFY(wide.putUtf8(699, "end", 3));
        fresh->release();
        for (const int units : {3000, 7000, 9000})
            QVERIFY(wide.cell(units / 1000).text() == QString(units, u'x'));
        QCOMPARE(wide.cell(699).text(), QStringView(u"end"));
        arena->release(); // the rows hold it now
        std::vector<DataRow> copies;
        for (const DataRow& r : rows)
            copies.push_back(r.clone());
        DataRow moved = std::move(rows[5]);
        rows.clear(); // all but one of the arena's rows
        QCOMPARE(moved.cell(0).text(), QStringView(u"555555"));
        moved.detach(); // the arena goes here
        QCOMPARE(moved.cell(0).text(), QStringView(u"555555"));
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(copies[i].cell(0).text().toString(), QString::number(i).repeated(i % 7 + 1));
            QVERIFY(copies[i].cell(1).isString());
            QVERIFY(copies[i].cell(1).text().isEmpty());
            QCOMPARE(copies[i].value(2).toString(), QStringLiteral("123456789012345678901234.5"));
        }
    }

    // A row's texts take their code units and no more: a year's list of a
    // few short texts a row held several bytes a text over them. The items
    // stay aligned for their numbers, the texts read back whole.
    void textsTakeTheirUnitsOnly()
    {
        constexpr int kRows = 100000, kTexts = 4;
        RowArena* arena = RowArena::create();
        Rows rows;
        for (int i = 0; i < kRows; ++i) {
            DataRow r(*arena, kTexts + 1);
            for (int c = 0; c < kTexts; ++c) {
                const char digit = char('0' + (i + c) % 10);
                QVERIFY(r.putUtf8(c, &digit, 1));
            }
            r.put(kTexts, Cell::ofLong(i));
            rows.push_back(std::move(r));
        }
        // The items' 16 bytes each, the texts' 2 a unit, a row's items
        // started on their alignment, and the blocks' ends.
        const size_t own = size_t(kRows) * ((kTexts + 1) * sizeof(Cell) + kTexts * sizeof(char16_t));
        const size_t at_most = own + size_t(kRows) * 6 + (256u << 10);
        QVERIFY2(arena->bytes() <= at_most,
                 qPrintable(QStringLiteral("%1 bytes for %2 of items and units").arg(arena->bytes()).arg(own)));
        arena->release();
        for (int i = 0; i < kRows; i += 997) {
            QCOMPARE(reinterpret_cast<uintptr_t>(&rows[i].cell(0)) % alignof(Cell), uintptr_t(0));
            QCOMPARE(rows[i].cell(kTexts).longValue(), int64_t(i));
            for (int c = 0; c < kTexts; ++c)
                QCOMPARE(rows[i].cell(c).text().toString(), QString(QChar(u'0' + (i + c) % 10)));
        }
    }

    // Rows coming at the end of a long list grow their slots in place: the
    // process never holds the full slots and their copy at once (a year's
    // list held both at its last growth).
    void rowsGrowingAtTheEndHoldNoSecondCopy()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's own allocator copies every growth");
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("the sanitizer's own allocator copies every growth");
#endif
#endif
        QFile peak(QStringLiteral("/proc/self/clear_refs"));
        if (resident() < 0 || !peak.open(QIODevice::WriteOnly))
            QSKIP("no resident memory figures here");
        const auto highWater = [] {
            QFile f(QStringLiteral("/proc/self/status"));
            if (!f.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
            return qint64(-1);
        };
        Rows rows;
        rows.push_back(DataRow(1));
        rows.front().put(0, Cell(Value(QStringLiteral("首行"))));
        while (rows.size() < (1u << 21) || rows.size() < rows.capacity())
            rows.emplace_back();
        const size_t held = rows.size() * sizeof(DataRow);
        // The high-water mark from here (5: the process's peak reset).
        QVERIFY(peak.write("5") == 1);
        peak.close();
        const qint64 before = resident();
        DataRow last(1);
        last.put(0, Cell(Value(QStringLiteral("末行"))));
        rows.push_back(std::move(last));
        QVERIFY(rows.capacity() > rows.size());
        const qint64 rise = highWater() - before;
        QVERIFY2(
            rise < qint64(held / 4),
            qPrintable(QStringLiteral("%1 MB more at the growth of %2 MB of rows").arg(rise >> 20).arg(held >> 20)));
        QCOMPARE(rows.front().cell(0).text(), QStringView(u"首行"));
        QCOMPARE(rows.back().cell(0).text(), QStringView(u"末行"));
        QCOMPARE(rows[rows.size() / 2].size(), 0);
    }

    void setOverABorrowedTextKeepsTheOriginal()
    {
        RowArena* arena = RowArena::create();
        DataRow r(*arena, 2);
        arena->release();
        QVERIFY(r.putUtf8(0, "旧的", 6));
        QVERIFY(r.putUtf8(1, "keep", 4));
        r.set(0, Cell(Value(QStringLiteral("新的"))));
        QCOMPARE(r.cell(0).text(), QStringView(u"新的"));
        QCOMPARE(r.original(0).toString(), QStringLiteral("旧的"));
        // A copy owns its original, a copy of a copy too.
        DataRow copy = r.clone().clone();
        // A layout change puts the items in a new block; originals follow.
        r.remap({1, -1, 0});
        QCOMPARE(r.cell(0).text(), QStringView(u"keep"));
        QVERIFY(r.cell(1).isNull());
        QCOMPARE(r.cell(2).text(), QStringView(u"新的"));
        QCOMPARE(r.original(2).toString(), QStringLiteral("旧的"));
        QVERIFY(r.itemModified(2));
        r = DataRow(); // the arena goes
        QCOMPARE(copy.original(0).toString(), QStringLiteral("旧的"));
        QCOMPARE(copy.status(), RowStatus::DataModified);
        // A copied cell owns its text.
        Cell cell = copy.cell(1);
        copy = DataRow();
        QCOMPARE(cell.text(), QStringView(u"keep"));
    }

    // Shifts move rows' bytes: every row must be where a vector's insert and
    // erase would put it, each owned text freed once (AddressSanitizer).
    void shiftsPlaceRowsAsAVectorWould()
    {
        auto row = [](int i) {
            DataRow r(1);
            r.put(0, Cell(Value(QStringLiteral("行%1").arg(i))));
            return r;
        };
        auto texts = [](const Rows& rows) {
            QStringList out;
            for (const DataRow& r : rows)
                out << r.cell(0).text().toString();
            return out;
        };
        Rows rows;
        QStringList expected;
        for (int i = 0; i < 5; ++i) {
            insertRows(rows, 0, row(i)); // at the front, the vector growing
            expected.prepend(QStringLiteral("行%1").arg(i));
        }
        insertRows(rows, 99, row(9)); // past the end: appended
        expected << "行9";
        QCOMPARE(texts(rows), expected);
        Rows added;
        added.push_back(row(7));
        added.push_back(row(8));
        insertRows(rows, 2, std::move(added));
        expected.insert(2, "行7");
        expected.insert(3, "行8");
        QCOMPARE(texts(rows), expected);
        eraseRows(rows, 1, 3);
        expected.remove(1, 2);
        QCOMPARE(texts(rows), expected);
        eraseRows(rows, 3, 99); // to the end
        expected = expected.mid(0, 3);
        QCOMPARE(texts(rows), expected);
        eraseRows(rows, 2, 1); // nothing
        eraseRows(rows, 0, 3);
        QVERIFY(rows.empty());
    }

    // The buffer keeps room on both sides: a random run of inserts and
    // erases at the top, the end and between, of one row and of several,
    // with resizes, moves and clears between, leaves the rows a vector
    // would hold, whichever side moved or grew.
    void roomOnBothSidesKeepsVectorOrder()
    {
        int next = 0;
        auto row = [&] {
            DataRow r(1);
            r.put(0, Cell(Value(QStringLiteral("行%1").arg(next++))));
            return r;
        };
        auto texts = [](const Rows& rows) {
            QStringList out;
            for (const DataRow& r : rows)
                out << (r.size() ? r.cell(0).text().toString() : QString());
            return out;
        };
        QRandomGenerator rng(36);
        Rows rows;
        QStringList expected;
        for (int step = 0; step < 4000; ++step) {
            const qsizetype n = expected.size();
            // Mostly at the ends, where a grid inserts and discards.
            const int where = int(rng.bounded(4));
            const qsizetype at = where == 0 ? 0 : where == 1 ? n : qsizetype(rng.bounded(quint32(n + 1)));
            switch (rng.bounded(12)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                DataRow r = row();
                expected.insert(at, r.cell(0).text().toString());
                insertRows(rows, size_t(at), std::move(r));
                break;
            }
            case 4: {
                Rows added;
                const int k = int(rng.bounded(1, 40));
                for (int i = 0; i < k; ++i) {
                    added.push_back(row());
                    expected.insert(at + i, added.back().cell(0).text().toString());
                }
                insertRows(rows, size_t(at), std::move(added));
                QVERIFY(added.empty());
                break;
            }
            case 5:
            case 6:
            case 7:
            case 8: {
                const qsizetype k = std::min<qsizetype>(n - std::min(at, n), qsizetype(rng.bounded(1, 5)));
                eraseRows(rows, size_t(at), size_t(at + k));
                expected.remove(std::min(at, n), k);
                break;
            }
            case 9:
                rows.emplace_back(row());
                expected << rows.back().cell(0).text().toString();
                break;
            case 10: {
                const size_t to = rng.bounded(quint32(n + 20));
                rows.resize(to);
                expected.resize(qsizetype(to));
                break;
            }
            default:
                if (rng.bounded(20) == 0) {
                    rows.clear();
                    expected.clear();
                } else {
                    Rows moved = std::move(rows);
                    QVERIFY(rows.empty());
                    rows = std::move(moved);
                }
            }
            QCOMPARE(rows.size(), size_t(expected.size()));
            if (step % 50 == 0 || rows.size() < 20)
                QCOMPARE(texts(rows), expected);
        }
        QCOMPARE(texts(rows), expected);
    }

    // A row inserted or discarded at the top moves no other row.
    void theTopComesAndGoesInPlace()
    {
        Rows rows;
        for (int i = 0; i < 1000; ++i)
            rows.emplace_back(1);
        insertRows(rows, 0, DataRow(1)); // may make room
        const DataRow* second = &rows[1];
        for (int i = 0; i < 500; ++i) {
            insertRows(rows, 0, DataRow(1));
            eraseRows(rows, 1, 2);
        }
        eraseRows(rows, 0, 1);
        QCOMPARE(&rows[0], second);
        QCOMPARE(rows.size(), size_t(1000));
    }

    // --- through the data store ---

    void retrievedTextsReadBack()
    {
        DataStore ds;
        open(ds);
        QCOMPARE(column(ds, "name"), (QStringList{"螺丝", "", "𠀋 surrogate", kLong}));
        QCOMPARE(ds.getItem(2, "name").isNull(), false);
    }

    void rowsLeavingAStoreKeepTheirTexts()
    {
        DataStore a, b, c;
        open(a);
        open(b, "B");
        open(c, "Z");
        QCOMPARE(a.setItem(1, "name", Value(QStringLiteral("改过"))), 1);
        QCOMPARE(a.rowsCopy(1, 2, Buffer::Primary, b, 0, Buffer::Primary), 1);
        QCOMPARE(a.rowsMove(3, 4, Buffer::Primary, c, 0, Buffer::Primary), 1);
        QCOMPARE(a.retrieve(Value(QStringLiteral("A"))), 2); // a's first arena goes unless c keeps it
        a.reset();
        QCOMPARE(column(b, "name"), (QStringList{"𠀋 surrogate", kLong, "改过", ""}));
        QCOMPARE(column(c, "name"), (QStringList{"𠀋 surrogate", kLong}));
        QCOMPARE(column(c, "code"), (QStringList{"B01", "B02"}));
        // b's own rows, from another retrieve, go; the copies stay.
        QCOMPARE(b.rowsDiscard(1, 2, Buffer::Primary), 1);
        QCOMPARE(b.retrieve(Value(QStringLiteral("Z"))), 0);
        QCOMPARE(column(c, "name"), (QStringList{"𠀋 surrogate", kLong}));
        QCOMPARE(a.rowCount(), 0);
    }

    void rowsBetweenBuffersThenARetrieveAgain()
    {
        DataStore ds;
        open(ds);
        QCOMPARE(ds.setItem(2, "name", Value(QStringLiteral("二"))), 1);
        QCOMPARE(ds.setFilter("code <> 'A01'"), 1);
        QCOMPARE(ds.filter(), 1);
        QCOMPARE(ds.setSort("code D"), 1);
        QCOMPARE(ds.sort(), 1);
        QCOMPARE(ds.deleteRow(1), 1); // B02 to the delete buffer
        QCOMPARE(ds.rowsMove(1, 1, Buffer::Filter, ds, 0, Buffer::Primary), 1);
        QCOMPARE(column(ds, "name"), (QStringList{"𠀋 surrogate", "二", "螺丝"}));
        QCOMPARE(column(ds, "name", Buffer::Delete), (QStringList{kLong}));
        QCOMPARE(ds.getItemString(2, "name", Buffer::Primary, true), QString());
        QCOMPARE(ds.modify("destroy column price"), QString());
        QCOMPARE(ds.getItemString(2, "name"), QStringLiteral("二"));
        QCOMPARE(ds.getItemStatus(2, "name"), RowStatus::DataModified);
        QCOMPARE(ds.retrieve(Value(QString())), 3); // the filter still holds
        QCOMPARE(column(ds, "name"), (QStringList{kLong, "𠀋 surrogate", ""}));
        QCOMPARE(ds.deletedCount(), 0);
    }

    // A long list's blocks wait for the next long list, which takes them
    // (no fresh pages for its rows), and go once none was taken or left for
    // the time they wait; a short list's go at once.
    void aLongListsBlocksServeTheNextThenGo()
    {
        RowArena::setKeptFor(1000);
        const auto fill = [](RowArena& a, size_t bytes, std::set<void*>* starts) {
            for (size_t n = 0; n < bytes; n += 1024) {
                void* p = a.allocate(1024);
                std::memset(p, 0x5a, 1024);
                if (starts)
                    starts->insert(p);
            }
        };
        RowArena* small = RowArena::create();
        fill(*small, 1 << 20, nullptr);
        small->release();
        QCOMPARE(RowArena::keptBytes(), size_t(0));

        std::set<void*> first, second;
        RowArena* a = RowArena::create();
        fill(*a, 24 << 20, &first);
        a->release();
        const size_t kept = RowArena::keptBytes();
        QVERIFY2(kept >= (23u << 20), qPrintable(QString::number(kept)));
        RowArena* b = RowArena::create();
        fill(*b, 8 << 20, &second);
        QVERIFY(RowArena::keptBytes() < kept);
        std::vector<void*> both;
        std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
        QVERIFY(both.size() > 1000);
        // Still in use: what b took stays b's, the rest waits while b fills
        // (past the wait since b's first blocks, within it since its last).
        const size_t left = RowArena::keptBytes();
        QTest::qWait(600);
        fill(*b, 64 << 10, nullptr);
        QTest::qWait(600);
        QCOMPARE(RowArena::keptBytes(), left - (64u << 10));
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        b->release();
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        RowArena::setKeptFor(5000);
    }

    // Blocks made ready ahead of a long read, a slice a call, up to the
    // bytes asked (what is kept counted); the read's arena then takes them,
    // and unused they go as kept blocks do.
    void blocksMadeReadyServeTheRead()
    {
        RowArena::setKeptFor(1000);
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        const qint64 want = 6 << 20;
        int calls = 0;
        while (RowArena::readyFor(want))
            QVERIFY(++calls < 1000);
        QVERIFY(calls >= 2); // in slices, not at once
        const size_t ready = RowArena::keptBytes();
        QVERIFY2(ready >= size_t(want) && ready < size_t(want) + (4u << 20), qPrintable(QString::number(ready)));
        QVERIFY(!RowArena::readyFor(want)); // nothing more while that much is kept
        QCOMPARE(RowArena::keptBytes(), ready);
        RowArena* a = RowArena::create();
        for (size_t n = 0; n < (4u << 20); n += 1024)
            std::memset(a->allocate(1024), 0x5a, 1024);
        QVERIFY(RowArena::keptBytes() <= ready - (3u << 20));
        a->release();
        RowArena::setKeptFor(100);
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        RowArena::setKeptFor(5000);
    }

    // A long list that fills has blocks made ready ahead of it, within a
    // bound, and its rows fill those pages instead of faulting fresh ones
    // in; once no long list is left, none is made, and those ready go as
    // kept blocks do. A short list has none made for it.
    void aLongListFillsBlocksMadeReadyAhead()
    {
        if (threadFaults() < 0)
            QSKIP("no fault count of a thread here");
        RowArena::setKeptFor(1000);
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        const auto fill = [](RowArena& a, size_t bytes) {
            for (size_t n = 0; n < bytes; n += 1024)
                std::memset(a.allocate(1024), 0x5a, 1024);
        };
        RowArena* a = RowArena::create();
        fill(*a, 12 << 20);
        QTest::qWait(100);
        QCOMPARE(RowArena::keptBytes(), size_t(0));
        fill(*a, 8 << 20);
        QTRY_VERIFY_WITH_TIMEOUT(RowArena::keptBytes() >= (30u << 20), 5000);
        QTest::qWait(100);
        const size_t ahead = RowArena::keptBytes();
        QVERIFY2(ahead <= (34u << 20), qPrintable(QString::number(ahead)));
        const qint64 faults = threadFaults();
        fill(*a, 16 << 20);
        // A fresh page is a fault each: 4,096 for these rows.
        QVERIFY2(threadFaults() - faults < 512, qPrintable(QString::number(threadFaults() - faults)));
        a->release();
        const size_t kept = RowArena::keptBytes();
        QTest::qWait(200);
        QCOMPARE(RowArena::keptBytes(), kept);
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        RowArena::setKeptFor(5000);
    }

    // Once a long list's blocks went, the memory its rows held is the
    // system's again, though the heap holds a few live allocations among
    // and above it, as a client's heap always does.
    void aLongListsMemoryGoesBackToTheSystem()
    {
        if (resident() < 0)
            QSKIP("no resident memory figure here");
        RowArena::setKeptFor(200);
        std::vector<void*> cells, pins;
        RowArena* a = RowArena::create();
        for (size_t n = 0; n < (64u << 20); n += 1024) {
            // A row's cells on the heap beside its texts in the arena, and
            // now and then something that outlives the list.
            std::memset(a->allocate(512), 0x5a, 512);
            void* c = ::operator new(512);
            std::memset(c, 0x5a, 512);
            cells.push_back(c);
            if (n % (256u << 10) == 0)
                pins.push_back(::operator new(64));
        }
        pins.push_back(::operator new(64));
        const qint64 held = resident();
        for (void* c : cells)
            ::operator delete(c);
        std::vector<void*>().swap(cells);
        a->release();
        QTRY_COMPARE_WITH_TIMEOUT(RowArena::keptBytes(), size_t(0), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(held - resident() > (48 << 20),
                                  qPrintable(QStringLiteral("%1 MB given back").arg((held - resident()) >> 20)), 5000);
        for (void* p : pins)
            ::operator delete(p);
        RowArena::setKeptFor(5000);
    }

    void sharedDataSurvivesARetrieveByEither()
    {
        DataStore a, b;
        open(a);
        QCOMPARE(b.create(QString::fromUtf8(kLayout)), 1);
        b.setTransObject(m_t);
        QCOMPARE(a.shareData(b), 1);
        QCOMPARE(b.retrieve(Value(QStringLiteral("B"))), 2);
        QCOMPARE(column(a, "name"), (QStringList{"𠀋 surrogate", kLong}));
        QCOMPARE(b.shareDataOff(), 1);
        QCOMPARE(column(a, "name"), (QStringList{"𠀋 surrogate", kLong}));
        QCOMPARE(b.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRowMemory)
#include "test_row_memory.moc"
