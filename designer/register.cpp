#include "designer/window/m_dwdyn_pop.h"
#include "designer/window/m_dwdyntax.h"
#include "designer/window/w_del_group.h"
#include "designer/window/w_dwdyn_properties.h"
#include "designer/window/w_edit.h"
#include "designer/window/w_expression.h"

#include "runtime/app/classregistry.h"

TARVO_REGISTER(r)
{
    // A window per template: w_edit brings forward the one of its own name.
    r.window<w_edit>(QStringLiteral("w_edit"), rt::OpenMode::NewInstance);
    // The designer's dialogs: one on top of another (the builder over the
    // property window), each a new one.
    r.window<w_dwdyn_properties>(QStringLiteral("w_dwdyn_properties"), rt::OpenMode::NewInstance);
    r.window<w_expression>(QStringLiteral("w_expression"), rt::OpenMode::NewInstance);
    r.window<w_del_group>(QStringLiteral("w_del_group"), rt::OpenMode::NewInstance);
    r.menu<m_dwdyntax>(QStringLiteral("m_dwdyntax"));
    r.menu<m_dwdyn_pop>(QStringLiteral("m_dwdyn_pop"));
}
