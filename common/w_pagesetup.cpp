#include "common/w_pagesetup.h"

#include "common/f_print.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/decimal.h"
#include "runtime/core/error.h"
#include "runtime/core/paths.h"

#include <QFileInfo>
#include <QPixmap>
#include <cmath>

namespace {

const QString Face = QStringLiteral("宋体");

int16_t toInt16(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    return int16_t(std::clamp(std::round(d), -32768.0, 32767.0));
}

rt::StaticText* label(QWidget* page, const QString& text, int x, int y, int w, int h = 72)
{
    auto* l = new rt::StaticText(text, page);
    rt::setControlFont(l, Face, -9);
    rt::setGeometryUnits(l, x, y, w, h);
    return l;
}

QFrame* rule(QWidget* page, int x, int y, int w)
{
    auto* f = new QFrame(page);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    rt::setGeometryUnits(f, x, y, w, 24);
    return f;
}

QLabel* picture(QWidget* page, const QString& file, int x, int y, int w, int h, const QColor& fallback)
{
    auto* p = new QLabel(page);
    rt::setGeometryUnits(p, x, y, w, h);
    QPixmap pm;
    const QString path = rt::resolvePath(file);
    if (QFileInfo::exists(path) && pm.load(path)) {
        p->setPixmap(pm);
        p->setScaledContents(true);
    } else {
        // The bitmaps' look is free: without the file a plain sheet stands in.
        p->setAutoFillBackground(true);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, fallback);
        p->setPalette(pal);
        p->setFrameShape(QFrame::Box);
    }
    p->setAttribute(Qt::WA_TransparentForMouseEvents);
    return p;
}

