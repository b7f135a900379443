#pragma once

#include "runtime/core/value.h"

#include <QString>

namespace rt {

// Display formats: string(value, picture) of the runtime. Number pictures
// ("#,##0.00", up to four ';' sections positive;negative;zero;null, '%',
// literal text), date and time pictures ("yyyy-mm-dd hh:mm:ss", "YYYY年M月D日"),
// "[general]", "[shortdate]", "[time]". A null value gives the null section
// when the picture has one, else null is the caller's to decide: this
// returns "" for it. Never throws; a picture that fits nothing gives the
// general text of the value.
QString format(const Value& value, const QString& picture);

} // namespace rt
