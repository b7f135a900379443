// The till's units through a link that loses the commit's answer (the
// commit carried out, or never seen): a sale, a member's top-up and a
// shift's handover are each settled by what their attempt wrote under, and
// the database holds what the same unit made without the loss, every table
// compared; the cashier's outcome says which way it was settled.

#include "business/documents/lost_answer.h"
#include "business/till/member_account.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/lossy_link.h"
#include "tests/support/stored_rows.h"

#include <functional>

using namespace postest;
using bizcore::LostAnswer;
using rt::Decimal;

namespace {

// What a unit answered: done, and how a lost answer was settled. arm runs
// just before its unit, after what the window reads first.
struct Made {
    bool ok = false;
    QString said;
    LostAnswer lost = LostAnswer::None;
};

Made memberSale(const std::function<void()>& arm)
{
    auto lines = tillLines({{"P1", "衬衫", Decimal(2), Decimal(10), "红", "M", Decimal(2), {}},
                            {"P2", "裤子", Decimal(1), Decimal(20), "", "", Decimal(1), {}}});
    pos::Sale s = sale(*lines, Decimal(40), Decimal(10));
    s.cardno = QStringLiteral("C1");
    s.pay.hyk = Decimal(30);
    arm();
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
    return {o.ok, o.message, o.lostAnswer};
}

Made topUp(const std::function<void()>& arm)
{
    using bizcore::MemberAccount;
    arm();
    const MemberAccount::Result r = MemberAccount::topUp(db(), QStringLiteral("C1"), QStringLiteral("会员"),
                                                         Decimal(50), Decimal(5), QString(), gs_username, 1);
    return {r.outcome == MemberAccount::Outcome::Done, r.error, r.lostAnswer};
}

Made handover(const std::function<void()>& arm)
{
    pos::Handover h;
    h.shown = pos::ShopDataService().shiftFigures(gs_userid, gs_username);
    h.submit = Decimal(20);
    h.account = QStringLiteral("现金柜");
    h.store = QStringLiteral("门店");
    h.now = rt::now();
    arm();
    const pos::CashOutcome o = pos::ShopDataService().closeShift(h);
    return {o.kind == pos::CashOutcome::Done, o.message, o.lostAnswer};
}

} // namespace

class TestTillLostAnswer : public QObject {
    Q_OBJECT
    Fixture fx;

    enum class Run { Plain, AnswerLost, CommitLost };

    // Every table of a fresh database after the unit, run as how says.
    QMap<QString, QStringList> after(const std::function<Made(const std::function<void()>&)>& unit, Run how, Made* made,
                                     QString* failed)
    {
        if (!fx.setUp()) {
            *failed = QStringLiteral("no fixture");
            return {};
        }
        const rt::FixedClock clock(QDateTime(QDate(2026, 12, 1), QTime(18, 30, 5)));
        tarvo::test::LossyLink link;
        if (how != Run::Plain) {
            const QString viaLink = link.through(tarvo::test::databaseParm(fx.dbPath()));
            db().disconnect();
            if (viaLink.isEmpty() || db().connect(viaLink) != 0) {
                *failed = QStringLiteral("no link");
                fx.tearDown();
                return {};
            }
        }
        *made = unit([&] {
            if (how != Run::Plain)
                link.loseNextCommitAnswer(how == Run::AnswerLost);
        });
        if (!made->ok)
            *failed = QStringLiteral("not done: ") + made->said;
        else if (how != Run::Plain && !link.lost())
            *failed = QStringLiteral("no answer lost");
        auto t = fx.other();
        // The keys a server's sequences give are not returned by an attempt
        // that stored nothing, and each checkout has a key of its own.
        const auto rows = tarvo::test::storedRows(
            *t, {QStringLiteral("IID"), QStringLiteral("SaveKey"), QStringLiteral("RowKey")});
        t.reset();
        fx.tearDown();
        return rows;
    }

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
    }

    void storedOnce_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("how");
        const char* units[] = {"member sale", "top-up", "handover"};
        for (int u = 0; u < int(std::size(units)); ++u) {
            QTest::addRow("%s, commit's answer lost", units[u]) << u << int(Run::AnswerLost);
            QTest::addRow("%s, commit lost", units[u]) << u << int(Run::CommitLost);
        }
    }
    void storedOnce()
    {
        QFETCH(int, unit);
        QFETCH(int, how);
        const QList<std::function<Made(const std::function<void()>&)>> units{memberSale, topUp, handover};
        QString failed;
        Made plain, lost;
        const auto once = after(units.at(unit), Run::Plain, &plain, &failed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(plain.lost, LostAnswer::None);
        const auto settled = after(units.at(unit), Run(how), &lost, &failed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Found stored by its lost commit, or stored now: the cashier hears which.
        QCOMPARE(lost.lost, Run(how) == Run::AnswerLost ? LostAnswer::WasStored : LostAnswer::StoredNow);
        const QStringList differ = tarvo::test::storedDifferences(once, settled);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 6).join(u'\n')));
    }
};

QTEST_MAIN(TestTillLostAnswer)
#include "test_till_lost_answer.moc"
