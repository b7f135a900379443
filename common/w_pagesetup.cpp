/*
 * Runs a modal-style page setup window over a grid handed in through the message object: it shows
 * the grid's print properties beside what the default printer offers and writes the choices back
 * to the grid. The constructor builds the three pages and wires the buttons; open then takes the
 * grid, keeps its present settings and fills the controls through wf_init. Apply writes to the
 * grid at once, and OK does the same and marks the window as confirmed. An unconfirmed close puts
 * the kept settings back. The printer's lists are held in members whose positions match the combo
 * box rows, so lists and boxes must be filled together and in the same order.
 */
#include "common/w_pagesetup.h"

#include "common/f_print.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/decimal.h"
#include "runtime/core/error.h"
#include "runtime/dw/pagination.h"
#include "runtime/platform/printers/papers.h"
#include "runtime/ui/controltable.h"

#include <cmath>

namespace {

// Turns a property text into a number without failing: text that is no finite number gives 0, so
// callers treat "no answer" and 0 alike. Halves round away from zero, so "2.5" gives 3.
int16_t toInt16(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    // The clamp has to come before the cast, because converting a double outside the 16-bit range
    // is undefined. "40000" becomes 32767.
    return int16_t(std::clamp(std::round(d), -32768.0, 32767.0));
}

// The bitmaps' look is free: without the file a plain sheet stands in.
void standIn(QLabel* picture, const QColor& colour)
{
    // A picture whose bitmap was loaded keeps it; the colour and frame below are for an empty
    // label.
    if (!picture->pixmap().isNull())
        return;
    // Without auto-fill the label would not paint its palette's window colour, and the sheet would
    // stay invisible.
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, colour);
    picture->setPalette(pal);
    picture->setFrameShape(QFrame::Box);
}

// The page's figures: spun by step within range, and once every place is
// typed the focus goes on to the next control.
void setRange(rt::MaskedSpinEdit* field, const QString& range, const rt::Decimal& step)
{
    field->setSpinRange(range);
    field->setIncrement(step);
    field->setAutoSkip(true);
}

} // namespace

