#pragma once

namespace rt {
class DataStore;
}

namespace pos {

struct Rows;

// Appends an answer's rows to a grid, column by name (columns the grid
// lacks are left out); the rows count as retrieved, not as changes.
void fillByName(rt::DataStore& grid, const Rows& answer);
void fillByName(rt::DataStore& grid, const rt::DataStore& from);

} // namespace pos
