// The lines of the delivery-note editor: Enter in the grid, the product
// search and picker, filling a line from the product, its stock batch and
// the customer's price, scanned codes, and cell changes.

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
    dw_det->on(QStringLiteral("ue_keyenter"), [this]() { return dw_det_keyenter(); });
    dw_det->on(QStringLiteral("itemchanged"),
               [this](int row, const QString& dwo, const QString&) { return dw_det_itemchanged(row, dwo); });
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString& dwo) {
        // The find picture searches every product for that line.
        if (row < 1 || dwo.compare(QStringLiteral("c_find"), Qt::CaseInsensitive) != 0)
            return 0;
        dw_det->setColumn(QStringLiteral("productid"));
        dw_det->setRow(row);
        ii_isfind = 1;
        dw_det_keyenter();
        ii_isfind = 0;
        return 0;
    });
    dw_det->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString& dwo) {
        if (row > 0 && dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0)
            dw_det_keyenter();
        return 0;
    });
    // Entering a cell selects its value, so that typing replaces it. A value
    // the cell refuses is reported by the grid's own message.
    dw_det->on(QStringLiteral("itemfocuschanged"), [this](int, const QString&) {
        // After the grid has loaded the cell into its editor.
        rt::postCall(dw_det, className(), QStringLiteral("itemfocuschanged"), [this] { dw_det->selectText(1, 100); });
        return 0;
    });
}

int w_bill_edit::dw_det_keyenter()
{
    const QString column = dw_det->getColumnName().toLower();
    const int baseRow = dw_det->getRow();
    const QString custId = sle_cust->text().trimmed();
    dw_det->acceptText();

    if (column == QStringLiteral("productid")) {
        if (is_isscan == QStringLiteral("是"))
            return 0;
        const QString text =
            ii_isfind == 1 ? QString() : dw_det->getItemString(baseRow, QStringLiteral("productid")).trimmed();
        dw_product->setFilter(text.isEmpty() ? QString() : productSearchFilter(text));
        dw_product->filter();
        const int hits = dw_product->rowCount();
        if (hits < 1) {
            clearLine(baseRow, false);
            dw_det->advance();
            return 0;
        }
        const QString store = ddlb_ck->text();
        if (hits == 1) {
            const QString pid = dw_product->getItemString(1, QStringLiteral("productid"));
            dw_kc->setTransObject(rt::sqlca());
            dw_kc->retrieve(store, QString(), pid);
            if (dw_kc->rowCount() <= 1) {
                const QString batch =
                    dw_kc->rowCount() == 1 ? dw_kc->getItemString(1, QStringLiteral("ph")).trimmed() : QString();
                fillLines({{pid, batch}}, baseRow, custId, store);
                return 1;
            }
        }
        const Value answer = openPicker(QStringLiteral("w_product_find"), store + u',' + text);
        // A picker that is missing or closed without a choice changes nothing
        // but the line it was opened for.
        if (answer.isNull())
            return 1;
        if (answer.toString().isEmpty()) {
            clearLine(baseRow, true);
            dw_det->setFocus();
            return 0;
        }
        fillLines(parsePicked(answer.toString()), baseRow, custId, store);
        return 1;
    }
    if (column == QStringLiteral("rem") && baseRow > 0) {
        if (baseRow == dw_det->rowCount()) {
            const QString code = dw_det->getItemString(baseRow, QStringLiteral("productid"));
            const int added = dw_det->insertRow(0);
            if (option(spec().repeatCodeOption, QStringLiteral("是")))
                dw_det->setItem(added, QStringLiteral("productid"), code);
        }
    }
    dw_det->advance();
    dw_det->setFocus();
    return 1;
}

void w_bill_edit::clearLine(int row, bool pickerClosed)
{
    if (row < 1)
        return;
    const Value none;
    const Value empty{QString()};
    const Value zero{Decimal(0)};
    if (pickerClosed)
        dw_det->postSetItem(row, QStringLiteral("productid"), empty);
    for (const char* c : {"productname", "gg", "ys", "unit"})
        dw_det->setItem(row, QString::fromLatin1(c), empty);
    if (pickerClosed) {
        dw_det->setItem(row, QStringLiteral("producttype"), empty);
        dw_det->setItem(row, QStringLiteral("ph"), empty);
    }
    for (const char* c : {"amount", "inprice", "price", "billmoney", "zl", "zzl"})
        dw_det->setItem(row, QString::fromLatin1(c), zero);
    dw_det->setItem(row, QStringLiteral("bz"), empty);
    dw_det->setItem(row, QStringLiteral("cd"), empty);
    dw_det->setItem(row, QStringLiteral("scrq"), none);
    dw_det->setItem(row, QStringLiteral("bzq"), empty);
    dw_det->setItem(row, QStringLiteral("dqsj"), none);
}

