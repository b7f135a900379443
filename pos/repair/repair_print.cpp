#include "pos/repair/repair_print.h"

#include "business/documents/head_layout.h"
#include "business/documents/print_pipeline.h"
#include "business/templates/column_settings.h"
#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "pos/service/shop_session.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QStringList>

using rt::Value;

namespace pos {

namespace {

const QString kTemplate = QStringLiteral("生产单");

// The print's columns: the head's and the line's, named table_column.
const char* const kHeadColumns[] = {
    "iid",         "billno",   "showno",   "nyear",   "nmonth",     "jd",           "ndate",      "billdate",
    "senddate",    "custid",   "custname", "address", "salesmanid", "salesmanname", "carid",      "paytype",
    "paytypename", "linkman",  "orderno",  "tel",     "billnum",    "billmoney",    "zk",         "zkmoney",
    "yfmoney",     "ysmoney",  "paymoney", "qkmoney", "billstatus", "isprint",      "ischeck",    "issk",
    "rcdman",      "checkman", "ck",       "rem",     "sales",      "prearrears",   "sumarrears", "rem1",
    "rem2",        "rem3",     "rem4",     "rem5",    "rem6",       "rem7",         "rem8",       "rem9",
    "rem10",       "rem11",    "rem12",    "rem13",   "rem14",      "rem15"};
const char* const kLineColumns[] = {
    "productid", "productname", "producttype", "gg",      "unit",        "amount",     "inprice",
    "inmoney",   "price",       "billmoney",   "lr",      "goodslength", "goodswidth", "goodsheigth",
    "goodsarea", "ck",          "zk",          "zkmoney", "bz",          "ys",         "sl",
    "ph",        "zl",          "zzl",         "js",      "bzs",         "rem",        "rem1",
    "rem2",      "rem3",        "rem4",        "rem5",    "rem6",        "rem7",       "rem8",
    "rem9",      "rem10",       "rem11",       "rem12",   "rem13",       "rem14",      "rem15",
    "rem16",     "rem17",       "rem18",       "rem19",   "rem20",       "regid",      "sortid"};

// The printed mark of the shop's order of that number; an update that finds
// no row did not mark it.
bool markPrinted(const QString& billNo)
{
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope shop = brix::shopScope();
    const bool ok = rt::UnitOfWork::run(t, [&] {
        return t.execute(QStringLiteral("UPDATE t_bill_sc SET IsPrint = ? WHERE BillNO = ?") + shop.andCond(),
                         shop.bound({QStringLiteral("已打印"), billNo}))
            == 0
            && t.sqlNRows() > 0;
    });
    if (!ok)
        rt::messageBox(gs_msgtitle, QStringLiteral("打印没有成功！") + t.sqlErrText(), rt::Icon::Exclamation);
    return ok;
}

} // namespace

int fillProductionOrder(rt::DataStore& grid, const QString& billNo)
{
    QStringList select;
    for (const char* c : kHeadColumns)
        select << QStringLiteral("h.%1 AS t_bill_sc_%1").arg(QString::fromLatin1(c));
    for (const char* c : kLineColumns)
        select << QStringLiteral("d.%1 AS t_billscdetail_%1").arg(QString::fromLatin1(c));
    const brix::ShopScope shop = brix::shopScope();
    rt::RowSet rs;
    if (rt::sqlca().select(
            QStringLiteral("SELECT %1 FROM t_billscdetail d LEFT JOIN t_bill_sc h ON h.billno = d.billno%2 "
                           "WHERE h.BillNO = ?%3")
                .arg(select.join(QStringLiteral(", ")),
                     shop.active ? QStringLiteral(" AND h.regid = d.regid") : QString(),
                     shop.andCond(QStringLiteral("h"))),
            shop.bound({billNo}), rs)
        != 0)
        return -1;
    QList<std::pair<int, int>> at; // answer column -> grid column
    for (int c = 1; c <= rs.columnCount(); ++c)
        if (const int to = grid.columnNumber(rs.columnNames().at(c - 1)); to > 0)
            at.append({c, to});
    for (int r = 1; r <= rs.rowCount(); ++r) {
        const int row = grid.insertRow(0);
        for (const auto& [from, to] : at)
            grid.setItem(row, to, rs.value(r, from));
    }
    return rs.rowCount();
}

int printProductionOrder(const QString& billNo, rt::DataStore& grid)
{
    // Without the shop's template nothing is printed, and nothing said.
    if (bizcore::TemplateStore().idByName(kTemplate) <= 0)
        return 0;
    bizcore::PrintRequest rq;
    rq.choice = bizcore::TemplateChoice::ByName;
    rq.reportDw = kTemplate;
    rq.fill = [&](rt::DataStore& g) { return fillProductionOrder(g, billNo); };
    rq.title = Value(gv_reguser);
    rq.lineKey = QStringLiteral("t_billscdetail_sortid");
    // The lines keep their own numbers; only filler lines are added.
    rq.sortColumn.clear();
    for (const auto& [column, format] :
         {std::pair{QStringLiteral("price"), gs_priceformat}, std::pair{QStringLiteral("amount"), gs_amountformat}})
        if (!format.isEmpty())
            rq.formats.append({column, format});
    rq.traditional = f_getcs(Value(QStringLiteral("27"))) == QStringLiteral("是");
    rq.printer = brix::printSetting(QStringLiteral("Printer"), QString(), brix::SettingSource::FileOnly);
    rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"), brix::SettingSource::FileOnly);
    rq.preview = f_getcs(Value(QStringLiteral("42"))) == QStringLiteral("是");
    rq.jobTitle = bizcore::jobTitle(kTemplate, billNo);
    rq.markPrinted = [billNo] { return markPrinted(billNo); };
    bizcore::PrintPipeline::run(rq, grid);
    return 1;
}

int layRepairLines(rt::DataWindow& dw_col, rt::DataWindow& dw_det)
{
    rt::DataStore& ds = dw_col.dataStore();
    if (!ds.hasLayout()) {
        dw_col.setDataObject(QStringLiteral("dw_col"));
        // The settings are the chain's, the same for every shop.
        brix::shopScope(0).confine(ds);
    }
    dw_col.setTransObject(rt::sqlca());
    dw_col.retrieve(Value(QStringLiteral("14")));
    bizcore::ColumnSettings lines(QStringLiteral("14"), 1);
    lines.setRows(bizcore::settingsOf(ds));
    lines.apply(dw_det.dataStore());
    return 1;
}

void repairColumnSettings(rt::Window* parent)
{
    brix::openByNameOrSay(QStringLiteral("w_bill_set"), Value(QStringLiteral("SC")), parent);
    ShopSession::loadColumns(QStringLiteral("13"), QStringLiteral("14"));
}

} // namespace pos
