/*
 * Books points, top-ups and card changes for members through MemberAccount and checks what each
 * call returns against the rows it leaves in the database. Every database test sets up its own
 * Till, inserts the members it needs, and then calls MemberAccount on the till's connection or on
 * that of a SecondClient. A second connection stands for another till, or shows what was really
 * committed. The clock is fixed once before the tests, so the time written into history rows can
 * be compared as text. Card changes are checked by counting card numbers in each table
 * MemberAccount::cardTables() lists.
 */
#include "business/till/member_account.h"
#include "runtime/core/clock.h"
#include "tests/business/till/tilldlg_fixture.h"
#include "tests/support/database.h"

using bizcore::MemberAccount;
using tilldlgtest::rows;

namespace {

// Member M1 has history in every table that carries a card number; M2 is
// another member whose rows a change of M1 must leave alone.
QString historyOfTwoMembers()
{
    // M1 and M2 differ in points and balance, so the card change test can tell whose values ended
    // up under the new number.
    QString s = QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Jf, Ye) VALUES "
                               "(1, 'M1', '张三', 120, 50), (2, 'M2', '李四', 5, 5);");
    // The counter runs on across the tables instead of starting again: the first history table
    // gets IID 1 to 3, the next 4 to 6. Each BillNO is built from the same number and is therefore
    // unique as well.
    int iid = 1;
    for (const QString& table : MemberAccount::cardTables()) {
        if (table == QLatin1String("T_Customer"))
            continue;
        // M1 gets two rows per table, so an update that stops after the first match shows up in
        // the counts. M2's one row shows an update that reaches too far.
        for (const char* id : {"M1", "M1", "M2"}) {
            // The marker %2 stands twice in the text and one arg call fills both places, so IID 4
            // goes with BillNO 'B4'.
            s += QStringLiteral("INSERT INTO %1 (IID, BillNO, CustID) VALUES (%2, 'B%2', '%3');")
                     .arg(table)
                     .arg(iid)
                     .arg(QString::fromLatin1(id));
            ++iid;
        }
    }
    // These two tables are filled through Rem in place of BillNO. Only the column name is
    // exchanged, so the 'B…' text lands in Rem. The replacement works on the finished script and
    // reaches all three inserts of the table.
    s.replace(QStringLiteral("INSERT INTO T_Recharge (IID, BillNO,"),
              QStringLiteral("INSERT INTO T_Recharge (IID, Rem,"));
    s.replace(QStringLiteral("INSERT INTO T_Cust_Jf (IID, BillNO,"),
              QStringLiteral("INSERT INTO T_Cust_Jf (IID, Rem,"));
    return s;
}

// Per table: how many rows carry M1, M2 and M9.
QStringList cardCounts(rt::Transaction& t)
{
    // Gives one text per table, in the order of cardTables(), such as "T_Customer 1|1|0". The
    // query is a plain aggregate and returns a single row, so the join adds no comma and only
    // turns the list into a string.
    QStringList out;
    for (const QString& table : MemberAccount::cardTables())
        out << table + QLatin1Char(' ')
                + rows(t,
                       QStringLiteral("SELECT SUM(CASE WHEN CustID = 'M1' THEN 1 ELSE 0 END), "
                                      "SUM(CASE WHEN CustID = 'M2' THEN 1 ELSE 0 END), "
                                      "SUM(CASE WHEN CustID = 'M9' THEN 1 ELSE 0 END) FROM ")
                           + table)
                      .join(u',');
    return out;
}

