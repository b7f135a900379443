#include "runtime/sql/schema_additions.h"

#include <QList>

#include <algorithm>

namespace rt {

namespace {
// The widths, in layout units, that hold a line's figures whole in the
// editors' 9 point face (the repair lines' 12 point face).
constexpr int kAmountWidth = 280, kPriceWidth = 280, kMoneyWidth = 360;
constexpr int kRepairAmountWidth = 370, kRepairPriceWidth = 370, kRepairMoneyWidth = 470;

QList<SchemaAddition>& list()
{
    static QList<SchemaAddition> additions;
    return additions;
}
} // namespace

void registerSchemaAddition(const SchemaAddition& addition)
{
    for (const SchemaAddition& a : list())
        if (a.table.compare(addition.table, Qt::CaseInsensitive) == 0)
            return;
    list().append(addition);
}

const QList<SchemaAddition>& schemaAdditions() { return list(); }

namespace {
QList<IndexAddition>& indexList()
{
    static QList<IndexAddition> additions;
    return additions;
}
} // namespace

void registerIndexAddition(const IndexAddition& addition)
{
    for (const IndexAddition& a : indexList())
        if (a.name.compare(addition.name, Qt::CaseInsensitive) == 0)
            return;
    indexList().append(addition);
}

const QList<IndexAddition>& indexAdditions() { return indexList(); }

const QList<ColumnAddition>& columnAdditions()
{
    static const QList<ColumnAddition> columns = [] {
        QList<ColumnAddition> c;
        for (const char* table : {"T_Bill", "T_Bill_Dd", "T_Bill_Bj", "T_BillIn", "T_BillDb", "T_BillSy", "T_BillPd",
                                  "T_Bill_Wx", "T_Bill_Style"})
            c.append({QString::fromLatin1(table), QStringLiteral("EditStamp"), QStringLiteral("INTEGER DEFAULT 0")});
        c.append({QStringLiteral("T_Store"), QStringLiteral("Price2"), QStringLiteral("DECIMAL(18,6)")});
        // A chain's shops by name, as the office's reports offer them.
        c.append({QStringLiteral("T_ShopLogin"), QStringLiteral("ShopName"), QStringLiteral("VARCHAR(50) DEFAULT ''")});
        // The colour and size row a chain's loss line moves.
        c.append({QStringLiteral("T_BillSyDetail"), QStringLiteral("Size"), QStringLiteral("VARCHAR(255)"), true});
        return c;
    }();
    return columns;
}

QString columnAdditionScript()
{
    QStringList out;
    for (const ColumnAddition& a : columnAdditions())
        out << QStringLiteral("ALTER TABLE IF EXISTS public.%1 ADD COLUMN IF NOT EXISTS %2 %3;")
                   .arg(a.table.toLower(), a.column.toLower(), a.definition);
    return out.join(u'\n');
}

const QList<ShippedSetting>& shippedSettingChanges()
{
    // The masks and widths of a line's quantity, price and amount: the
    // masks took four whole places, and a fifth digit typed was dropped;
    // the widths held 9,999.99. Now a price 99,999.99, a quantity
    // 99,999.99, a line 9,999,999.99 and a document's total 99,999,999.99.
    // The order lines count their widths in tens.
    static const QList<ShippedSetting> changes = [] {
        QList<ShippedSetting> c;
        struct Part {
            const char* flag;
            int scale;                // ColLen per layout unit
            int amount, price, money; // the widths as now seeded, in layout units
        };
        for (const Part& p : {Part{"2", 1, kAmountWidth, kPriceWidth, kMoneyWidth},
                              Part{"4", 1, kAmountWidth, kPriceWidth, kMoneyWidth},
                              Part{"6", 10, kAmountWidth, kPriceWidth, kMoneyWidth},
                              Part{"14", 1, kRepairAmountWidth, kRepairPriceWidth, kRepairMoneyWidth}}) {
            const QString flag = QString::fromLatin1(p.flag);
            c.append({flag, QStringLiteral("Amount"), QStringLiteral("ShowFormat"), Value(QStringLiteral("#,##0.##")),
                      Value(QStringLiteral("##,##0.##"))});
            c.append({flag, QStringLiteral("Price"), QStringLiteral("ShowFormat"), Value(QStringLiteral("#,##0.00")),
                      Value(QStringLiteral("##,##0.00"))});
            c.append({flag, QStringLiteral("Amount"), QStringLiteral("ColLen"), Value(250 / p.scale),
                      Value(p.amount / p.scale)});
            c.append({flag, QStringLiteral("Price"), QStringLiteral("ColLen"), Value(250 / p.scale),
                      Value(p.price / p.scale)});
            c.append({flag, QStringLiteral("BillMoney"), QStringLiteral("ColLen"), Value(300 / p.scale),
                      Value(p.money / p.scale)});
        }
        return c;
    }();
    return changes;
}

bool isFormerShippedSetting(const QString& tableFlag, const QString& colName, const QString& column, const Value& value)
{
    if (value.isNull())
        return false;
    return std::any_of(shippedSettingChanges().cbegin(), shippedSettingChanges().cend(), [&](const ShippedSetting& s) {
        // As the update names the row: a name a user changed is no seed's.
        if (s.tableFlag != tableFlag || s.colName != colName || s.column.compare(column, Qt::CaseInsensitive) != 0)
            return false;
        return s.shipped.isNumber() ? value.isNumber() && value.toDecimal() == s.shipped.toDecimal()
                                    : value.toString() == s.shipped.toString();
    });
}

QString shippedSettingScript(bool chainRows)
{
    auto literal = [](const Value& v) {
        if (v.isNumber())
            return v.toDecimal().toShortString();
        return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    QStringList out;
    for (const ShippedSetting& s : shippedSettingChanges())
        out << QStringLiteral("UPDATE T_Bill_Col SET %1 = %2 WHERE TableFlag = %3 AND ColName = %4 AND %1 = %5%6;")
                   .arg(s.column, literal(s.now), literal(Value(s.tableFlag)), literal(Value(s.colName)),
                        literal(s.shipped), chainRows ? QStringLiteral(" AND RegID = ''") : QString());
    return out.join(u'\n');
}

} // namespace rt
