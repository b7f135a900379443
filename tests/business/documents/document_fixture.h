#pragma once

// A document handed to the store by the store tests: new when iid is 0,
// else the stored one of that key and number, dated by the test clock.

#include "business/documents/document_store.h"
#include "runtime/core/clock.h"

namespace storetest {

inline bizcore::StoredDocument document(rt::DataStore& ls, qint64 iid = 0, const QString& billNo = {})
{
    bizcore::StoredDocument d;
    d.isNew = iid == 0;
    d.iid = iid;
    d.billNo = billNo;
    d.date = rt::now().date();
    d.now = rt::now();
    d.lines = &ls;
    return d;
}

} // namespace storetest
