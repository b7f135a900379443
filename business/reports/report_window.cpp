#include "business/reports/report_window.h"

#include "business/menus/item_table_menu.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/stockpictures.h"

namespace bizcore {

const rt::EventTable<ReportWindow>& ReportWindow::userEvents()
{
    static const rt::EventTable<ReportWindow> table{{"ue_refresh", &ReportWindow::ue_refresh},
                                                    {"ue_print", &ReportWindow::ue_print},
                                                    {"ue_export", &ReportWindow::ue_export}};
    return table;
}

ReportWindow::ReportWindow(ReportSpec spec) : m_spec(std::move(spec))
{
    frame::hideToolbarStrip(*this);
    setTitle(m_spec.title);
    resizeUnits(3835, 2088);
    setCentered(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));

    // The report menu relays its items to gv_window; a build without it
    // still has every event.
    if (rt::ClassRegistry::global().findClass(m_spec.menu)) {
        menu = rt::createMenu(m_spec.menu, this);
        if (auto* table = qobject_cast<ItemTableMenu*>(menu))
            table->attachTo(this);
        else if (menu)
            frame::styleListToolbar(*menu, this);
    }

    using namespace rt::ctl;
    const ReportSpec& s = m_spec;
    const QByteArray layout = s.layout.toUtf8();
    const bool suppliers = s.partners == ReportSpec::Partners::Suppliers;
    const rt::ControlRow controls[] = {
        {Text, "st_rq", "日期：", s.dateLabelX, 240, s.dateLabelWidth, 76, 0, AlignCenter},
        {Date, "dp_start", "", 242, 224, 558, 100, 10},
        {Date, "dp_end", "", 946, 224, 558, 100, 20},
        {Text, "st_rq2", "-", 823, 240, 105, 76, 0, AlignRight},
        {Text, "st_kh", "客户:", 1563, 240, s.labelWidth, 76, 0, AlignCenter},
        {Edit, "sle_cust", "", 1792 + s.boxShift, 224, 617, 104, 40, SelectOnFocus},
        {Text, "st_prod", "商品:", 2441, 240, s.labelWidth, 76, 0, AlignCenter},
        {Edit, "sle_prod", "", 2688 + s.boxShift, 224, 663, 104, 50, SelectOnFocus},
        // Clear of the product box (shifted by boxShift): its frame would
        // cover the caption's first stroke.
        {Text, "st_shop", "门店:", 3370, 240, 180, 76, 0, AlignRight},
        {DropDown, "ddlb_shop", "", 3610, 224, 420, 104, 55},
        {Grid, "dw_rpt", layout.constData(), 23, 348, 3739, 1544, 30},
        {Line, "ln_1", "", -18, 196, 3767, 8},
        {Edit, "sle_cust_id", "", 1815, 36, 517, 112, 0, Hidden},
        {Edit, "sle_prod_id", "", 2638, 52, 517, 112, 0, Hidden},
        {Grid, "dw_cust", suppliers ? "dw_supp" : "dw_cust", 0, 0, 0, 0, 0, Hidden | NoFocus},
        {Grid, "dw_product", "dw_product_find", 0, 0, 0, 0, 0, Hidden | NoFocus},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("st_rq", st_rq)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("st_rq2", st_rq2)
        .bind("st_kh", st_kh)
        .bind("sle_cust", sle_cust)
        .bind("st_prod", st_prod)
        .bind("sle_prod", sle_prod)
        .bind("st_shop", st_shop)
        .bind("ddlb_shop", ddlb_shop)
        .bind("dw_rpt", dw_rpt)
        .bind("ln_1", ln_1)
        .bind("sle_cust_id", sle_cust_id)
        .bind("sle_prod_id", sle_prod_id)
        .bind("dw_cust", dw_cust)
        .bind("dw_product", dw_product);
    usePeriodPickers();
    // The period reports open on the calendar month, whatever month the
    // books work in; the till's and the repair desk's lists keep theirs.
    const QDate today = rt::today();
    dp_start->setValue(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));

    rt::DataWindow* grid = dw_rpt;
    grid->on(QStringLiteral("rowfocuschanged"), [grid](int currentrow) {
        if (currentrow >= 1) {
            grid->scrollToRow(currentrow);
            frame::highlightOnly(*grid, currentrow);
        }
    });
    grid->on(QStringLiteral("clicked"), [this](int, int, int row, const QString& dwo) { clicked(row, dwo); });

    PartnerSearch::Kind customers = suppliers ? PartnerSearch::suppliers() : PartnerSearch::customers();
    customers.emptyOnNoMatch = true;
    customers.noMatchMessage = QStringLiteral("系统中没有该客户的资料！");
    custSearch = std::make_unique<PartnerSearch>(customers, *dw_cust, *sle_cust, sle_cust_id);
    PartnerSearch::Kind products = PartnerSearch::products();
    products.emptyOnNoMatch = true;
    prodSearch = std::make_unique<PartnerSearch>(products, *dw_product, *sle_prod, sle_prod_id);
    // A taken customer shows its report at once; a product waits for the
    // refresh.
    sle_cust->onKey = [this](int key, int) {
        if (key == 13 && custSearch->search() && m_spec.refreshOnTake)
            ue_refresh();
    };
    sle_prod->onKey = [this](int key, int) {
        if (key == 13)
            prodSearch->search();
    };

