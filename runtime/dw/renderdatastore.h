#pragma once

#include "runtime/dw/rendersource.h"

namespace rt {

class DataStore;

// The shown rows of a data store as the renderer's source: what the data
// window control, its preview, every print path and the console draw from,
// so that screen and paper show the same texts. The store must have a
// layout and outlive the source.
class DataStoreRenderSource : public RenderSource {
public:
    explicit DataStoreRenderSource(const DataStore& store) : m_store(store) {}

    const Layout& layout() const override;
    int rowCount() const override;
    Value item(int row, int column) const override;
    bool foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const override;
    int currentRow() const override;
    QString describe(const QString& path) const override;
    // A drop-down data window column shows the display column of the child
    // row whose data column holds the item (the child is the store's, made
    // and retrieved on first use); a code table shows its display value.
    QString itemText(int row, int column, const QString& format) const override;

private:
    const DataStore& m_store;
};

} // namespace rt
