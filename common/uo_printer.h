#pragma once

#include "common/uo_numericbitoperation.h"
#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

// The grid that the scale and width functions work on: a data-window
// control or datastore, reached through its describe and modify, its object
// properties ("rizazarori.print.preview") and its redraw switch.
class uo_printgrid {
public:
    virtual ~uo_printgrid() = default;
    virtual QString describe(const QString& request) = 0;
    virtual QString modify(const QString& command) = 0;
    virtual rt::Value objectProperty(const QString& path) = 0;
    virtual void setObjectProperty(const QString& path, const rt::Value& value) = 0;
    virtual void setRedraw(bool on) = 0;
};

// The device-mode fields the printer functions read and write, in the
// numbering of the Windows device mode.
struct str_devmode {
    uint32_t dmfields = 0;
    uint16_t dmorientation = 0;
    uint16_t dmpapersize = 0;
    uint16_t dmpaperlength = 0; // tenths of a millimetre
    uint16_t dmpaperwidth = 0;
    int16_t dmscale = 0;
    int16_t dmcopies = 0;
    int16_t dmdefaultsource = 0;
    int16_t dmprintquality = 0;
    int16_t dmcolor = 0;
    int16_t dmduplex = 0;
    int16_t dmyresolution = 0;
    int16_t dmcollate = 0;
};

// The printer access object: printers, the default printer, papers, bins,
// resolutions and settings of the printing system (rt::PrinterSystem), and
// fitting a grid to the page. A value object: each variable owns its own
// instance and its own bit-operation object.
//
// Results: 1 success, -1 failure. A list function returns the number n of
// entries, or -1 when there is none (its arrays are then untouched). It
// writes logical positions 1 to n, that is indexes 0 to n - 1, growing an
// array that is shorter, and never shortens one: entries beyond n keep what
// they held.
//
// Printers are named exactly as installed. The port arguments of the list
// functions are taken for the caller's sake; a printer is found by its name.
class uo_printer {
public:
    // printer enumeration flags
    static constexpr int32_t printer_enum_default = 1;
    static constexpr int32_t printer_enum_local = 2;
    static constexpr uint32_t printer_enum_connections = 4;
    // device-mode field flags
    static constexpr int32_t dm_orientation = 1;
    static constexpr int32_t dm_papersize = 2;
    static constexpr int32_t dm_paperlength = 4;
    static constexpr int32_t dm_paperwidth = 8;
    static constexpr int32_t dm_scale = 16;
    static constexpr int32_t dm_copies = 256;
    static constexpr int32_t dm_defaultsource = 512;
    static constexpr int32_t dm_printquality = 1024;
    static constexpr int32_t dm_color = 2048;
    static constexpr int32_t dm_duplex = 4096;
    static constexpr int32_t dm_yresolution = 8192;
    static constexpr int32_t dm_collate = 32768;
    // document-properties modes
    static constexpr int32_t dm_in_buffer = 8;
    static constexpr int32_t dm_in_prompt = 4;
    static constexpr int32_t dm_out_buffer = 2;
    static constexpr int32_t dm_out_default = 1;
    // orientation and print-quality values
    static constexpr int32_t dmorient_portrait = 1;
    static constexpr int32_t dmorient_landscape = 2;
    static constexpr int32_t dmres_draft = -1;
    static constexpr int32_t dmres_low = -2;
    static constexpr int32_t dmres_medium = -3;
    static constexpr int32_t dmres_high = -4;
    static constexpr int32_t printer_attribute_default = 4;

    uo_printer();
    ~uo_printer();
    uo_printer(const uo_printer&);
    uo_printer& operator=(const uo_printer&);
    uo_printer(uo_printer&&) noexcept;
    uo_printer& operator=(uo_printer&&) noexcept;

