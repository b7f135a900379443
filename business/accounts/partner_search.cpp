/*
 * Looks a typed text up in an already loaded partner or product list by filtering that list in
 * memory, and remembers the code and name taken. search() takes a single match and passes several
 * on to pick(), which asks through the replaceable choose callback and then narrows the list to
 * the chosen code. Both routes end in takeValues(), the one place that sets the remembered pair
 * and writes it into the boxes. The list and the boxes belong to the window and must outlive this
 * object.
 */
#include "business/accounts/partner_search.h"

#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

namespace bizcore {

PartnerSearch::Kind PartnerSearch::customers()
{
    return {QStringLiteral("CustID"), QStringLiteral("CustName"), QStringLiteral("Spell"),
            QStringLiteral("w_cust_select")};
}

PartnerSearch::Kind PartnerSearch::suppliers()
{
    return {QStringLiteral("SuppID"), QStringLiteral("SuppName"), QStringLiteral("Spell"),
            QStringLiteral("w_supp_select")};
}

PartnerSearch::Kind PartnerSearch::products()
{
    Kind k{QStringLiteral("ProductID"), QStringLiteral("ProductName"), QStringLiteral("Spell"),
           QStringLiteral("w_product_find")};
    k.contains = {QStringLiteral("gg")};
    // The picker's text is cut at the first ^, so "P1^B1,P2^" yields P1.
    k.codeEnd = u'^';
    return k;
}

PartnerSearch::PartnerSearch(const Kind& kind, rt::DataWindow& list, rt::SingleLineEdit& box,
                             rt::SingleLineEdit* codeBox)
    : m_kind(kind), m_list(list), m_box(box), m_codeBox(codeBox)
{
    // The picker name and end mark are copied into the callback, so it depends neither on the
    // caller's kind nor on this object.
    choose = [picker = kind.picker, end = kind.codeEnd](const QString& text) {
        // Cleared first, so that a picker closed without a choice cannot hand back the result of
        // an earlier window.
        rt::message().clear();
        rt::openWithParm(picker, rt::Value(text));
        const rt::Value code = rt::message().stringParm;
        const QString result = code.isNull() ? QString() : code.toString();
        return end.isNull() ? result : result.section(end, 0, 0);
    };
}

void PartnerSearch::setNameBox(rt::SingleLineEdit* nameBox, const QString& table)
{
    m_nameBox = nameBox;
    m_table = table;
}

QString PartnerSearch::filterFor(const Kind& k, const QString& t)
{
    const QString inside = rt::quoteLiteral(u'%' + t + u'%');
    // For customers, typing ab gives CustID Like 'ab%' or CustName Like '%ab%'. The arguments go
    // in with one arg() call, which replaces the places in a single pass; chained calls would take
    // a typed %1 for a placeholder.
    QString f = QStringLiteral("(%1 Like %2) OR (%3 Like %4)").arg(k.code, rt::quoteLiteral(t + u'%'), k.name, inside);
    // Pinyin codes are matched whatever their case: imported partners carry
    // upper-case initials, users type small letters.
    f += QStringLiteral(" OR (lower(%1) Like lower(%2))").arg(k.spell, inside);
    for (const QString& c : k.contains)
        f += QStringLiteral(" OR (%1 Like %2)").arg(c, inside);
    return f;
}

QString PartnerSearch::text() const { return m_box.text().trimmed(); }

QString PartnerSearch::chosenCode() const
{
    // Both sides are trimmed before comparing. Editing the shown name yields an empty code, and
    // restoring the same name makes the remembered code count again.
    return !m_code.isEmpty() && text() == m_name.trimmed() ? m_code : QString();
}

bool PartnerSearch::search()
{
    const QString t = text();
    m_list.setFilter(filterFor(m_kind, t));
    m_list.filter();
    const int found = m_list.rowCount();
    if (found == 1)
        return take(1);
    if (found > 1)
        return pick(t);
    if (found == 0 && m_kind.emptyOnNoMatch) {
        if (!m_kind.noMatchMessage.isEmpty())
            rt::messageBox(gs_msgtitle, m_kind.noMatchMessage, rt::Icon::Information, rt::Buttons::Ok);
        // Emptying comes after the message, so the user still sees the rejected text while reading
        // it.
        clear();
        m_box.selectText(1, 100);
    }
    (m_nameBox ? m_nameBox : &m_box)->setFocus();
    return false;
}

bool PartnerSearch::pick(const QString& t)
{
    const QString code = choose(t);
    if (!code.isEmpty()) {
        // This replaces the text filter, so a code chosen in the picker is found even when it did
        // not match what was typed.
        m_list.setFilter(m_kind.code + QStringLiteral(" = ") + rt::quoteLiteral(code));
        m_list.filter();
        if (m_list.rowCount() >= 1)
            return take(1);
        if (m_nameBox && !m_table.isEmpty()) {
            // Recorded since the list was loaded.
            QList<rt::Value> r;
            // Column and table names are placed into the statement, while the code is bound as a
            // parameter. A failed read, or no row, falls through to the focus step and takes
            // nothing.
            if (rt::sqlca().selectInto(
                    QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ?").arg(m_kind.code, m_kind.name, m_table), {code},
                    r)
                    == 0
                && r.size() == 2)
                return takeValues(r[0].toString(), r[1].isNull() ? QString() : r[1].toString());
        }
    }
    (m_nameBox ? m_nameBox : &m_box)->setFocus();
    return false;
}

void PartnerSearch::clear()
{
    m_code.clear();
    m_name.clear();
    if (m_codeBox)
        m_codeBox->setText(QString());
    m_box.setText(QString());
}

bool PartnerSearch::take(int row)
{
    return takeValues(m_list.getItemString(row, m_kind.code), m_list.getItemString(row, m_kind.name));
}

bool PartnerSearch::takeValues(const QString& code, const QString& name)
{
    m_code = code;
    m_name = name;
    // With a name box the search box holds the code; otherwise it shows the name, which is what
    // chosenCode() compares with.
    if (m_nameBox) {
        m_box.setText(m_code);
        m_nameBox->setText(m_name);
        m_nameBox->setFocus();
        return true;
    }
    if (m_codeBox)
        m_codeBox->setText(m_code);
    m_box.setText(m_name);
    m_box.setFocus();
    return true;
}

} // namespace bizcore
