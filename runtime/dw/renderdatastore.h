#pragma once

#include "runtime/dw/rendersource.h"

namespace rt {

class DataStore;

// The shown rows of a data store as the renderer's source. The store must
// have a layout and outlive the source.
class DataStoreRenderSource : public RenderSource {
public:
    explicit DataStoreRenderSource(const DataStore& store) : m_store(store) {}

    const Layout& layout() const override;
    int rowCount() const override;
    Value item(int row, int column) const override;
    int currentRow() const override;
    QString describe(const QString& path) const override;

private:
    const DataStore& m_store;
};

} // namespace rt
