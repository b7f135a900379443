#pragma once

#include "runtime/sql/transaction.h"

#include <initializer_list>

namespace rt {

class DataStore;

// What lists re-read once a response window over them (an editor) closed:
// each one's last retrieve, sent with the commit of what that window
// stores while this lives (ReadAhead::sendWithNextCommit), and taken by
// the re-read of the same rows. A window that stores nothing sends none.
class RereadAfterCommit {
public:
    explicit RereadAfterCommit(std::initializer_list<DataStore*> lists, Transaction& t = sqlca());
    RereadAfterCommit(const RereadAfterCommit&) = delete;
    RereadAfterCommit& operator=(const RereadAfterCommit&) = delete;
    ReadAhead& ahead() { return m_ahead; }

private:
    ReadAhead m_ahead;
};

} // namespace rt
