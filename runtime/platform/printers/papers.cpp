/*
 * Translates between Windows paper numbers, Qt page size ids and form names, with sizes in tenths
 * of a millimetre. Standard forms come from a fixed table and are built once. Custom forms take
 * their codes from their place in a second table, and their sizes from the registry, the ini file
 * or that table, in this order, at each call. Lookups by name or code try the standard forms
 * first. Input slot keywords have a table of bin numbers of their own.
 */
#include "runtime/platform/printers/papers.h"

#include "runtime/core/profile.h"
#include "runtime/core/registry.h"

#include <QRegularExpression>
#include <cmath>

namespace rt {

namespace {

// The name is decoded as Latin-1 by standardPaperForms, so it must not hold other characters.
// Lookups scan from the top: of two entries with the same id or code, the first would win.
struct StandardEntry {
    int code;
    QPageSize::PageSizeId id;
    const char* name;
};

// Codes without an entry: 14 Folio and 17 11x17 (same sizes as 41 and 3),
// the reserved 48/49 and the transverse and rotated variants, which name an
// orientation rather than a paper.
const StandardEntry standardEntries[] = {
    {1, QPageSize::Letter, "Letter"},
    {2, QPageSize::LetterSmall, "Letter Small"},
    {3, QPageSize::Tabloid, "Tabloid"},
    {4, QPageSize::Ledger, "Ledger"},
    {5, QPageSize::Legal, "Legal"},
    {6, QPageSize::Statement, "Statement"},
    {7, QPageSize::ExecutiveStandard, "Executive"}, // 7.25 x 10.5 in; Qt's Executive is 7.5 x 10
    {8, QPageSize::A3, "A3"},
    {9, QPageSize::A4, "A4"},
    {10, QPageSize::A4Small, "A4 Small"},
    {11, QPageSize::A5, "A5"},
    {12, QPageSize::JisB4, "B4 (JIS)"},
    {13, QPageSize::JisB5, "B5 (JIS)"},
    {15, QPageSize::Quarto, "Quarto"},
    {16, QPageSize::Imperial10x14, "10x14"},
    {18, QPageSize::Note, "Note"},
    {19, QPageSize::Envelope9, "Envelope #9"},
    {20, QPageSize::Comm10E, "Envelope #10"},
    {21, QPageSize::Envelope11, "Envelope #11"},
    {22, QPageSize::Envelope12, "Envelope #12"},
    {23, QPageSize::Envelope14, "Envelope #14"},
    {24, QPageSize::AnsiC, "C size sheet"},
    {25, QPageSize::AnsiD, "D size sheet"},
    {26, QPageSize::AnsiE, "E size sheet"},
    {27, QPageSize::DLE, "Envelope DL"},
    {28, QPageSize::C5E, "Envelope C5"},
    {29, QPageSize::EnvelopeC3, "Envelope C3"},
    {30, QPageSize::EnvelopeC4, "Envelope C4"},
    {31, QPageSize::EnvelopeC6, "Envelope C6"},
    {32, QPageSize::EnvelopeC65, "Envelope C65"},
    {33, QPageSize::EnvelopeB4, "Envelope B4"},
    {34, QPageSize::EnvelopeB5, "Envelope B5"},
    {35, QPageSize::EnvelopeB6, "Envelope B6"},
    {36, QPageSize::EnvelopeItalian, "Envelope"},
    {37, QPageSize::EnvelopeMonarch, "Envelope Monarch"},
    {38, QPageSize::EnvelopePersonal, "6 3/4 Envelope"},
    {39, QPageSize::FanFoldUS, "US Std Fanfold"},
    {40, QPageSize::FanFoldGerman, "German Std Fanfold"},
    {41, QPageSize::FanFoldGermanLegal, "German Legal Fanfold"},
    {42, QPageSize::B4, "B4 (ISO)"},
    {43, QPageSize::Postcard, "Japanese Postcard"},
    {44, QPageSize::Imperial9x11, "9x11"},
    {45, QPageSize::Imperial10x11, "10x11"},
    {46, QPageSize::Imperial15x11, "15x11"},
    {47, QPageSize::EnvelopeInvite, "Envelope Invite"},
    {50, QPageSize::LetterExtra, "Letter Extra"},
    {51, QPageSize::LegalExtra, "Legal Extra"},
    {52, QPageSize::TabloidExtra, "Tabloid Extra"},
    {53, QPageSize::A4Extra, "A4 Extra"},
    {57, QPageSize::SuperA, "Super A"},
    {58, QPageSize::SuperB, "Super B"},
    {59, QPageSize::LetterPlus, "Letter Plus"},
    {60, QPageSize::A4Plus, "A4 Plus"},
    {63, QPageSize::A3Extra, "A3 Extra"},
    {64, QPageSize::A5Extra, "A5 Extra"},
    {65, QPageSize::B5Extra, "B5 (ISO) Extra"},
    {66, QPageSize::A2, "A2"},
    {69, QPageSize::DoublePostcard, "Double Japan Postcard"},
    {70, QPageSize::A6, "A6"},
    {71, QPageSize::EnvelopeKaku2, "Japanese Envelope Kaku #2"},
    {72, QPageSize::EnvelopeKaku3, "Japanese Envelope Kaku #3"},
    {73, QPageSize::EnvelopeChou3, "Japanese Envelope Chou #3"},
    {74, QPageSize::EnvelopeChou4, "Japanese Envelope Chou #4"},
    {88, QPageSize::JisB6, "B6 (JIS)"},
    {90, QPageSize::Imperial12x11, "12x11"},
    {91, QPageSize::EnvelopeYou4, "Japanese Envelope You #4"},
    {93, QPageSize::Prc16K, "PRC 16K"},
    {94, QPageSize::Prc32K, "PRC 32K"},
    {95, QPageSize::Prc32KBig, "PRC 32K(Big)"},
    {96, QPageSize::EnvelopePrc1, "PRC Envelope #1"},
    {97, QPageSize::EnvelopePrc2, "PRC Envelope #2"},
    {98, QPageSize::EnvelopePrc3, "PRC Envelope #3"},
    {99, QPageSize::EnvelopePrc4, "PRC Envelope #4"},
    {100, QPageSize::EnvelopePrc5, "PRC Envelope #5"},
    {101, QPageSize::EnvelopePrc6, "PRC Envelope #6"},
    {102, QPageSize::EnvelopePrc7, "PRC Envelope #7"},
    {103, QPageSize::EnvelopePrc8, "PRC Envelope #8"},
    {104, QPageSize::EnvelopePrc9, "PRC Envelope #9"},
    {105, QPageSize::EnvelopePrc10, "PRC Envelope #10"},
};

// The forms of the print paths. Documents go on continuous-form paper for
// dot-matrix printers, 241 mm (9.5 in) wide with the pin strips, torn at the
// perforation of the 11 in (279.4 mm) fold or of its halves and thirds:
// receipts on a third (93 mm), delivery, stock-out, stock-in and repair
// forms on a half (140 mm), statements on the whole fold. Courier waybills
// are the carriers' 230 x 127 mm multi-part sets. "P" is the plain page that
// reports and label sheets go to: A4.
struct CustomEntry {
    // UTF-8, and also the name under which configuredSize looks for an override.
    const char* name;
    int widthTenths;
    int lengthTenths;
};
// The position of an entry fixes its code: "收据" is 257, "送货单" 258 and so on to "P" at 264.
// Inserting or reordering entries renumbers those behind them, so a new form belongs at the end.
const CustomEntry customEntries[] = {
    {"收据", 2410, 930},    {"送货单", 2410, 1400}, {"出库单", 2410, 1400}, {"入库单", 2410, 1400},
    {"快递单", 2300, 1270}, {"对账", 2410, 2790},   {"维修单", 2410, 1400}, {"P", 2100, 2970},
};

const QString registryKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01\\Papers");
const QString iniFile = QStringLiteral("Papers.ini");

// A size defined in millimetres is taken as defined, the others as Qt converts them. Rounding, not
// truncation, keeps a product just below a whole number from losing a tenth: A4 gives 2100 x 2970,
// Letter 2159 x 2794.
QSize tenthsOf(const QPageSize& ps)
{
    const QSizeF mm =
        ps.definitionUnits() == QPageSize::Millimeter ? ps.definitionSize() : ps.size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() * 10), qRound(mm.height() * 10));
}

