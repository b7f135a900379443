#pragma once

#include <QList>
#include <QString>

#include <utility>

class QWidget;

namespace pos {

// Text boxes bound to a table's columns take at most as many characters as
// the database enforces for each (the chain's server); on a shop's file,
// which keeps any text, nothing is limited. Single- and multi-line edits.
void limitToColumns(const QString& table, const QList<std::pair<QWidget*, const char*>>& fields);

} // namespace pos
