#include "common/money_words.h"

#include "client/globals.h"

namespace {

const QChar kDigits[10] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar kPlaces[4] = {QChar(), u'拾', u'佰', u'仟'};

// Digits of up to four places, no leading zero: "1005" -> 壹仟零伍.
// Zeros between two figures fold into one 零; trailing zeros are dropped.
QString section(QStringView digits)
{
    QString out;
    bool pendingZero = false;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int d = digits[i].unicode() - u'0';
        if (d == 0) {
            pendingZero = !out.isEmpty();
            continue;
        }
        if (pendingZero)
            out += kDigits[0];
        pendingZero = false;
        out += kDigits[d];
        const qsizetype place = n - 1 - i;
        if (place > 0)
            out += kPlaces[place];
    }
    return out;
}

// Integer digits without leading zeros in groups of four below 亿 and of
// eight above it, so that any length has words (亿亿 beyond 10^16). A zero
// digit anywhere between two figures writes one 零, also where the zeros sit
// at a group's end: 101000 is 壹拾万零壹仟.
QString integerWords(QStringView digits, QChar myriad)
{
    auto split = [&](qsizetype lowLength, const QString& word) {
        const QStringView high = digits.first(digits.size() - lowLength);
        QStringView low = digits.last(lowLength);
        QString out = integerWords(high, myriad) + word;
        const bool gap = high.endsWith(u'0') || low.startsWith(u'0');
        while (low.startsWith(u'0'))
            low = low.sliced(1);
        if (!low.isEmpty())
            out += (gap ? QString(kDigits[0]) : QString()) + integerWords(low, myriad);
        return out;
    };
    if (digits.size() > 8)
        return split(8, QStringLiteral("亿"));
    if (digits.size() > 4)
        return split(4, QString(myriad));
    return section(digits);
}

QString moneyWords(const rt::Value& amount, QChar myriad)
{
    if (amount.isNull())
        return {};
    const rt::Decimal money = amount.toDecimal();
    if (money.isZero())
        return {};
    const rt::Decimal fen = money.round(2);
    __int128 coef = fen.coefficient();
    if (coef == 0)
        return QStringLiteral("零元整"); // a trace of an amount, below half a fen
    const bool negative = coef < 0;
    if (negative)
        coef = -coef;
    const int jiao = int(coef / 10 % 10);
    const int fenDigit = int(coef % 10);
    __int128 yuan = coef / 100;
    QString digits;
    for (; yuan > 0; yuan /= 10)
        digits.prepend(QChar(u'0' + int(yuan % 10)));

    QString r;
    if (!digits.isEmpty()) {
        r = integerWords(digits, myriad) + u'元';
        // A zero units digit stands before the jiao figure; before a lone fen
        // figure the zero jiao writes it.
        if (jiao != 0 && digits.endsWith(u'0'))
            r += kDigits[0];
        else if (jiao == 0 && fenDigit != 0)
            r += kDigits[0];
    }
    if (jiao != 0)
        r += kDigits[jiao] + QStringLiteral("角");
    if (fenDigit != 0)
        r += kDigits[fenDigit] + QStringLiteral("分");
    else
        r += u'整';
    if (negative)
        r.prepend(u'负');
    return r;
}

} // namespace

QString f_chnmoney(const rt::Value& ld_money)
{
    return moneyWords(ld_money, gv_lang == QLatin1String("1") ? u'万' : u'萬');
}

QString f_bignum(const rt::Value& ld_money) { return moneyWords(ld_money, u'万'); }
