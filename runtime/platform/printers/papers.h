#pragma once

#include <QList>
#include <QPageSize>
#include <QSize>
#include <QString>
#include <optional>

namespace rt {

// Paper codes are the Windows paper numbers: what a layout's
// print.paper.size takes and what printer drivers reported for their papers
// (9 A4, 1 Letter, ...). 256 stands for a custom page whose size the layout
// gives itself; the named forms of the print paths ("送货单", ...) have codes
// from 257 on, as user forms had on Windows.
constexpr int CustomPaperCode = 256;

struct PaperForm {
    int code = 0;
    QString name; // the Windows form name ("A4", "Letter", "B5 (JIS)") or the form's own name
    QSize size;   // width x length in tenths of a millimetre, portrait as defined
};

// Every Windows paper number that a QPageSize id stands for, one number per
// id, in code order.
const QList<PaperForm>& standardPaperForms();
int paperCodeForPageSize(QPageSize::PageSizeId id);   // 0 when the id has no number
QPageSize::PageSizeId pageSizeForPaperCode(int code); // QPageSize::Custom when none

// The forms the print paths ask for by name, with their sizes. Each size can
// be overridden, per user in the registry under
// "HKEY_CURRENT_USER\Software\tarvosoft01\Papers" or per installation in
// "Papers.ini" of the program folder, section [Papers]; the value is
// "<width>x<length>" in millimetres ("241x140", "241.3x139.7"). The registry
// wins over the file. Read at every call: a changed setting counts at once.
QList<PaperForm> customPaperForms();

// Lookups over the standard and the custom forms. Names match exactly and
// with case: "a4" names nothing.
std::optional<PaperForm> paperFormByName(const QString& name);
std::optional<PaperForm> paperFormByCode(int code);
// The page size of a code, for whoever prints with it; invalid when the code
// names no form (0, 256 and unknown codes).
QPageSize pageSizeForCode(int code);

// Windows bin numbers for the InputSlot keywords of printer descriptions
// ("Upper" 1, "Lower" 2, "Manual" 4, "Auto" 7, "Tractor" 8, "Cassette" 14,
// ...), case-insensitive; 0 for a keyword without one (the caller numbers
// those from 256, as drivers numbered their own bins).
int binCodeForInputSlot(const QString& keyword);
constexpr int FirstDriverBinCode = 256;

} // namespace rt
