#pragma once

// A waybill's writes outside its window: its delete from the list, part of
// the list's unit (the list settles it, and tells its outcome).

#include <QString>

namespace bizcore::waybill {

// The waybill of key iid deleted with the commit of the unit it runs in;
// its guard refuses one no longer stored (DocumentStore::removedText()).
// False with *message where it failed at once (a file runs it then).
bool deleteWaybill(qint64 iid, QString* message);

} // namespace bizcore::waybill
