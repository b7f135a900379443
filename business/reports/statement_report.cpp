#include "business/reports/statement_report.h"

#include "business/documents/number_service.h"
#include "business/documents/print_pipeline.h"
#include "business/menus/item_table_menu.h"
#include "business/templates/column_settings.h"
#include "business/templates/open_designer.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/f_print.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

#include <QRegularExpression>

namespace bizcore {

const rt::EventTable<StatementReport>& StatementReport::userEvents()
{
    static const rt::EventTable<StatementReport> table{{"ue_refresh", &StatementReport::ue_refresh},
                                                       {"ue_print", &StatementReport::ue_statement_print},
                                                       {"ue_sj", &StatementReport::ue_sj},
                                                       {"ue_check", &StatementReport::ue_check}};
    return table;
}

namespace {

const QString kClass = QStringLiteral("商品类别");
const QString kAll = QStringLiteral("全部");
// The second row of the filter and the grid below it.
constexpr int kRow2 = 352, kGridY = 476;

bool shows(rt::DataStore& ds, const QString& object)
{
    bool ok = false;
    return ds.describe(object + QStringLiteral(".Visible")).toInt(&ok) == 1 && ok;
}

} // namespace

ReportSpec StatementReport::specOf(Side side)
{
    const bool customers = side == Side::Customers;
    ReportSpec s;
    s.title = customers ? QStringLiteral("对账单") : QStringLiteral("入库对账单");
    s.layout = customers ? QStringLiteral("dw_rpt_dzd") : QStringLiteral("dw_rpt_in_dzd");
    s.menu = customers ? QStringLiteral("m_rpt_dzd") : QStringLiteral("m_rpt_in_dzd");
    s.partners = customers ? ReportSpec::Partners::Customers : ReportSpec::Partners::Suppliers;
    // A taken customer refreshes; a taken supplier does not.
    s.refreshOnTake = customers;
    // Every line with its own note, and with its shop: a list, never a sum
    // by code.
    s.shopsRead = true;
    return s;
}

StatementReport::StatementReport(Side side) : ReportWindow(specOf(side)), m_side(side)
{
    const bool customers = side == Side::Customers;
    using namespace rt::ctl;
    // A second filter row; the grid moves down under it.
    const rt::ControlRow controls[] = {
        {Text, "st_dh", "单号：", 32, kRow2 + 16, 219, 76, 0, AlignRight},
        {Edit, "sle_bill", "", 258, kRow2, 542, 100, 10},
        {DropDown, "ddlb_tj", "", 823, kRow2, 600, 100, 20},
        {Text, "st_1", ":", 1430, kRow2 + 16, 40, 76, 0, AlignRight},
        {Edit, "sle_value", "", 1480, kRow2, 617, 100, 30},
        {Text, "st_sk", customers ? "收款：" : "付款：", 2120, kRow2 + 16, 219, 76, 0, AlignRight},
        {DropDown, "ddplb_sk", "", 2350, kRow2, 420, 100, 40},
        {Grid, "dw_rpt", "", 23, kGridY, 3739, 1416, 0, Inherited},
        // A supplier's caption is wider than a customer's: it ends where the box begins.
        {Text, "st_kh", customers ? "" : "供应商:", customers ? 1563 : 1535, 240, customers ? 219 : 247, 76, 0,
         Inherited | KeepFont},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("st_dh", st_dh)
        .bind("sle_bill", sle_bill)
        .bind("ddlb_tj", ddlb_tj)
        .bind("st_1", st_1)
        .bind("sle_value", sle_value)
        .bind("st_sk", st_sk)
        .bind("ddplb_sk", ddplb_sk);
    setTabOrder(sle_prod, sle_bill); // the row follows the base's filter boxes
    for (const QString& item : customers ? QStringList{QStringLiteral("未收款"), QStringLiteral("已收款"), kAll}
                                         : QStringList{QStringLiteral("未付款"), QStringLiteral("已付款"), kAll})
        ddplb_sk->addItem(item);
    for (rt::SingleLineEdit* box : {sle_bill, sle_value})
        box->onKey = [this](int key, int) {
            if (key == 13)
                ue_refresh();
        };
}

QString StatementReport::templateKind() const
{
    return m_side == Side::Customers ? kinds::Statement : kinds::SupplierStatement;
}

QString StatementReport::templateName() const
{
    return m_side == Side::Customers ? QStringLiteral("对账单") : QStringLiteral("采购对账单");
}

namespace {

const QString kHeadColumns =
    QStringLiteral("SELECT CnName, ColName FROM T_Bill_Col WHERE TableFlag = ? AND ColLen > 0 ORDER BY SortID, IID");

// Every shop's lines sorted by their number: two shops' notes of one number
// stay apart, the shops in their codes' order as numbers (2 before 10) as
// the shop box lists them, each note's lines then in the sort's own order.
void shopsAfterNumber(rt::DataStore& ds)
{
    static const QString shop = QStringLiteral("long(regid)");
    static const QRegularExpression number(QStringLiteral("\\bbillno\\b(\\s+[ad]\\b)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString sort = ds.sortText();
    const QRegularExpressionMatch m = number.match(sort);
    if (ds.columnNumber(QStringLiteral("regid")) < 1 || !m.hasMatch() || sort.contains(shop))
        return;
    sort.insert(m.capturedEnd(), QStringLiteral(", ") + shop + QStringLiteral(" A,"));
    ds.setSort(sort);
}

int layoutNumber(const rt::DataStore& ds, const QString& property)
{
    bool ok = false;
    const int n = ds.describe(property).remove(u'"').toInt(&ok);
    return ok ? n : -1;
}

// The shop column shown inside the heading's rule, at the right of the
// row, centred in it as the row's other one-line cells: the two name
// columns that wrap give it their room, the cells right of each move left.
// A template without these objects keeps its own places.
void roomForShopColumn(rt::DataStore& ds, const QString& partner)
{
    const QString shop = QStringLiteral("regid");
    if (ds.describe(shop + QStringLiteral(".visible")) != QLatin1String("1")
        || ds.describe(QStringLiteral("l_head.type")) != QLatin1String("line"))
        return;
    const int right = layoutNumber(ds, QStringLiteral("l_head.x2"));
    const int shopX = layoutNumber(ds, shop + QStringLiteral("_t.x"));
    const int shopW = std::max(layoutNumber(ds, shop + QStringLiteral("_t.width")),
                               layoutNumber(ds, shop + QStringLiteral(".width")) + 8);
    const QString oneLine = QStringLiteral("billdate");
    if (right <= 0 || shopX < right || shopW <= 0 || layoutNumber(ds, oneLine + QStringLiteral(".y")) < 0)
        return;
    const QStringList objects = ds.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts);
    const QStringList givers{partner, QStringLiteral("productname")};
    for (int i = 0; i < givers.size(); ++i) {
        const QString& giver = givers.at(i);
        const int x = layoutNumber(ds, giver + QStringLiteral("_t.x"));
        const int w = layoutNumber(ds, giver + QStringLiteral("_t.width"));
        const int cellW = layoutNumber(ds, giver + QStringLiteral(".width"));
        const int part = i == 0 ? shopW / 2 : shopW - shopW / 2;
        if (x < 0 || w <= part || cellW <= part)
            return;
        ds.modify(QStringLiteral("%1_t.width=%2").arg(giver).arg(w - part));
        ds.modify(QStringLiteral("%1.width=%2").arg(giver).arg(cellW - part));
        for (const QString& o : objects) {
            const QString band = ds.describe(o + QStringLiteral(".band"));
            const bool cell = band == u"detail" || band == u"summary" || (band == u"header" && o.endsWith(u"_t"));
            const int ox = layoutNumber(ds, o + QStringLiteral(".x"));
            // A total reaching left over the cells before its column moves
            // with it.
            const bool after =
                ox >= x + w || (band == u"summary" && ox + layoutNumber(ds, o + QStringLiteral(".width")) > x + w);
            if (!cell || o.startsWith(shop) || o == giver || o == giver + QStringLiteral("_t") || !after)
                continue;
            ds.modify(QStringLiteral("%1.x=%2").arg(o).arg(ox - part));
        }
    }
    const int y = layoutNumber(ds, oneLine + QStringLiteral(".y"));
    const int h = layoutNumber(ds, oneLine + QStringLiteral(".height"));
    for (const auto& [property, value] :
         {std::pair{QStringLiteral("_t.x"), right - shopW}, std::pair{QStringLiteral("_t.width"), shopW},
          std::pair{QStringLiteral(".x"), right - shopW + 4}, std::pair{QStringLiteral(".width"), shopW - 8},
          std::pair{QStringLiteral(".y"), y}, std::pair{QStringLiteral(".height"), h}})
        ds.modify(shop + property + u'=' + QString::number(value));
}

} // namespace

QString StatementReport::headFlag() const
{
    return m_side == Side::Customers ? QStringLiteral("1") : QStringLiteral("3");
}

QString StatementReport::linesFlag() const
{
    return m_side == Side::Customers ? QStringLiteral("2") : QStringLiteral("4");
}

void StatementReport::openingReads(rt::ReadAhead& ahead)
{
    // The report waits for its template; the template and the head columns
    // go with the lists, and the lines' formats where shops are offered:
    // their report is read in a scope of its own.
    const bool shops = listReads(ahead);
    ahead.add(kHeadColumns, {rt::Value(headFlag())});
    TemplateStore().layoutByKindAndNameAhead(ahead, templateKind(), templateName());
    if (shops)
        for (const char* setting : {"Price", "Amount"})
            colFormatAhead(ahead, linesFlag(), QString::fromLatin1(setting));
}

void StatementReport::open()
{
    // What the opening reads ahead serves the first refresh as well.
    rt::ReadAhead opening(rt::sqlca());
    ReportWindow::open();
    for (rt::StaticText* st : {st_dh, st_sk})
        st->setText(f_lang(st->text()));
    // The configured head columns in use, read once.
    rt::RowSet cols;
    if (rt::sqlca().select(kHeadColumns, {rt::Value(headFlag())}, cols) == 0)
        for (int r = 1; r <= cols.rowCount(); ++r)
            dw_tj << qMakePair(cols.value(r, 1).toString(), cols.value(r, 2).toString());
    ddlb_tj->addItem(QString());
    for (const auto& [caption, column] : std::as_const(dw_tj))
        ddlb_tj->addItem(caption);
    ddlb_tj->addItem(kClass);
    ddlb_tj->selectItem(1);
    ddplb_sk->selectItem(1);
    if (m_side == Side::Customers && gv_systype == QLatin1String("3")) {
        setTitle(QStringLiteral("收费统计"));
        st_prod->setText(QStringLiteral("项目"));
    }
    m_ready = true;
    ue_refresh();
    // The customers' first refresh by date and number; later refreshes, and
    // the suppliers' from the first, keep the template's own order. A layout
    // without one of the keys keeps its own (the runtime refuses the whole
    // criterion), unreported; one that sorts its rows itself (the built-in
    // one) is sorted already.
    if (m_side == Side::Customers && dw_rpt->dataStore().sortText().isEmpty()) {
        dw_rpt->setSort(QStringLiteral("BillDate,BillNO,IID"));
        if (chosenShop() == brix::kEveryShop)
            shopsAfterNumber(dw_rpt->dataStore());
        dw_rpt->sort();
    }
}

QList<rt::Value> StatementReport::arguments() const
{
    QList<rt::Value> args = ReportWindow::arguments();
    // The name box is the beginning of the name; a taken partner is then
    // matched by its code in the filter as well.
    const QString name = custSearch->text();
    args[3] = rt::Value(name.isEmpty() ? QStringLiteral("") : name);
    // A product box that is not empty filters by the product taken, also
    // under text typed over its name since.
    args[2] = chosen(productKey());
    return args;
}

QString StatementReport::productKey() const
{
    return sle_prod->text().isEmpty() ? QString() : sle_prod_id->text().trimmed();
}

QString StatementReport::titleLine() const
{
    const bool customers = m_side == Side::Customers;
    QString line = QStringLiteral("日期：") + periodStart().date().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(" 至 ") + periodEnd().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString partner = customers ? QStringLiteral(" 客户：") : QStringLiteral(" 供应商：");
    line += partner + (custSearch->text().isEmpty() ? kAll : custSearch->text());
    // The product filtered by, by the name it was taken with.
    if (!productKey().isEmpty())
        line += QStringLiteral(" 商品：") + prodSearch->takenName();
    if (const QString shop = chosenShopName(); !shop.isEmpty())
        line += QStringLiteral(" 门店：") + shop;
    return line;
}

QString StatementReport::filterText(const rt::DataStore& ds, QStringList* missing) const
{
    QStringList parts;
    auto has = [&](const QString& column) {
        if (ds.columnNumber(column) >= 1)
            return true;
        if (missing)
            *missing << column;
        return false;
    };
    const QString number = sle_bill->text().trimmed();
    if (!number.isEmpty() && has(QStringLiteral("BillNO")))
        parts << QStringLiteral("BillNO = ") + rt::quoteLiteral(number);
    const QString condition = ddlb_tj->text().trimmed();
    const QString value = sle_value->text().trimmed();
    if (condition == kClass) {
        if (has(QStringLiteral("ProductType")))
            parts << QStringLiteral("(ProductType Like %1)").arg(rt::quoteLiteral(value + u'%'));
    } else if (!condition.isEmpty()) {
        for (const auto& [caption, column] : dw_tj) {
            if (caption != condition)
                continue;
            // A column name from the settings is used only as the layout's.
            if (has(column)) {
                if (m_side == Side::Customers)
                    parts << QStringLiteral("(String(%1) Like %2)").arg(column, rt::quoteLiteral(u'%' + value + u'%'));
                else
                    parts << QStringLiteral("(String(%1) = %2)").arg(column, rt::quoteLiteral(value));
            }
            break;
        }
    }
    const QString paid = ddplb_sk->text();
    if (!paid.isEmpty() && paid != kAll && has(QStringLiteral("IsSk"))) {
        // Paid is a document marked so; every other one, whatever its state
        // (none, part paid), is still owed and counts as unpaid.
        const QString marked = m_side == Side::Customers ? QStringLiteral("已收款") : QStringLiteral("已付款");
        if (paid == marked)
            parts << QStringLiteral("(IsSk = %1)").arg(rt::quoteLiteral(marked));
        else
            parts << QStringLiteral("(IsNull(IsSk) OR IsSk <> %1)").arg(rt::quoteLiteral(marked));
    }
    const QString code = custSearch->chosenCode();
    if (!code.isEmpty()) {
        const QString column = m_side == Side::Customers ? QStringLiteral("CustID") : QStringLiteral("SuppID");
        if (has(column))
            parts << QStringLiteral("(%1 = %2)").arg(column, rt::quoteLiteral(code));
    }
    return parts.join(QStringLiteral(" AND "));
}

bool StatementReport::buildGrid()
{
    // The template is found by its kind and name, within the shop: a chain's
    // shops hold copies under keys of their own.
    TemplateStore store;
    int iid = 0;
    const StoredLayout stored = store.layoutByKindAndName(templateKind(), templateName(), &iid);
    if (iid < 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("打印模板读取没有成功！") + store.lastError(),
                       rt::Icon::Exclamation);
        return false;
    }
    if (iid == 0) {
        rt::messageBox(gs_msgtitle,
                       f_lang(QStringLiteral("没有找到对账单模板")) + QStringLiteral("“%1”！").arg(templateName()),
                       rt::Icon::Exclamation);
        return false;
    }
    QString error;
    switch (stored.status) {
    case StoredLayout::Status::Found:
        if (dw_rpt->create(stored.text, &error) == 1)
            return true;
        break;
    case StoredLayout::Status::Missing:
        // A template without a layout of its own is the built-in one.
        if (dw_rpt->setDataObject(spec().layout) == 1)
            return true;
        error = spec().layout;
        break;
    case StoredLayout::Status::Broken: error = stored.error; break;
    case StoredLayout::Status::Failed:
        rt::messageBox(gs_msgtitle, QStringLiteral("打印模板读取没有成功！") + stored.error, rt::Icon::Exclamation);
        return false;
    }
    rt::messageBox(gs_msgtitle,
                   f_lang(QStringLiteral("对账单模板格式不正确：")) + PrintPipeline::templateLabel(iid)
                       + QStringLiteral("\n") + error,
                   rt::Icon::Exclamation);
    return false;
}

void StatementReport::ue_refresh()
{
    // The first refresh waits for the lists of the open.
    if (!m_ready)
        return;
    dw_rpt->setFocus();
    // The template with the options its number columns are fitted by; the
    // lines' formats go with the shop's own report, or here, ahead of
    // another shop's, which is read in a scope of its own.
    const QString lines = linesFlag();
    rt::ReadAhead formats(rt::sqlca());
    TemplateStore().layoutByKindAndNameAhead(formats, templateKind(), templateName());
    NumberService::longestNumbersAhead(formats, rt::now().date());
    if (chosenShop() != 0)
        for (const char* setting : {"Price", "Amount"})
            colFormatAhead(formats, lines, QString::fromLatin1(setting));
    formats.send();
    const bool built = buildGrid();
    if (!built) {
        // Nothing of an earlier refresh stays under a template that failed.
        dw_rpt->reset();
        return;
    }
    showShopColumn();
    roomForShopColumn(dw_rpt->dataStore(),
                      m_side == Side::Customers ? QStringLiteral("custname") : QStringLiteral("suppname"));
    if (m_side == Side::Customers && chosenShop() == brix::kEveryShop)
        shopsAfterNumber(dw_rpt->dataStore());
    dw_rpt->setTransObject(rt::sqlca());
    report::matchShops(dw_rpt->dataStore());
    rt::ReadAhead ahead(rt::sqlca());
    if (chosenShop() == 0) {
        dw_rpt->dataStore().readAhead(ahead, arguments());
        for (const char* setting : {"Price", "Amount"})
            colFormatAhead(ahead, lines, QString::fromLatin1(setting));
        ahead.send();
    }
    const int read = brix::retrieveReport(*dw_rpt, chosenShop(), arguments());
    if (read < 0) {
        dw_rpt->reset();
        return;
    }
    // A document shows the paid mark stored with it: the list's 收款/付款
    // marks it paid, whatever a receipt settled against the account.
    rt::DataStore& ds = dw_rpt->dataStore();
    if (shows(ds, QStringLiteral("t_title2")))
        report::setLayoutText(ds, QStringLiteral("t_title2"), titleLine());
    if (shows(ds, QStringLiteral("t_user")))
        report::setLayoutText(ds, QStringLiteral("t_user"), gs_username);
    // The formats of the document kind's own lines.
    for (const auto& [column, setting] : {std::pair{QStringLiteral("price"), QStringLiteral("Price")},
                                          std::pair{QStringLiteral("amount"), QStringLiteral("Amount")}})
        if (ds.columnNumber(column) >= 1 && shows(ds, column))
            showFigureFormat(ds, column, documentFormat(lines, setting, kPriceFormat));
    QStringList missing;
    const QString filter = filterText(ds, &missing);
    if (!missing.isEmpty())
        rt::messageBox(gs_msgtitle,
                       f_lang(QStringLiteral("对账单模板中没有以下列，相应的条件没有使用：")) + missing.join(u','),
                       rt::Icon::Exclamation);
    dw_rpt->setFilter(filter);
    dw_rpt->filter();
    frame::highlightOnly(*dw_rpt, dw_rpt->getRow());
}

void StatementReport::ue_statement_print()
{
    if (m_side == Side::Suppliers) {
        ue_print();
        return;
    }
    // Cancel in the set-up prints nothing; the print takes the printer
    // chosen there, for this job only.
    if (rt::printSetup() == 0)
        return;
    rt::DataStore& ds = dw_rpt->dataStore();
    // The printer of the print settings, for this job alone.
    const QString printer = brix::printSetting(QStringLiteral("Printer"), QString());
    if (!printer.isEmpty())
        DataStorePrintGrid(ds).setObjectProperty(QStringLiteral("rizazarori.print.printername"), rt::Value(printer));
    if (f_getcs(rt::Value(QStringLiteral("42"))) == QStringLiteral("是")) {
        f_printview(rt::Value(QStringLiteral("对账")), ds);
        return;
    }
    if (f_printds(rt::Value(QStringLiteral("对账")), ds) != 1)
        rt::messageBox(gs_msgtitle, QStringLiteral("打印没有成功！"), rt::Icon::Exclamation);
}

void StatementReport::ue_sj()
{
    bizcore::openDesigner(templateName(), templateKind());
    ue_refresh();
}

void StatementReport::ue_check() { brix::openByNameOrSay(QStringLiteral("w_rpt_dzd_hkdz")); }

} // namespace bizcore
