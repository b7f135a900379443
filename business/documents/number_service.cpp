#include "business/documents/number_service.h"

#include "common/keys.h"
#include "common/options.h"
#include "common/shop_unit.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <map>
#include <tuple>

using rt::Value;

namespace bizcore {

namespace {

const QString kDay = QStringLiteral("[年][月][日][流水号]");
const QString kMonth = QStringLiteral("[年][月][流水号]");
const QString kYear = QStringLiteral("[年][流水号]");

// Serials longer than this do not fit a 64-bit number and are not counted.
constexpr int kMaxSerialDigits = 18;

// The top number of one length in the head's range, in the column's order,
// whatever follows the head: whether it is a serial is told by the caller.
// The conditions on the number's text are read, not filtered on, so that an
// engine plans the seek and stops at the first row, whatever it guesses they
// select. Bound: the length where it is "?", the head, the upper end; within
// a shop, its RegID last.
// A server's planner keeps no value statistics on a chain's tables and
// prices the number's own index as cheaply as the serial one once their
// sizes are known; read backwards for a length the period has none of, it
// walks the whole period. Its range is therefore a range on the serial
// index's columns, which no other index serves, the length written in. The
// bounds are cast to the number's own type (a text that compares without
// regard to case): a blank head then asks the server no type, and a
// process's first number costs no round trip of its own.
QString serialSql(const NumberRule& rule, int length, const QString& upperOp, const brix::ShopScope& shop)
{
    if (rt::sqlca().onServer())
        return QStringLiteral("SELECT %1 FROM %2 WHERE (length(%1), %1) >= (%3, CAST(? AS CITEXT)) AND (length(%1), "
                              "%1) %4 (%3, CAST(? AS CITEXT))%5 ORDER BY length(%1) DESC, %1 DESC LIMIT 1")
            .arg(rule.column, rule.table, QString::number(length), upperOp, shop.andCond());
    return QStringLiteral("SELECT %1 FROM %2 WHERE length(%1) = %3 AND %1 >= ? AND %1 %4 ?%5 ORDER BY %1 DESC LIMIT 1")
        .arg(rule.column, rule.table, length > 0 ? QString::number(length) : QStringLiteral("?"), upperOp,
             shop.andCond());
}

// Whether a number is the head (in any case, as the column compares) and
// digits only after it.
bool isSerialOf(const QString& number, const QString& head)
{
    if (number.size() <= head.size() || !number.startsWith(head, Qt::CaseInsensitive))
        return false;
    for (qsizetype i = head.size(); i < number.size(); ++i)
        if (number.at(i) < u'0' || number.at(i) > u'9')
            return false;
    return true;
}

QString serialIndexName(const QString& table)
{
    QString name = table.toLower();
    if (name.startsWith(QLatin1String("t_")))
        name.remove(0, 2);
    name.remove(u'_');
    return QStringLiteral("ix_%1_serial").arg(name);
}

} // namespace

namespace {

NumberRule optionRule(const char* kind, const char* table, const char* prefix, const char* suffix, const char* length,
                      const char* pattern)
{
    NumberRule r;
    r.kind = QString::fromLatin1(kind);
    r.table = QString::fromLatin1(table);
    r.column = QStringLiteral("BillNO");
    r.prefixOption = QString::fromLatin1(prefix);
    r.suffixOption = QString::fromLatin1(suffix);
    r.lengthOption = QString::fromLatin1(length);
    r.patternOption = QString::fromLatin1(pattern);
    return r;
}

// yyyymm and four digits; the kind's letters shown before the number, or
// written into it.
NumberRule monthRule(const char* kind, const char* table, const QString& shownPrefix, const QString& kindPrefix = {})
{
    NumberRule r;
    r.kind = QString::fromLatin1(kind);
    r.table = QString::fromLatin1(table);
    r.column = QStringLiteral("BillNO");
    r.kindPrefix = kindPrefix;
    r.fixedPrefix = shownPrefix;
    r.fixedLength = 4;
    r.fixedPattern = kMonth;
    return r;
}

} // namespace

NumberRule NumberRule::delivery() { return optionRule("delivery", "T_Bill", "6", "7", "8", "9"); }

NumberRule NumberRule::tillSale()
{
    NumberRule r = optionRule("till", "T_Bill", "6", "", "8", "9");
    r.fixedSuffix.clear();
    return r;
}

NumberRule NumberRule::order() { return optionRule("order", "T_Bill_Dd", "35", "36", "37", "38"); }
NumberRule NumberRule::purchase() { return optionRule("purchase", "T_BillIn", "22", "23", "24", "25"); }
NumberRule NumberRule::quotation() { return monthRule("quotation", "T_Bill_Bj", QStringLiteral("Bj")); }
NumberRule NumberRule::transfer() { return monthRule("transfer", "T_BillDb", QStringLiteral("DB")); }
NumberRule NumberRule::loss() { return monthRule("loss", "T_BillSy", QStringLiteral("BS")); }
NumberRule NumberRule::stocktaking() { return monthRule("stocktaking", "T_BillPd", QStringLiteral("PD")); }
NumberRule NumberRule::receipt() { return monthRule("receipt", "T_BillOutPay", {}, QStringLiteral("SK")); }
NumberRule NumberRule::payment() { return monthRule("payment", "T_BillInPay", {}, QStringLiteral("FK")); }

NumberRule NumberRule::waybill()
{
    NumberRule r = delivery();
    r.kind = QStringLiteral("waybill");
    return r;
}

NumberRule NumberRule::invoice()
{
    NumberRule r;
    r.kind = QStringLiteral("invoice");
    r.table = QStringLiteral("T_BillOutFp");
    r.column = QStringLiteral("BillNO");
    r.typed = true;
    return r;
}

NumberRule NumberRule::repair()
{
    NumberRule r = monthRule("repair", "T_Bill_Wx", QStringLiteral("WX"));
    r.suffixOption = QStringLiteral("7");
    r.lengthOption = QStringLiteral("8");
    return r;
}

NumberRule NumberRule::production() { return optionRule("production", "t_bill_sc", "6", "7", "8", "9"); }

const QList<NumberRule>& NumberRule::all()
{
    static const QList<NumberRule> rules{delivery(), tillSale(), order(),       purchase(),  quotation(),
                                         transfer(), loss(),     stocktaking(), receipt(),   payment(),
                                         waybill(),  invoice(),  repair(),      production()};
    return rules;
}

const NumberRule* NumberRule::byKind(const QString& kind)
{
    for (const NumberRule& r : all())
        if (!kind.isEmpty() && r.kind.compare(kind, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

NumberSettings NumberSettings::read(const NumberRule& rule)
{
    bool read = true;
    const QHash<QString, QString> options = f_getoptions(rule.optionIds(), &read);
    return fromOptions(rule, options, read);
}

NumberSettings NumberSettings::fromOptions(const NumberRule& rule, const QHash<QString, QString>& options, bool read)
{
    auto option = [&](const QString& id) { return options.value(id, QStringLiteral("")); };
    NumberSettings s;
    s.ok = read;
    s.prefix = rule.prefixOption.isEmpty() ? rule.fixedPrefix : option(rule.prefixOption);
    s.suffix = rule.suffixOption.isEmpty() ? rule.fixedSuffix : option(rule.suffixOption);
    if (rule.lengthOption.isEmpty()) {
        s.length = std::clamp(rule.fixedLength, 1, 10);
    } else {
        bool ok = false;
        const int len = option(rule.lengthOption).trimmed().toInt(&ok);
        // The zero mask of the numbering holds ten digits.
        s.length = ok ? std::clamp(len, 1, 10) : 1;
    }
    s.pattern = rule.patternOption.isEmpty() ? rule.fixedPattern : option(rule.patternOption);
    return s;
}

QStringList NumberRule::optionIds() const
{
    QStringList ids;
    for (const QString* id : {&prefixOption, &suffixOption, &lengthOption, &patternOption})
        if (!id->isEmpty())
            ids << *id;
    return ids;
}

namespace {

// What longestNumbers answers until the events are next seen to: every
// number column of the grids a window lays out as it opens asks, and one
// read answers them all.
struct KeptNumbers {
    bool held = false;
    QDate date;
    QStringList numbers;
};

KeptNumbers& keptNumbers()
{
    static KeptNumbers kept;
    return kept;
}

QStringList numbersFrom(const QDate& date, const QHash<QString, QString>& options, bool read)
{
    QStringList out;
    for (const NumberRule& rule : NumberRule::all()) {
        if (rule.typed)
            continue;
        const NumberSettings s = NumberSettings::fromOptions(rule, options, read);
        const QString number =
            s.prefix + rule.kindPrefix + NumberService::datePart(s.pattern, date) + QString(s.length, u'9') + s.suffix;
        if (!out.contains(number))
            out << number;
    }
    return out;
}

void keep(const QDate& date, const QStringList& numbers)
{
    if (!QCoreApplication::instance())
        return;
    keptNumbers() = {true, date, numbers};
    QTimer::singleShot(0, QCoreApplication::instance(), [] { keptNumbers().held = false; });
}

} // namespace

QStringList NumberService::longestNumbersOptionIds()
{
    QStringList ids;
    for (const NumberRule& rule : NumberRule::all())
        ids << rule.optionIds();
    return ids;
}

void NumberService::keepLongestNumbers(const QDate& date, const QHash<QString, QString>& options)
{
    keep(date, numbersFrom(date, options, true));
}

void NumberService::longestNumbersAhead(rt::ReadAhead& ahead, const QDate& date)
{
    const KeptNumbers& kept = keptNumbers();
    if (kept.held && kept.date == date)
        return;
    QList<rt::Value> params;
    const QString sql = optionsQuery(longestNumbersOptionIds(), params);
    ahead.add(sql, params);
}

QStringList NumberService::longestNumbers(const QDate& date)
{
    const KeptNumbers& kept = keptNumbers();
    if (kept.held && kept.date == date)
        return kept.numbers;
    bool read = true;
    const QHash<QString, QString> options = f_getoptions(longestNumbersOptionIds(), &read);
    const QStringList out = numbersFrom(date, options, read);
    if (read)
        keep(date, out);
    return out;
}

QString NumberService::datePart(const QString& pattern, const QDate& date)
{
    const int digits = pattern == kDay ? 8 : pattern == kMonth ? 6 : pattern == kYear ? 4 : 0;
    if (digits == 0 || !date.isValid())
        return {};
    if (date.year() < 1000 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyyMMdd")).left(digits);
    // Written digit by digit: every save numbers its document.
    const int parts[] = {date.year(), date.month(), date.day()};
    QString out(digits, u'0');
    QChar* at = out.data();
    auto put = [&](int from, int width, int value) {
        for (int i = from + width - 1; i >= from; --i, value /= 10)
            at[i] = QChar(u'0' + value % 10);
    };
    put(0, 4, parts[0]);
    if (digits >= 6)
        put(4, 2, parts[1]);
    if (digits == 8)
        put(6, 2, parts[2]);
    return out;
}

QString NumberService::serialText(qint64 serial, int length)
{
    return QString::number(serial).rightJustified(std::max(length, 1), u'0');
}

ProposedNumber NumberService::propose(const NumberRule& rule, const QDate& date, const brix::ShopScope& shop)
{
    // Read ahead with an opening's other reads (proposalAhead): answered
    // from there, as a save answers from its own reads.
    const QList<Read> reads = proposalReads(rule, date, shop);
    Answers answers;
    for (const Read& r : reads) {
        const rt::RowSet* rows = rt::sqlca().answeredAhead(r.query.sql, r.query.params);
        if (!rows)
            break;
        answers.insert(r.name, *rows);
    }
    if (!reads.isEmpty() && answers.size() == reads.size())
        return proposeFrom(rule, date, shop, answers);
    // Not read ahead: the same reads, together, so that what an opening
    // learns of this proposal is what the next one reads.
    if (!reads.isEmpty()) {
        QList<rt::Transaction::Query> queries;
        for (const Read& r : reads)
            queries << r.query;
        QList<rt::RowSet> rows;
        if (rt::sqlca().selectMany(queries, rows) == 0 && rows.size() == reads.size()) {
            for (qsizetype i = 0; i < reads.size(); ++i)
                answers.insert(reads.at(i).name, rows.at(i));
            return proposeFrom(rule, date, shop, answers);
        }
    }
    return propose(rule, NumberSettings::read(rule), date, shop);
}

void NumberService::proposalAhead(rt::ReadAhead& ahead, const NumberRule& rule, const QDate& date,
                                  const brix::ShopScope& shop)
{
    for (const Read& r : proposalReads(rule, date, shop))
        ahead.add(r.query.sql, r.query.params);
}

QString NumberService::topSerialsSql(const NumberRule& rule, int headLength, const brix::ShopScope& shop,
                                     int firstWidth, int lastWidth)
{
    // Built once per table, head length and widths on a thread: a save asks
    // for it with every number, and the text is the prepared statement's key.
    using Form = std::tuple<QString, QString, int, int, int, bool, bool>;
    thread_local std::map<Form, QString> statements;
    const Form form{rule.table, rule.column, headLength, firstWidth, lastWidth, shop.active, rt::sqlca().onServer()};
    if (const auto it = statements.find(form); it != statements.end())
        return it->second;
    QStringList arms;
    for (int length = headLength + std::max(firstWidth, 1);
         length <= headLength + std::min(lastWidth, kMaxSerialDigits); ++length)
        arms << u'(' + serialSql(rule, length, QStringLiteral("<="), shop) + u')';
    return statements.emplace(form, QStringLiteral("SELECT ") + arms.join(QStringLiteral(", "))).first->second;
}

QList<rt::IndexAddition> NumberService::serialIndexes()
{
    QList<rt::IndexAddition> out;
    for (const NumberRule& r : NumberRule::all()) {
        if (r.typed)
            continue;
        const QString name = serialIndexName(r.table);
        if (std::any_of(out.cbegin(), out.cend(), [&](const rt::IndexAddition& a) { return a.name == name; }))
            continue;
        out.append(
            {name, r.table, QStringLiteral("CREATE INDEX %1 ON %2 (length(%3), %3)").arg(name, r.table, r.column)});
    }
    return out;
}

namespace {

// The pattern and length a rule's options gave its last proposal on this
// thread: the next proposal's reads guess them, and its options read with
// them tell whether the guess held (else it reads again).
struct LastSettings {
    QString pattern;
    int length = 0;
    int width = 0; // of the serial proposed: wider than the length once the period outgrew it
};
thread_local QHash<QString, LastSettings> lastSettings;

QString ruleKey(const NumberRule& rule) { return rule.kind + u'\n' + rule.table + u'\n' + rule.column; }

} // namespace

void NumberService::forgetProposals() { lastSettings.clear(); }

namespace {

// The heads a proposal reads the top numbers of, and how many widths of
// each: the last options' head and length, else every pattern's head (its
// fixed one, or each the options may choose) in every length they may give.
struct Candidates {
    QStringList heads;
    int widths = 10;
};

Candidates candidates(const NumberRule& rule, const QDate& date)
{
    Candidates c;
    auto last = lastSettings.constFind(ruleKey(rule));
    // A rule no option shapes gives its first proposal what a later one
    // reads, so that a process's first proposal is the same statement as
    // its later ones (an opening learnt later answers it).
    const bool fixed = rule.patternOption.isEmpty() && rule.lengthOption.isEmpty();
    const int fixedLength = std::clamp(rule.fixedLength, 1, 10);
    const LastSettings own{rule.fixedPattern, fixedLength, fixedLength};
    const LastSettings* s = last != lastSettings.constEnd() ? &*last : fixed ? &own : nullptr;
    if (s) {
        c.heads << rule.kindPrefix + NumberService::datePart(s->pattern, date);
        // One width past the last serial's: a period that outgrew it since
        // (another client's numbers past all nines) is read in the same
        // round trip, not in one more inside the save's lock.
        c.widths = std::clamp(std::max(s->length, s->width) + 1, 1, kMaxSerialDigits);
        return c;
    }
    const QStringList patterns =
        rule.patternOption.isEmpty() ? QStringList{rule.fixedPattern} : QStringList{kDay, kMonth, kYear, QString()};
    for (const QString& p : patterns) {
        const QString head = rule.kindPrefix + NumberService::datePart(p, date);
        if (!c.heads.contains(head))
            c.heads << head;
    }
    return c;
}

ProposedNumber proposeWith(const NumberRule& rule, const NumberSettings& s, const QDate& date,
                           const brix::ShopScope& shop, const QList<Value>* firstTops);

} // namespace

namespace {

const QString kOptionsRead = QStringLiteral("options");
QString topsRead(const QString& head) { return QStringLiteral("tops ") + head; }

} // namespace

QList<NumberService::Read> NumberService::proposalReads(const NumberRule& rule, const QDate& date,
                                                        const brix::ShopScope& shop)
{
    QList<Read> reads;
    if (rule.typed)
        return reads;
    const QStringList ids = rule.optionIds();
    if (!ids.isEmpty()) {
        rt::Transaction::Query q;
        q.sql = optionsQuery(ids, q.params);
        reads.append({kOptionsRead, q});
    }
    const Candidates c = candidates(rule, date);
    for (const QString& head : c.heads) {
        const QString upper = head + QString(kMaxSerialDigits, u'9');
        rt::Transaction::Query q;
        for (int i = 1; i <= c.widths; ++i) {
            q.params << head << upper;
            shop.bind(q.params);
        }
        q.sql = topSerialsSql(rule, int(head.size()), shop, 1, c.widths);
        reads.append({topsRead(head), q});
    }
    return reads;
}

ProposedNumber NumberService::proposeFrom(const NumberRule& rule, const QDate& date, const brix::ShopScope& shop,
                                          const Answers& answers)
{
    if (rule.typed)
        return {};
    const QStringList ids = rule.optionIds();
    const QHash<QString, QString> options =
        ids.isEmpty() ? QHash<QString, QString>() : optionsFrom(ids, answers.value(kOptionsRead));
    const NumberSettings s = NumberSettings::fromOptions(
        rule, options, !answers.isEmpty() && (ids.isEmpty() || answers.contains(kOptionsRead)));
    const QString head = rule.kindPrefix + datePart(s.pattern, date);
    const rt::RowSet tops = answers.value(topsRead(head));
    // A guess that missed (the options changed): read as propose reads.
    const bool guessed = candidates(rule, date).heads.contains(head) && tops.rowCount() == 1;
    const QList<Value> row = guessed ? tops.row(1) : QList<Value>();
    const ProposedNumber p = guessed ? proposeWith(rule, s, date, shop, &row) : propose(rule, s, date, shop);
    // The next proposal's first reads reach as wide as this serial: a period
    // past its length reads its wider serials in the same round trip.
    if (s.ok)
        lastSettings.insert(ruleKey(rule),
                            {s.pattern, std::clamp(s.length, 1, 10),
                             p.ok ? int(p.billNo.size() - (rule.kindPrefix + datePart(s.pattern, date)).size()) : 0});
    return p;
}

ProposedNumber NumberService::propose(const NumberRule& rule, const NumberSettings& s, const QDate& date,
                                      const brix::ShopScope& shop)
{
    return proposeWith(rule, s, date, shop, nullptr);
}

namespace {

ProposedNumber proposeWith(const NumberRule& rule, const NumberSettings& s, const QDate& date,
                           const brix::ShopScope& shop, const QList<Value>* firstTops)
{
    if (rule.typed)
        return {};
    // A number made without the options it is made of would be a wrong one.
    if (!s.ok) {
        ProposedNumber refused;
        refused.ok = false;
        return refused;
    }
    const QString head = rule.kindPrefix + NumberService::datePart(s.pattern, date);
    const int n = int(head.size());
    // The range holds every head followed by digits, in the column's order.
    const QString upper = head + QString(kMaxSerialDigits, u'9');
    rt::Transaction& t = rt::sqlca();
    ProposedNumber p;
    qint64 largest = 0;
    auto fail = [&] {
        p.ok = false;
        largest = 0;
    };
    // Among serials of one length text order is numeric order, so the top
    // serial of each length is one index seek; the largest of those as a
    // number is the period's (with leading zeros a longer one may be less).
    auto take = [&](const Value& v, int length) {
        if (v.isNull())
            return true;
        QString top = v.toString();
        // A number with something else after the head is stepped over, one
        // seek at a time, down to the first serial below it.
        while (!isSerialOf(top, head)) {
            QList<Value> row;
            const bool server = t.onServer();
            const int rc =
                t.selectInto(serialSql(rule, server ? length : 0, QStringLiteral("<"), shop),
                             shop.bound(server ? QList<Value>{head, top} : QList<Value>{length, head, top}), row);
            if (rc == 100)
                return true;
            if (rc != 0 || row.isEmpty())
                return false;
            if (row.first().isNull())
                return true;
            top = row.first().toString();
        }
        top = top.mid(n);
        bool ok = false;
        const qint64 serial = top.toLongLong(&ok);
        if (!ok)
            return false;
        largest = std::max(largest, serial);
        return true;
    };
    // Serials of the rule's length or shorter count: a shorter one is a
    // number of an earlier, shorter setting, so raising the length goes on
    // from it. Wider ones count only as the continuation past all nines:
    // numbers of another pattern in the same table (a day's under a month's
    // head) are wider than a month's serial. A period seldom outgrows its
    // length, so the wider lengths are read only then.
    const int own = std::clamp(s.length, 1, kMaxSerialDigits);
    auto tops = [&](int first, int last, QList<Value>& row) {
        QList<Value> params;
        params.reserve((last - first + 1) * 3);
        for (int i = first; i <= last; ++i) {
            params << head << upper;
            shop.bind(params);
        }
        return t.selectInto(NumberService::topSerialsSql(rule, n, shop, first, last), params, row) == 0
            && row.size() == last - first + 1;
    };
    QList<Value> row;
    bool failed = false;
    if (firstTops && firstTops->size() >= own)
        row = firstTops->mid(0, own);
    else
        failed = !tops(1, own, row);
    for (int width = 1; !failed && width <= own; ++width) {
        const qint64 below = largest;
        largest = 0;
        failed = !take(row.at(width - 1), n + width);
        largest = std::max(largest, below);
    }
    if (!failed) {
        qint64 full = 9;
        for (int width = 1; width < own; ++width)
            full = full * 10 + 9;
        // The wider serials the first reads brought, then the rest read at once.
        int widerFrom = own + 1;
        QList<Value> wider = firstTops ? firstTops->mid(own) : QList<Value>();
        for (int width = own + 1; largest == full && width <= kMaxSerialDigits; ++width) {
            if (width - widerFrom >= wider.size()) {
                if (!tops(width, kMaxSerialDigits, wider)) {
                    failed = true;
                    break;
                }
                widerFrom = width;
            }
            const qint64 below = largest;
            largest = 0;
            if (!take(wider.at(width - widerFrom), n + width)) {
                failed = true;
                break;
            }
            largest = std::max(largest, below);
            full = full * 10 + 9;
        }
    }
    if (failed)
        fail();
    p.head = head;
    p.billNo = head + NumberService::serialText(largest + 1, s.length);
    p.showNo = s.prefix + p.billNo + s.suffix;
    return p;
}

} // namespace

bool NumberService::taken(const ProposedNumber& drawn, const QString& held)
{
    if (!drawn.ok || !isSerialOf(drawn.billNo, drawn.head) || !isSerialOf(held, drawn.head))
        return false;
    bool heldRead = false, drawnRead = false;
    const qint64 heldSerial = held.mid(drawn.head.size()).toLongLong(&heldRead);
    const qint64 drawnSerial = drawn.billNo.mid(drawn.head.size()).toLongLong(&drawnRead);
    return heldRead && drawnRead && heldSerial < drawnSerial;
}

bool NumberService::inUse(const NumberRule& rule, const QString& number, qint64 exceptKey, const brix::ShopScope& shop)
{
    QList<Value> row;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND IID <> ?%3")
                            .arg(rule.table, rule.column, shop.andCond());
    if (rt::sqlca().selectInto(sql, shop.bound({number, exceptKey}), row) != 0 || row.isEmpty())
        return true;
    return row.first().toLong() > 0;
}

QString NumberService::fromShown(const QString& shown, const NumberSettings& s)
{
    QString no = shown;
    if (!s.prefix.isEmpty() && no.startsWith(s.prefix))
        no = no.mid(s.prefix.size());
    if (!s.suffix.isEmpty() && no.endsWith(s.suffix))
        no.chop(s.suffix.size());
    return no;
}

qint64 NumberService::nextKey(const QString& table) { return brix::nextKey(rt::sqlca(), table); }

qint64 NumberService::nextKeys(const QString& table, int count) { return brix::nextKeys(rt::sqlca(), table, count); }

QList<qint64> NumberService::nextKeys(const QStringList& tables)
{
    return tables.isEmpty() ? QList<qint64>() : brix::nextKeysOf(rt::sqlca(), tables);
}

QString NumberService::clockCode(const QString& table, const QString& column, const QDateTime& at, const QString& tail,
                                 const brix::ShopScope& shop)
{
    return brix::laterClockCode(rt::sqlca(), shop, {{table, column}}, at, {}, tail, 0);
}

namespace {

// Proposals seek by length and number: an older database gains the indexes
// at its next connect.
const bool serialIndexesRegistered = [] {
    for (const rt::IndexAddition& a : NumberService::serialIndexes())
        rt::registerIndexAddition(a);
    return true;
}();

} // namespace

} // namespace bizcore
