#include "business/documents/number_service.h"

#include "common/options.h"
#include "runtime/sql/transaction.h"

#include <QList>

using rt::Value;

namespace bizcore {

namespace {

const QString kDay = QStringLiteral("[年][月][日][流水号]");
const QString kMonth = QStringLiteral("[年][月][流水号]");
const QString kYear = QStringLiteral("[年][流水号]");

// Serials longer than this do not fit a 64-bit number and are not counted.
constexpr int kMaxSerialDigits = 18;

QString option(const QString& id) { return id.isEmpty() ? QString() : f_getcs(id); }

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

NumberRule NumberRule::delivery()
{
    return {QStringLiteral("T_Bill"), QStringLiteral("BillNO"), QString(),          QStringLiteral("6"),
            QStringLiteral("7"),      QStringLiteral("8"),      QStringLiteral("9")};
}

NumberSettings NumberSettings::read(const NumberRule& rule)
{
    NumberSettings s;
    s.prefix = option(rule.prefixOption);
    s.suffix = option(rule.suffixOption);
    bool ok = false;
    const int len = option(rule.lengthOption).trimmed().toInt(&ok);
    // The zero mask of the numbering holds ten digits.
    s.length = ok ? std::clamp(len, 1, 10) : 1;
    s.pattern = option(rule.patternOption);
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
    const QString head = rule.kindPrefix + datePart(s.pattern, date);
    const int n = int(head.size());
    const QString col = rule.column;
    // A serial is all digits: nothing is left once every digit is taken out.
    QString rest = QStringLiteral("substr(%1, %2)").arg(col).arg(n + 1);
    for (char d = '0'; d <= '9'; ++d)
        rest = QStringLiteral("replace(%1, '%2', '')").arg(rest, QChar::fromLatin1(d));
    // DECIMAL(18,0) holds every counted serial exactly on both engines.
    const QString sql =
        QStringLiteral("SELECT MAX(CAST(substr(%1, %3) AS DECIMAL(18,0))) FROM %2 WHERE %1 LIKE ? ESCAPE '!' "
                       "AND length(%1) > %4 AND length(%1) <= %5 AND %6 = ''")
            .arg(col, rule.table)
            .arg(n + 1)
            .arg(n)
            .arg(n + kMaxSerialDigits)
            .arg(rest);
    rt::Transaction& t = rt::sqlca();
    QList<Value> row;
    ProposedNumber p;
    qint64 serial = 1;
    if (t.selectInto(sql, {likePrefix(head)}, row) == 0) {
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
