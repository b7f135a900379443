/*
 * Registers a read-ahead for each non-null list that has a select, then ties them all to the next
 * commit.
 */
#include "runtime/dw/reread_after.h"

#include "runtime/dw/datastore.h"

namespace rt {

RereadAfterCommit::RereadAfterCommit(std::initializer_list<DataStore*> lists, Transaction& t) : m_ahead(t)
{
    for (DataStore* list : lists)
        if (list && !list->getSQLSelect().isEmpty())
            list->readAhead(m_ahead);
    m_ahead.sendWithNextCommit();
}

} // namespace rt
