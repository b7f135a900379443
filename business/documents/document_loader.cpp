/*
 * Fills an editor's fields and drop-downs from stored values, words a customer's totals and a
 * document's lines, and works out row moves and find conditions for lists. Field loading runs from
 * setPaired through chooseItem to lastMatch, which compares by keyOf. Totals are summed in one
 * place, whether the four columns are passed in or read by CustID. Nothing is kept here between
 * calls.
 */
#include "business/documents/document_loader.h"

#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <QStringBuilder>

using rt::Decimal;
using rt::Value;

namespace bizcore::load {

namespace {

QString keyOf(const QString& entry, KeyRule rule)
{
    // Only the entry is trimmed, so under Code a stored value with blanks around it matches
    // nothing.
    return rule == KeyRule::WholeText ? entry : entry.right(10).trimmed();
}

int lastMatch(const rt::DropDownListBox* list, const QString& value, KeyRule rule)
{
    int found = 0;
    for (int i = 1; i <= list->totalItems(); ++i)
        if (keyOf(list->text(i), rule) == value)
            found = i;
    return found;
}

Decimal orZero(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

} // namespace

int chooseItem(rt::DropDownListBox* list, const Value& stored, KeyRule rule, const QString& addedEntry)
{
    // Only null counts as missing; an empty string is searched for, and added, like any other
    // value.
    if (stored.isNull()) {
        list->selectItem(0);
        return 0;
    }
    const QString value = stored.toString();
    int found = lastMatch(list, value, rule);
    if (found == 0) {
        const QString entry = addedEntry.isEmpty() ? value : addedEntry;
        list->addItem(entry);
        // Searched by whole text, because addedEntry need not yield the stored value under the
        // caller's rule.
        found = lastMatch(list, entry, KeyRule::WholeText);
    }
    list->selectItem(found);
    return found;
}

void setPaired(rt::SingleLineEdit* edit, rt::DropDownListBox* list, const Value& stored)
{
    if (!edit->isHidden())
        edit->setText(stored.isNull() ? QString() : stored.toString());
    else
        chooseItem(list, stored, KeyRule::WholeText);
}

QString customerLine(const QString& name, const Decimal& billed, const Decimal& received, const Decimal& owed)
{
    auto money = [](const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); };
    return QStringLiteral("客户信息：") % name % QStringLiteral(" 累计应收金额：") % money(billed)
        % QStringLiteral("  累计实收金额：") % money(received) % QStringLiteral("  累计欠款金额：") % money(owed);
}

CustomerTotals customerTotals(const Value& sellMoney, const Value& payMoney, const Value& accMoney, const Value& yszk)
{
    // Sales 100, paid 30, owed 70 and opening 20 give billed 120, received 30, owed 90.
    const Decimal opening = orZero(yszk);
    return {orZero(sellMoney) + opening, orZero(payMoney), orZero(accMoney) + opening};
}

namespace {
const QString kTotalsRead =
    QStringLiteral("SELECT SellMoney, PayMoney, AccMoney, Yszk FROM T_Customer WHERE CustID = ?");
} // namespace

void customerTotalsAhead(rt::ReadAhead& ahead, const QString& custId) { ahead.add(kTotalsRead, {Value(custId)}); }

CustomerTotals customerTotals(const QString& custId)
{
    QList<Value> row;
    if (rt::sqlca().selectInto(kTotalsRead, {custId}, row) == 0 && row.size() == 4)
        return customerTotals(row.at(0), row.at(1), row.at(2), row.at(3));
    // A failed read ends here too, with the same zeros as a customer without a row.
    return {Decimal(0), Decimal(0), Decimal(0)};
}

QString linesBefore(const rt::DataWindow* lines)
{
    QString text = QStringLiteral("修改前");
    for (int r = 1; r <= lines->rowCount(); ++r) {
        // A null amount leaves its place empty: "修改前|A01--5|A02--".
        const Value amount = lines->getItem(r, QStringLiteral("amount"));
        text += u'|' + lines->getItemString(r, QStringLiteral("productid")) + QStringLiteral("--")
            + (amount.isNull() ? QString() : amount.toDecimal().toShortString());
    }
    return text;
}

int seekTarget(int rows, int current, int flag)
{
    if (rows < 1)
        return 0;
    switch (flag) {
    case 1: return 1;
    // Without a current row, previous starts at the last; a current row past the end is clamped,
    // so 9 of 5 rows gives 5.
    case 2: return current <= 0 ? rows : (current == 1 ? 1 : std::min(current - 1, rows));
    case 3: return current <= 0 ? 0 : std::min(current + 1, rows);
    case 4: return rows;
    default: return 0;
    }
}

int seekRow(rt::DataWindow* grid, int flag, bool selectRow)
{
    const int target = seekTarget(grid->rowCount(), grid->getRow(), flag);
    if (target < 1)
        return 0;
    // At either end the target may be the current row already; it is still set, scrolled to and
    // returned.
    grid->setRow(target);
    if (selectRow) {
        grid->selectRow(0, false);
        grid->selectRow(target, true);
    }
    grid->scrollToRow(target);
    return target;
}

FindCondition splitFindResult(const QString& text)
{
    // Null while outside a literal, else the quote that must close it: name='a|b'|d>1 splits into
    // name='a|b' and d>1. The other kind of quote inside is plain text, and an unclosed literal
    // leaves the whole text as condition.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and reopens
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'|') {
            return {text.left(i), text.mid(i + 1)};
        }
    }
    return {text, QString()};
}

} // namespace bizcore::load
