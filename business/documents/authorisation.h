#pragma once

#include <QString>

// The authorisation password (option 45): asked before a document is
// un-approved and before the till gives a discount. It is kept as an
// Argon2id hash; a clear value of older data is still accepted, and the
// first entry that matches it replaces it by its hash.
namespace bizcore {

// Whether option 45 holds a password (its surrounding blanks do not count).
bool authorisationPasswordSet();

// Whether entered (as typed, not trimmed) is the password. With no
// password set only the empty entry matches.
bool verifyAuthorisationPassword(const QString& entered);

// The whole gate: true at once when no password is set; otherwise the
// prompt w_pwd, and true only when it was confirmed with the password. A
// cancelled prompt refuses.
bool askAuthorisationPassword();

// What w_pwd hands back (also as the text result: the typed text, or "").
struct PasswordAnswer {
    bool cancelled = true;
    QString text;
};

} // namespace bizcore
