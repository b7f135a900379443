#pragma once

#include "common/uo_printer.h"
#include "runtime/core/units.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/window.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>

// The page setup dialog of the print preview: paper, orientation, scale and
// print quality, margins in centimetres, and paper source, read from the
// grid it is opened with (the object parameter, a uo_printgrid*) and written
// back into it by "应用" and "确定". Nothing is stored elsewhere.
class w_pagesetup : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pagesetup();

    void open() override;
    // Closing without "确定" puts back what "应用" and the best-scale button
    // changed: the dialog's settings belong to this one setup.
    void close() override;

    void wf_getorientation();
    void wf_getpapers();
    void wf_getprintquality();
    void wf_getpaperbins();
    void wf_setprintorientation();
    void wf_setscale();
    void wf_setpapersize();
    int16_t wf_getscale();
    void wf_init();
    void wf_setmarginleft();
    void wf_setmarginbottom();
    void wf_setmarginright();
    void wf_setmargintop();
    void wf_getmargin();
    void wf_setpapersource();
    void wf_setprintquality();

    // Button and list events.
    void cb_apply_clicked();
    void cb_ok_clicked();
    void cb_cancel_clicked();
    void cb_option_clicked();
    void cb_1_clicked();
    void ddlb_papernames_selectionchanged();
    void cbx_clicked();

    // Centimetres as the margin fields show them (one decimal digit) from a
    // margin in layout units, and the layout units a field's text gives.
    static QString marginText(int units, rt::Axis axis);
    static int marginUnits(const QString& cmText, rt::Axis axis);

    // The dialog's state.
    uo_printgrid* idw_rizazaroritoprint = nullptr;
    uo_printer lnvo_printer;
    QString is_printername;
    QString is_portname;
    QString is_drivername;
    QString is_comment;
    QString is_printerpapersize;
    QString is_printerorientation;
    QString is_printerprintquality;
    QString is_printerscale;
    QString is_printerdefaultsource;
    QList<int32_t> il_paperswidth;
    QList<int32_t> il_paperslength;
    QList<int16_t> ii_paperslist;
    int16_t ii_papersize = 0;
    QList<int32_t> il_resolutions; // dots per inch of each entry of ddlb_printquality

    // Window controls.
    rt::CommandButton* cb_apply = nullptr;
    rt::CommandButton* cb_option = nullptr;
    rt::TabControl* tab_1 = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;

    // Page "页面".
    QWidget* tabpage_1 = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::StaticText* st_22 = nullptr;
    rt::StaticText* st_21 = nullptr;
    rt::StaticText* st_15 = nullptr;
    QComboBox* ddlb_printquality = nullptr;
    rt::StaticText* st_12 = nullptr;
    rt::MaskedSpinEdit* em_paperheight = nullptr;
    rt::MaskedSpinEdit* em_paperwidth = nullptr;
    rt::StaticText* st_11 = nullptr;
    rt::StaticText* st_10 = nullptr;
    QComboBox* ddlb_papernames = nullptr;
    rt::StaticText* st_9 = nullptr;
    rt::StaticText* st_8 = nullptr;
    rt::MaskedSpinEdit* em_scale = nullptr;
    rt::StaticText* st_14 = nullptr;
    rt::StaticText* st_7 = nullptr;
    rt::RadioButton* rb_landscape = nullptr;
    QLabel* p_2 = nullptr;
    rt::RadioButton* rb_portrait = nullptr;
    QLabel* p_1 = nullptr;
    rt::StaticText* st_6 = nullptr;
    QFrame* gb_3 = nullptr;
    QFrame* gb_4 = nullptr;
    QFrame* gb_5 = nullptr;
    QFrame* gb_6 = nullptr;
    rt::StaticText* st_13 = nullptr;

    // Page "页边距".
    QWidget* tabpage_2 = nullptr;
    rt::StaticText* st_19 = nullptr;
    rt::StaticText* st_18 = nullptr;
    rt::StaticText* st_17 = nullptr;
    rt::StaticText* st_16 = nullptr;
    QLabel* p_vr = nullptr;
    QLabel* p_hb = nullptr;
    QLabel* p_ht = nullptr;
    QLabel* p_vl = nullptr;
    QLabel* p_paper_center = nullptr;
    QLabel* p_paper_location = nullptr;
    rt::CheckBox* cbx_2 = nullptr;
    rt::CheckBox* cbx_1 = nullptr;
    rt::MaskedSpinEdit* em_right = nullptr;
    rt::StaticText* st_5 = nullptr;
    rt::MaskedSpinEdit* em_left = nullptr;
    rt::StaticText* st_4 = nullptr;
    rt::MaskedSpinEdit* em_bottom = nullptr;
    rt::StaticText* st_3 = nullptr;
    rt::MaskedSpinEdit* em_top = nullptr;
    rt::StaticText* st_2 = nullptr;
    rt::GroupBox* gb_1 = nullptr;

    // Page "纸张来源".
    QWidget* tabpage_4 = nullptr;
    QListWidget* lb_paperbins = nullptr;
    rt::StaticText* st_20 = nullptr;

private:
    void buildPaperPage();
    void keepSettings();
    void buildMarginsPage();
    void buildSourcePage();
    void setMargin(rt::MaskedSpinEdit* field, const QString& prefix, rt::Axis axis);
    void showMarginLine(QLabel* line);
    // The grid's custom page in millimetres; empty when it gives none.
    QSize ownPageMm();

    QList<QPair<QString, QString>> m_kept; // property path, value at opening
    bool m_confirmed = false;
};