w_pagesetup::w_pagesetup()
{
    setTitle(QStringLiteral("页面设置"));
    setCentered(true);
    resizeUnits(2281, 1320);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QWidget* c = client();
    c->setBackgroundRole(QPalette::Button);
    c->setAutoFillBackground(true);

    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Button, "cb_apply", "应用", 1534, 1192, 320, 96, 2},
        {Button, "cb_option", "选项(&O)", 1860, 132, 350, 96, 4},
        {Tab, "tab_1", "", 18, 16, 2245, 1140},
        {Page, "tabpage_1", "页面"},
        {Page, "tabpage_2", "页边距"},
        {Page, "tabpage_4", "纸张来源"},
        {Button, "cb_cancel", "取消", 1888, 1192, 320, 96, 3},
        {Button, "cb_ok", "确定", 1180, 1192, 320, 96, 1},
    };
    // The bindings fill the member pointers from the names in the rows, so they must come before
    // the first use of tab_1 and the buttons below.
    rt::ControlSet(this, c, rows)
        .bind("cb_apply", cb_apply)
        .bind("cb_option", cb_option)
        .bind("tab_1", tab_1)
        .bind("tabpage_1", tabpage_1)
        .bind("tabpage_2", tabpage_2)
        .bind("tabpage_4", tabpage_4)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok);
    tab_1->selectTab(1);
    cb_option->raise(); // over the pages, whichever is shown

    // The pages are built before the handlers are attached: cb_1 and ddlb_papernames get their
    // controls in buildPaperPage and are dereferenced a few lines further down.
    buildPaperPage();
    buildMarginsPage();
    buildSourcePage();

    cb_apply->onClicked = [this] { cb_apply_clicked(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
    cb_option->onClicked = [this] { cb_option_clicked(); };
    cb_1->onClicked = [this] { cb_1_clicked(); };
    // The user's pick only: a selection made from code raises nothing.
    rt::connectEvent(ddlb_papernames, qOverload<int>(&QComboBox::activated), this, QStringLiteral("selectionchanged"),
                     [this] { ddlb_papernames_selectionchanged(); });
}

// Creates the controls of the first page and binds them to their members. The lists stay empty
// here, since the printer is not known before wf_init.
void w_pagesetup::buildPaperPage()
{
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Button, "cb_1", "计算最佳比例", 1100, 316, 420, 92},
        {Text, "st_22", "质量", 30, 880, 140, 72},
        {Text, "st_21", "纸型", 30, 460, 140, 72},
        {Text, "st_15", "毫米", 700, 760, 120, 72},
        {DropDown, "ddlb_printquality", "", 420, 940, 700, 88},
        {Text, "st_12", "打印质量(&Q)：", 100, 948, 320, 72, 0, Disabled},
        {Spin, "em_paperheight", "#####", 420, 752, 260, 84, 0, Disabled},
        {Spin, "em_paperwidth", "#####", 420, 640, 260, 84, 0, Disabled},
        {Text, "st_11", "高    度(&H)：", 100, 760, 320, 72},
        {Text, "st_10", "宽    度(&W)：", 100, 648, 320, 72},
        {DropDown, "ddlb_papernames", "", 420, 528, 900, 88},
        {Text, "st_9", "纸    型(&Z)：", 100, 536, 320, 72, 0, Disabled},
        {Text, "st_8", "% 正常尺寸", 700, 328, 300, 72, 0, Disabled},
        {Spin, "em_scale", "###", 420, 320, 260, 84},
        {Text, "st_14", "缩放比例(&A)：", 100, 328, 320, 72},
        {Text, "st_7", "缩放", 30, 250, 140, 72},
        {Radio, "rb_landscape", "横向(&L)", 790, 116, 300, 72},
        {Picture, "p_2", "res\\page_landscape.bmp", 620, 90, 140, 120, 0, Disabled | Transparent},
        {Radio, "rb_portrait", "纵向(&T)", 240, 116, 300, 72, 0, Checked},
        {Picture, "p_1", "res\\page_portrait.bmp", 100, 80, 110, 140, 0, Disabled | Transparent},
        {Text, "st_6", "方向", 30, 20, 140, 72},
        {Line, "gb_3", "", 170, 44, 1990, 24},
        {Line, "gb_4", "", 170, 274, 1990, 24},
        {Line, "gb_5", "", 170, 484, 1990, 24},
        {Line, "gb_6", "", 170, 904, 1990, 24},
        {Text, "st_13", "毫米", 700, 648, 120, 72},
    };
    rt::ControlSet(this, tabpage_1, rows)
        .bind("cb_1", cb_1)
        .bind("st_22", st_22)
        .bind("st_21", st_21)
        .bind("st_15", st_15)
        .bind("ddlb_printquality", ddlb_printquality)
        .bind("st_12", st_12)
        .bind("em_paperheight", em_paperheight)
        .bind("em_paperwidth", em_paperwidth)
        .bind("st_11", st_11)
        .bind("st_10", st_10)
        .bind("ddlb_papernames", ddlb_papernames)
        .bind("st_9", st_9)
        .bind("st_8", st_8)
        .bind("em_scale", em_scale)
        .bind("st_14", st_14)
        .bind("st_7", st_7)
        .bind("rb_landscape", rb_landscape)
        .bind("p_2", p_2)
        .bind("rb_portrait", rb_portrait)
        .bind("p_1", p_1)
        .bind("st_6", st_6)
        .bind("gb_3", gb_3)
        .bind("gb_4", gb_4)
        .bind("gb_5", gb_5)
        .bind("gb_6", gb_6)
        .bind("st_13", st_13);
    // The placeholder is what the user sees while the current index is -1, that is when no listed
    // paper or resolution matches.
    for (QComboBox* d : {ddlb_printquality, ddlb_papernames})
        d->setPlaceholderText(QStringLiteral("none"));
    for (rt::MaskedSpinEdit* e : {em_paperheight, em_paperwidth, em_scale})
        setRange(e, QStringLiteral("10~500"), rt::Decimal(5));
    // A starting value until wf_getscale puts in the grid's own zoom.
    em_scale->setValue(rt::Value(100));
    standIn(p_1, Qt::white);
    standIn(p_2, Qt::white);
    // The buddy gives the label's mnemonic its effect: Alt+Z on st_9 moves the focus to the paper
    // list. A label without a buddy has no control to hand the focus to.
    st_9->setBuddy(ddlb_papernames);
    st_12->setBuddy(ddlb_printquality);
    st_14->setBuddy(em_scale);
    st_10->setBuddy(em_paperwidth);
    st_11->setBuddy(em_paperheight);
}

