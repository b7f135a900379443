#pragma once

#include "runtime/core/decimal.h"

#include <QString>
#include <QStringList>

namespace rt {
class CommandButton;
class DataStore;
class DataWindow;
class SingleLineEdit;
class Window;
} // namespace rt

// What the drawer's windows share.
namespace pos::cash {

// The names of the money accounts: the dictionary "账户" entries that have a
// code, trimmed, in the dictionary's order.
QStringList accountNames();

// An amount as a picture shows it ("##########0.00": no grouping).
QString money(const rt::Decimal& amount, const char* picture = "##########0.00");
// The decimal a figure's text reads; no number reads 0.
rt::Decimal figure(const QString& text);

// The logged-in cashier's password as typed in pwd. A wrong one says so and
// puts the focus there; a failed check says why. True only when it matched.
bool cashierPasswordRight(rt::SingleLineEdit* pwd);

} // namespace pos::cash

namespace pos {
struct Rows;
}

namespace pos::cash {

// Replaces the grid's rows with an answer's, column by name (without regard
// to case); a failed answer leaves it empty and is told.
void load(rt::DataStore& grid, const Rows& answer);

// A row click highlights that row alone; the headings change nothing.
void highlightOnClick(rt::DataWindow* dw);

// Enter on the button does what a click does.
void enterClicks(rt::CommandButton* button);

// A message box titled gs_msgtitle with an OK button.
void tell(const QString& text);

} // namespace pos::cash
