#pragma once

#include <QtGlobal>

namespace rt {
class DataStore;
}

namespace bizcore {

// The list row an editor is being opened on, while it opens: the editor
// reads what the row's keys give (a document's lines by its number) with
// its opening's first trip instead of after the head.
class OpenedFromRow {
public:
    OpenedFromRow(const rt::DataStore& list, int row, qint64 key);
    ~OpenedFromRow();
    OpenedFromRow(const OpenedFromRow&) = delete;
    OpenedFromRow& operator=(const OpenedFromRow&) = delete;
    // The innermost; null when none.
    static const OpenedFromRow* current();

    const rt::DataStore& list;
    const int row;
    const qint64 key;

private:
    const OpenedFromRow* m_outer;
};

} // namespace bizcore
