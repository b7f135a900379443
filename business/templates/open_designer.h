#pragma once

#include <QString>

namespace bizcore {

// The designer opened for a template by its name. A name that has no row
// yet gets one of this kind as the designer first opens it, so a caller
// that knows what it prints names the kind.
struct DesignRequest {
    QString name;
    QString kind;
};
void openDesigner(const QString& name, const QString& kind);

} // namespace bizcore
