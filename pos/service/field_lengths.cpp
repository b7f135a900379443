#include "pos/service/field_lengths.h"

#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"

namespace pos {

void limitToColumns(const QString& table, const QList<std::pair<QWidget*, const char*>>& fields)
{
    // The columns are read once per table and connection; a failed read
    // leaves the boxes as they are (the save still refuses a text too long).
    const rt::TableColumns* cols = rt::sqlca().tableColumns(table);
    if (!cols)
        return;
    for (const auto& [box, column] : fields) {
        const rt::TableColumn* c = cols->find(QString::fromLatin1(column));
        if (!c || c->length <= 0)
            continue;
        if (auto* line = qobject_cast<rt::SingleLineEdit*>(box))
            line->setLimit(line->limit() > 0 ? std::min(line->limit(), c->length) : c->length);
        else if (auto* multi = qobject_cast<rt::MultiLineEdit*>(box))
            multi->setLimit(multi->limit() > 0 ? std::min(multi->limit(), c->length) : c->length);
    }
}

} // namespace pos
