// Every entry a login's desk and menus give, found by the program as T_Menu
// gives them (shop 1's login: its desk and the till's menu; the office's
// login: its desk), each from a fresh start of its own (the demo made anew,
// the client started and logged in, the statements' types and what the
// number proposals learnt forgotten, as a new process meets it) on a
// program folder that learnt nothing, as a new PC meets it, judged there;
// then walked again from a folder that learnt it, its figures told beside
// the first: the round trips to open it, then those of every
// command the window offers in the order it offers them (a 删除, a
// 初始化 or a 恢复 last, since they change what the next finds; before a
// 删除, three rows of the window's lists ticked; each command but those
// given again at once, its later use), then the
// window opened again. Goals: 3 to open, 2 a command, 2 inside the shop's
// lock, the first use (of an opening, of a command) no dearer than the
// later. A road over its goal today is in the known list
// (desk_walk_known.h) with its count and why, and fails only when it grows;
// one over its goal and not listed fails.

#include "business/documents/number_service.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/desk_walk.h"
#include "tests/pos/desk_walk_known.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/walk_rows.h"

#include <QtTest>

namespace {

// The roads over a goal today (desk_walk_known.h), by name.
const QHash<QString, postest::KnownOver>& knownOver()
{
    static const QHash<QString, postest::KnownOver> known = [] {
        QHash<QString, postest::KnownOver> out;
        for (const postest::KnownOver& k : postest::knownOverRoads())
            out.insert(k.road, k);
        return out;
    }();
    return known;
}

} // namespace

class TestChainDeskWalk : public QObject, postest::ChainClient {
    Q_OBJECT
    std::unique_ptr<delivo> app;
    w_frame* frame = nullptr;
    QStringList table;
    QStringList unlisted;                // over, not known: what fails
    QList<postest::WalkedRoad> firstUse; // the entry's roads from a folder that learnt nothing
    QHash<QString, qint64> later;        // the same from a folder that learnt them

    static bool loaded()
    {
        static const bool once = loadLibraries();
        return once;
    }
    // Logs in as the shop's (or the office's) client from a demo made anew,
    // its program folder holding what earlier openings there learnt.
    // today: the clock's day, else the demo's evening.
    bool begin(bool office, QString* why, const QDate& today = QDate(), const QByteArray& learnt = {})
    {
        rt::OpeningReads::forget();
        bizcore::NumberService::forgetProposals();
        if (!setUp(why))
            return false;
        if (!learnt.isEmpty() && !demo->folder.writeFile(QStringLiteral("OpeningReads.json"), learnt)) {
            *why = QStringLiteral("the program folder");
            return false;
        }
        if (today.isValid()) {
            clock.reset();
            clock = std::make_unique<rt::FixedClock>(QDateTime(today, QTime(17, 30)));
        }
        if (!demo->chain.onServer()) {
            *why = QStringLiteral("skip");
            return false;
        }
        if (!postest::addDemoDocuments(*demo, why))
            return false;
        if (office && !demo->folder.writeFile("System.ini", ini(QString()).toUtf8())) {
            *why = QStringLiteral("the program folder");
            return false;
        }
        app = std::make_unique<delivo>();
        frame = start(*app);
        if (!frame) {
            *why = dialogs->messages().texts().join(u'\n');
            return false;
        }
        postest::DeskWalk::idle();
        rt::sqlengine::forgetPostgresTypes();
        return true;
    }
    void end()
    {
        tearDown();
        frame = nullptr;
        app.reset();
    }

    // Each road against its goals; what is over and not known, kept.
    void judge(const postest::WalkedRoad& r)
    {
        firstUse << r;
        auto check = [&](const QString& key, qint64 n, qint64 goal) {
            if (n <= goal)
                return;
            const auto k = knownOver().constFind(key);
            if (k == knownOver().constEnd())
                unlisted << QStringLiteral("%1: %2, the goal %3").arg(key).arg(n).arg(goal);
            else if (n > k->figure)
                unlisted << QStringLiteral("%1: %2, known at %3").arg(key).arg(n).arg(k->figure);
            else
                qInfo().noquote() << "known over:" << key << n << "the goal" << goal << "-" << k->why;
        };
        check(r.name, r.trips, r.goal);
        check(r.name + QStringLiteral(" #lock"), r.locked, 2);
    }

