#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace rt {

// The sizes that input from users and files may ask the runtime for: texts
// built by built-ins and operators, files read whole, counts read from a
// file that size an allocation. Each lies far above any real document of
// the suite and far below what the machine holds, so that an expression, a
// layout or a file cannot take the process down by asking for gigabytes.
// Past a limit the operation fails with a text that names the limit (most
// through limitExceeded()); nothing is half-changed.

// UTF-16 code units of one text value (32 MB): a built-in or an operator
// that would make a longer text gives null and this limit as the reason.
inline constexpr int64_t MaxTextLength = 16 * 1024 * 1024;

// Bytes of a text, profile, registry, import or help file read whole.
// Four bytes per character covers every encoding read (GB18030, UTF-8,
// UTF-16); what it decodes to still has to fit MaxTextLength.
inline constexpr int64_t MaxFileBytes = 4 * MaxTextLength;

// Cells (rows times columns) one import may add to a data window.
inline constexpr int64_t MaxImportCells = 16 * 1024 * 1024;

// Columns and objects (controls) of one layout: a layout names each object
// once, and every row of a data window holds every column.
inline constexpr int MaxLayoutColumns = 4096;
inline constexpr int MaxLayoutObjects = 8192;

// Pixels of a page drawn into an image (A4 at 600 dpi is 35 million): the
// page size comes from the layout's paper and the zoom.
inline constexpr int64_t MaxImagePixels = 64 * 1024 * 1024;

// The text that says which limit `what` would pass ("space()", "the
// file …"); `limit` and `unit` name it.
inline QString limitExceeded(QStringView what, int64_t limit, QStringView unit)
{
    return QStringLiteral("%1 would pass the limit of %2 %3").arg(what).arg(limit).arg(unit);
}

inline QString textTooLong(QStringView what)
{
    return limitExceeded(what, MaxTextLength, u"characters (the maximum text length)");
}

inline QString fileTooLarge(QStringView path)
{
    return limitExceeded(QStringLiteral("the file %1").arg(path), MaxFileBytes, u"bytes");
}

} // namespace rt