    // --- printers of the workstation
    // The family whose printer handling this system offers: a default
    // printer read and set by name.
    QString of_getwindowsversion();
    int16_t of_getprinterlist(QList<QString>& as_printernamelist, QList<QString>& as_portnamelist,
                              QList<QString>& as_drivernamelist, QList<QString>& as_commentlist);
    bool of_isprinterinstalled();
    // The application's current printer when one is set, else the system's
    // default. -1 when that printer is not installed: only the name is
    // written then.
    int16_t of_getdefaultprinter(QString& as_defaultprintername, QString& as_portname, QString& as_drivername,
                                 QString& as_comment);
    int16_t of_setprintertodefault(const QString& as_printername);
    // Jobs queued, at most 99; -1 for a printer that is not installed.
    int16_t of_getprinterjobs(const QString& as_printername);
    // The printer's properties dialog, owned by the window with that id.
    // 1 when it was shown (closed with OK or Cancel alike), -1 for a printer
    // that is not installed.
    int16_t of_getprinterproperty(quintptr al_parentwinhandle, const QString& as_printername);

    // --- one printer's settings and capabilities
    // Selector 1 paper code, 2 orientation ("PORTRAIT"/"LANDSCAPE"), 3 print
    // quality, 4 scale, 5 default source; the printer checks the changed
    // settings and nothing is stored. 1 accepted, -1 no such printer,
    // otherwise the printer's refusal (0 or less).
    int16_t of_setprintersettings(const QString& as_printername, int16_t ai_dmfields,
                                  const QString& as_printerparameter);
    int16_t of_getpapernamelist(const QString& as_printername, const QString& as_portname,
                                QList<QString>& as_papernameslist);
    int16_t of_getpapercodelist(const QString& as_printername, const QString& as_portname,
                                QList<int16_t>& ai_papercodelist);
    // Whole millimetres, rounded up: 2159 tenths give 216.
    int16_t of_getpapersizelist(const QString& as_printername, const QString& as_portname,
                                QList<int32_t>& ai_paperlength, QList<int32_t>& ai_paperwidth);
    int16_t of_getpaperbinnameslist(const QString& as_printername, const QString& as_portname,
                                    QList<QString>& as_paperbinnameslist);
    int16_t of_getpaperbincodelist(const QString& as_printername, const QString& as_portname,
                                   QList<int16_t>& ai_paperbincodelist);
    int16_t of_getresolutionslist(const QString& as_printername, const QString& as_portname,
                                  QList<int32_t>& al_resolutionslist_x, QList<int32_t>& al_resolutionslist_y);
    // Paper code, orientation ("PORTRAIT", "LANDSCAPE", "UNDEFINED"), print
    // quality ("DRAFT", "LOW", "MEDIUM", "HIGH" or dots per inch), scale
    // (percent or "NONE") and default bin, as texts. -1 (texts untouched) for
    // a printer that is not installed; 0 or less when it gave no settings
    // (texts then describe an empty device mode).
    int16_t of_getprintersettings(const QString& printername, QString& as_papersize, QString& as_orientation,
                                  QString& as_printquality, QString& as_scale, QString& as_defaultsource);

    // --- fitting a grid to the page
    // Tries zooms from 100 down to ai_minscale + 1 for a print one page wide,
    // then the same in landscape when portrait (or the printer's default)
    // did not fit. false for a null grid.
    bool of_getbetterscale(uo_printgrid* adw_print, std::optional<int16_t> ai_minscale);
    // The width of as_text in the font of a column (its name or "#n"), in
    // horizontal layout units.
    int32_t of_gettextwidth(uo_printgrid* adw_requestor, const QString& as_colname, const QString& as_text);
    // Sets each column to the width of its longest value and, unless the
    // grid's processing kind is "1", places columns 2 and up side by side
    // from column 1. A null grid is the runtime's null-object error.
    bool of_getbettercolwidth(uo_printgrid* adw_print);

    // The character height a layout font height asks for on the screen:
    // minus the points (whatever the sign) in pixels at 96 dpi, rounded.
    static int32_t logFontHeight(int16_t fontHeight);

    // Created with the object and ended with it.
    std::unique_ptr<uo_numericbitoperation> uo_numbitoper;
};
