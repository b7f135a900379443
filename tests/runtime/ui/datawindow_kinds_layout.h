#pragma once

// A drop-down's rows: two price kinds, code and name, stored in the layout.
inline const char* const kKindsLayout = R"(release 1;
rizazarori(units=0 processing=1)
detail(height=64)
table(column=(type=char(1) name=kcode dbname="kcode")
 column=(type=char(10) name=kname dbname="kname"))
data("R","零售价","W","批发价")
)";
