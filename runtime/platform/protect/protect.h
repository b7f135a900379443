#pragma once

#include <QString>

namespace rt {

// Per-user data protection: a text protected here can be turned back only by
// the same user on the same machine. The key is a random 32-byte file beside
// the per-user registry ("protect.key", mode 0600, made on first use), mixed
// with the machine id; the text is sealed with a libsodium secret box.
//
// The protected form is "tarvo-protect1:" followed by Base64 of nonce and
// box, so it is told apart from values that older installations stored in
// clear.

// The protected form of text; "" for "" (nothing to remember). "" too when no
// key can be had (no folder to keep it in): a secret is never written in clear.
QString protectText(const QString& text);
// Whether value carries the protected form's marker.
bool isProtectedText(const QString& value);
// The text of a protected value. A value without the marker is returned
// unchanged (a clear value of an older installation). A protected value that
// does not open here (another user, another machine, damaged) gives "" and
// *ok false.
QString unprotectText(const QString& value, bool* ok = nullptr);

// Login passwords: Argon2id hash strings ("$argon2id$…", libsodium
// crypto_pwhash_str with the interactive limits).
QString hashPassword(const QString& password);
// Whether stored is a hash string of the form hashPassword writes.
bool isPasswordHash(const QString& stored);
// Whether password verifies against the hash string.
bool verifyPassword(const QString& hash, const QString& password);
// The one check of an entered password against a stored value, for every
// reader of stored passwords: a hash verifies; a null or empty value accepts
// only an empty entry; anything else is a clear value of older data and must
// equal the entry exactly.
bool checkPassword(const QString& stored, const QString& entered);

} // namespace rt
