#include "runtime/dw/renderdatastore.h"

#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"

namespace rt {

const Layout& DataStoreRenderSource::layout() const
{
    const Layout* l = m_store.layout();
    if (!l)
        throw RuntimeError(QStringLiteral("the data store has no layout to print"));
    return *l;
}

int DataStoreRenderSource::rowCount() const { return m_store.rowCount(); }

Value DataStoreRenderSource::item(int row, int column) const { return m_store.getItem(row, column); }

int DataStoreRenderSource::currentRow() const { return m_store.getRow(); }

QString DataStoreRenderSource::describe(const QString& path) const { return m_store.describe(path); }

} // namespace rt
