/*
 * Creates, on first use, the single object that emits the save signals.
 */
#include "business/documents/document_saved.h"

namespace bizcore {

DocumentSaved& DocumentSaved::instance()
{
    static DocumentSaved notices;
    return notices;
}

} // namespace bizcore
