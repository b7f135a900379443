#pragma once

#include "common/shop_scope.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Document numbers and keys, for every document kind.
//
// A number is date part + zero-filled serial; the shown number puts the
// configured prefix and suffix around it. The serial is one above the
// largest serial among the stored numbers of the rule's own form: the same
// kind prefix and date part, then nothing but digits, as many as the serial
// length or fewer (a shorter one was numbered under an earlier, shorter
// setting; a lowered length starts again). Wider numbers in the same table (a
// repair desk's month numbers beside an editor's day numbers) never feed it;
// text order and the NYear/NMonth columns play no part. A serial that
// outgrows its length makes the number one digit wider instead of repeating
// it, and the wider length is counted once the rule's own is full.
//
// The top number of each serial length is one seek on an index on length
// and number, so a proposal costs the same however full the period is.
//
// A proposal is only a proposal: a save proposes again inside its unit of
// work (which holds the write lock), and the unique index on the number
// column refuses what slipped through.
namespace bizcore {

// How one document kind is numbered. Settings come from options where the
// kind has them, else from the rule's fixed values.
struct NumberRule {
    QString kind;         // "delivery", as tarvo-dw number names it
    QString table;        // "T_Bill"
    QString column;       // "BillNO"
    QString kindPrefix;   // written into the number itself ("SK"); "" for none
    QString prefixOption; // option numbers of the shown prefix, suffix,
    QString suffixOption; // serial length and pattern; "" takes the fixed
    QString lengthOption; // value below instead
    QString patternOption;
    QString fixedPrefix, fixedSuffix; // of the shown number
    int fixedLength = 1;
    QString fixedPattern;
    bool typed = false; // the user types the number: nothing is proposed

    // Delivery notes: options 6 to 9 on T_Bill.BillNO, the note's date.
    static NumberRule delivery();
    // Till sales: the delivery notes' numbers without their suffix.
    static NumberRule tillSale();
    // Sales orders: options 35 to 38 on T_Bill_Dd.
    static NumberRule order();
    // Purchases: options 22 to 25 on T_BillIn.
    static NumberRule purchase();
    // Fixed: yyyymm + 4 digits, shown behind "Bj", "DB", "BS", "PD".
    static NumberRule quotation();
    static NumberRule transfer();
    static NumberRule loss();
    static NumberRule stocktaking();
    // Fixed: "SK" / "FK" + yyyymm + 4 digits in the number itself.
    static NumberRule receipt();
    static NumberRule payment();
    // Waybills are numbered as delivery notes (options 6 to 9 on T_Bill).
    static NumberRule waybill();
    // Invoices carry the number typed from the paper invoice.
    static NumberRule invoice();
    // Repair orders of the networked edition: yyyymm and a serial of option
    // 8's length on T_Bill_Wx, shown behind the fixed "WX" with option 7's suffix.
    static NumberRule repair();
    // Production orders of the networked edition: options 6 to 9 on t_bill_sc.
    static NumberRule production();

    // The option numbers the rule reads, those it has.
    QStringList optionIds() const;

    // Every kind's rule, in the order above; byKind("") and unknown kinds: null.
    static const QList<NumberRule>& all();
    static const NumberRule* byKind(const QString& kind);
};

// The settings a rule reads, as the options hold them.
struct NumberSettings {
    QString prefix;
    QString suffix;
    int length = 1;  // 1..10; an empty or unreadable option gives 1
    QString pattern; // "[年][月][日][流水号]", "[年][月][流水号]", "[年][流水号]", else plain
    bool ok = true;  // false: the options could not be read (nothing is proposed from them)

    static NumberSettings read(const NumberRule& rule);
    // From options read already (ids as the rule names them); read false
    // when they could not be read.
    static NumberSettings fromOptions(const NumberRule& rule, const QHash<QString, QString>& options, bool read);
};

struct ProposedNumber {
    QString billNo;
    QString showNo;
    bool ok = true; // false: the largest stored serial (or the options) could not be read
    QString head;   // what precedes the serial: the kind prefix and the date part
};

class NumberService {
public:
    // The date part a pattern gives a date: "yyyyMMdd", "yyyyMM", "yyyy" or "".
    static QString datePart(const QString& pattern, const QDate& date);
    // The serial written with at least length digits.
    static QString serialText(qint64 serial, int length);
    // The longest shown number of each kind that proposes numbers, on that
    // date by the options as they are now (prefix, date part, a serial of
    // the set length, suffix), one read of the options for all; duplicates
    // once.
    static QStringList longestNumbers(const QDate& date);
    // The options longestNumbers reads, for a caller that reads them with
    // its own in one round trip and hands the answer to keepLongestNumbers,
    // which holds it as longestNumbers' own read would.
    static QStringList longestNumbersOptionIds();
    static void keepLongestNumbers(const QDate& date, const QHash<QString, QString>& options);
    // longestNumbers' read sent ahead with others, unless it holds them.
    static void longestNumbersAhead(rt::ReadAhead& ahead, const QDate& date);