rt::MaskedSpinEdit* field(QWidget* page, const QString& mask, const QString& range, const rt::Decimal& step, int x,
                          int y, int w)
{
    auto* e = new rt::MaskedSpinEdit(mask, page);
    e->setSpinRange(range);
    e->setIncrement(step);
    rt::setControlFont(e, Face, -9);
    rt::setGeometryUnits(e, x, y, w, 84);
    return e;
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

    cb_apply = new rt::CommandButton(QStringLiteral("应用"), c);
    cb_option = new rt::CommandButton(QStringLiteral("选项(&O)"), c);
    tab_1 = new rt::TabControl(c);
    cb_cancel = new rt::CommandButton(QStringLiteral("取消"), c);
    cb_ok = new rt::CommandButton(QStringLiteral("确定"), c);
    for (QWidget* w : {static_cast<QWidget*>(cb_apply), static_cast<QWidget*>(cb_option), static_cast<QWidget*>(tab_1),
                       static_cast<QWidget*>(cb_cancel), static_cast<QWidget*>(cb_ok)})
        rt::setControlFont(w, Face, -9);
    rt::setGeometryUnits(tab_1, 18, 16, 2245, 1140);
    rt::setGeometryUnits(cb_ok, 1180, 1192, 320, 96);
    rt::setGeometryUnits(cb_apply, 1534, 1192, 320, 96);
    rt::setGeometryUnits(cb_cancel, 1888, 1192, 320, 96);
    rt::setGeometryUnits(cb_option, 1860, 132, 350, 96);

    tabpage_1 = new QWidget;
    tabpage_2 = new QWidget;
    tabpage_4 = new QWidget;
    tab_1->addPage(QStringLiteral("页面"), tabpage_1);
    tab_1->addPage(QStringLiteral("页边距"), tabpage_2);
    tab_1->addPage(QStringLiteral("纸张来源"), tabpage_4);
    tab_1->selectTab(1);
    cb_option->raise(); // over the pages, whichever is shown

    buildPaperPage();
    buildMarginsPage();
    buildSourcePage();

    QWidget::setTabOrder(cb_ok, cb_apply);
    QWidget::setTabOrder(cb_apply, cb_cancel);
    QWidget::setTabOrder(cb_cancel, cb_option);

    cb_apply->onClicked = [this] { cb_apply_clicked(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
    cb_option->onClicked = [this] { cb_option_clicked(); };
    cb_1->onClicked = [this] { cb_1_clicked(); };
    // The user's pick only: a selection made from code raises nothing.
    rt::connectEvent(ddlb_papernames, qOverload<int>(&QComboBox::activated), this, QStringLiteral("selectionchanged"),
                     [this] { ddlb_papernames_selectionchanged(); });
}

void w_pagesetup::buildPaperPage()
{
    QWidget* pg = tabpage_1;
    cb_1 = new rt::CommandButton(QStringLiteral("计算最佳比例"), pg);
    rt::setControlFont(cb_1, Face, -9);
    rt::setGeometryUnits(cb_1, 1100, 316, 420, 92);
    st_22 = label(pg, QStringLiteral("质量"), 30, 880, 140);
    st_21 = label(pg, QStringLiteral("纸型"), 30, 460, 140);
    st_15 = label(pg, QStringLiteral("毫米"), 700, 760, 120);
    ddlb_printquality = new QComboBox(pg);
    rt::setControlFont(ddlb_printquality, Face, -9);
    rt::setGeometryUnits(ddlb_printquality, 420, 940, 700, 88);
    ddlb_printquality->setPlaceholderText(QStringLiteral("none"));
    st_12 = label(pg, QStringLiteral("打印质量(&Q)："), 100, 948, 320);
    em_paperheight = field(pg, QStringLiteral("#####"), QStringLiteral("10~500"), rt::Decimal(5), 420, 752, 260);
    em_paperwidth = field(pg, QStringLiteral("#####"), QStringLiteral("10~500"), rt::Decimal(5), 420, 640, 260);
    st_11 = label(pg, QStringLiteral("高    度(&H)："), 100, 760, 320);
    st_10 = label(pg, QStringLiteral("宽    度(&W)："), 100, 648, 320);
    ddlb_papernames = new QComboBox(pg);
    rt::setControlFont(ddlb_papernames, Face, -9);
    rt::setGeometryUnits(ddlb_papernames, 420, 528, 900, 88);
    ddlb_papernames->setPlaceholderText(QStringLiteral("none"));
    st_9 = label(pg, QStringLiteral("纸    型(&Z)："), 100, 536, 320);
    st_8 = label(pg, QStringLiteral("% 正常尺寸"), 700, 328, 300);
    em_scale = field(pg, QStringLiteral("###"), QStringLiteral("10~500"), rt::Decimal(5), 420, 320, 260);
    em_scale->setValue(rt::Value(100));
    st_14 = label(pg, QStringLiteral("缩放比例(&A)："), 100, 328, 320);
    st_7 = label(pg, QStringLiteral("缩放"), 30, 250, 140);
    rb_landscape = new rt::RadioButton(QStringLiteral("横向(&L)"), pg);
    p_2 = picture(pg, QStringLiteral("res\\page_landscape.bmp"), 620, 90, 140, 120, Qt::white);
    rb_portrait = new rt::RadioButton(QStringLiteral("纵向(&T)"), pg);
    p_1 = picture(pg, QStringLiteral("res\\page_portrait.bmp"), 100, 80, 110, 140, Qt::white);
    for (rt::RadioButton* rb : {rb_landscape, rb_portrait})
        rt::setControlFont(rb, Face, -9);
    rt::setGeometryUnits(rb_portrait, 240, 116, 300, 72);
    rt::setGeometryUnits(rb_landscape, 790, 116, 300, 72);
    rb_portrait->setChecked(true);
    st_6 = label(pg, QStringLiteral("方向"), 30, 20, 140);
    gb_3 = rule(pg, 170, 44, 1990);
    gb_4 = rule(pg, 170, 274, 1990);
    gb_5 = rule(pg, 170, 484, 1990);
    gb_6 = rule(pg, 170, 904, 1990);
    st_13 = label(pg, QStringLiteral("毫米"), 700, 648, 120);
    for (QWidget* w : {static_cast<QWidget*>(st_8), static_cast<QWidget*>(st_9), static_cast<QWidget*>(st_12),
                       static_cast<QWidget*>(p_1), static_cast<QWidget*>(p_2), static_cast<QWidget*>(em_paperwidth),
                       static_cast<QWidget*>(em_paperheight)})
        w->setEnabled(false);
    st_9->setBuddy(ddlb_papernames);
    st_12->setBuddy(ddlb_printquality);
    st_14->setBuddy(em_scale);
    st_10->setBuddy(em_paperwidth);
    st_11->setBuddy(em_paperheight);
}

void w_pagesetup::buildMarginsPage()
{
    QWidget* pg = tabpage_2;
    st_19 = label(pg, QStringLiteral("厘米"), 600, 500, 120);
    st_18 = label(pg, QStringLiteral("厘米"), 600, 370, 120);
    st_17 = label(pg, QStringLiteral("厘米"), 600, 240, 120);
    st_16 = label(pg, QStringLiteral("厘米"), 600, 110, 120);
    const auto line = [pg](int x, int y, int w, int h) {
        auto* l = new QLabel(pg);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, Qt::black);
        l->setPalette(pal);
        rt::setGeometryUnits(l, x, y, w, h);
        l->setEnabled(false);
        l->hide();
        return l;
    };
    gb_1 = new rt::GroupBox(QStringLiteral("预览"), pg);
    rt::setControlFont(gb_1, Face, -9);
    rt::setGeometryUnits(gb_1, 782, 28, 558, 628);
    p_vr = line(1211, 88, 9, 532);
    p_hb = line(832, 544, 448, 8);
    p_ht = line(832, 164, 448, 8);
    p_vl = line(896, 92, 9, 532);
    p_paper_center = picture(pg, QStringLiteral("res\\page_table.bmp"), 895, 165, 293, 248, QColor(200, 200, 200));
    p_paper_center->setEnabled(false);
    p_paper_location = picture(pg, QStringLiteral("res\\page_default.bmp"), 837, 96, 439, 520, Qt::white);
    // The page under the content and the lines.
    gb_1->lower();
    p_paper_location->stackUnder(p_paper_center);
    cbx_2 = new rt::CheckBox(QStringLiteral("垂直居中(&V)"), pg);
    cbx_1 = new rt::CheckBox(QStringLiteral("水平居中(&Z)"), pg);
    rt::setGeometryUnits(cbx_1, 60, 720, 400, 72);
    rt::setGeometryUnits(cbx_2, 500, 720, 400, 72);
    cbx_1->hide();
    cbx_2->hide();
    const rt::Decimal tenth = *rt::Decimal::parse(u"0.1");
    em_right = field(pg, QStringLiteral("###.#"), QStringLiteral("0.1~100"), tenth, 330, 492, 250);
    st_5 = label(pg, QStringLiteral("右边距(&R)"), 60, 500, 260);
    em_left = field(pg, QStringLiteral("###.#"), QStringLiteral("0.1~100"), tenth, 330, 362, 250);
    st_4 = label(pg, QStringLiteral("左边距(&L)"), 60, 370, 260);
    em_bottom = field(pg, QStringLiteral("###.#"), QStringLiteral("0.1~100"), tenth, 330, 232, 250);
    st_3 = label(pg, QStringLiteral("下边距(&B)"), 60, 240, 260);
    em_top = field(pg, QStringLiteral("###.#"), QStringLiteral("0.1~100"), tenth, 330, 102, 250);
    st_2 = label(pg, QStringLiteral("上边距(&T)"), 60, 110, 260);
    st_2->setBuddy(em_top);
    st_3->setBuddy(em_bottom);
    st_4->setBuddy(em_left);
    st_5->setBuddy(em_right);
    QWidget::setTabOrder(em_top, em_bottom);
    QWidget::setTabOrder(em_bottom, em_left);
    QWidget::setTabOrder(em_left, em_right);

    em_top->onGetFocus = [this] { showMarginLine(p_ht); };
    em_bottom->onGetFocus = [this] { showMarginLine(p_hb); };
    em_left->onGetFocus = [this] { showMarginLine(p_vl); };
    em_right->onGetFocus = [this] { showMarginLine(p_vr); };
    for (rt::MaskedSpinEdit* e : {em_top, em_bottom, em_left, em_right})
        e->onLoseFocus = [this] { showMarginLine(nullptr); };
    connect(cbx_1, &QCheckBox::clicked, this, [this] { cbx_clicked(); });
    connect(cbx_2, &QCheckBox::clicked, this, [this] { cbx_clicked(); });
}

void w_pagesetup::buildSourcePage()
{
    QWidget* pg = tabpage_4;
    lb_paperbins = new QListWidget(pg);
    rt::setControlFont(lb_paperbins, Face, -9);
    rt::setGeometryUnits(lb_paperbins, 60, 140, 1100, 700);
    lb_paperbins->setSelectionMode(QAbstractItemView::SingleSelection);
    lb_paperbins->setSortingEnabled(false);
    st_20 = label(pg, QStringLiteral("纸盒选择(&F):"), 60, 60, 500);
    st_20->setBuddy(lb_paperbins);
}

void w_pagesetup::showMarginLine(QLabel* shown)
{
    for (QLabel* l : {p_vr, p_vl, p_ht, p_hb})
        l->setVisible(l == shown);
}

void w_pagesetup::cbx_clicked()
{
    p_paper_center->raise();
    rt::moveUnits(p_paper_center, cbx_1->isChecked() ? 910 : 895, cbx_2->isChecked() ? 230 : 165);
}

// --- opening ---

void w_pagesetup::open()
{
    if (!lnvo_printer.of_isprinterinstalled()) {
        rt::messageBox(QStringLiteral("信息"),
                       QStringLiteral("您的系统尚未安装打印机，请您先安装打印机后，再使用本功能！"));
        rt::close(this);
        return;
    }
    uo_printgrid* const* parm = rt::message().object<uo_printgrid*>();
    if (!parm || !*parm)
        throw rt::RuntimeError(QStringLiteral("w_pagesetup: no data window to set up"), rt::RuntimeError::NullObject);
    idw_rizazaroritoprint = *parm;
    keepSettings();
    wf_init();
}

void w_pagesetup::keepSettings()
{
    m_kept.clear();
    for (const char* path :
         {"rizazarori.print.paper.size", "rizazarori.print.orientation", "rizazarori.print.paper.source",
          "rizazarori.zoom", "rizazarori.print.margin.left", "rizazarori.print.margin.right",
          "rizazarori.print.margin.top", "rizazarori.print.margin.bottom"}) {
        const QString p = QString::fromLatin1(path);
        const QString value = idw_rizazaroritoprint->describe(p).trimmed();
        bool ok = false;
        value.toDouble(&ok);
        if (ok) // a property the layout does not carry stays without one
            m_kept.append({p, value});
    }
}

void w_pagesetup::close()
{
    if (m_confirmed || !idw_rizazaroritoprint)
        return;
    idw_rizazaroritoprint->setRedraw(false);
    for (const auto& [path, value] : m_kept)
        idw_rizazaroritoprint->modify(path + QLatin1Char('=') + value);
    idw_rizazaroritoprint->setRedraw(true);
}

void w_pagesetup::wf_init()
{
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

void w_pagesetup::wf_getpapers()
{
    QList<QString> names;
    const int n = lnvo_printer.of_getpapernamelist(is_printername, is_portname, names);
    lnvo_printer.of_getpapersizelist(is_printername, is_portname, il_paperslength, il_paperswidth);
    lnvo_printer.of_getpapercodelist(is_printername, is_portname, ii_paperslist);
    ddlb_papernames->setUpdatesEnabled(false);
    ddlb_papernames->clear();
    for (int i = 0; i < n && i < names.size(); ++i)
        ddlb_papernames->addItem(names[i]);
    ddlb_papernames->setCurrentIndex(-1);
    ddlb_papernames->setUpdatesEnabled(true);

    const QString t = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Paper.Size"));
    ii_papersize = toInt16(t);
    // Every match is taken: with a code listed twice the later one stays.
    for (int i = 0; i < ii_paperslist.size(); ++i) {
        if (ii_paperslist[i] != ii_papersize)
            continue;
        if (i < ddlb_papernames->count())
            ddlb_papernames->setCurrentIndex(i);
        em_paperwidth->setValue(i < il_paperswidth.size() ? rt::Value(il_paperswidth[i]) : rt::Value());
        em_paperheight->setValue(i < il_paperslength.size() ? rt::Value(il_paperslength[i]) : rt::Value());
    }
}

void w_pagesetup::wf_getprintquality()
{
    QList<int32_t> x, y;
    const int n = lnvo_printer.of_getresolutionslist(is_printername, is_portname, x, y);
    ddlb_printquality->setUpdatesEnabled(false);
    ddlb_printquality->clear();
    for (int i = 0; i < n && i < x.size(); ++i)
        ddlb_printquality->addItem(QString::number(x[i]) + QStringLiteral(" 点/英寸"));
    ddlb_printquality->setCurrentIndex(-1);
    ddlb_printquality->setUpdatesEnabled(true);
    for (int i = 0; i < n && i < x.size(); ++i)
        if (!is_printerprintquality.isNull() && QString::number(x[i]) == is_printerprintquality)
            ddlb_printquality->setCurrentIndex(i);
}

void w_pagesetup::wf_getorientation()
{
    const int v = toInt16(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Print.Orientation")));
    if (v == 1) {
        rb_landscape->setChecked(true);
        rb_portrait->setChecked(false);
    } else if (v == 2) {
        rb_portrait->setChecked(true);
        rb_landscape->setChecked(false);
    }
}

void w_pagesetup::wf_getpaperbins()
{
    QList<QString> names;
    const int n = lnvo_printer.of_getpaperbinnameslist(is_printername, is_portname, names);
    lb_paperbins->setUpdatesEnabled(false);
    lb_paperbins->clear();
    for (int i = 0; i < n && i < names.size(); ++i)
        lb_paperbins->addItem(names[i]);
    const QString first = lb_paperbins->count() > 0 ? lb_paperbins->item(0)->text() : QString();
    lb_paperbins->insertItem(0, QStringLiteral("默认纸盒 (") + first + QStringLiteral(")"));
    lb_paperbins->setCurrentRow(0);
    lb_paperbins->setUpdatesEnabled(true);
}

int16_t w_pagesetup::wf_getscale()
{
    em_scale->setValue(rt::Value(idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Zoom"))));
    return 1;
}

// --- margins ---

QString w_pagesetup::marginText(int units, rt::Axis axis)
{
    const int pixels = rt::unitsToPixels(int16_t(std::clamp(units, -32768, 32767)), axis);
    const double cm = pixels / 38.0;
    QString text = QString::number(std::round(cm * 10) / 10, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text == u"-0" ? QStringLiteral("0") : text;
}

int w_pagesetup::marginUnits(const QString& cmText, rt::Axis axis)
{
    bool ok = false;
    const double cm = cmText.trimmed().toDouble(&ok);
    // Typed values keep to the field's range, 0 to 100 cm: beyond it the
    // 16-bit counts would wrap round into a nonsense margin.
    const double px = ok && std::isfinite(cm) ? std::round(std::clamp(cm, 0.0, 100.0) * 38) : 0;
    return rt::pixelsToUnits(px, axis);
}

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
    idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.paper.size"),
                                             rt::Value(int(ii_papersize)));
}

void w_pagesetup::wf_setprintorientation()
{
    if (rb_landscape->isChecked())
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.orientation"), rt::Value(1));
    else if (rb_portrait->isChecked())
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.print.orientation"), rt::Value(2));
}

void w_pagesetup::wf_setscale()
{
    idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.zoom"), rt::Value(100));
    const int16_t s = toInt16(em_scale->text());
    const QString processing = idw_rizazaroritoprint->describe(QStringLiteral("RizaZarori.Processing"));
    if (!processing.isNull() && processing.trimmed() != u"3")
        idw_rizazaroritoprint->setObjectProperty(QStringLiteral("rizazarori.zoom"), rt::Value(int(s)));
}

void w_pagesetup::wf_setpapersource()
{
    QList<int16_t> codes;
    lnvo_printer.of_getpaperbincodelist(is_printername, is_portname, codes);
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
    idw_rizazaroritoprint->setRedraw(false);
    wf_setpapersize();
    wf_setprintorientation();
    wf_setpapersource();
    wf_setscale();
    wf_setmarginleft();
    wf_setmarginright();
    wf_setmargintop();
    wf_setmarginbottom();
    idw_rizazaroritoprint->setRedraw(true);
}

void w_pagesetup::cb_ok_clicked()
{
    cb_apply->triggerClicked();
    m_confirmed = true;
    rt::close(this);
}

void w_pagesetup::cb_cancel_clicked() { rt::close(this); }

void w_pagesetup::cb_option_clicked() { lnvo_printer.of_getprinterproperty(quintptr(winId()), is_printername); }

void w_pagesetup::cb_1_clicked()
{
    lnvo_printer.of_getbetterscale(idw_rizazaroritoprint, int16_t(40));
    wf_getscale();
}

void w_pagesetup::ddlb_papernames_selectionchanged()
{
    const QString text = ddlb_papernames->currentText();
    int p = -1;
    for (int i = 0; i < ddlb_papernames->count(); ++i) {
        if (ddlb_papernames->itemText(i).startsWith(text)) {
            p = i;
            break;
        }
    }
    if (p < 0)
        return;
    // A driver whose lists differ in length: what is missing stays as it was.
    if (p < il_paperswidth.size())
        em_paperwidth->setValue(rt::Value(il_paperswidth[p]));
    if (p < il_paperslength.size())
        em_paperheight->setValue(rt::Value(il_paperslength[p]));
    if (p < ii_paperslist.size())
        ii_papersize = ii_paperslist[p];
}
