// An opener's own reads (which entry, whether its user may open it) belong
// to the window's opening: learnt under the window's key with the window's
// reads and sent with them, so that a later opening, a new process too,
// costs one round trip in all; an opening that opened nothing (the window
// was open already, or none was asked for) teaches nothing.

#include "runtime/app/classregistry.h"
#include "runtime/app/session.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "tests/support/database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* kFixture = R"sql(
CREATE TABLE T_Entry (
  IID        INTEGER NOT NULL PRIMARY KEY,
  WindowName VARCHAR(40)
);
CREATE TABLE T_Thing (
  IID  INTEGER NOT NULL PRIMARY KEY,
  Code VARCHAR(20)
);
INSERT INTO T_Entry (IID, WindowName) VALUES (7, 'w_reader');
INSERT INTO T_Thing (IID, Code) VALUES (1, 'P01');
INSERT INTO T_Thing (IID, Code) VALUES (2, 'P02');
)sql";

const QString kEntryRead = QStringLiteral("SELECT IID FROM T_Entry WHERE WindowName = ?");
const QString kThingsRead = QStringLiteral("SELECT Code FROM T_Thing ORDER BY IID");

QStringList g_codes;

// A small settings table read whole: its lookups by key in an opening.
const QString kWholeThings = QStringLiteral("SELECT IID, Code FROM T_Thing");
const QString kEntriesRead = QStringLiteral("SELECT WindowName FROM T_Entry ORDER BY IID");

// The code of thing iid, from the opening's whole read where it holds one.
QString codeOf(qint64 iid)
{
    if (const rt::RowSet* rows = rt::OpeningReads::whole(rt::sqlca(), kWholeThings)) {
        for (int r = 1; r <= rows->rowCount(); ++r)
            if (rows->value(r, 1).toLong() == iid)
                return rows->value(r, 2).toString();
        return {};
    }
    QList<rt::Value> row;
    rt::sqlca().selectInto(QStringLiteral("SELECT Code FROM T_Thing WHERE IID = ?"), {rt::Value(iid)}, row);
    return row.value(0).toString();
}

// Declares the read its open makes; looks two things up by key.
class w_declared : public rt::MainWindow {
    Q_OBJECT
protected:
    void openingReads(rt::ReadAhead& ahead) override { ahead.add(kEntriesRead); }

public:
    void open() override
    {
        g_codes = {codeOf(2), codeOf(1)};
        rt::RowSet rows;
        if (rt::sqlca().select(kEntriesRead, {}, rows) == 0)
            for (int r = 1; r <= rows.rowCount(); ++r)
                g_codes << rows.value(r, 1).toString();
    }
};

class w_reader : public rt::MainWindow {
    Q_OBJECT
public:
    void open() override
    {
        g_codes.clear();
        rt::RowSet rows;
        if (rt::sqlca().select(kThingsRead, {}, rows) == 0)
            for (int r = 1; r <= rows.rowCount(); ++r)
                g_codes << rows.value(r, 1).toString();
    }
};

} // namespace