    // The next number of the date's period, on sqlca, among the numbers of
    // one shop (the session's unless given; none on a first-edition database).
    static ProposedNumber propose(const NumberRule& rule, const QDate& date,
                                  const brix::ShopScope& shop = brix::shopScope());
    static ProposedNumber propose(const NumberRule& rule, const NumberSettings& s, const QDate& date,
                                  const brix::ShopScope& shop = brix::shopScope());
    // What a proposal reads, for a save that reads it with its other reads
    // in one round trip: the rule's options and the top serials of each head
    // the date may take by them (every pattern's, the options not known yet).
    // Each read is named: proposeFrom finds its answer by that name, never by
    // its place, and reads more only where propose would (a number to step
    // over, a period full at its length).
    struct Read {
        QString name;
        rt::Transaction::Query query;
    };
    using Answers = QHash<QString, rt::RowSet>;
    static QList<Read> proposalReads(const NumberRule& rule, const QDate& date, const brix::ShopScope& shop);
    static ProposedNumber proposeFrom(const NumberRule& rule, const QDate& date, const brix::ShopScope& shop,
                                      const Answers& answers);
    // What this thread's proposals learnt of their rules' options (the
    // next proposal's reads guess them), let go: as a new process.
    static void forgetProposals();
    // A proposal's reads sent ahead with an opening's others: propose()
    // made while they live answers from them.
    static void proposalAhead(rt::ReadAhead& ahead, const NumberRule& rule, const QDate& date,
                              const brix::ShopScope& shop = brix::shopScope());

    // What propose reads, for a head of headLength characters: one row with
    // one value per serial length from firstWidth to lastWidth digits (all
    // 18 unless given), each the top number of that length (an index seek
    // on serialIndexes()).
    // Within a shop each value binds its RegID after the three.
    static QString topSerialsSql(const NumberRule& rule, int headLength, const brix::ShopScope& shop = {},
                                 int firstWidth = 1, int lastWidth = 18);
    // The index on length and number of each numbered table.
    static QList<rt::IndexAddition> serialIndexes();

    // Whether held, a number proposed before under the same rule, was taken
    // since, as drawn (a proposal made now) tells without a read: a serial of
    // drawn's head below drawn's own, so that the numbers stored meanwhile
    // reach it. One of another head (a date moved into another period) or
    // above drawn (a number below it deleted) was not taken.
    static bool taken(const ProposedNumber& drawn, const QString& held);

    // Whether a stored row other than exceptKey (0: none) carries the number.
    // A failed query answers true: a number that cannot be checked is not free.
    static bool inUse(const NumberRule& rule, const QString& number, qint64 exceptKey = 0,
                      const brix::ShopScope& shop = brix::shopScope());

    // The number typed into a shown-number field: the prefix is cut only when
    // the text starts with all of it, the suffix only when it ends with all of it.
    static QString fromShown(const QString& shown, const NumberSettings& s);

    // The next record key of a table through brix::nextKey (the largest + 1
    // on a file, the key sequence on a chain's server); -1 when it failed.
    static qint64 nextKey(const QString& table);
    // The first of count consecutive keys; -1 when it failed.
    static qint64 nextKeys(const QString& table, int count);
    // nextKey of each table, read together; empty when it fails.
    static QList<qint64> nextKeys(const QStringList& tables);

    // A code made from the clock ("yyyyMMddhhmmss" + tail), the first second
    // from `at` that table.column does not hold, an hour of seconds read a
    // round trip. "" when a read failed.
    static QString clockCode(const QString& table, const QString& column, const QDateTime& at,
                             const QString& tail = {}, const brix::ShopScope& shop = brix::shopScope());
};

} // namespace bizcore