// Creates the margin fields and their preview. The lines and pictures illustrate the page and are
// not scaled to the margins typed.
void w_pagesetup::buildMarginsPage()
{
    using namespace rt::ctl;
    // The group box lowest, then the page, its content and the margin lines
    // over them (each shown while its margin has the focus).
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "预览", 782, 28, 558, 628},
        {Text, "st_19", "厘米", 600, 500, 120, 72},
        {Text, "st_18", "厘米", 600, 370, 120, 72},
        {Text, "st_17", "厘米", 600, 240, 120, 72},
        {Text, "st_16", "厘米", 600, 110, 120, 72},
        {Picture, "p_paper_location", "res\\page_default.bmp", 837, 96, 439, 520, 0, Transparent},
        {Picture, "p_paper_center", "res\\page_table.bmp", 895, 165, 293, 248, 0, Disabled | Transparent},
        {Picture, "p_vr", "", 1211, 88, 9, 532, 0, Hidden | Disabled, 0, nullptr, 400, -1, 0},
        {Picture, "p_hb", "", 832, 544, 448, 8, 0, Hidden | Disabled, 0, nullptr, 400, -1, 0},
        {Picture, "p_ht", "", 832, 164, 448, 8, 0, Hidden | Disabled, 0, nullptr, 400, -1, 0},
        {Picture, "p_vl", "", 896, 92, 9, 532, 0, Hidden | Disabled, 0, nullptr, 400, -1, 0},
        {Check, "cbx_2", "垂直居中(&V)", 500, 720, 400, 72, 0, Hidden},
        {Check, "cbx_1", "水平居中(&Z)", 60, 720, 400, 72, 0, Hidden},
        {Spin, "em_right", "##0.#", 330, 492, 250, 84, 4},
        {Text, "st_5", "右边距(&R)", 60, 500, 260, 72},
        {Spin, "em_left", "##0.#", 330, 362, 250, 84, 3},
        {Text, "st_4", "左边距(&L)", 60, 370, 260, 72},
        {Spin, "em_bottom", "##0.#", 330, 232, 250, 84, 2},
        {Text, "st_3", "下边距(&B)", 60, 240, 260, 72},
        {Spin, "em_top", "##0.#", 330, 102, 250, 84, 1},
        {Text, "st_2", "上边距(&T)", 60, 110, 260, 72},
    };
    rt::ControlSet(this, tabpage_2, rows)
        .bind("gb_1", gb_1)
        .bind("st_19", st_19)
        .bind("st_18", st_18)
        .bind("st_17", st_17)
        .bind("st_16", st_16)
        .bind("p_paper_location", p_paper_location)
        .bind("p_paper_center", p_paper_center)
        .bind("p_vr", p_vr)
        .bind("p_hb", p_hb)
        .bind("p_ht", p_ht)
        .bind("p_vl", p_vl)
        .bind("cbx_2", cbx_2)
        .bind("cbx_1", cbx_1)
        .bind("em_right", em_right)
        .bind("st_5", st_5)
        .bind("em_left", em_left)
        .bind("st_4", st_4)
        .bind("em_bottom", em_bottom)
        .bind("st_3", st_3)
        .bind("em_top", em_top)
        .bind("st_2", st_2);
    // The four lines name no bitmap, so the box frame gives each thin label something to draw.
    for (QLabel* l : {p_vr, p_hb, p_ht, p_vl})
        l->setFrameShape(QFrame::Box);
    standIn(p_paper_center, QColor(200, 200, 200));
    standIn(p_paper_location, Qt::white);
    // A zero before the point: "0.5" and "0" read as margins, where ".5"
    // and an empty field did not.
    const rt::Decimal tenth = *rt::Decimal::parse(u"0.1");
    for (rt::MaskedSpinEdit* e : {em_top, em_bottom, em_left, em_right})
        setRange(e, QStringLiteral("0.1~100"), tenth);
    st_2->setBuddy(em_top);
    st_3->setBuddy(em_bottom);
    st_4->setBuddy(em_left);
    st_5->setBuddy(em_right);

    // Top and bottom margins light the horizontal lines, left and right the vertical ones.
    em_top->onGetFocus = [this] { showMarginLine(p_ht); };
    em_bottom->onGetFocus = [this] { showMarginLine(p_hb); };
    em_left->onGetFocus = [this] { showMarginLine(p_vl); };
    em_right->onGetFocus = [this] { showMarginLine(p_vr); };
    // A null label equals none of the four lines, so leaving a field hides them all.
    for (rt::MaskedSpinEdit* e : {em_top, em_bottom, em_left, em_right})
        e->onLoseFocus = [this] { showMarginLine(nullptr); };
    // The clicked signal comes from the user's action and not from setChecked, so code that ticks
    // a box would have to call cbx_clicked itself.
    connect(cbx_1, &QCheckBox::clicked, this, [this] { cbx_clicked(); });
    connect(cbx_2, &QCheckBox::clicked, this, [this] { cbx_clicked(); });
}