    // The till's menu: the till opened first, outside the road.
    pos::w_bill_pos* openTill()
    {
        if (!clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            return nullptr;
        postest::DeskWalk::idle();
        auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        if (!till)
            return nullptr;
        if (till->ddlb_ywy->text().trimmed().isEmpty())
            till->ddlb_ywy->selectItem(2);
        rt::sqlengine::forgetPostgresTypes();
        return till;
    }

    // The window's stored documents of an earlier month: from a start of
    // its own with the clock a month on (the demo's documents are then last
    // month's), walked as DeskWalk::earlierMonth walks them.
    void earlierMonth(bool office, const QString& group, const QString& target, const QString& name,
                      const QByteArray& learnt)
    {
        QString why;
        if (!begin(office, &why, QDate(2026, 4, 2), learnt)) {
            end();
            unlisted << name + QStringLiteral(" (earlier month): ") + why;
            return;
        }
        QTemporaryDir out;
        rt::PrintFileScope printed(out.filePath(QStringLiteral("printed.pdf")));
        postest::DeskWalk walk;
        walk.walked = [this](const postest::WalkedRoad& r) { judge(r); };
        walk.failed = [this](const QString& fault) { unlisted << fault; };
        walk.answer = [this](int n) { dialogs->messages().answer(n); };
        QPointer<pos::w_bill_pos> till;
        const bool onTill = group.isEmpty();
        if (onTill && !(till = openTill())) {
            end();
            unlisted << name + QStringLiteral(" (earlier month): the till did not open");
            return;
        }
        walk.earlierMonth(
            name,
            [&] {
                if (!onTill)
                    clickDesk(frame, group, target);
                else if (till)
                    till->menu->click(target);
            },
            till);
        end();
    }

    // A road's first use no dearer than its later one ("road #later").
    void laterNoCheaper(const QString& road, qint64 first, qint64 later)
    {
        if (first <= later)
            return;
        const QString key = road + QStringLiteral(" #later");
        const auto k = knownOver().constFind(key);
        if (k == knownOver().constEnd() || first > k->figure)
            unlisted << QStringLiteral("%1: the first %2, later %3").arg(key).arg(first).arg(later);
    }

    // The entries of the login's desk and menus, from a start of their own.
    QList<postest::DeskEntry> found(bool office)
    {
        QList<postest::DeskEntry> out;
        QString why;
        // -datatags lists the rows before initTestCase.
        const bool began = loaded() && begin(office, &why);
        if (loaded() && !began)
            qWarning().noquote() << "the desk's entries not found:" << why;
        if (began) {
            out = postest::DeskWalk::entries(frame);
            if (!office && clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos"))) {
                postest::DeskWalk::idle();
                auto* till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
                out += postest::DeskWalk::tillEntries(till);
            }
        }
        end();
        return out;
    }

    // One walk of an entry from a start of its own; judged, its roads
    // against their goals, else their figures kept as the later ones. What
    // its program folder learnt, in *learnt.
    void walkOnce(bool office, const QString& group, const QString& target, const QString& name, bool judged,
                  QByteArray* learnt)
    {
        QString why;
        if (!begin(office, &why, QDate(), *learnt)) {
            end();
            QVERIFY2(false, qPrintable(why));
        }
        // What a command prints goes to a file.
        QTemporaryDir out;
        rt::PrintFileScope printed(out.filePath(QStringLiteral("printed.pdf")));
        postest::DeskWalk walk;
        // The walk that learns gives what the judged one gives (each
        // command's later use too), as the bench's does: what the program
        // folder learnt is then what a user's later process finds.
        walk.compared = [](const postest::WalkedRoad&, const postest::WalkedRoad&) {};
        walk.walked = [this](const postest::WalkedRoad& r) {
            if (!later.contains(r.name))
                later.insert(r.name, r.trips);
        };
        if (judged) {
            walk.walked = [this](const postest::WalkedRoad& r) { judge(r); };
            walk.compared = [this](const postest::WalkedRoad& first, const postest::WalkedRoad& later) {
                laterNoCheaper(first.name, first.trips, later.trips);
            };
        }
        walk.answer = [this](int n) { dialogs->messages().answer(n); };
        // What a save failed to store fails in either walk.
        walk.failed = [this](const QString& fault) { unlisted << fault; };
        // Kept by a guard: a command may end the program, its till with it.
        QPointer<pos::w_bill_pos> till;
        const bool onTill = group.isEmpty();
        if (onTill)
            QVERIFY(till = openTill());
        auto act = [&] {
            if (!onTill)
                clickDesk(frame, group, target);
            else if (till)
                till->menu->click(target);
        };
        auto reopen = [&]() -> rt::Window* {
            QPointer<rt::Window> w;
            walk.road(name + QStringLiteral(" reopened"), 3, act, {}, &w);
            return w;
        };
        QPointer<rt::Window> opened;
        const postest::WalkedRoad first = walk.road(
            name + QStringLiteral(" open"), 3, act, [&](rt::Window* modal) { walk.giveAll(name, modal, {}); }, &opened);
        if (opened && opened != till.data()) {
            walk.giveAll(name, opened, reopen);
            if (opened)
                walk.leave(opened);
            postest::DeskWalk::idle();
        }
        // A command that ended the program (更换收银员's login left: a login
        // given up) leaves no process to open the entry again in.
        if (rt::Session::instance().ended()) {
            qInfo().noquote() << "the program ended in" << name << "as a login given up ends it";
            keepLearnt(learnt);
            end();
            return;
        }
        // Opened again, later in the process: the first no dearer.
        const postest::WalkedRoad later = walk.road(name + QStringLiteral(" open again"), 3, act, {}, &opened);
        if (opened && opened != till.data())
            walk.leave(opened);
        postest::DeskWalk::idle();
        if (judged)
            laterNoCheaper(name + QStringLiteral(" open"), first.trips, later.trips);
        keepLearnt(learnt);
        end();
        if (judged && std::any_of(walk.given.cbegin(), walk.given.cend(), postest::documentCommand))
            earlierMonth(office, group, target, name, {});
    }

    void keepLearnt(QByteArray* learnt)
    {
        QFile kept(demo->folder.filePath(QStringLiteral("OpeningReads.json")));
        if (kept.open(QIODevice::ReadOnly))
            *learnt = kept.readAll();
    }

private slots:
    void initTestCase() { QVERIFY(loaded()); }
    void cleanupTestCase()
    {
        if (!table.isEmpty())
            qInfo().noquote() << "\nroad\tround trips (first use)\tlater\tinside the lock (-1: none)\tgoal\n"
                    + table.join(u'\n');
    }

    void walk_data()
    {
        QTest::addColumn<bool>("office");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("target");
        if (qEnvironmentVariableIsEmpty("TARVO_TEST_PG"))
            return;
        // TARVO_WALK_PART "i/n": the i-th of n parts, rows taken in turn, so
        // that the pass runs the parts side by side.
        const QString part = qEnvironmentVariable("TARVO_WALK_PART");
        const int parts = std::max(1, part.section(u'/', 1).toInt());
        const int mine = part.section(u'/', 0, 0).toInt();
        int row = 0;
        QStringList tags;
        for (const bool office : {false, true})
            for (const postest::DeskEntry& e : found(office)) {
                QString tag = (office ? QStringLiteral("office ") : QStringLiteral("shop ")) + e.name;
                // A window on two icons (the same list for two kinds).
                if (tags.contains(tag))
                    tag += QStringLiteral(" (%1)").arg(tags.count(tag) + 1);
                tags << tag;
                if (const QString why = postest::leftOut(e.name.section(u'/', -1)); !why.isEmpty()) {
                    qInfo().noquote() << "left out:" << tag << why;
                    continue;
                }
                if (row++ % parts == mine)
                    QTest::newRow(qPrintable(tag)) << office << e.group << e.target;
            }
    }
    void walk()
    {
        if (qEnvironmentVariableIsEmpty("TARVO_TEST_PG"))
            QSKIP("round trips are a server's");
        QFETCH(bool, office);
        QFETCH(QString, group);
        QFETCH(QString, target);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        // The entry walked and judged from a program folder that learnt
        // nothing, as a new PC's first use; then from a fresh start of the
        // client with what the folder learnt, as a later process of its
        // user, its figures told beside the first.
        QByteArray learnt;
        unlisted.clear();
        firstUse.clear();
        later.clear();
        walkOnce(office, group, target, name, true, &learnt);
        if (QTest::currentTestFailed())
            return;
        const QStringList over = unlisted;
        const QList<postest::WalkedRoad> first = firstUse;
        later.clear();
        walkOnce(office, group, target, name, false, &learnt);
        for (const postest::WalkedRoad& r : first)
            table << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                         .arg(r.name)
                         .arg(r.trips)
                         .arg(later.contains(r.name) ? QString::number(later.value(r.name)) : QStringLiteral("-"))
                         .arg(r.locked)
                         .arg(r.goal);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(over.isEmpty(), qPrintable(over.join(u'\n')));
    }
};

QTEST_MAIN(TestChainDeskWalk)
#include "test_chain_desk_walk.moc"
