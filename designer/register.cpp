#include "designer/window/m_dwdyn_pop.h"
#include "designer/window/m_dwdyntax.h"
#include "designer/window/w_edit.h"

#include "runtime/app/classregistry.h"

TARVO_REGISTER(r)
{
    // A window per template: w_edit brings forward the one of its own name.
    r.window<w_edit>(QStringLiteral("w_edit"), rt::OpenMode::NewInstance);
    r.menu<m_dwdyntax>(QStringLiteral("m_dwdyntax"));
    r.menu<m_dwdyn_pop>(QStringLiteral("m_dwdyn_pop"));
}
