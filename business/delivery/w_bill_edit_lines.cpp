// The lines of the delivery-note editor: the base's line entry, the find
// picture, scanned codes and cell changes.

#include "business/delivery/w_bill_edit.h"

#include "common/options.h"
#include "runtime/app/events.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

void w_bill_edit::wireLines()
{
    wireLineEntry();
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString& dwo) {
        // The find picture searches every product for that line.
        if (row < 1 || dwo.compare(QStringLiteral("c_find"), Qt::CaseInsensitive) != 0)
            return 0;
        dw_det->setColumn(QStringLiteral("productid"));
        dw_det->setRow(row);
        ii_isfind = 1;
        lineKeyEnter(true);
        ii_isfind = 0;
        return 0;
    });
}

QString w_bill_edit::lineStore() const { return ddlb_ck->text(); }

QString w_bill_edit::linePartner() const { return sle_cust->text(); }

int w_bill_edit::lineItemChanged(int row, const QString& dwo)
{
    if (row < 1)
        return 0;
    dw_det->acceptText();
    if (dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0 && is_isscan == QStringLiteral("是")) {
        scanned(row);
        return 0;
    }
    fu_calc();
    dw_det->acceptText();
    return 0;
}

void w_bill_edit::scanned(int row)
{
    const QString code = dw_det->getItemString(row, QStringLiteral("productid"));
    dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), code));
    dw_product->filter();
    if (dw_product->rowCount() < 1)
        return;
    auto p = [&](const char* c) { return dw_product->getItem(1, QString::fromLatin1(c)); };
    const QString pid = p("productid").toString();
    // A second scan of a product raises the quantity of its line.
    const int found = scanMergeRow(row, pid);
    if (found > 0) {
        const Value amount = dw_det->getItem(found, QStringLiteral("amount"));
        if (!amount.isNull())
            dw_det->setItem(found, QStringLiteral("amount"), amount.toDecimal() + Decimal(1));
        dw_det->postSetItem(row, QStringLiteral("productid"), QString());
        dw_det->setRow(found);
        fu_calc();
        dw_det->setRow(row);
        fu_calc();
        return;
    }
    const LinePrice lp = linePrice(sle_cust->text().trimmed(), pid, QString(), p("price"), 1, false);
    dw_det->setItem(row, QStringLiteral("productname"), p("productname"));
    dw_det->setItem(row, QStringLiteral("producttype"), p("producttype"));
    dw_det->setItem(row, QStringLiteral("gg"), p("gg"));
    dw_det->setItem(row, QStringLiteral("ys"), p("ys"));
    dw_det->setItem(row, QStringLiteral("unit"), p("unit"));
    dw_det->setItem(row, QStringLiteral("amount"), Decimal(1));
    dw_det->setItem(row, QStringLiteral("bzs"), p("bzs"));
    dw_det->setItem(row, QStringLiteral("zl"), p("zl"));
    dw_det->setItem(row, QStringLiteral("zzl"), p("zl"));
    dw_det->setItem(row, QStringLiteral("inprice"), p("inprice"));
    dw_det->setItem(row, QStringLiteral("price"), lp.price);
    dw_det->setItem(row, QStringLiteral("zk"), lp.discount);
    copyAttributes(row, 1, true);
    fu_calc();
    const int added = dw_det->insertRow(0);
    dw_det->setRow(added);
    dw_det->setColumn(QStringLiteral("productid"));
    fu_calc();
}