class TestOpeningAhead : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_file;

    // The desk's way: the entry read, then the window asked for.
    qint64 entryRead()
    {
        QList<rt::Value> row;
        if (rt::sqlca().selectInto(kEntryRead, {rt::Value(QStringLiteral("w_reader"))}, row) != 0)
            return -1;
        return row.value(0).toLong();
    }
    rt::WindowRef openFromTheDesk(qint64* entry = nullptr)
    {
        const rt::OpeningAhead opening(QStringLiteral("w_reader"));
        const qint64 e = entryRead();
        if (entry)
            *entry = e;
        return rt::open(QStringLiteral("w_reader"));
    }
    // The texts learnt under the window's key, in the order made.
    QStringList learnt(const QString& key = QStringLiteral("testlib::w_reader")) const
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QJsonObject openings =
            QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("openings")).toObject();
        QStringList out;
        for (const QJsonValue& r : openings.value(key).toArray())
            out << r.toObject().value(QStringLiteral("sql")).toString();
        return out;
    }
    void closeAll()
    {
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        rt::Registrar test(rt::ClassRegistry::global(), "testlib");
        test.window<w_reader>("w_reader");
        test.window<w_declared>("w_declared");
    }

    void init()
    {
        const QString db = m_dir.filePath(QStringLiteral("opening.db"));
        QFile::remove(db);
        QString error;
        QVERIFY2(tarvo::test::createDatabaseOfText(db, kFixture, &error), qPrintable(error));
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(db)), 0);
        m_file = m_dir.filePath(QStringLiteral("OpeningReads.json"));
        QFile::remove(m_file);
        rt::OpeningReads::setFile(m_file);
        rt::OpeningReads::forget();
        rt::Session::instance().reset();
        rt::OpeningReads::setWholeReads({kWholeThings});
        g_codes.clear();
    }

    void cleanup()
    {
        closeAll();
        rt::OpeningReads::setFile(QString());
        rt::OpeningReads::setWholeReads({});
        rt::sqlca().disconnect();
        rt::Session::instance().reset();
    }

    void openersReadsGoWithTheWindows()
    {
        qint64 entry = 0;
        QVERIFY(openFromTheDesk(&entry).isValid());
        QCOMPARE(entry, 7);
        QCOMPARE(g_codes, (QStringList{"P01", "P02"}));
        QCOMPARE(learnt(), (QStringList{kEntryRead, kThingsRead}));
        closeAll();

        // A new process: both from the file, in one round trip, each
        // answered as the server answers now.
        rt::OpeningReads::forget();
        rt::sqlengine::forgetPostgresTypes();
        QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Thing SET Code = 'P09' WHERE IID = 2")), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const qint64 at = rt::sqlca().roundTrips();
        QVERIFY(openFromTheDesk(&entry).isValid());
        QCOMPARE(entry, 7);
        QCOMPARE(g_codes, (QStringList{"P01", "P09"}));
        if (tarvo::test::onServer())
            QCOMPARE(rt::sqlca().roundTrips() - at, 1);
        QCOMPARE(learnt(), (QStringList{kEntryRead, kThingsRead}));
    }

    // An opening nothing was learnt for: what its window declares and the
    // settings table its lookups read whole go in one round trip, each
    // lookup answered from the table's rows; learnt so, a later process's
    // opening of it costs the same, answered as the server answers now.
    void aFreshOpeningGoesInOneTrip()
    {
        const qint64 at = rt::sqlca().roundTrips();
        QVERIFY(rt::open(QStringLiteral("w_declared")).isValid());
        QCOMPARE(g_codes, (QStringList{"P02", "P01", "w_reader"}));
        if (tarvo::test::onServer())
            QCOMPARE(rt::sqlca().roundTrips() - at, 1);
        QCOMPARE(learnt(QStringLiteral("testlib::w_declared")), (QStringList{kWholeThings, kEntriesRead}));
        closeAll();

        rt::OpeningReads::forget();
        rt::sqlengine::forgetPostgresTypes();
        QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Thing SET Code = 'p01' WHERE IID = 1")), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const qint64 later = rt::sqlca().roundTrips();
        QVERIFY(rt::open(QStringLiteral("w_declared")).isValid());
        QCOMPARE(g_codes, (QStringList{"P02", "p01", "w_reader"}));
        if (tarvo::test::onServer())
            QCOMPARE(rt::sqlca().roundTrips() - later, 1);
        closeAll();

        // Outside an opening, and inside a unit of work, nothing is held:
        // the lookup reads by itself.
        QVERIFY(!rt::OpeningReads::whole(rt::sqlca(), kWholeThings));
        {
            rt::OpeningReads opening(rt::sqlca(), QStringLiteral("a unit's"));
            rt::UnitOfWork unit;
            QVERIFY(!rt::OpeningReads::whole(rt::sqlca(), kWholeThings));
        }
    }

    // A whole read with the session's condition: sent with the fresh
    // opening's first trip with the values its maker gives then, holding
    // the rows that condition gives; asked for with other values it holds
    // nothing (the caller reads). A second read of the same name replaces
    // the first.
    void aWholeReadKeepsTheSessionsCondition()
    {
        const QString sql = QStringLiteral("SELECT IID, Code FROM T_Thing WHERE Code <> ?");
        QString skipped = QStringLiteral("P01");
        rt::OpeningReads::setWholeReads({});
        rt::OpeningReads::setWholeRead(QStringLiteral("things"), [&] {
            return rt::Transaction::Query{sql, {rt::Value(QStringLiteral("nothing"))}};
        });
        rt::OpeningReads::setWholeRead(QStringLiteral("things"), [&] {
            return rt::Transaction::Query{sql, {rt::Value(skipped)}};
        });
        for (const QString& code : {QStringLiteral("P01"), QStringLiteral("P02")}) {
            skipped = code;
            rt::OpeningReads::forget();
            QFile::remove(m_file);
            const qint64 at = rt::sqlca().roundTrips();
            rt::OpeningReads opening(rt::sqlca(), QStringLiteral("things ") + code);
            const rt::RowSet* rows = rt::OpeningReads::whole(rt::sqlca(), sql, {rt::Value(code)});
            QVERIFY(rows);
            QCOMPARE(rows->rowCount(), 1);
            QVERIFY(rows->value(1, 2).toString() != code);
            if (tarvo::test::onServer())
                QCOMPARE(rt::sqlca().roundTrips() - at, 1);
            QVERIFY(!rt::OpeningReads::whole(rt::sqlca(), sql, {rt::Value(QStringLiteral("nothing"))}));
        }
        rt::OpeningReads::setWholeRead(QStringLiteral("things"), {});
    }

    // The opener's check (which entry, whether its user may) run once the
    // window is made: from a fresh folder its read goes in one round trip
    // with what the window declares; a check that refuses opens nothing and
    // teaches nothing.
    void anOpenersCheckGoesWithTheDeclaredReads()
    {
        qint64 entry = 0;
        const auto openChecked = [&](bool allow) {
            const rt::OpeningAhead opening(QStringLiteral("w_declared"), [&] {
                entry = entryRead();
                return allow;
            });
            return rt::open(QStringLiteral("w_declared"));
        };
        const qint64 at = rt::sqlca().roundTrips();
        QVERIFY(openChecked(true).isValid());
        QCOMPARE(entry, 7);
        QCOMPARE(g_codes, (QStringList{"P02", "P01", "w_reader"}));
        if (tarvo::test::onServer())
            QCOMPARE(rt::sqlca().roundTrips() - at, 1);
        const QStringList first = learnt(QStringLiteral("testlib::w_declared"));
        QVERIFY(first.contains(kEntryRead));
        closeAll();

        g_codes.clear();
        entry = 0;
        QVERIFY(!openChecked(false).isValid());
        QCOMPARE(entry, 7);
        QVERIFY(g_codes.isEmpty());
        QVERIFY(rt::Session::instance().openWindows().isEmpty());
        QCOMPARE(learnt(QStringLiteral("testlib::w_declared")), first);
    }

    void anOpeningOfNothingTeachesNothing()
    {
        QVERIFY(openFromTheDesk().isValid());
        const QStringList first = learnt();
        QCOMPARE(first.size(), 2);
        // The window open already: the desk's read opened nothing new.
        g_codes.clear();
        QVERIFY(openFromTheDesk().isValid());
        QVERIFY(g_codes.isEmpty());
        QCOMPARE(learnt(), first);
        closeAll();
        // The desk read, and no window asked for (its user may not).
        {
            const rt::OpeningAhead opening(QStringLiteral("w_reader"));
            QCOMPARE(entryRead(), 7);
        }
        QCOMPARE(learnt(), first);
        // The window's own opening, no opener's: what it reads, alone.
        rt::OpeningReads::forget();
        QFile::remove(m_file);
        QVERIFY(rt::open(QStringLiteral("w_reader")).isValid());
        QCOMPARE(learnt(), QStringList{kThingsRead});
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestOpeningAhead test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_opening_ahead.moc"
