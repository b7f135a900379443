/*
 * Reworks one grid row in place: its quantity and prices go through the document editor's
 * arithmetic, and the resulting amounts return to the row.
 */
#include "pos/repair/repair_lines.h"

#include "business/documents/document_editor.h"
#include "runtime/ui/datawindow.h"

namespace pos {

bool computeRepairLine(rt::DataWindow& lines, bool costHidden)
{
    const int row = lines.getRow();
    if (row < 1)
        return false;
    // This has to come first: the cost is read from the grid again below.
    if (costHidden)
        lines.setItem(row, QStringLiteral("inprice"), rt::Value());
    auto v = [&](const char* c) { return lines.getItem(row, QString::fromLatin1(c)); };
    const bizcore::DocumentEditor::LineAmounts a =
        bizcore::DocumentEditor::lineAmounts(v("amount"), v("inprice"), v("price"), {}, {}, {});
    lines.setItem(row, QStringLiteral("inmoney"), a.inMoney);
    lines.setItem(row, QStringLiteral("billmoney"), a.billMoney);
    lines.setItem(row, QStringLiteral("lr"), a.lr);
    return true;
}

} // namespace pos
