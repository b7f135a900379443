/*
 * Shows the running ledger of customers or suppliers, as the given Controls choose, for a period
 * and a partner. The constructor lays out the controls and builds the search; query() joins the
 * two dates with the search's code and text, and both the read-ahead and ue_refresh use it. The
 * refresh fills dw_bill, leaves the sums in m_totals and restores the current row.
 */
#include "business/accounts/account_list.h"

#include "client/f_lang.h"
#include "frame/list_menu.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

#include <vector>

namespace bizcore {

AccountList::AccountList(DocumentListSpec spec, Controls controls)
    : DocumentList(std::move(spec)), m_controls(std::move(controls))
{
    frame::hideToolbarStrip(*this);
    using namespace rt::ctl;
    // Named locals keep the bytes alive while the rows are in use, as constData only points into
    // them.
    const QByteArray label = m_controls.partnerLabel.toUtf8();
    const QByteArray layout = m_controls.partnerLayout.toUtf8();
    // The base's date range row, moved to the ledger's places; the partner
    // box, its hidden code and list of the ledger's own.
    std::vector<rt::ControlRow> rows{
        {Text, "st_1", "", 23, 240, 398, 76, 0, Inherited, 12},
        {Date, "dp_start", "", 398, 224, 567, 100, 10, Inherited | KeepFont},
        {Date, "dp_end", "", 1070, 224, 567, 100, 20, Inherited | KeepFont},
        {Text, "st_2", "", 974, 240, 82, 76, 0, Inherited, 12},
        // The label ends short of the box it names, its text whole.
        {Text, "st_gys", label.constData(), 1641, 240, 294, 76, 0, AlignRight, 12},
        {Edit, m_controls.box, "", 1938, 224, 955, 100, 30, SelectOnFocus, 12},
    };
    if (m_controls.codeBox)
        rows.push_back({Edit, m_controls.codeBox, "", 3214, 228, 517, 96, 0, Hidden | KeepFont});
    rows.push_back({PictureButton, "pb_find", "", 2903, 228, 110, 96, 40, Inherited});
    rows.push_back({Grid, m_controls.list, layout.constData(), 709, 1164, 686, 400, 0, Hidden | NoFocus});
    rows.push_back({Grid, "dw_bill", "", 0, 348, 4622, 1808, 50, Inherited});
    const rt::ControlSet set(this, client(), rows);
    set.bind("st_gys", st_gys).bind(m_controls.box, sle_partner).bind(m_controls.list, dw_partner);
    if (m_controls.codeBox)
        set.bind(m_controls.codeBox, sle_partnerid);
    dw_bill->setEnterAction(rt::DataWindow::EnterAction::NextColumn);
    sle_partner->onKey = [this](int key, int) {
        if (key == 13)
            search->search();
    };
    // Built after the binds, since it takes the bound list and box by reference; sle_partnerid is
    // still null here when there is no codeBox. query() needs the search, so no refresh may come
    // earlier.
    search = std::make_unique<PartnerSearch>(m_controls.partners, *dw_partner, *sle_partner, sle_partnerid);
}

void AccountList::open()
{
    dw_partner->setTransObject(rt::sqlca());
    dw_partner->retrieve();
    DocumentList::open();
}

void AccountList::listOpeningReads(rt::ReadAhead& ahead)
{
    dw_partner->setTransObject(rt::sqlca());
    dw_partner->dataStore().readAhead(ahead);
    AccountLedger::retrieveAhead(dw_bill->dataStore(), m_controls.side, query(), ahead);
}

void AccountList::translateCaptions()
{
    st_1->setText(f_lang(st_1->text()));
    st_gys->setText(f_lang(st_gys->text()));
}

AccountLedger::Query AccountList::query() const
{
    // The pickers' times are dropped for whole days: 3 May to 3 May runs from 00:00:00 to
    // 23:59:59.
    return {QDateTime(dp_start->value().toDateTime().date(), QTime(0, 0)),
            QDateTime(dp_end->value().toDateTime().date(), QTime(23, 59, 59)), search->chosenCode(), search->text()};
}

void AccountList::ue_refresh()
{
    // Read before the retrieve replaces the rows. With row 8 current and only 5 rows coming back,
    // 8 is out of range and currentRow() decides instead.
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