    for (QWidget* wgt : {static_cast<QWidget*>(st_rq), static_cast<QWidget*>(dp_start), static_cast<QWidget*>(st_rq2),
                         static_cast<QWidget*>(dp_end)})
        wgt->setVisible(s.periodShown);
    st_kh->setVisible(s.customerShown);
    sle_cust->setVisible(s.customerShown);
    st_prod->setVisible(s.productShown);
    sle_prod->setVisible(s.productShown);
    st_shop->setVisible(false);
    ddlb_shop->setVisible(false);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::open()
{
    gv_window = this;
    if (m_spec.translateFrame) {
        setTitle(f_lang(title()));
        for (rt::StaticText* st : {st_rq, st_kh, st_prod})
            st->setText(f_lang(st->text()));
    }
    if (auto* table = qobject_cast<ItemTableMenu*>(menu))
        table->applyWindowChanges();
    // The shops, the lists and the first report were declared: each read
    // here takes its answer from the opening's first round trip.
    if (m_spec.shopsRead)
        m_shops = report::officeShops();
    // The quick search works on these two, read once.
    for (rt::DataWindow* dw : {dw_cust, dw_product}) {
        if (!(dw == dw_cust ? m_spec.customerShown : m_spec.productShown))
            continue;
        dw->setTransObject(rt::sqlca());
        dw->retrieve();
    }
    dw_rpt->setTransObject(rt::sqlca());
    if (m_spec.shopsRead) {
        const bool shown = report::fillShopChoice(*ddlb_shop, m_shops);
        st_shop->setVisible(shown);
        ddlb_shop->setVisible(shown);
        if (m_spec.translateFrame)
            st_shop->setText(f_lang(st_shop->text()));
        // Another choice shows its shops' report at once.
        ddlb_shop->onSelectionChanged = [this](int) { ue_refresh(); };
        showShopColumn();
    }
    translateTexts();
    report::settleOptionFields(dw_rpt->dataStore());
    ue_refresh();
}

bool ReportWindow::listReads(rt::ReadAhead& ahead)
{
    const bool shops = m_spec.shopsRead && report::officeShopsAhead(ahead);
    for (rt::DataWindow* dw : {dw_cust, dw_product}) {
        if (!(dw == dw_cust ? m_spec.customerShown : m_spec.productShown))
            continue;
        dw->setTransObject(rt::sqlca());
        dw->dataStore().readAhead(ahead);
    }
    return shops;
}

void ReportWindow::openingReads(rt::ReadAhead& ahead)
{
    // Shops offered open on 全部门店, whose report is read in a transaction
    // of its own.
    if (!listReads(ahead))
        reportReads(ahead);
}

void ReportWindow::reportReads(rt::ReadAhead& ahead)
{
    takeLayoutFor(0);
    dw_rpt->setTransObject(rt::sqlca());
    dw_rpt->dataStore().readAhead(ahead, arguments());
}

void ReportWindow::translateTexts()
{
    rt::DataStore& ds = dw_rpt->dataStore();
    QStringList objects = m_spec.translated;
    if (m_spec.rowsByShop && m_spec.translateFrame)
        objects << QStringLiteral("shop_t");
    for (const QString& object : std::as_const(objects)) {
        bool has = false;
        const QString text = report::layoutText(ds, object, &has);
        if (has)
            report::setLayoutText(ds, object, f_lang(text));
    }
}

void ReportWindow::activate() { gv_window = this; }

void ReportWindow::resize(int, int, int)
{
    if (!dw_rpt || !ln_1)
        return;
    const int w = widthUnits();
    // The rule and the report follow the window's size: the report the
    // window's height less 700, but never past a margin above the client's
    // foot from where it stands (a statement's grid stands lower, under a
    // second row of boxes: its last lines and its 合计 went under the edge).
    rt::setGeometryUnits(ln_1, -18, 196, std::max(0, w + 18), 8);
    rt::resizeUnits(
        dw_rpt, std::max(0, w - 120),
        std::max(0, std::min(heightUnits() - 700, clientHeightUnits() - rt::geometryUnits(dw_rpt).y() - 16)));
}

QList<rt::Value> ReportWindow::arguments() const
{
    // The partner taken stays the filter until another is taken or the box
    // is emptied by a search, also under text typed over its name.
    const QString cust = m_spec.customerFilter ? custSearch->takenCode() : QString();
    const QString prod = m_spec.productFilter ? prodSearch->takenCode() : QString();
    return {rt::Value(periodStart()), rt::Value(periodEnd()), chosen(prod), chosen(cust)};
}

QString ReportWindow::periodLine() const
{
    if (!m_spec.periodShown)
        return m_shops.isEmpty() ? QString() : QStringLiteral("门店：") + chosenShopName();
    report::PeriodLine line;
    line.start = periodStart().date();
    line.end = periodEnd().date();
    line.separator = m_spec.separator;
    // The line names the partners the report was narrowed to by the names
    // they were taken with, whatever was typed over them since.
    if (m_spec.customerFilter)
        line.customer = custSearch->takenName();
    if (m_spec.productFilter)
        line.product = prodSearch->takenName();
    line.shop = chosenShopName();
    return line.text();
}

QString ReportWindow::chosenShopName() const { return m_shops.isEmpty() ? QString() : ddlb_shop->text(); }

void ReportWindow::showShopColumn()
{
    rt::DataStore& ds = dw_rpt->dataStore();
    if (m_shops.isEmpty() || ds.columnNumber(QStringLiteral("regid")) < 1)
        return;
    ds.modify(QStringLiteral("regid.visible=1"));
    if (ds.describe(QStringLiteral("regid_t.type")) == QLatin1String("text"))
        ds.modify(QStringLiteral("regid_t.visible=1"));
    report::nameShopColumn(ds, m_shops);
}

qint32 ReportWindow::chosenShop() const
{
    const int at = ddlb_shop->selectedIndex();
    return m_shops.isEmpty() || at < 1 ? 0 : m_shops.at(at - 1).key;
}

void ReportWindow::takeLayoutFor(qint32 shop)
{
    const QString wanted =
        m_spec.rowsByShop && shop == brix::kEveryShop ? m_spec.layout + QStringLiteral("_shops") : m_spec.layout;
    if (dw_rpt->dataObject().compare(wanted, Qt::CaseInsensitive) == 0)
        return;
    dw_rpt->setDataObject(wanted);
    dw_rpt->setTransObject(rt::sqlca());
    translateTexts();
    report::settleOptionFields(dw_rpt->dataStore());
}

void ReportWindow::showPeriodLine()
{
    // The office's sheet names the period and the shops it read, also where
    // a shop's own has no period line on show: one shop's rows have no shop
    // column to name it.
    rt::DataStore& ds = dw_rpt->dataStore();
    if (!m_shops.isEmpty() && ds.describe(QStringLiteral("t_title2.visible")) == QLatin1String("0"))
        ds.modify(QStringLiteral("t_title2.visible=1"));
}

void ReportWindow::ue_refresh()
{
    dw_rpt->setFocus();
    takeLayoutFor(chosenShop());
    showPeriodLine();
    // A failed retrieve has shown the database's error; no rows of an
    // earlier period stay under the new period line.
    if (brix::retrieveReport(*dw_rpt, chosenShop(), arguments()) < 0)
        dw_rpt->reset();
    rt::DataStore& ds = dw_rpt->dataStore();
    report::setLayoutText(ds, QStringLiteral("t_title2"), periodLine());
    if (m_spec.namesUser)
        report::setLayoutText(ds, QStringLiteral("t_user"), gs_username);
    frame::highlightOnly(*dw_rpt, dw_rpt->getRow());
}

void ReportWindow::ue_print() { report::printReport(dw_rpt->dataStore(), m_spec.paper, true); }

void ReportWindow::ue_export()
{
    rt::DataStore& ds = dw_rpt->dataStore();
    // A layout without a title line exports without it.
    const QString title = report::layoutText(ds, QStringLiteral("t_title"));
    const QString title2 = report::layoutText(ds, QStringLiteral("t_title2"));
    report::exportReport(*dw_rpt, title, title2);
}

int ReportWindow::fu_seek(int li_flag)
{
    const int count = dw_rpt->rowCount();
    if (count < 1)
        return 1;
    const int row = dw_rpt->getRow();
    int target = 0;
    switch (li_flag) {
    case 1: target = 1; break;
    case 2:
        if (row <= 1)
            return 1;
        target = row - 1;
        break;
    case 3:
        if (row >= count)
            return 1;
        target = row < 1 ? 1 : row + 1;
        break;
    case 4: target = count; break;
    default: return 1;
    }
    dw_rpt->setRow(target);
    dw_rpt->scrollToRow(target);
    frame::highlightOnly(*dw_rpt, target);
    return 1;
}

void ReportWindow::clicked(int row, const QString& dwo)
{
    if (m_spec.captionSorts && dwo.endsWith(QLatin1String("_t"))) {
        const QString column = dwo.left(dwo.size() - 2).toLower();
        const QString keys = m_spec.sortKeys.value(column);
        rt::DataStore& ds = dw_rpt->dataStore();
        // A caption over nothing the grid can sort by sorts nothing.
        if (!keys.isEmpty() || ds.columnNumber(column) >= 1) {
            dw_rpt->setSort(keys.isEmpty() ? column + QStringLiteral(" A") : keys);
            dw_rpt->sort();
        }
    }
    if (row >= 1)
        frame::highlightOnly(*dw_rpt, row);
}

} // namespace bizcore
