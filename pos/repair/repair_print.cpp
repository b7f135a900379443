#include "pos/repair/repair_print.h"

#include "pos/repair/production_order.h"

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
#include "runtime/dw/layoutregistry.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QStringList>

using rt::Value;

namespace pos {

namespace {

const QString kTemplate = QStringLiteral("生产单");

// The printed mark of the shop's order of that number; an update that finds
// no row did not mark it.
bool markPrinted(const QString& billNo)
{
    QString why;
    if (setProductionMark(billNo, QStringLiteral("IsPrint"), QStringLiteral("已打印"), &why) == MarkOutcome::Done)
        return true;
    rt::messageBox(gs_msgtitle, QStringLiteral("打印没有成功！") + why, rt::Icon::Exclamation);
    return false;
}

// The SHA-1 of the repair order's layout as databases were seeded before
// it printed the total and what was paid (it showed the intake's advance
// alone).
constexpr char kFormerRepairLayout[] = "4661c58ea3b4bc55fc53c533fb5a348528089b63";

} // namespace

bool upgradeSeededRepairTemplate()
{
    std::optional<QString> current = rt::LayoutRegistry::instance().find(QStringLiteral("dw_bill_wx_print"));
    if (!current)
        return true;
    // Stored as the seed holds it: without the file's last line end.
    while (current->endsWith(u'\n'))
        current->chop(1);
    return bizcore::TemplateStore().upgradeSeeded(QStringLiteral("维修单"), {QLatin1String(kFormerRepairLayout)},
                                                  *current);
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
    // The title black, readable and near the top, shown with the template's
    // text where the template hides it.
    rq.prepare = [](rt::DataStore& g) { bizcore::forceTitleLook(g); };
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