// "241x140" or "241.3 x 139.7" in millimetres; an empty size when it is no such text.
QSize parseSize(const QString& text)
{
    // The whole text has to match: a unit behind the numbers, a sign or a decimal comma makes it
    // no size. "241.3 x 139.7" is captured as 241.3 and 139.7 and becomes 2413 x 1397.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d+(?:\.\d+)?)\s*[xX*×]\s*(\d+(?:\.\d+)?)\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    const int w = qRound(m.captured(1).toDouble() * 10);
    const int l = qRound(m.captured(2).toDouble() * 10);
    // The pattern lets zero through, and a value such as 0.04 rounds to zero tenths; both count as
    // no size.
    if (w <= 0 || l <= 0)
        return {};
    return QSize(w, l);
}

// A registry text that does not parse is passed over, and the ini file is asked as if there were
// no registry value. When that gives no size either, the result is empty and customPaperForms uses
// the size in its table.
QSize configuredSize(const QString& name)
{
    QString text;
    if (Registry::user().getString(registryKey, name, text)) {
        const QSize s = parseSize(text);
        if (!s.isEmpty())
            return s;
    }
    return parseSize(profileString(iniFile, QStringLiteral("Papers"), name, QString()));
}

} // namespace

const QList<PaperForm>& standardPaperForms()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference;
    // nothing configurable goes into it.
    static const QList<PaperForm> forms = [] {
        QList<PaperForm> list;
        for (const auto& e : standardEntries)
            list.append(PaperForm{e.code, QString::fromLatin1(e.name), tenthsOf(QPageSize(e.id))});
        return list;
    }();
    return forms;
}

