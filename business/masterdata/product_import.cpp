#include "business/masterdata/product_import.h"

#include "common/pinyin.h"
#include "runtime/core/decimal.h"
#include "runtime/sql/transaction.h"

namespace bizcore {

SheetImport::Config productImportConfig()
{
    SheetImport::Config c;
    c.table = QStringLiteral("T_Product");
    c.codeColumn = QStringLiteral("ProductID");
    c.nameColumn = QStringLiteral("ProductName");
    c.keyPerSheetRow = true;
    c.columns = {
        {QStringLiteral("ProductID"), 1}, {QStringLiteral("ProductName"), 2},   {QStringLiteral("ProductType"), 3},
        {QStringLiteral("TypeCode"), 0},  {QStringLiteral("Spell"), 6},         {QStringLiteral("GG"), 4},
        {QStringLiteral("Ys"), 5},        {QStringLiteral("Unit"), 7},          {QStringLiteral("Zl"), 8},
        {QStringLiteral("InPrice"), 9},   {QStringLiteral("Price"), 10},        {QStringLiteral("Price2"), 11},
        {QStringLiteral("Price3"), 12},   {QStringLiteral("Price4"), 13},       {QStringLiteral("Price5"), 14},
        {QStringLiteral("Bzs"), 16},      {QStringLiteral("Manufacturer"), 15}, {QStringLiteral("Rem"), 17},
        {QStringLiteral("Rem1"), 18},     {QStringLiteral("Rem2"), 19},         {QStringLiteral("Rem3"), 20},
        {QStringLiteral("Rem4"), 21},     {QStringLiteral("Rem5"), 22},         {QStringLiteral("Rem6"), 23}};
    // The categories as the database holds them now, first of a name wins.
    auto categories = std::make_shared<QHash<QString, QString>>();
    rt::RowSet rs;
    if (rt::sqlca().select(QStringLiteral("SELECT Code, Name FROM T_Sys_Dict WHERE DictName = '商品类别' "
                                          "AND Code <> '' ORDER BY IID"),
                           {}, rs)
        == 0) {
        for (int r = 1; r <= rs.rowCount(); ++r) {
            const QString name = rs.value(r, 2).toString();
            if (!categories->contains(name))
                categories->insert(name, rs.value(r, 1).toString());
        }
    }
    c.complete = [categories](SheetImport::Row& row) {
        const QString type = row.value(QStringLiteral("ProductType")).toString().trimmed();
        row.insert(QStringLiteral("TypeCode"), categories->value(type, QStringLiteral("")));
        if (row.value(QStringLiteral("Spell")).toString().isEmpty())
            row.insert(QStringLiteral("Spell"), f_getpy(row.value(QStringLiteral("ProductName"))));
        const rt::Value bzs = row.value(QStringLiteral("Bzs"));
        row.insert(QStringLiteral("Bzs"),
                   bzs.isNull() ? rt::Value() : rt::Value(qint64(bzs.toDecimal().round(0).toInt64())));
    };
    for (SheetImport::Column& col : c.columns)
        col.number =
            QStringList{"Zl", "InPrice", "Price", "Price2", "Price3", "Price4", "Price5", "Bzs"}.contains(col.table);
    return c;
}

SheetImport::Result importProducts(const QString& path) { return SheetImport(productImportConfig()).run(path); }

} // namespace bizcore
