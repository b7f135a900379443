// The till's print of a stored sale on one of the shop's document
// templates, and the window functions that do nothing.

#include "business/documents/print_pipeline.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/options.h"
#include "pos/checkout/shop_receipt.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"

namespace pos {

namespace {

int number(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The title always prints, in black and large enough to read, the shop's
// name in it when the template shows it.
void legibleTitle(rt::DataStore& g)
{
    g.modify(QStringLiteral("T_Title.Color = 0"));
    const int y = number(g.describe(QStringLiteral("T_Title.Y")));
    const int width = number(g.describe(QStringLiteral("T_Title.Width")));
    const int height = number(g.describe(QStringLiteral("T_Title.Height")));
    if (height < 80)
        g.modify(QStringLiteral("T_Title.Height = 100"));
    if (width < 200)
        g.modify(QStringLiteral("T_Title.Width = 1500"));
    if (y > 500)
        g.modify(QStringLiteral("T_Title.Y = 100"));
    g.modify(QStringLiteral("T_Title.Visible = 1"));
}

} // namespace

int w_bill_pos::fu_print(const QString& ls_billno)
{
    const ShopDataService shop;
    const Rows head = shop.sale(ls_billno);
    const Rows lines = shop.saleLines(ls_billno);
    const Rows kind = shop.templates(bizcore::kinds::Delivery);
    for (const Rows* r : {&head, &lines, &kind})
        if (!r->ok) {
            showMessage(QStringLiteral("数据读取没有成功！") + r->error);
            return 1;
        }
    if (!head.found()) {
        showMessage(QStringLiteral("单据不存在！"));
        return 1;
    }
    // The shop's default document template, else its first one: template
    // keys are the chain's, so no key names a shop's template.
    if (!kind.found()) {
        showMessage(QStringLiteral("没有找到打印模板，没有打印！"));
        return 1;
    }
    bizcore::PrintRequest rq;
    rq.kind = bizcore::kinds::Delivery;
    rq.choice = bizcore::TemplateChoice::FromSettings;
    rq.templateId = int(kind.first(QStringLiteral("IID")).toLong());
    rq.direct = f_getcs(QStringLiteral("26")) == QStringLiteral("是");
    rq.fill = [&](rt::DataStore& g) {
        fillSaleRows(g, ReceiptSale::read(head, lines, {true, {}, {}}));
        return g.rowCount();
    };
    rq.title = rt::Value(gv_reguser);
    rq.lineKey = QStringLiteral("t_billdetail_sortid");
    rq.filler = bizcore::FillerRule::WholePages;
    rq.formats = {{QStringLiteral("price"), gs_priceformat}, {QStringLiteral("amount"), gs_amountformat}};
    rq.prepare = legibleTitle;
    rq.printer = brix::printSetting(QStringLiteral("Printer"), QString());
    rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"));
    rq.preview = f_getcs(QStringLiteral("42")) == QStringLiteral("是");
    rq.jobTitle = bizcore::jobTitle(QStringLiteral("销售单"), ls_billno);
    rq.markPrinted = [this, ls_billno] {
        QString error;
        if (ShopDataService().markSalePrinted(ls_billno, &error))
            return true;
        showMessage(QStringLiteral("打印没有成功！") + error);
        return false;
    };
    bizcore::PrintPipeline::run(rq, dw_print->dataStore());
    return 1;
}

int w_bill_pos::fu_calc() { return 1; }

int w_bill_pos::fu_getno() { return 1; }

} // namespace pos
