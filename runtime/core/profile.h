#pragma once

#include <QString>

namespace rt {

// Profile (ini) files as the scripts use them ("System.ini" [Server], [User],
// [Print]). The file name goes through resolvePath(). Sections and keys are
// found without regard to case, the first of each when a file repeats one;
// values are trimmed; lines starting with ';' are comments and lines that are
// neither a section, a key nor a comment are skipped. Files are read as
// UTF-8 (with or without BOM), UTF-16 with BOM or GB18030.

// The value, or dflt when the file, the section or the key is missing (a key
// present with an empty value gives "").
QString profileString(const QString& file, const QString& section, const QString& key, const QString& dflt);
// The same value as typed: all after the "=" up to the line end, blanks at
// its ends included (a password).
QString profileStringAsTyped(const QString& file, const QString& section, const QString& key, const QString& dflt);
// The value as a whole number (optional sign, decimal digits, surrounding
// blanks); dflt when it is missing or no whole number.
int profileInt(const QString& file, const QString& section, const QString& key, int dflt);
// Writes "key=value" into the section, creating the section or the file when
// missing. The rest of the file keeps its bytes, and so its lines, order,
// line ends and encoding (UTF-8 with or without BOM, UTF-16, GB18030); the
// line written is in the file's encoding; a new file is UTF-8 with CR LF.
// 1 written, -1 failed: a read-only file, a missing folder, a file that is no
// text, a section, key or value that cannot live on one profile line
// (line breaks or other characters that are no text, a key with '=', a
// section with ']', an empty section or key), or a write after which the
// file would read in another encoding, its other keys changed with it.
int setProfileString(const QString& file, const QString& section, const QString& key, const QString& value);

} // namespace rt
