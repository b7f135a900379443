#include "runtime/sql/schema_additions.h"

#include <QList>

namespace rt {

namespace {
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

} // namespace rt
