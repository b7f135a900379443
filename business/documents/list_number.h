#pragma once

#include <QString>

namespace bizcore {

// The numbering function the document lists carry (fu_getno): the next
// delivery-note number of today by options 6 to 9, the number and the shown
// number with prefix and suffix. A number that cannot be read leaves both
// texts as they were. Always 1.
int listGetNo(QString& billNo, QString& showNo);

} // namespace bizcore