// Matches by id, not by dimensions: Folio and Qt's own Executive give 0, although other entries
// may be close or equal in size.
int paperCodeForPageSize(QPageSize::PageSizeId id)
{
    for (const auto& e : standardEntries)
        if (e.id == id)
            return e.code;
    return 0;
}

QPageSize::PageSizeId pageSizeForPaperCode(int code)
{
    for (const auto& e : standardEntries)
        if (e.code == code)
            return e.id;
    return QPageSize::Custom;
}

// An override changes only the size, never the code or name. "送货单" is 258 in either case, with
// 2410 x 1400 from the table or 2413 x 1397 when "241.3x139.7" is configured.
QList<PaperForm> customPaperForms()
{
    QList<PaperForm> list;
    int code = CustomPaperCode + 1;
    for (const auto& e : customEntries) {
        const QString name = QString::fromUtf8(e.name);
        QSize size = configuredSize(name);
        if (size.isEmpty())
            size = QSize(e.widthTenths, e.lengthTenths);
        list.append(PaperForm{code++, name, size});
    }
    return list;
}

std::optional<PaperForm> paperFormByName(const QString& name)
{
    for (const auto& f : standardPaperForms())
        if (f.name == name)
            return f;
    // Reached only when no standard form has the name, so a custom form named like a standard one
    // would not be found. The list is a temporary, hence the form is returned as a copy.
    for (const auto& f : customPaperForms())
        if (f.name == name)
            return f;
    return std::nullopt;
}

std::optional<PaperForm> paperFormByCode(int code)
{
    for (const auto& f : standardPaperForms())
        if (f.code == code)
            return f;
    // Codes up to 256 cannot be custom forms, so the registry and the ini file are not read for
    // them; 256 itself ends as no form.
    if (code > CustomPaperCode)
        for (const auto& f : customPaperForms())
            if (f.code == code)
                return f;
    return std::nullopt;
}

QPageSize pageSizeForCode(int code)
{
    const QPageSize::PageSizeId id = pageSizeForPaperCode(code);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    // Dividing by 10.0 keeps the tenths: 2413 becomes 241.3 mm, where integer division would give
    // 241. ExactMatch keeps Qt from replacing the form with a standard size that is merely close.
    if (code > CustomPaperCode)
        for (const auto& f : customPaperForms())
            if (f.code == code)
                return QPageSize(QSizeF(f.size.width() / 10.0, f.size.height() / 10.0), QPageSize::Millimeter, f.name,
                                 QPageSize::ExactMatch);
    return QPageSize();
}

// Compares whole keywords, and several may share a number: "manualfeed" and "Manual" both give 4,
// while "Upper2" gives 0. Zero has to stay free as the mark for no match, on which the caller
// hands out its own numbers.
int binCodeForInputSlot(const QString& keyword)
{
    struct Bin {
        const char* keyword;
        int code;
    };
    static const Bin bins[] = {
        {"Upper", 1},      {"OnlyOne", 1},     {"Lower", 2},       {"Middle", 3},         {"Manual", 4},
        {"ManualFeed", 4}, {"Envelope", 5},    {"EnvManual", 6},   {"EnvelopeManual", 6}, {"Auto", 7},
        {"AutoSelect", 7}, {"Tractor", 8},     {"SmallFormat", 9}, {"LargeFormat", 10},   {"LargeCapacity", 11},
        {"Cassette", 14},  {"FormSource", 15},
    };
    for (const auto& b : bins)
        if (keyword.compare(QLatin1String(b.keyword), Qt::CaseInsensitive) == 0)
            return b.code;
    return 0;
}

} // namespace rt
