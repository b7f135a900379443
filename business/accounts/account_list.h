#pragma once

#include "business/accounts/account_ledger.h"
#include "business/accounts/partner_search.h"
#include "business/documents/document_list.h"

#include <memory>

namespace rt {
class PictureButton;
class SingleLineEdit;
} // namespace rt

namespace bizcore {

// What the customer and the supplier current accounts share on the
// document-list base: the period of two dates (the working month's first
// day to today at opening), the partner box with its search, the find
// button, the ledger query with the running balance, and the current row
// kept by its number. Headers do not sort; Enter moves on and adds no row.
class AccountList : public DocumentList {
    Q_OBJECT
public:
    struct Controls {
        AccountLedger::Side side;
        PartnerSearch::Kind partners;
        QString partnerLayout; // the hidden list of partners ("dw_cust")
        QString partnerLabel;  // "客户:"
        const char* box;       // object names: "sle_cust"
        const char* codeBox;   // "sle_custid"; nullptr for none
        const char* list;      // "dw_cust"
    };
    AccountList(DocumentListSpec spec, Controls controls);

    void open() override;
    // The ledger of the period and the partner; the row number kept.
    void ue_refresh() override;

    // The query the controls give now.
    AccountLedger::Query query() const;
    const AccountLedger::Totals& totals() const { return m_totals; }

    rt::StaticText* st_gys = nullptr;
    rt::SingleLineEdit* sle_partner = nullptr;
    rt::SingleLineEdit* sle_partnerid = nullptr;
    rt::DataWindow* dw_partner = nullptr;
    std::unique_ptr<PartnerSearch> search;

protected:
    void translateCaptions() override;
    // The partners and the ledger its open reads.
    void listOpeningReads(rt::ReadAhead& ahead) override;

private:
    Controls m_controls;
    AccountLedger::Totals m_totals;
};

} // namespace bizcore
