#pragma once

namespace bizcore {
class LabelRun;
}
namespace rt {
class DataStore;
}

namespace pos {

// Labels a sheet row of this layout takes: one below 25 columns, else two.
int labelsPerRow(const rt::DataStore& sheet);

// The run's labels on the sheet in their order: one a row under the label
// fields' names, or two a row, the left under suffix 1 and the right under
// suffix 2 ("pid1", "rem110"); an odd last label leaves the right empty.
// The number of labels laid out.
int fillLabelSheet(const bizcore::LabelRun& run, rt::DataStore& sheet);

} // namespace pos
