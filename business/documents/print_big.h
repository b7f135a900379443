#pragma once

namespace rt {
class DataStore;
}

namespace bizcore {

// A print grid in traditional characters: the text of every visible text
// object (visible exactly "1") and every value of every visible column whose
// type begins with "char", each through rt::toTraditional. Other kinds
// (computed fields, lines, pictures) and hidden objects stay; so do null and
// empty cells. The texts are written back quoted, so an apostrophe in them
// is kept. Every document print that offers traditional characters calls
// this. Returns 1.
int setBig(rt::DataStore& grid);

} // namespace bizcore
