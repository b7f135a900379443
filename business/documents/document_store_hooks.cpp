// What several kinds' hooks share: the product a line adds, the customer
// a head adds, and the log's record of a modified document.

#include "business/documents/document_store.h"

#include "common/pinyin.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

using rt::Value;

namespace bizcore {

// Fills only the descriptive columns: SaveSteps::writeLines sets IID, ProductID and the shop's
// columns before it calls the newProduct hook, and inserts the row after it.
void writeLineProduct(SaveContext& c, int row, rt::RowWriter& product)
{
    const Value name = c.lines.getItem(row, QStringLiteral("ProductName"));
    const Value gg = c.lines.getItem(row, QStringLiteral("GG"));
    // A null GG is stored as an empty string, while a null Unit, Zl or Price is handed on as null.
    product.set("ProductName", name)
        .set("Spell", f_getpy(name))
        .set("GG", gg.isNull() ? Value(QString()) : gg)
        .set("Unit", c.lines.getItem(row, QStringLiteral("Unit")))
        .set("Zl", c.lines.getItem(row, QStringLiteral("Zl")))
        .set("ProductType", QString())
        .set("InPrice", 0)
        .set("Price", c.lines.getItem(row, QStringLiteral("Price")));
}

// The same split holds for a partner: SaveSteps::writePartner sets the key and code before the
// newPartner hook and inserts afterwards.
void writeHeadCustomer(SaveContext& c, rt::RowWriter& customer)
{
    const Value name = c.head.value(QStringLiteral("CustName"));
    customer.set("CustName", name).set("Spell", f_getpy(name)).set("Address", c.head.value(QStringLiteral("Address")));
    customer.set("Tel", c.head.value(QStringLiteral("Tel"))).set("LinkMan", c.head.value(QStringLiteral("LinkMan")));
    customer.set("AccMoney", 0);
}

// A negative most means no limit. With before "A", most 8 and a first line P1 without an amount,
// the record grows to 9 characters, the second line is skipped, and "A修改后|P1-" is returned.
QString changeRecord(const QString& before, const rt::DataStore& lines, int count, int most)
{
    QString record = before + QStringLiteral("修改后");
    // The columns found once; no line past the length kept is written out.
    const int amountColumn = lines.columnNumber(QStringLiteral("amount"));
    const int codeColumn = lines.columnNumber(QStringLiteral("productid"));
    // Rows count from 1. The length is tested before a line is added, so the last one may
    // overshoot.
    for (int r = 1; r <= count && (most < 0 || record.size() < most); ++r) {
        const Value amount =
            amountColumn > 0 ? lines.getItem(r, amountColumn) : lines.getItem(r, QStringLiteral("amount"));
        record += u'|';
        record +=
            codeColumn > 0 ? lines.getItemString(r, codeColumn) : lines.getItemString(r, QStringLiteral("productid"));
        record += QStringLiteral("--");
        // A null amount leaves nothing after the dashes, which keeps it distinct from a zero.
        if (!amount.isNull())
            record += amount.toDecimal().toShortString();
    }
    return most < 0 ? record : record.left(most);
}

} // namespace bizcore
