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

} // namespace rt