// Creates the list of paper bins, which wf_getpaperbins fills later.
void w_pagesetup::buildSourcePage()
{
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {List, "lb_paperbins", "", 60, 140, 1100, 700},
        {Text, "st_20", "纸盒选择(&F):", 60, 60, 500, 72},
    };
    rt::ControlSet(this, tabpage_4, rows).bind("lb_paperbins", lb_paperbins).bind("st_20", st_20);
    st_20->setBuddy(lb_paperbins);
}

// Shows the given line and hides the other three, so at most one is visible whatever was shown
// before.
void w_pagesetup::showMarginLine(QLabel* shown)
{
    for (QLabel* l : {p_vr, p_vl, p_ht, p_hb})
        l->setVisible(l == shown);
}

void w_pagesetup::cbx_clicked()
{
    // The place is worked out afresh from both boxes, so the order of clicks does not matter: both
    // ticked gives 910, 230 and both clear gives 895, 165. This moves the preview picture and
    // writes nothing to the grid.
    p_paper_center->raise();
    rt::moveUnits(p_paper_center, cbx_1->isChecked() ? 910 : 895, cbx_2->isChecked() ? 230 : 165);
}

// --- opening ---

void w_pagesetup::open()
{
    // This path leaves before the grid pointer is taken, which is the case the null check in
    // close() covers.
    if (!lnvo_printer.of_isprinterinstalled()) {
        rt::messageBox(QStringLiteral("信息"),
                       QStringLiteral("您的系统尚未安装打印机，请您先安装打印机后，再使用本功能！"));
        rt::close(this);
        return;
    }
    // Two things can be null here: the object itself, when the message holds no grid pointer, and
    // the grid pointer inside it. Both are refused, since every later step uses the grid.
    uo_printgrid* const* parm = rt::message().object<uo_printgrid*>();
    if (!parm || !*parm)
        throw rt::RuntimeError(QStringLiteral("w_pagesetup: no data window to set up"), rt::RuntimeError::NullObject);
    // The pointer is borrowed and used until close(), so the caller must keep the grid alive as
    // long as this window.
    idw_rizazaroritoprint = *parm;
    // Settings are kept before the user can press a button, so an unconfirmed close goes back to
    // the state at opening and not to the last Apply.
    keepSettings();
    wf_init();
}

// Stores path and value pairs that close() replays in this order. A property newly written by one
// of the wf_set methods must be added to this list, or cancelling would leave its change in the
// grid.
void w_pagesetup::keepSettings()
{
    m_kept.clear();
    for (const char* path :
         {"rizazarori.print.paper.size", "rizazarori.print.custompage.width", "rizazarori.print.custompage.length",
          "rizazarori.print.orientation", "rizazarori.print.paper.source", "rizazarori.print.quality",
          "rizazarori.zoom", "rizazarori.print.margin.left", "rizazarori.print.margin.right",
          "rizazarori.print.margin.top", "rizazarori.print.margin.bottom"}) {
        const QString p = QString::fromLatin1(path);
        // The text itself is kept, not the parsed number, so that the restore hands back the same
        // digits that describe gave. The conversion below merely tests whether the reply is a
        // number.
        const QString value = idw_rizazaroritoprint->describe(p).trimmed();
        bool ok = false;
        value.toDouble(&ok);
        if (ok) // a property the layout does not carry stays without one
            m_kept.append({p, value});
    }
}

// Undoes the changes unless OK confirmed them. Apply alone does not set m_confirmed, so Apply
// followed by Cancel also restores the old settings.
void w_pagesetup::close()
{
    if (m_confirmed || !idw_rizazaroritoprint)
        return;
    idw_rizazaroritoprint->setRedraw(false);
    // Each pair becomes one command: a kept zoom of 100 is sent as "rizazarori.zoom=100". Redraw
    // is off meanwhile, so the grid does not repaint between half-restored settings.
    for (const auto& [path, value] : m_kept)
        idw_rizazaroritoprint->modify(path + QLatin1Char('=') + value);
    idw_rizazaroritoprint->setRedraw(true);
}

