#pragma once

#include "business/reports/report_window.h"

namespace bizcore {

// The receivables and payables: the partners whose stored balance is not 0
// (the totals every save and void rebuilds) and whose name begins with the
// name box's text, trimmed. No period and no product: the name box alone,
// whose search (customers or suppliers, the pinyin code as stored) fills in
// the name without refreshing. The frame's texts stay as created.
class BalanceReport : public ReportWindow {
    Q_OBJECT
public:
    enum class Side { Customers, Suppliers };
    explicit BalanceReport(Side side);

    QList<rt::Value> arguments() const override;
    void ue_refresh() override;

protected:
    void reportReads(rt::ReadAhead& ahead) override;

private:
    static ReportSpec specOf(Side side);
};

} // namespace bizcore
