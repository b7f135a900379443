#include "business/accounts/account_list.h"

#include "client/f_lang.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

namespace bizcore {

AccountList::AccountList(DocumentListSpec spec, Controls controls)
    : DocumentList(std::move(spec)), m_controls(std::move(controls))
{
    QWidget* c = client();
    const QString face = QStringLiteral("宋体");
    rt::setControlFont(st_1, face, -12, 400);
    rt::setGeometryUnits(st_1, 23, 240, 398, 76);
    rt::setGeometryUnits(dp_start, 398, 224, 567, 100);
    rt::setGeometryUnits(dp_end, 1070, 224, 567, 100);
    rt::setControlFont(st_2, face, -12, 400);
    rt::setGeometryUnits(st_2, 974, 240, 82, 76);
    st_gys = new rt::StaticText(m_controls.partnerLabel, c);
    st_gys->setObjectName(QStringLiteral("st_gys"));
    st_gys->setAlignmentKind(rt::StaticText::Alignment::Right);
    rt::setControlFont(st_gys, face, -12, 400);
    rt::setGeometryUnits(st_gys, 1673, 240, 311, 76);
    sle_partner = new rt::SingleLineEdit(c);
    sle_partner->setObjectName(QString::fromLatin1(m_controls.box));
    rt::setControlFont(sle_partner, face, -12, 400);
    rt::setGeometryUnits(sle_partner, 1938, 224, 955, 100);
    sle_partner->setSelectOnFocus(true);
    sle_partner->onKey = [this](int key, int) {
        if (key == 13)
            search->search();
    };
    if (m_controls.codeBox) {
        sle_partnerid = new rt::SingleLineEdit(c);
        sle_partnerid->setObjectName(QString::fromLatin1(m_controls.codeBox));
        rt::setGeometryUnits(sle_partnerid, 3214, 228, 517, 96);
        sle_partnerid->hide();
    }
    rt::setGeometryUnits(pb_find, 2903, 228, 110, 96);
    dw_partner = new rt::DataWindow(c);
    dw_partner->setObjectName(QString::fromLatin1(m_controls.list));
    dw_partner->setDataObject(m_controls.partnerLayout);
    dw_partner->setFocusPolicy(Qt::NoFocus);
    rt::setGeometryUnits(dw_partner, 709, 1164, 686, 400);
    dw_partner->hide();
    search = std::make_unique<PartnerSearch>(m_controls.partners, *dw_partner, *sle_partner, sle_partnerid);

    rt::setGeometryUnits(dw_bill, 0, 348, 4622, 1808);
    dw_bill->setEnterAction(rt::DataWindow::EnterAction::NextColumn);
    setTabOrder(dp_start, dp_end);
    setTabOrder(dp_end, sle_partner);
    setTabOrder(sle_partner, pb_find);
    setTabOrder(pb_find, dw_bill);
}

void AccountList::open()
{
    dw_partner->setTransObject(rt::sqlca());
    dw_partner->retrieve();
    DocumentList::open();
}

void AccountList::translateCaptions()
{
    st_1->setText(f_lang(st_1->text()));
    st_gys->setText(f_lang(st_gys->text()));
}

AccountLedger::Query AccountList::query() const
{
    return {QDateTime(dp_start->value().toDateTime().date(), QTime(0, 0)),
            QDateTime(dp_end->value().toDateTime().date(), QTime(23, 59, 59)), search->chosenCode(), search->text()};
}

void AccountList::ue_refresh()
{
    const int kept = dw_bill->getRow();
    dw_bill->setRedraw(false);
    AccountLedger::retrieve(dw_bill->dataStore(), m_controls.side, query(), &m_totals);
    if (kept >= 1 && kept <= dw_bill->rowCount())
        frame::highlightOnly(*dw_bill, kept);
    else
        frame::highlightOnly(*dw_bill, currentRow());
    dw_bill->acceptText();
    dw_bill->setRedraw(true);
}

} // namespace bizcore
