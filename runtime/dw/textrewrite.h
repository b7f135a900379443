#pragma once

#include <QString>

namespace rt {

// Rewrites of layout text that print paths and the designer apply to the
// text itself; they rely on the writer's attribute order (name, visible,
// tag, band, …).

// Every object tagged "fore" goes to the foreground band: the mark
// tag="fore" and the five characters after it (" band") are cut, then the
// rest up to and including the next blank, and " band=foreground " takes
// their place. Repeated from the start until no mark is left.
QString moveForeTaggedToForeground(const QString& syntax);

// The first "<name> visible="1" band=header" (case-sensitive) becomes
// "<name> visible="1" band=foreground ": the designer's bars and edge lines
// of the page header.
QString moveHeaderObjectToForeground(const QString& syntax, const QString& name);

} // namespace rt
