#pragma once

#include "runtime/dw/renderer.h"

#include <QFont>
#include <optional>

namespace rt {

// What a renderer keeps between pages: the pages, pictures by resolved
// path, and the sources of nested reports.
struct Renderer::Cache {
    std::optional<Pagination> pagination;
    QHash<QString, std::shared_ptr<RenderSource>> nested; // "name/row"
    QHash<QString, QImage> pictures;                      // a failed load is a null image
    // Fonts by what sets them: a font used again keeps the engines Qt found
    // for it, where a new one looks them up again on each paint.
    QHash<QString, QFont> fonts;
    bool autosizeReports = false;
    QList<qreal> sheetEdges; // empty: not counted yet
};

} // namespace rt
