#pragma once

#include "runtime/ui/window.h"

#include <QString>
#include <QtGlobal>

namespace rt {
class DataStore;
}

// The application object's global variables, seen by every client library by
// name. They live at global scope because the name `delivo` is already the
// application class. The standard objects are the runtime's own: rt::sqlca()
// is the transaction and rt::message() the message object.
//
// Texts start as "" and numbers as 0 unless noted; datastore references start
// as no object.

// Product title, the title of every message box.
extern QString gs_msgtitle; // "Kelmora送货单管理系统"
// Company name (the company-name setting), read by the main window and prints.
extern QString gv_reguser;
// Login ID of the current user (T_User.LoginID); "admin" holds every right.
extern QString gs_userid;
// Display name of the current user.
extern QString gs_username;
// Paper name for printing and preview.
extern QString gs_paper;
// Where printing and login settings live: "1" System.ini, "2" the registry key gs_key.
extern QString gs_keytype;
// The client's registry key.
extern QString gs_key; // "HKEY_CURRENT_USER\Software\tarvosoft01"
// Default salesman of new documents and till sales.
extern QString gs_ywy;
// Edition: "1" delivery notes, "2" purchase-sales-stock, other values receipts.
extern QString gv_systype;
// Caption of the store column (T_Bill_Col header 'Ck').
extern QString gv_ckname;
// The program folder, the current folder at start-up.
extern QString gs_path;
// The module window activated last: the target of menu commands.
extern rt::WindowRef gv_window;
// Working year and month, set at every confirmed login.
extern qint16 gv_year;
extern qint16 gv_month;
// 1 = print the next document in traditional characters.
extern qint16 gi_isprintbig;
// T_Menu IID and caption of the module window being opened from the desk.
extern qint16 gi_menuid;
extern QString gs_menuname;
// The "DbVer" setting: "1" = back up the database on exit.
extern QString gv_dbver;
// Interface language: "1" simplified Chinese, "2" traditional, other English.
extern QString gv_lang;
// The language table t_sys_lang (layout dw_Lang), searched by f_lang.
extern rt::DataStore* gds_lang;
// 1 = an identity-card reader is attached.
extern qint16 gv_isreadcard;
// T_Bill_Style IID of the print template in use (32 bits: template ids of the
// networked edition do not fit 16).
extern int gv_styleid;
// Shop key of the networked edition.
extern qint32 gv_regid;
// Display formats of prices and amounts in the till and repair windows.
extern QString gs_priceformat;
extern QString gs_amountformat;
// Captions of the batch/serial-number and size columns.
extern QString gv_phname;
extern QString gv_sizename;
// Spare value, receipt layout text and current store of the networked till.
extern QString gv_value1;
extern QString gv_possyntax;
extern QString gv_ck;
// 1 = show the model (规格), batch, colour and size columns.
extern qint16 gv_showgg;
extern qint16 gv_showph;
extern qint16 gv_showys;
extern qint16 gv_showsize;
// The till settings from "PosSet.txt" (layout dw_Pos_Set).
extern rt::DataStore* gds_posset;
// Dictionary rows, salesman list and size list of the networked windows;
// made empty at start-up so that a reader finds an object to fill.
extern rt::DataStore* gds_dict;
extern rt::DataStore* gds_ywy;
extern rt::DataStore* gds_size;