void w_bill_edit::fillLines(const QList<bizcore::PickedProduct>& items, int baseRow, const QString& custId,
                            const QString& store)
{
    for (int i = 0; i < items.size(); ++i) {
        const bizcore::PickedProduct& item = items.at(i);
        dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), item.productId));
        dw_product->filter();
        if (dw_product->rowCount() < 1) {
            fu_calc();
            continue;
        }
        int row = baseRow + i;
        if (dw_det->rowCount() < row)
            row = dw_det->insertRow(0);
        auto p = [&](const char* c) { return dw_product->getItem(1, QString::fromLatin1(c)); };
        Value inPrice = p("inprice"), price = p("price");
        Value cd, scrq, bzq, dqsj;
        dw_kc->setTransObject(rt::sqlca());
        dw_kc->retrieve(store, QString(), item.productId);
        const int k = dw_kc->find(equalsFilter(QStringLiteral("PID"), item.productId) + QStringLiteral(" AND ")
                                      + equalsFilter(QStringLiteral("Ph"), item.batch),
                                  1, dw_kc->rowCount());
        if (k > 0) {
            inPrice = dw_kc->getItem(k, QStringLiteral("inprice"));
            price = dw_kc->getItem(k, QStringLiteral("price"));
            const Value c = dw_kc->getItem(k, QStringLiteral("cd"));
            cd = c.isNull() ? c : Value(c.toString().trimmed());
            scrq = dw_kc->getItem(k, QStringLiteral("scrq"));
            bzq = dw_kc->getItem(k, QStringLiteral("bzq"));
            dqsj = dw_kc->getItem(k, QStringLiteral("dqsj"));
        }
        const LinePrice lp = linePrice(custId, item.productId, item.batch, price, 1, true);
        const Value bzs = p("bzs");
        dw_det->postSetItem(row, QStringLiteral("productid"), p("productid"));
        dw_det->setItem(row, QStringLiteral("productname"), p("productname"));
        dw_det->setItem(row, QStringLiteral("producttype"), p("producttype"));
        dw_det->setItem(row, QStringLiteral("gg"), p("gg"));
        dw_det->setItem(row, QStringLiteral("ys"), p("ys"));
        dw_det->setItem(row, QStringLiteral("unit"), p("unit"));
        dw_det->setItem(row, QStringLiteral("ph"), item.batch);
        dw_det->setItem(row, QStringLiteral("amount"), Decimal(0));
        dw_det->setItem(row, QStringLiteral("bz"), bzs.isNull() ? bzs : Value(QString::number(bzs.toLong())));
        dw_det->setItem(row, QStringLiteral("zl"), p("zl"));
        dw_det->setItem(row, QStringLiteral("zzl"), Decimal(0));
        dw_det->setItem(row, QStringLiteral("inprice"), inPrice);
        dw_det->setItem(row, QStringLiteral("price"), lp.price);
        dw_det->setItem(row, QStringLiteral("zk"), lp.discount);
        dw_det->setItem(row, QStringLiteral("billmoney"), Decimal(0));
        dw_det->setItem(row, QStringLiteral("cd"), cd);
        dw_det->setItem(row, QStringLiteral("scrq"), scrq);
        dw_det->setItem(row, QStringLiteral("bzq"), bzq);
        dw_det->setItem(row, QStringLiteral("dqsj"), dqsj);
        copyAttributes(row, 1, true);
        dw_det->setRow(row);
        fu_set_det_default(item.productId, item.batch);
        fu_calc();
    }
    rt::postCall(this, className(), QStringLiteral("fu_calc"), [this] { fu_calc(); });
    dw_det->advance();
    dw_det->setFocus();
}

int w_bill_edit::dw_det_itemchanged(int row, const QString& dwo)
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
