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

} // namespace rt
