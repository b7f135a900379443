#pragma once

#include <QString>

namespace rt {
class Window;
}

namespace bizcore {

// The designer opened for a template by its name. A name that has no row
// yet gets one of this kind as the designer first opens it, over the
// built-in layout base (empty: bands without columns), so a caller that
// knows what it prints names the kind and the layout it prints with.
struct DesignRequest {
    QString name;
    QString kind;
    QString base;
};
void openDesigner(const QString& name, const QString& kind, const QString& base = QString(),
                  rt::Window* parent = nullptr);

} // namespace bizcore