// Fills all controls from the printer and the grid. It reads from the grid and does not change it.
void w_pagesetup::wf_init()
{
    // This call must come first, because it writes the printer name that the next call and the
    // list functions look up. The print quality text from the second call is needed by
    // wf_getprintquality.
    lnvo_printer.of_getdefaultprinter(is_printername, is_portname, is_drivername, is_comment);
    lnvo_printer.of_getprintersettings(is_printername, is_printerpapersize, is_printerorientation,
                                       is_printerprintquality, is_printerscale, is_printerdefaultsource);
    wf_getpapers();
    wf_getprintquality();
    wf_getorientation();
    wf_getmargin();
    wf_getpaperbins();
    wf_getscale();
}

// Fills the paper list and selects the paper the grid uses. Names, sizes and codes are three lists
// joined by position: entry i of each describes combo row i.
void w_pagesetup::wf_getpapers()
{
    QList<QString> names;
    // The count is -1 when the printer lists no papers; the loop below then does not run and the
    // box stays empty.
    const int n = lnvo_printer.of_getpapernamelist(is_printername, is_portname, names);
    lnvo_printer.of_getpapersizelist(is_printername, is_portname, il_paperslength, il_paperswidth);
    lnvo_printer.of_getpapercodelist(is_printername, is_portname, ii_paperslist);
    ddlb_papernames->setUpdatesEnabled(false);
    ddlb_papernames->clear();
    for (int i = 0; i < n && i < names.size(); ++i)
        ddlb_papernames->addItem(names[i]);
    // Clears any selection that adding items made, so a row is selected only if one of the matches
    // below finds it.
    ddlb_papernames->setCurrentIndex(-1);
    ddlb_papernames->setUpdatesEnabled(true);

    const QString t = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Paper.Size"));
    // Kept as a member because wf_setpapersize writes it back. If the user picks no other paper,
    // Apply returns this same code.
    ii_papersize = toInt16(t);
    // A page of its own size (a template's) is the printer's paper of that
    // size, wide or tall; the custom code alone would name whichever paper
    // without a number of its own the printer lists last.
    const QSize own = ownPageMm();
    if (ii_papersize == rt::CustomPaperCode) {
        // A custom page without two positive measures cannot be matched, so no paper is selected
        // and the size fields stay as they are.
        if (own.isEmpty())
            return;
        em_paperwidth->setValue(rt::Value(own.width()));
        em_paperheight->setValue(rt::Value(own.height()));
        // Remembers the first paper that fits when turned, in case no paper fits directly. A page
        // of 297 by 210 matches a listed 210 by 297 this way, while an exact match later in the
        // list still wins. With neither, -1 leaves the list unselected and the fields show the
        // page's own size.
        int turned = -1;
        for (int i = 0; i < ddlb_papernames->count() && i < il_paperswidth.size() && i < il_paperslength.size(); ++i) {
            const QSize size(il_paperswidth[i], il_paperslength[i]);
            if (size == own) {
                ddlb_papernames->setCurrentIndex(i);
                return;
            }
            if (turned < 0 && size == own.transposed())
                turned = i;
        }
        ddlb_papernames->setCurrentIndex(turned);
        return;
    }
    // Every match is taken: with a code listed twice the later one stays.
    for (int i = 0; i < ii_paperslist.size(); ++i) {
        if (ii_paperslist[i] != ii_papersize)
            continue;
        if (i < ddlb_papernames->count())
            ddlb_papernames->setCurrentIndex(i);
        // The size lists can be shorter than the code list, so each index is checked and a missing
        // measure is passed on as an empty value.
        em_paperwidth->setValue(i < il_paperswidth.size() ? rt::Value(il_paperswidth[i]) : rt::Value());
        em_paperheight->setValue(i < il_paperslength.size() ? rt::Value(il_paperslength[i]) : rt::Value());
    }
}

