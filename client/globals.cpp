#include "client/globals.h"

#include "runtime/dw/datastore.h"

QString gs_msgtitle = QStringLiteral("Kelmora送货单管理系统");
QString gv_reguser;
QString gs_userid = QStringLiteral("");
QString gs_username;
QString gs_paper;
QString gs_keytype;
QString gs_key = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01");
QString gs_ywy;
QString gv_systype;
QString gv_ckname;
QString gs_path;
rt::WindowRef gv_window;
qint16 gv_year = 0;
qint16 gv_month = 0;
qint16 gi_isprintbig = 0;
qint16 gi_menuid = 0;
QString gs_menuname;
QString gv_dbver;
QString gv_lang;
rt::DataStore* gds_lang = nullptr;
qint16 gv_isreadcard = 0;
int gv_styleid = 0;
qint32 gv_regid = 0;
QString gs_priceformat;
QString gs_amountformat;
QString gv_phname;
QString gv_sizename;
QString gv_value1;
QString gv_possyntax;
QString gv_ck;
qint16 gv_showgg = 0;
qint16 gv_showph = 0;
qint16 gv_showys = 0;
qint16 gv_showsize = 0;
rt::DataStore* gds_posset = nullptr;
rt::DataStore* gds_dict = nullptr;
rt::DataStore* gds_ywy = nullptr;
rt::DataStore* gds_size = nullptr;
