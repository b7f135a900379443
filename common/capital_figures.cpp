/*
 * Writes numbers in capital Chinese digits: the runtime's format masks fix the rounding and
 * padding, then each character of the result is mapped through one digit table.
 */
#include "common/capital_figures.h"

#include "runtime/core/format.h"

#include <algorithm>

namespace {

const QChar kFigures[10] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Characters outside 0 to 9 come back unchanged; f_chnmoney2 tests isDigit first and does not rely
// on that.
QChar figure(QChar c) { return isDigit(c) ? kFigures[c.unicode() - u'0'] : c; }

} // namespace

QString f_bigdate(const rt::Value& ls_type, const rt::Value& ll_num)
{
    if (ll_num.isNull())
        return {};
    const bool year = !ls_type.isNull() && ls_type.toString() == QLatin1String("y");
    const qint64 num = ll_num.toLong();
    const QString digits = rt::format(rt::Value(num), year ? QStringLiteral("0000") : QStringLiteral("00"));
    QString value;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar f = figure(digits[i]);
        // Below 10 the mask's leading zero is kept as a figure; from 10 on, 拾 goes before each
        // figure after the first.
        if (year || num < 10)
            value += f;
        else if (i == 0)
            value = f;
        else
            value += QStringLiteral("拾") + f;
    }
    return value;
}

QString f_chnmoney2(const rt::Value& ld_money, const rt::Value& li_space)
{
    if (ld_money.isNull())
        return {};
    // The mask puts no zero before the point: 0.50 becomes ".50", then "50" once the point is cut
    // out.
    QString money = rt::format(rt::Value(ld_money.toDecimal()), QStringLiteral("##########.00"));
    const qsizetype point = money.indexOf(u'.');
    if (point >= 0)
        money = money.left(point) + money.right(2);
    money = money.trimmed();
    // An integer argument: no more blanks than its 16 bits can count.
    const QString blanks(li_space.isNull() ? 0 : int(std::clamp<int64_t>(li_space.toLong(), 0, 32767)), u' ');
    QString rtn;
    // Null until the first digit, so a leading minus adds only blanks.
    QChar big;
    for (QChar c : money) {
        if (isDigit(c))
            big = figure(c);
        rtn += blanks;
        if (!big.isNull())
            rtn += big;
    }
    return rtn;
}