// Lists the horizontal resolutions and selects the one in the printer's settings, not the one the
// grid carries.
void w_pagesetup::wf_getprintquality()
{
    QList<int32_t> x, y;
    const int n = lnvo_printer.of_getresolutionslist(is_printername, is_portname, x, y);
    ddlb_printquality->setUpdatesEnabled(false);
    ddlb_printquality->clear();
    // Rebuilt in step with the combo rows, as wf_setprintquality uses the selected row as an index
    // into it.
    il_resolutions.clear();
    for (int i = 0; i < n && i < x.size(); ++i)
        il_resolutions.append(x[i]);
    for (int i = 0; i < n && i < x.size(); ++i)
        ddlb_printquality->addItem(QString::number(x[i]) + QStringLiteral(" 点/英寸"));
    ddlb_printquality->setCurrentIndex(-1);
    ddlb_printquality->setUpdatesEnabled(true);
    // The setting may be a word such as "DRAFT", which equals no number and selects nothing. The
    // loop does not stop at a match: with 600 by 600 and 600 by 1200 both listed, both compare as
    // "600" and the later row stays selected.
    for (int i = 0; i < n && i < x.size(); ++i)
        if (!is_printerprintquality.isNull() && QString::number(x[i]) == is_printerprintquality)
            ddlb_printquality->setCurrentIndex(i);
}

