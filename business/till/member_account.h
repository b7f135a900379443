#pragma once

#include "business/documents/lost_answer.h"
#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace rt {
class Transaction;
}

namespace bizcore {

// A member as the till shows it: the card number is the customer's CustID.
// Stored nulls are kept beside the values the till computes with (null
// points and balance count as 0, a missing discount as 1).
struct Member {
    QString custId;
    QString custName;
    QString custLevel;
    rt::Value zkStored, jfStored, yeStored;
    rt::Decimal zk{1}; // price factor, normalised from either stored scale
    rt::Decimal jf;
    rt::Decimal ye;
};

// A top-up saved again after its commit answer was lost: the keys its
// attempts took and their moment. Its history row found (one of those keys,
// the member, the moment and the amounts) is the answer; otherwise it is
// stored once, at that moment.
struct TopUpAgain {
    QList<qint64> keys;
    QDateTime at;
};

// The member account of both tills: lookup, points, top-ups and the card
// change. Every change is one unit of work with its history row; amounts
// change by guarded relative updates on the value read inside the unit, so
// two cashiers serving one member are both counted.
// Every call works within one shop's rows (the session's unless given); on
// a chain's database the card balance is CardMoney and a top-up row carries
// its cashier in RcdMan and IsEndDay 0. A first-edition database has no shops.
class MemberAccount {
public:
    enum class Found { Yes, No, Ambiguous, Error };
    struct Lookup {
        Found found = Found::No;
        Member member;
        QString error; // the database's text when found is Error
    };

    // What a typed value names: a card number first, then a mobile number,
    // then a name. A value that names two members at the first level that
    // matches at all is Ambiguous: no member is guessed.
    static Lookup find(const QString& value, rt::Transaction& t, qint32 shop = brix::shopKey());
    // The member of a card number (exact).
    static Lookup byCard(const QString& custId, rt::Transaction& t, qint32 shop = brix::shopKey());

    enum class Outcome {
        Done,
        Refused, // nothing written: the rule of the change refused it
        Failed,  // a step failed; all rolled back (step, error)
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        int step = 0; // the failed step, numbered as the failure texts number it
        QString error;
        rt::Decimal before, after; // the total or balance read in the unit, and the new one
        qint64 iid = 0;            // key of the history row written
        QDateTime at;              // the moment the history row holds
        // Failed with its connection (broken or given up) from its commit
        // on: whether it is stored is not known. iid and at are the ones a
        // save again names (Again) to find it.
        bool answerLost = false;
        // Saved again with Again: its row was there, and nothing was written.
        bool repeated = false;
        // A top-up whose answer was lost, settled (bizcore::settle): found
        // stored, stored now, or not known yet (Failed, answerLost); tried
        // then holds every key its attempts took, for a save again. A save
        // again that stored is told so too: the row it found (WasStored)
        // or its own (StoredNow).
        LostAnswer lostAnswer = LostAnswer::None;
        TopUpAgain tried;
    };
    using Again = TopUpAgain;

    // Adds change (signed) to the member's points and records it in
    // T_Cust_Jf. Refused when the total read in the unit would drop below 0.
    // Steps: 1 the total, 2 the history row.
    static Result addPoints(rt::Transaction& t, const QString& custId, const QString& custName,
                            const rt::Decimal& change, const QString& rem, const QString& user,
                            qint32 shop = brix::shopKey());
    // Raises the balance by topUp + bonus and records it in T_Recharge with
    // the balance before and after as read in the unit. Steps: 1 the
    // balance, 2 the history row. A lost commit answer is settled before it
    // returns; again names the attempts of a top-up not known yet.
    static Result topUp(rt::Transaction& t, const QString& custId, const QString& custName, const rt::Decimal& topUp,
                        const rt::Decimal& bonus, const QString& rem, const QString& user,
                        qint32 shop = brix::shopKey(), const Again& again = {});

    // Moves a member to a new card number in every table that holds CustID,
    // in cardTables() order. Refused when a member holds the new number;
    // step 0 failed is the check itself (blocking), step n the n-th table.
    static Result changeCard(rt::Transaction& t, const QString& oldId, const QString& newId,
                             qint32 shop = brix::shopKey());
    // The tables that hold a member's card number, the member's own first;
    // a chain's database has its account book besides.
    static const QStringList& cardTables(bool chain = false);
};

} // namespace bizcore
