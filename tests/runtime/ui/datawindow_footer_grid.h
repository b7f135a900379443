#pragma once

// A grid of detail rows 76 units (19 px) high under a heading of 80 and
// over a footer of 40 with the total of qty.
inline const char* const kFooterGrid = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215)
header(height=80 color="536870912")
detail(height=76 color="536870912")
summary(height=0 color="536870912")
footer(height=40 color="536870912")
table(column=(type=char(10) name=code dbname="code")
 column=(type=decimal(2) name=qty dbname="qty")
 retrieve="SELECT code, qty FROM t")
text(name=code_t band=header alignment="2" text="Code" border="6" color="0" x="9" y="4" height="72" width="300")
text(name=qty_t band=header alignment="2" text="Qty" border="6" color="0" x="319" y="4" height="72" width="300")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="9" y="4" height="68" width="300")
column(name=qty band=detail id=2 tabsequence=20 alignment="1" border="0" color="0" x="319" y="4" height="68" width="300" format="0.00")
compute(name=c_total band=footer alignment="1" expression="sum(qty for all)" border="0" color="0" x="319" y="0" height="40" width="300" format="0.00")
)dwo";