// Gives the grid's custom page in millimetres. If either measure is missing, zero or negative the
// result is an empty QSize, so callers need just one isEmpty test.
QSize w_pagesetup::ownPageMm()
{
    const int w = toInt16(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.CustomPage.Width")));
    const int h = toInt16(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.CustomPage.Length")));
    return w > 0 && h > 0 ? QSize(w, h) : QSize();
}

void w_pagesetup::wf_getorientation()
{
    const int v = toInt16(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Orientation")));
    // A property value of 1 is landscape and 2 portrait, the same numbers wf_setprintorientation
    // writes. Other values, including an unreadable reply taken as 0, are settled by the paper's
    // shape.
    bool landscape = v == 1;
    if (v != 1 && v != 2) {
        // The printer's default lays the page as its size is given: the
        // radio shows which way that is.
        const int code = toInt16(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Paper.Size")));
        QSizeF mm = rt::paperSizeMillimetres(code);
        // The custom code has no fixed size of its own, so the grid's page measures replace the
        // looked-up size when both are present.
        if (code == rt::CustomPaperCode && !ownPageMm().isEmpty())
            mm = ownPageMm();
        // A page of 210 by 297 counts as portrait and one of 297 by 210 as landscape; a square
        // page falls to portrait.
        landscape = mm.width() > mm.height();
    }
    rb_landscape->setChecked(landscape);
    rb_portrait->setChecked(!landscape);
}

// Lists the bins below an added default entry. That entry takes row 0, so the printer's bin i
// stands on row i + 1, which wf_setpapersource has to undo.
void w_pagesetup::wf_getpaperbins()
{
    QList<QString> names;
    const int n = lnvo_printer.of_getpaperbinnameslist(is_printername, is_portname, names);
    lb_paperbins->setUpdatesEnabled(false);
    lb_paperbins->clear();
    for (int i = 0; i < n && i < names.size(); ++i)
        lb_paperbins->addItem(names[i]);
    // Read before the default entry goes in, while row 0 is still the printer's first bin. With no
    // bins the brackets in the entry stay empty.
    const QString first = lb_paperbins->count() > 0 ? lb_paperbins->item(0)->text() : QString();
    lb_paperbins->insertItem(0, QStringLiteral("默认纸盒 (") + first + QStringLiteral(")"));
    // The default row is selected whatever source the grid carries; Apply then leaves that source
    // alone.
    lb_paperbins->setCurrentRow(0);
    lb_paperbins->setUpdatesEnabled(true);
}

// Shows the grid's current zoom. It is called again after the best scale is worked out, and its
// result is 1 in every case.
int16_t w_pagesetup::wf_getscale()
{
    em_scale->setValue(rt::Value(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Zoom"))));
    return 1;
}

// --- margins ---

QString w_pagesetup::marginText(int units, rt::Axis axis)
{
    // Layout units become pixels and then centimetres, at 38 pixels to the centimetre. The clamp
    // keeps the 16-bit cast from wrapping.
    const int pixels = rt::unitsToPixels(int16_t(std::clamp(units, -32768, 32767)), axis);
    const double cm = pixels / 38.0;
    // One decimal is shown and a trailing ".0" is dropped: 95 pixels give "2.5" and 76 give "2".
    QString text = QString::number(std::round(cm * 10) / 10, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    // A small negative margin rounds to minus zero: -1 pixel is formatted as "-0.0" and cut to
    // "-0", which is shown as "0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

// The reverse of marginText, with text that is no number counting as 0. It must use the same 38
// pixels per centimetre: 0.1 cm becomes 4 pixels, and 4 / 38 shows as 0.1 again.
int w_pagesetup::marginUnits(const QString& cmText, rt::Axis axis)
{
    bool ok = false;
    const double cm = cmText.trimmed().toDouble(&ok);
    // Typed values keep to the field's range, 0 to 100 cm: beyond it the
    // 16-bit counts would wrap round into a nonsense margin.
    const double px = ok && std::isfinite(cm) ? std::round(std::clamp(cm, 0.0, 100.0) * 38) : 0;
    return rt::pixelsToUnits(px, axis);
}

// Top and bottom are converted along Y, left and right along X. The wf_setmargin methods use the
// same pairing, without which a margin would change each time it is shown and applied.
void w_pagesetup::wf_getmargin()
{
    const QString top = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Margin.Top"));
    const QString bottom = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Margin.Bottom"));
    const QString left = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Margin.Left"));
    const QString right = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Margin.Right"));
    em_top->setValue(rt::Value(marginText(toInt16(top), rt::Axis::Y)));
    em_bottom->setValue(rt::Value(marginText(toInt16(bottom), rt::Axis::Y)));
    em_left->setValue(rt::Value(marginText(toInt16(left), rt::Axis::X)));
    em_right->setValue(rt::Value(marginText(toInt16(right), rt::Axis::X)));
}

void w_pagesetup::setMargin(rt::MaskedSpinEdit* f, const QString& prefix, rt::Axis axis)
{
    // The number is appended directly to the prefix, so each prefix has to end with its equals
    // sign. A reply that is not empty is taken as an error and shown to the user.
    const QString reply = idw_rizazaroritoprint->modify(prefix + QString::number(marginUnits(f->text(), axis)));
    if (!reply.isEmpty())
        rt::messageBox(QStringLiteral("输入错误！"), reply + QStringLiteral("不是一个有效的数字！"));
}

void w_pagesetup::wf_setmarginleft()
{
    setMargin(em_left, QStringLiteral("rizazarori.print.margin.left="), rt::Axis::X);
}
void w_pagesetup::wf_setmarginright()
{
    setMargin(em_right, QStringLiteral("RizaZarori.Print.Margin.Right = "), rt::Axis::X);
}
void w_pagesetup::wf_setmargintop()
{
    setMargin(em_top, QStringLiteral("RizaZarori.Print.Margin.Top = "), rt::Axis::Y);
}
void w_pagesetup::wf_setmarginbottom()
{
    setMargin(em_bottom, QStringLiteral("RizaZarori.Print.Margin.Bottom = "), rt::Axis::Y);
}

// --- writing ---

void w_pagesetup::wf_setpapersize()
{
    // A paper the layout has no number for (one without a number of its
    // own, a named form) is written as a page of its size: by its code the
    // preview and the job would lay the document on A4, or keep the old page.
    const int i = ddlb_papernames->currentIndex();
    // The selected row is used as an index into both size lists, which may be shorter than the
    // list of names.
    const bool listed = i >= 0 && i < il_paperswidth.size() && i < il_paperslength.size();
    if (listed && (ii_papersize == rt::CustomPaperCode || rt::pageSizeForPaperCode(ii_papersize) == QPageSize::Custom)
        && il_paperswidth[i] > 0 && il_paperslength[i] > 0) {
        // The measures come from the printer's lists in whole millimetres, not from the width and
        // height fields, which merely display them.
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.custompage.width"),
                                                 rt::Value(int(il_paperswidth[i])));
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.custompage.length"),
                                                 rt::Value(int(il_paperslength[i])));
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.paper.size"),
                                                 rt::Value(rt::CustomPaperCode));
        return;
    }
    // Also reached when no paper is selected: the code read at opening goes back, and a custom
    // page keeps the measures already in the grid.
    idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.paper.size"),
                                             rt::Value(int(ii_papersize)));
}

void w_pagesetup::wf_setprintorientation()
{
    // Apply writes 1 or 2, so a grid that left the orientation to the printer has a fixed one
    // afterwards.
    if (rb_landscape->isChecked())
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.orientation"), rt::Value(1));
    else if (rb_portrait->isChecked())
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.orientation"), rt::Value(2));
}

// Resets the zoom to 100 first and then writes the typed scale, unless the grid's processing kind
// is "3" or the reply is null. In those cases 100 remains, whatever the field says.
void w_pagesetup::wf_setscale()
{
    idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.zoom"), rt::Value(100));
    const int16_t s = toInt16(em_scale->text());
    const QString processing = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Processing"));
    if (!processing.isNull() && processing.trimmed() != u"3")
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.zoom"), rt::Value(int(s)));
}

void w_pagesetup::wf_setprintquality()
{
    // The chosen resolution prints this grid's jobs; none chosen leaves the
    // one the grid carries.
    const int i = ddlb_printquality->currentIndex();
    // The index guard also covers -1, the state with nothing chosen.
    if (i >= 0 && i < il_resolutions.size())
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.quality"),
                                                 rt::Value(int(il_resolutions[i])));
}

void w_pagesetup::wf_setpapersource()
{
    QList<int16_t> codes;
    lnvo_printer.of_getpaperbincodelist(is_printername, is_portname, codes);
    // Counts rows from 1, so the default entry is 1 and the first real bin is 2. Taking 2 away
    // gives the position in the code list: the second row leads to codes[0].
    const int k = lb_paperbins->currentRow() + 1;
    // The default entry, and an entry without a code, leave the source the
    // data window already carries.
    if (k >= 2 && k - 2 < codes.size())
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.paper.source"),
                                                 rt::Value(int(codes[k - 2])));
}

// --- buttons ---

void w_pagesetup::cb_apply_clicked()
{
    // Redraw stays off until all settings are written, so the grid does not repaint after each
    // one. A new step belongs between the two setRedraw calls.
    idw_rizazaroritoprint->setRedraw(false);
    wf_setpapersize();
    wf_setprintorientation();
    wf_setpapersource();
    wf_setscale();
    wf_setmarginleft();
    wf_setmarginright();
    wf_setmargintop();
    wf_setmarginbottom();
    wf_setprintquality();
    idw_rizazaroritoprint->setRedraw(true);
}

void w_pagesetup::cb_ok_clicked()
{
    // Going through the Apply button runs its handler, so OK and Apply write the same settings.
    cb_apply->triggerClicked();
    // Must be set before the window closes, since close() reads it and would otherwise put the old
    // settings back over the ones just applied.
    m_confirmed = true;
    rt::close(this);
}

// Nothing is undone here; close() restores the kept settings because m_confirmed was not set.
void w_pagesetup::cb_cancel_clicked() { rt::close(this); }

// The window's id makes this window the owner of the printer's dialog. The dialog's result is not
// used, and the lists shown here are not read again.
void w_pagesetup::cb_option_clicked() { lnvo_printer.of_getprinterproperty(quintptr(winId()), is_printername); }

void w_pagesetup::cb_1_clicked()
{
    // The minimum of 40 means zooms from 100 down to 41 are tried. They are tried on the grid
    // itself, so the field is read back afterwards, and the zoom kept at opening lets Cancel undo
    // the change.
    lnvo_printer.of_getbetterscale(idw_rizazaroritoprint, int16_t(40));
    wf_getscale();
}

// Takes over the size and code of the paper the user picked. The grid is not touched until Apply.
void w_pagesetup::ddlb_papernames_selectionchanged()
{
    // The paper chosen is the one whose name is the chosen text: "Letter"
    // below "Letter Small" is Letter. Of two papers named alike the first.
    const QString text = ddlb_papernames->currentText();
    int p = -1;
    for (int i = 0; i < ddlb_papernames->count(); ++i) {
        if (ddlb_papernames->itemText(i) == text) {
            p = i;
            break;
        }
    }
    // Without a matching name the previous size and code remain in force.
    if (p < 0)
        return;
    // A driver whose lists differ in length: what is missing stays as it was.
    if (p < il_paperswidth.size())
        em_paperwidth->setValue(rt::Value(il_paperswidth[p]));
    if (p < il_paperslength.size())
        em_paperheight->setValue(rt::Value(il_paperslength[p]));
    // This code is what wf_setpapersize later tests and writes, so it has to follow the selected
    // row.
    if (p < ii_paperslist.size())
        ii_papersize = ii_paperslist[p];
}
