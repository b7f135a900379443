#include "business/accounts/partner_search.h"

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

PartnerSearch::PartnerSearch(const Kind& kind, rt::DataWindow& list, rt::SingleLineEdit& box,
                             rt::SingleLineEdit* codeBox)
    : m_kind(kind), m_list(list), m_box(box), m_codeBox(codeBox)
{
    choose = [picker = kind.picker](const QString& text) {
        rt::message().clear();
        rt::openWithParm(picker, rt::Value(text));
        const rt::Value code = rt::message().stringParm;
        return code.isNull() ? QString() : code.toString();
    };
}

void PartnerSearch::setNameBox(rt::SingleLineEdit* nameBox, const QString& table)
{
    m_nameBox = nameBox;
    m_table = table;
}

QString PartnerSearch::filterFor(const Kind& k, const QString& t)
{
    // Pinyin codes are stored in either case.
    return QStringLiteral("(%1 Like %4) OR (%2 Like %5) OR (Lower(%3) Like %6)")
        .arg(k.code, k.name, k.spell, rt::quoteLiteral(t + u'%'), rt::quoteLiteral(u'%' + t + u'%'),
             rt::quoteLiteral(u'%' + t.toLower() + u'%'));
}

QString PartnerSearch::text() const { return m_box.text().trimmed(); }

QString PartnerSearch::chosenCode() const
{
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
    if (found > 1) {
        const QString code = choose(t);
        if (!code.isEmpty()) {
            m_list.setFilter(m_kind.code + QStringLiteral(" = ") + rt::quoteLiteral(code));
            m_list.filter();
            if (m_list.rowCount() >= 1)
                return take(1);
            if (m_nameBox && !m_table.isEmpty()) {
                // Recorded since the list was loaded.
                QList<rt::Value> r;
                if (rt::sqlca().selectInto(
                        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ?").arg(m_kind.code, m_kind.name, m_table),
                        {code}, r)
                        == 0
                    && r.size() == 2)
                    return takeValues(r[0].toString(), r[1].isNull() ? QString() : r[1].toString());
            }
        }
    }
    (m_nameBox ? m_nameBox : &m_box)->setFocus();
    return false;
}

bool PartnerSearch::take(int row)
{
    return takeValues(m_list.getItemString(row, m_kind.code), m_list.getItemString(row, m_kind.name));
}

bool PartnerSearch::takeValues(const QString& code, const QString& name)
{
    m_code = code;
    m_name = name;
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
