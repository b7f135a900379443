#include "business/documents/number_service.h"

#include "common/options.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QList>

using rt::Value;

namespace bizcore {

namespace {

const QString kDay = QStringLiteral("[年][月][日][流水号]");
const QString kMonth = QStringLiteral("[年][月][流水号]");
const QString kYear = QStringLiteral("[年][流水号]");

// Serials longer than this do not fit a 64-bit number and are not counted.
constexpr int kMaxSerialDigits = 18;

QString likePrefix(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out + u'%';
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

const QList<NumberRule>& NumberRule::all()
{
    static const QList<NumberRule> rules{delivery(), tillSale(),    order(),   purchase(), quotation(), transfer(),
                                         loss(),     stocktaking(), receipt(), payment(),  waybill(),   invoice()};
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
    QStringList ids;
    for (const QString* id : {&rule.prefixOption, &rule.suffixOption, &rule.lengthOption, &rule.patternOption})
        if (!id->isEmpty())
            ids << *id;
    const QHash<QString, QString> options = f_getoptions(ids);
    auto option = [&](const QString& id) { return options.value(id, QStringLiteral("")); };
    NumberSettings s;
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

QString NumberService::datePart(const QString& pattern, const QDate& date)
{
    if (pattern == kDay)
        return date.toString(QStringLiteral("yyyyMMdd"));
    if (pattern == kMonth)
        return date.toString(QStringLiteral("yyyyMM"));
    if (pattern == kYear)
        return date.toString(QStringLiteral("yyyy"));
    return {};
}

QString NumberService::serialText(qint64 serial, int length)
{
    return QString::number(serial).rightJustified(std::max(length, 1), u'0');
}

ProposedNumber NumberService::propose(const NumberRule& rule, const QDate& date)
{
    return propose(rule, NumberSettings::read(rule), date);
}

ProposedNumber NumberService::propose(const NumberRule& rule, const NumberSettings& s, const QDate& date)
{
    if (rule.typed)
        return {};
    const QString head = rule.kindPrefix + datePart(s.pattern, date);
    const int n = int(head.size());
    const QString col = rule.column;
    // A serial is all digits: nothing is left once the digits are trimmed
    // off its ends (one call per row, not one per digit).
    const QString rest = QStringLiteral("trim(substr(%1, %2), '0123456789')").arg(col).arg(n + 1);
    // DECIMAL(18,0) holds every counted serial exactly on both engines. The
    // range holds every head followed by digits and lets an engine whose
    // case-blind LIKE cannot use the number's index read the period's
    // numbers only, not every document ever numbered.
    const QString sql =
        QStringLiteral("SELECT MAX(CAST(substr(%1, %3) AS DECIMAL(18,0))) FROM %2 WHERE %1 >= ? AND %1 <= ? "
                       "AND %1 LIKE ? ESCAPE '!' AND length(%1) > %4 AND length(%1) <= %5 AND %6 = ''")
            .arg(col, rule.table)
            .arg(n + 1)
            .arg(n)
            .arg(n + kMaxSerialDigits)
            .arg(rest);
    rt::Transaction& t = rt::sqlca();
    QList<Value> row;
    ProposedNumber p;
    qint64 serial = 1;
    if (t.selectInto(sql, {head, head + QString(kMaxSerialDigits, u'9'), likePrefix(head)}, row) == 0) {
        if (!row.isEmpty() && !row.first().isNull())
            serial = row.first().toLong() + 1;
    } else if (t.sqlCode() != 100) {
        p.ok = false;
    }
    p.billNo = head + serialText(serial, s.length);
    p.showNo = s.prefix + p.billNo + s.suffix;
    return p;
}

bool NumberService::inUse(const NumberRule& rule, const QString& number, qint64 exceptKey)
{
    QList<Value> row;
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND IID <> ?").arg(rule.table, rule.column);
    if (rt::sqlca().selectInto(sql, {number, exceptKey}, row) != 0 || row.isEmpty())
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

qint64 NumberService::nextKey(const QString& table)
{
    QList<Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT MAX(IID) FROM %1").arg(table), {}, row) != 0)
        return -1;
    return (row.isEmpty() || row.first().isNull() ? 0 : row.first().toLong()) + 1;
}

QList<qint64> NumberService::nextKeys(const QStringList& tables)
{
    QStringList parts;
    for (const QString& table : tables)
        parts << QStringLiteral("(SELECT MAX(IID) FROM %1)").arg(table);
    QList<Value> row;
    if (tables.isEmpty()
        || rt::sqlca().selectInto(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")), {}, row) != 0
        || row.size() != tables.size())
        return {};
    QList<qint64> keys;
    for (const Value& v : row)
        keys << (v.isNull() ? 0 : v.toLong()) + 1;
    return keys;
}

QString NumberService::clockCode(const QString& table, const QString& column, const QDateTime& at, const QString& tail)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column);
    QDateTime moment = at;
    // A day of seconds is more than any burst of saves can take.
    for (int i = 0; i < 86400; ++i, moment = moment.addSecs(1)) {
        const QString code = moment.toString(QStringLiteral("yyyyMMddhhmmss")) + tail;
        QList<Value> row;
        if (rt::sqlca().selectInto(sql, {code}, row) != 0 || row.isEmpty())
            return {};
        if (row.first().toLong() == 0)
            return code;
    }
    return {};
}

} // namespace bizcore
