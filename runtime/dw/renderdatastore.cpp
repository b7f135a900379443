/*
 * Forwards the renderer's questions to a data store and keeps nothing itself, so each answer comes
 * from the store as it stands at the call. Only itemText() does work of its own: it looks an item
 * up in a child store before it falls back to the code table.
 */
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

bool DataStoreRenderSource::foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const
{
    return m_store.foldColumn(kind, column, first, last, out);
}

int DataStoreRenderSource::currentRow() const { return m_store.getRow(); }

QString DataStoreRenderSource::describe(const QString& path) const { return m_store.describe(path); }

QString DataStoreRenderSource::itemText(int row, int column, const QString& format) const
{
    const LayoutObject* o = layout().columnObject(column);
    if (o && o->attrs.contains(u"dddw.name")) {
        if (const DataStore* child = m_store.getChild(layout().columnName(column))) {
            const QString display = o->attrs.text(u"dddw.displaycolumn");
            QString dataColumn = o->attrs.text(u"dddw.datacolumn");
            // Without a data column the display column is searched too, so a match gives back the
            // item's own text.
            if (dataColumn.isEmpty())
                dataColumn = display;
            const Value v = item(row, column);
            // The match is by text and the first row wins; a null item matches a child row whose
            // data text is empty.
            const QString data = v.isNull() ? QString() : v.toString();
            for (int r = 1; r <= child->rowCount(); ++r) {
                if (child->getItemString(r, dataColumn) == data)
                    return child->getItemString(r, display);
            }
        }
    }
    return codeTableText(row, column, o, format);
}

} // namespace rt
