#pragma once

// The designer's text and file functions. Positions count from 1 and
// searches compare exactly.

#include <QByteArray>
#include <QString>

// Every occurrence replaced, left to right; inserted text is not searched
// again. An empty searched text leaves the source as it is.
QString f_sys_replace(const QString& source_string, const QString& replaced_string, const QString& replace_string);
// The text before the first separator; source loses it and the separator's
// first character. Without a separator the whole source, and source becomes "".
QString f_get_token(QString& source, const QString& separator);
// The message for a refused layout text or command whose error names
// "Column N: ": up to 100 characters before the fault, an arrow, 100 after.
// "" when the error names no column.
QString f_get_err(const QString& dwsyntax, const QString& errmessage);
// Writes the bytes to the file, replacing it. False when it cannot be
// written (the caller reports it).
bool f_sys_blobto_file(const QByteArray& sfilecontent, const QString& sfilename);
// The start of the last occurrence of as_string2 in as_string1 that ends at
// or before al_start (0 or past the end: the end), or with ab_overendpos
// that starts there at the latest; overlapping ones count. 0 when none, or
// for a negative al_start.
qint32 f_string_rightpos(const QString& as_string1, const QString& as_string2, qint32 al_start, bool ab_overendpos);
// The file's bytes into sfilecontent; false, and the blob as it was, when
// the file does not exist or cannot be read.
bool f_sys_fileto_blob(const QString& sfilename, QByteArray& sfilecontent);
