#pragma once

#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QString>

namespace rt {
class DataWindow;
class DropDownListBox;
class ReadAhead;
class SingleLineEdit;
} // namespace rt

// What loading a stored document into an editor, and moving through a list
// of documents, share between the editors and the list windows.
namespace bizcore::load {

// How a stored value finds its drop-down entry: the whole entry text, or
// the code in the entry's last ten characters (the pay-type entries are
// name, 100 blanks, code).
enum class KeyRule { WholeText, Code };

// Shows the entry that the stored value names (the last of several). A value
// that no entry matches is not hidden behind the previous document's: it is
// added as an entry (addedEntry when given, else the value) and shown; a
// missing value shows nothing. Returns the 1-based entry shown, 0 for none.
int chooseItem(rt::DropDownListBox* list, const rt::Value& stored, KeyRule rule, const QString& addedEntry = {});

// A head field kept twice, as an edit and as a drop-down, of which the
// layout shows at most one: a visible edit takes the text, otherwise the
// drop-down's entry is chosen.
void setPaired(rt::SingleLineEdit* edit, rt::DropDownListBox* list, const rt::Value& stored);

// The customer line under the money block; the labels stay as written.
QString customerLine(const QString& name, const rt::Decimal& billed, const rt::Decimal& received,
                     const rt::Decimal& owed);

// What one customer was billed, paid and owes; zero when it has none. The
// opening receivable (Yszk) counts in the billed and the owed, as in the
// previous arrears the editors show.
struct CustomerTotals {
    rt::Decimal billed, received, owed;
};
CustomerTotals customerTotals(const QString& custId);
// Its read sent ahead with others.
void customerTotalsAhead(rt::ReadAhead& ahead, const QString& custId);
CustomerTotals customerTotals(const rt::Value& sellMoney, const rt::Value& payMoney, const rt::Value& accMoney,
                              const rt::Value& yszk);

// The lines as loaded, for the log of a later modification:
// "修改前" then "|" code "--" quantity per line.
QString linesBefore(const rt::DataWindow* lines);

// The row a move reaches in a list of `rows` rows from `current` (0: none):
// 1 first, 2 previous, 3 next, 4 last. No wrap-around: the ends stay.
// 0 when nothing moves (an empty list, or next without a current row).
int seekTarget(int rows, int current, int flag);

// The list windows' form: makes the reached row current, and with
// selectRow the only selected one. Returns the row, 0 when nothing moved.
int seekRow(rt::DataWindow* grid, int flag, bool selectRow = false);

// A find dialog's answer "condition|date filter", split at the first "|"
// outside the condition's quoted literals, so that a "|" typed into a value
// stays in it. Without a "|" all of it is the condition.
struct FindCondition {
    QString condition;
    QString filter;
};
FindCondition splitFindResult(const QString& text);

} // namespace bizcore::load