// Builds the texts cardCounts should return, in the same table order, so the two lists compare
// entry by entry. M1 has one row in T_Customer and two in each other table. A history table reads
// "2|1|0" before the change and "0|1|2" after it, while M2's count in the middle stays 1.
QStringList expectedCounts(bool moved)
{
    QStringList out;
    for (const QString& table : MemberAccount::cardTables()) {
        const int mine = table == QLatin1String("T_Customer") ? 1 : 2;
        out << table + QLatin1Char(' ') + (moved ? QStringLiteral("0|1|%1") : QStringLiteral("%1|1|0")).arg(mine);
    }
    return out;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each row runs the test body anew, with a Till of its own.
class TestMemberAccount : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        // The history rows are expected to carry exactly this moment, 2026-03-14 09:30:05, so the
        // clock has to stand still before the first booking.
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
    }

    // The rows work on the eight members inserted in lookup(). A typed text may match a card
    // number, a mobile or a name. Only a match on one member with a card number gives a result.
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // card number, or how it failed
        QTest::newRow("card") << "8001"
                              << "8001";
        QTest::newRow("card ignores case") << "vip7"
                                           << "VIP7";
        QTest::newRow("mobile") << "13900000001"
                                << "8001";
        QTest::newRow("name") << "王五"
                              << "VIP7";
        // 8002's mobile is another member's card number: the card wins.
        QTest::newRow("card before mobile") << "8003"
                                            << "8003";
        // A1 and A2 share this name. The lookup has to report that and not pick one of them, as a
        // booking would otherwise go to whichever row came first.
        QTest::newRow("name of two members") << "同名"
                                             << "ambiguous";
        QTest::newRow("nobody") << "9999"
                                << "none";
        // This member exists but has an empty CustID. Bookings address a member by card number, so
        // there is nothing to hand on and the lookup counts as not found.
        QTest::newRow("no card number") << "无卡"
                                        << "none";
        // The comma belongs to the stored name. Splitting the typed text at it would look for two
        // shorter names and miss 8004.
        QTest::newRow("a comma stays in the name") << "赵,六"
                                                   << "8004";
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run("INSERT INTO T_Customer (IID, CustID, CustName, Tel) VALUES "
                         "(1, '8001', '甲', '13900000001'), (2, 'VIP7', '王五', NULL), (3, '8002', '乙', '8003'), "
                         "(4, '8003', '丙', NULL), (5, 'A1', '同名', NULL), (6, 'A2', '同名', NULL), "
                         "(7, '', '无卡', NULL), (8, '8004', '赵,六', NULL)"));
        const auto l = MemberAccount::find(typed, rt::sqlca());
        // Folds the result into one string, so that a data row can name either a card number or a
        // kind of failure. Whatever is not Yes, Ambiguous or No becomes "error", which no row
        // expects.
        const QString got = l.found == MemberAccount::Found::Yes ? l.member.custId
            : l.found == MemberAccount::Found::Ambiguous         ? QStringLiteral("ambiguous")
            : l.found == MemberAccount::Found::No                ? QStringLiteral("none")
                                                                 : QStringLiteral("error");
        QCOMPARE(got, expected);
    }

    // A query that fails must not look like an unknown member. Renaming the table makes the lookup
    // fail in the database, and the result has to be Error with a text, not No.
    void lookupFailureIsNoNotFound()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run("ALTER TABLE T_Customer RENAME TO T_Customer_Away"));
        const auto l = MemberAccount::find(QStringLiteral("8001"), rt::sqlca());
        QCOMPARE(int(l.found), int(MemberAccount::Found::Error));
        QVERIFY(!l.error.isEmpty());
    }

    // Checks how NULL columns reach the caller. A missing discount becomes the factor 1 and
    // missing points become 0, so both can be used in calculations without a test for NULL.
    void memberValues()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run("INSERT INTO T_Customer (IID, CustID, CustName, CustLevel, Zk, Jf, Ye) VALUES "
                         "(1, 'N', NULL, NULL, NULL, NULL, NULL), (2, 'T', 'x', 'VIP', 9, 200, 50)"));
        const auto n = MemberAccount::byCard(QStringLiteral("N"), rt::sqlca()).member;
        QCOMPARE(n.custName, QString());
        QCOMPARE(n.zk.toShortString(), QStringLiteral("1"));
        QCOMPARE(n.jf.toShortString(), QStringLiteral("0"));
        // The balance as stored keeps its NULL, so a member who never had a balance can be told
        // from one whose balance is 0.
        QVERIFY(n.yeStored.isNull());
        // A discount kept in tenths reaches the till as a factor.
        const auto t = MemberAccount::byCard(QStringLiteral("T"), rt::sqlca()).member;
        QCOMPARE(t.zk.toShortString(), QStringLiteral("0.9"));
        QCOMPARE(t.custLevel, QStringLiteral("VIP"));
    }

    // The limit is a total of 0: 120 - 120 is booked, 120 - 121 would give -1 and is refused. A
    // NULL total counts as 0, so adding 10 gives 10 and taking 1 is refused.
    void points_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after"); // "refused" when nothing is written
        QTest::newRow("add 50") << "120"
                                << "50"
                                << "170";
        QTest::newRow("take 30") << "120"
                                 << "-30"
                                 << "90";
        QTest::newRow("take all") << "120"
                                  << "-120"
                                  << "0";
        QTest::newRow("one too many") << "120"
                                      << "-121"
                                      << "refused";
        QTest::newRow("null counts 0, add") << "NULL"
                                            << "10"
                                            << "10";
        QTest::newRow("null counts 0, take") << "NULL"
                                             << "-1"
                                             << "refused";
    }
    void points()
    {
        QFETCH(QString, stored);
        QFETCH(QString, change);
        QFETCH(QString, after);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(
            till.run(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Jf) VALUES (1, 'M1', '张三', %1)")
                         .arg(stored)));
        // The change text is parsed and dereferenced at once, so each data row must hold a valid
        // number there.
        const auto r =
            MemberAccount::addPoints(rt::sqlca(), "M1", "张三", *rt::Decimal::parse(change), "备注", "收银甲");
        if (after == "refused") {
            QCOMPARE(int(r.outcome), int(MemberAccount::Outcome::Refused));
            QCOMPARE(rows("SELECT COUNT(*) FROM T_Cust_Jf"), QStringList{"0"});
            // rows() shows a NULL as "~". A refused change must leave a NULL total as NULL and not
            // turn it into 0 on the way.
            QCOMPARE(rows("SELECT Jf FROM T_Customer"), QStringList{stored == "NULL" ? "~" : stored});
            return;
        }
        QCOMPARE(int(r.outcome), int(MemberAccount::Outcome::Done));
        QCOMPARE(rows("SELECT Jf FROM T_Customer"), QStringList{after});
        // The history row holds the change with its sign and not the new total: taking 30 from 120
        // writes -30 here while T_Customer gets 90. It is the first row of the table, hence IID 1.
        QCOMPARE(rows("SELECT IID, NDate, CustID, CustName, Jf, Rem, RcdName FROM T_Cust_Jf"),
                 QStringList{"1|2026-03-14 09:30:05|M1|张三|" + change + "|备注|收银甲"});
    }

    // The new balance is the old one plus the amount paid plus the bonus: 120.50 + 200 + 20 =
    // 340.50, shown as 340.5 without the trailing zero. A NULL balance counts as 0 and is written
    // as 0 into PreMoney.
    void topUpWorkedExample_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("cz");
        QTest::addColumn<QString>("zs");
        QTest::addColumn<QString>("row"); // PreMoney|CzMoney|ZsMoney|YeMoney
        QTest::newRow("with bonus") << "120.50"
                                    << "200"
                                    << "20"
                                    << "120.5|200|20|340.5";
        QTest::newRow("no bonus") << "120.50"
                                  << "100"
                                  << "0"
                                  << "120.5|100|0|220.5";
        QTest::newRow("bonus only") << "0"
                                    << "0"
                                    << "50"
                                    << "0|0|50|50";
        QTest::newRow("null balance") << "NULL"
                                      << "30"
                                      << "0"
                                      << "0|30|0|30";
        // A negative amount is booked like any other at this level: 100 - 40 = 60. The question
        // whether the cashier means it is asked by the dialog, not by topUp.
        QTest::newRow("correction") << "100"
                                    << "-40"
                                    << "0"
                                    << "100|-40|0|60";
    }
    void topUpWorkedExample()
    {
        QFETCH(QString, stored);
        QFETCH(QString, cz);
        QFETCH(QString, zs);
        QFETCH(QString, row);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(
            till.run(QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Ye) VALUES (1, 'M1', '张三', %1)")
                         .arg(stored)));
        const auto r = MemberAccount::topUp(rt::sqlca(), "M1", "张三", *rt::Decimal::parse(cz), *rt::Decimal::parse(zs),
                                            QString(), "收银甲");
        QCOMPARE(int(r.outcome), int(MemberAccount::Outcome::Done));
        // Section 3 counts from 0 and is the fourth part of the row, YeMoney. The member's balance
        // and the last column of the history row are thus checked against the same number.
        QCOMPARE(rows("SELECT Ye FROM T_Customer"), QStringList{row.section('|', 3)});
        // The remark was passed as a null QString and still reads as empty text between the bars,
        // not as the "~" of a NULL.
        QCOMPARE(rows("SELECT IID, NDate, CustID, PreMoney, CzMoney, ZsMoney, YeMoney, Rem, RcdName FROM T_Recharge"),
                 QStringList{"1|2026-03-14 09:30:05|M1|" + row + "||收银甲"});
    }

    // Two tills top one member up; the second read its balance before the
    // first committed. Both amounts count, and each history row chains.
    void twoClientsTopUpOneMember()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run("INSERT INTO T_Customer (IID, CustID, CustName, Ye, Jf) VALUES (1, 'M1', '张三', 100, 10)"));
        tilldlgtest::SecondClient other(till);
        QVERIFY(other.ok);
        // This read is what makes the second till's knowledge stale: it sees 100, and the first
        // till then books 50. A top-up computed from the 100 would lose those 50.
        QCOMPARE(MemberAccount::byCard("M1", other.t).member.ye.toShortString(), QStringLiteral("100"));
        QCOMPARE(
            int(MemberAccount::topUp(rt::sqlca(), "M1", "张三", rt::Decimal(50), rt::Decimal(0), "", "甲").outcome),
            int(MemberAccount::Outcome::Done));
        QCOMPARE(int(MemberAccount::topUp(other.t, "M1", "张三", rt::Decimal(20), rt::Decimal(5), "", "乙").outcome),
                 int(MemberAccount::Outcome::Done));
        // Takes the points from 10 to exactly 0, which is still allowed. The next deduction, of a
        // single point, then has nothing left to take.
        QCOMPARE(int(MemberAccount::addPoints(other.t, "M1", "张三", rt::Decimal(-10), "", "乙").outcome),
                 int(MemberAccount::Outcome::Done));
        // The first till's deduction is now more than is left.
        QCOMPARE(int(MemberAccount::addPoints(rt::sqlca(), "M1", "张三", rt::Decimal(-1), "", "甲").outcome),
                 int(MemberAccount::Outcome::Refused));
        QCOMPARE(rows("SELECT Ye, Jf FROM T_Customer"), QStringList{"175|0"});
        // Each PreMoney equals the YeMoney of the row before: 100 + 50 = 150, then 150 + 20 + 5 =
        // 175. Reading through the second connection also shows that the first till's row was
        // committed.
        QCOMPARE(rows(other.t, "SELECT IID, PreMoney, CzMoney, ZsMoney, YeMoney, RcdName FROM T_Recharge ORDER BY IID"),
                 (QStringList{"1|100|50|0|150|甲", "2|150|20|5|175|乙"}));
    }

    // An unknown card is Failed and not Refused, and the step tells where: step 1 is the change to
    // the member's own row. The history insert comes after it and must not have happened.
    void missingMemberIsAFailure()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        const auto r = MemberAccount::topUp(rt::sqlca(), "GONE", "", rt::Decimal(5), rt::Decimal(0), "", "甲");
        QCOMPARE(int(r.outcome), int(MemberAccount::Outcome::Failed));
        QCOMPARE(r.step, 1);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Recharge"), QStringList{"0"});
    }

    // The amount is changed in step 1 and the history row is written in step 2. When step 2 fails,
    // the change of step 1 has to go too, or the balance would differ from what the history adds
    // up to.
    void failedHistoryRowUndoesTheAmount()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run("INSERT INTO T_Customer (IID, CustID, CustName, Ye, Jf) VALUES (1, 'M1', '张三', 100, 10)"));
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_no_cz", "BEFORE INSERT ON T_Recharge", "refused"));
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_no_jf", "BEFORE INSERT ON T_Cust_Jf", "refused"));
        // Commits the triggers on their own. A rollback inside the first failing call could
        // otherwise remove them, and the points call would then succeed.
        QCOMPARE(rt::sqlca().commit(), 0);
        const auto cz = MemberAccount::topUp(rt::sqlca(), "M1", "张三", rt::Decimal(5), rt::Decimal(0), "", "甲");
        QCOMPARE(cz.step, 2);
        QVERIFY(cz.error.contains("refused"));
        const auto jf = MemberAccount::addPoints(rt::sqlca(), "M1", "张三", rt::Decimal(5), "", "甲");
        QCOMPARE(jf.step, 2);
        // A separate connection sees only committed data, so it shows what another till would find
        // after the two failures.
        tilldlgtest::SecondClient other(till);
        QVERIFY(other.ok);
        QCOMPARE(rows(other.t, "SELECT Ye, Jf FROM T_Customer"), QStringList{"100|10"});
    }

    void cardChangeMovesEveryTable()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(historyOfTwoMembers()));
        QCOMPARE(cardCounts(rt::sqlca()), expectedCounts(false));
        // Totals kept by month under the old number would count documents
        // that no longer carry it.
        QVERIFY(till.run("INSERT INTO T_PartnerKept (Side, Code, KeptDate, SellNum, SellMoney) VALUES "
                         "('C', 'M1', '2026-01-01 00:00:00', 1, 10), ('C', 'M2', '2026-01-01 00:00:00', 1, 10), "
                         "('B', 'M1', '2026-01-01 00:00:00', NULL, 10), ('B', 'M9', '2026-01-01 00:00:00', NULL, 3)"));
        const auto r = MemberAccount::changeCard(rt::sqlca(), "M1", "M9");
        QCOMPARE(int(r.outcome), int(MemberAccount::Outcome::Done));
        tilldlgtest::SecondClient other(till);
        QVERIFY(other.ok);
        // Read from another connection, so the whole move has to be committed by the time
        // changeCard returns.
        QCOMPARE(cardCounts(other.t), expectedCounts(true));
        // Of the four kept rows only the one for M2 remains. The rows under the old number M1 and
        // the one already stored under the new number M9 are gone, whichever Side they had.
        QCOMPARE(rows(other.t, "SELECT Code FROM T_PartnerKept"), QStringList{"M2"});
        // Nothing else moved with the key.
        QCOMPARE(rows(other.t, "SELECT CustName, Jf, Ye FROM T_Customer WHERE CustID = 'M9'"),
                 QStringList{"张三|120|50"});
    }

    // A table that names the member by the card number and is left out
    // would keep the history under a number no member holds.
    void cardTablesAreEveryTableWithACardNumber()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QStringList listed;
        for (const QString& table : MemberAccount::cardTables())
            listed << table.toLower();
        // The lists are compared position by position, so the names are brought to lower case and
        // sorted, the form in which tablesWithColumn returns them. A new table with a CustID
        // column fails this test until cardTables() lists it.
        listed.sort();
        QCOMPARE(tarvo::test::tablesWithColumn(rt::sqlca(), QStringLiteral("CustID")), listed);
    }

    // A number counts as taken even when the member itself holds it, and letter case makes no
    // difference: m2 collides with M2. Without that, two cards could differ in case alone, while
    // the lookup ignores case.
    void cardChangeRefusesATakenNumber_data()
    {
        QTest::addColumn<QString>("newId");
        QTest::newRow("another member's") << "M2";
        QTest::newRow("the member's own") << "M1";
        QTest::newRow("another member's, other case") << "m2";
    }
    void cardChangeRefusesATakenNumber()
    {
        QFETCH(QString, newId);
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(historyOfTwoMembers()));
        QCOMPARE(int(MemberAccount::changeCard(rt::sqlca(), "M1", newId).outcome),
                 int(MemberAccount::Outcome::Refused));
        // A refusal leaves every table as it was, so the counts must equal those taken before any
        // change.
        QCOMPARE(cardCounts(rt::sqlca()), expectedCounts(false));
    }

    void cardChangeFailingAtTableFourChangesNothing()
    {
        tilldlgtest::Till till;
        QVERIFY(till.ok());
        QVERIFY(till.run(historyOfTwoMembers()));
        // Ties the step number to the table: index 3 is the fourth table, and steps count from 1,
        // so a refusal there must report step 4. If the order of cardTables() changes, this line
        // fails first and names the reason.
        QCOMPARE(MemberAccount::cardTables().at(3), QStringLiteral("T_BillOutPay"));
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_no_pay", "BEFORE UPDATE ON T_BillOutPay", "refused"));
        // The trigger has to be committed before changeCard runs, so that it does not depend on
        // the transaction being undone.
        QCOMPARE(rt::sqlca().commit(), 0);
        const auto r = MemberAccount::changeCard(rt::sqlca(), "M1", "M9");
        QCOMPARE(int(r.outcome), int(MemberAccount::Outcome::Failed));
        QCOMPARE(r.step, 4);
        QVERIFY(r.error.contains("refused"));
        tilldlgtest::SecondClient other(till);
        QVERIFY(other.ok);
        // Three tables were already dealt with when the fourth refused. Their rows must carry M1
        // again, or the member's history would be split between two numbers.
        QCOMPARE(cardCounts(other.t), expectedCounts(false));
    }
};

// Supplies main() and runs the class. The class is declared in a .cpp with Q_OBJECT, so its
// generated .moc has to be included after the declaration.
QTEST_MAIN(TestMemberAccount)
#include "test_member_account.moc"
