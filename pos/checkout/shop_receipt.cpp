/*
 * Turns one shop sale into a printed receipt. A ReceiptSale comes either from stored rows (read)
 * or straight from the checkout (saved). shopReceipt checks it, fills the pay and member grids,
 * builds the texts, settles template and printer and packs the rest into a PrintRequest as
 * callbacks. printShopReceipt hands that request to the print pipeline, which runs the callbacks
 * later against the print grid. What the callbacks need lives in one shared State, so it outlasts
 * the function that built it.
 */
#include "pos/checkout/shop_receipt.h"

#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/options.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/receipt_template.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/text_fit.h"

#include <QSet>

#include <memory>

using rt::Value;

namespace pos {

namespace {

// Ends an entry of the receipt block and leaves one empty line after it.
const QString kEnd = QStringLiteral("\r\n\r\n");

// Null and zero both mean the way was not used; a negative amount, as on a return, counts as used
// and is printed.
bool used(const Value& v) { return !v.isNull() && !v.toDecimal().isZero(); }
QString money(const Value& v) { return rt::format(v, QStringLiteral("########0.00")); }
// Whole points; a sale that earned none says 0.
QString points(const Value& v)
{
    // Null is turned into 0 before formatting, so the label is followed by a figure even when the
    // sale has no points.
    return rt::format(Value(v.isNull() ? rt::Decimal(0) : v.toDecimal()), QStringLiteral("########0"));
}
QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

using Row = QHash<QString, Value>;

// Rows and columns count from 1 here, while the name list counts from 0, hence names.at(c - 1).
// Keys are stored in small letters, so each later lookup has to ask in small letters too.
Row rowOf(const Rows& answer, int row)
{
    Row out;
    const QStringList& names = answer.rows.columnNames();
    for (int c = 1; c <= answer.rows.columnCount(); ++c)
        out.insert(names.at(c - 1).toLower(), answer.rows.value(row, c));
    return out;
}

// The same shape from a list of column and value pairs; if a column comes twice, the later value
// stays.
Row rowOf(const ColumnValues& columns)
{
    Row out;
    for (const auto& [column, value] : columns)
        out.insert(column.toLower(), value);
    return out;
}

// Puts one record into a grid of the given layout. Each pair reads grid column first, source
// column second. An empty record leaves the grid with no row, so callers that read row 1
// afterwards must check the record first.
void fillOne(rt::DataStore& grid, const char* layout, const Row& from,
             const QList<std::pair<const char*, const char*>>& columns)
{
    // The layout is loaded only when the grid holds another one; the rows are cleared in both
    // cases.
    if (grid.dataObject() != QLatin1String(layout))
        grid.setDataObject(QString::fromLatin1(layout));
    grid.reset();
    if (from.isEmpty())
        return;
    const int row = grid.insertRow(0);
    for (const auto& [to, source] : columns)
        grid.setItem(row, QString::fromLatin1(to), from.value(QString::fromLatin1(source)));
}

// True only when the template answers exactly 1 for the object's visibility. Any answer that is
// not a number, such as an error mark or an expression, counts as not shown, so texts are set only
// on objects the template displays.
bool shows(rt::DataStore& grid, const char* object)
{
    bool ok = false;
    return grid.describe(QString::fromLatin1(object) + QStringLiteral(".Visible")).toInt(&ok) == 1 && ok;
}

void setText(rt::DataStore& grid, const char* object, const QString& value)
{
    // modify takes a statement as text, so the value is written as a quoted literal by
    // writeLayoutValue; a shop name or address holding a quote would otherwise end the literal
    // early.
    grid.modify(QString::fromLatin1(object) + QStringLiteral(".Text=")
                + rt::writeLayoutValue(value, rt::Quote::Single));
}

// Every figure of the receipt whole (99,999 pieces, 9,999,999.99 yuan) on
// the roll's narrow columns. Each figure's box is first trimmed to what its
// texts need, its text staying in place, so that a neighbour may widen into
// the room it leaves; one whose texts are wider than its box then widens
// beside it, else takes a smaller face. The template stays as stored.
void fitFigures(rt::DataStore& g)
{
    // Gathered in full before any box is changed: each object with the texts it will print.
    QList<std::pair<QString, QStringList>> figures;
    for (const QString& object : g.describe(QStringLiteral("RizaZarori.Objects")).split(u'\t', Qt::SkipEmptyParts)) {
        const QString type = g.describe(object + QStringLiteral(".Type"));
        if (type != u"column" && type != u"compute")
            continue;
        QString format = g.describe(object + QStringLiteral(".Format"));
        // The surrounding quotes go first, then everything from "~t" on. A format described as
        // "########0.00~tif(...)" in quotes becomes ########0.00.
        if (format.size() >= 2 && (format.front() == u'"' || format.front() == u'\'') && format.back() == format.front())
            format = format.mid(1, format.size() - 2);
        // A format chosen by an expression: its default part.
        format = format.section(QStringLiteral("~t"), 0, 0);
        // Only formats with a # are taken as figures; dates, plain texts and the general format
        // keep their boxes.
        if (format.isEmpty() || format.compare(u"[general]", Qt::CaseInsensitive) == 0 || !format.contains(u'#'))
            continue;
        QStringList texts;
        for (int r = 1; r <= g.rowCount(); ++r) {
            // A column gives one text per row that holds a number, while a compute is evaluated
            // for row 1 only and then the loop stops. A compute whose answer does not parse is
            // measured as 0.
            const Value v = type == u"column" ? g.getItem(r, object)
                                              : Value(rt::Decimal::parse(g.describe(QStringLiteral("evaluate('%1', %2)")
                                                                                        .arg(object)
                                                                                        .arg(r)))
                                                          .value_or(rt::Decimal(0)));
            if (!v.isNull() && v.isNumber())
                texts << rt::format(v, format);
            if (type == u"compute")
                break;
        }
        // With no rows, or only nulls, there is nothing to measure and the object is left as
        // designed.
        if (!texts.isEmpty())
            figures.append({object, texts});
    }
    // A described number may come in quotes, so they are stripped. Anything that is still no plain
    // number gives 0, and a width of 0 makes the pass below skip the object.
    auto number = [&](const QString& path) { return g.describe(path).remove(u'"').toInt(); };
    for (const auto& [object, texts] : figures) {
        const int need = rt::figureTextUnits(g, object, texts);
        const int width = number(object + QStringLiteral(".Width"));
        const int alignment = number(object + QStringLiteral(".Alignment"));
        // Only boxes with room to spare are trimmed, and only with alignment 0 or 1, for which the
        // new left edge is known.
        if (need <= 0 || need >= width || (alignment != 0 && alignment != 1))
            continue;
        // With alignment 1 the right edge must stay where it was. A box at X 100, width 300,
        // needing 180 moves to 100 + 300 - 180 = 220, and its right edge remains 400. With
        // alignment 0, X does not change.
        const int x = number(object + QStringLiteral(".X")) + (alignment == 1 ? width - need : 0);
        g.modify(QStringLiteral("%1.X=%2 %1.Width=%3").arg(object).arg(x).arg(need));
    }
    // A second pass, since the room a figure can widen into exists only after all its neighbours
    // have been trimmed.
    for (const auto& [object, texts] : figures)
        rt::fitFigureText(g, object, texts, 7);
}

} // namespace

// Each part is taken only if its read found a row. A missing head or payment leaves that hash
// empty, which shopReceipt later refuses; a missing head also leaves billNo empty.
ReceiptSale ReceiptSale::read(const Rows& head, const Rows& lines, const Rows& payment)
{
    ReceiptSale out;
    if (head.found())
        out.head = rowOf(head, 1);
    if (payment.found())
        out.payment = rowOf(payment, 1);
    for (int r = 1; r <= lines.count(); ++r)
        out.lines.append(rowOf(lines, r));
    out.billNo = text(out.head.value(QStringLiteral("billno")));
    return out;
}

// Builds the same shape as read() without the database: head and payment come from the functions
// that describe what the save stores, the lines from the till's grid. sale.lines must therefore
// still point to a live grid.
ReceiptSale ReceiptSale::saved(const Sale& sale, const SaleOutcome& o)
{
    ReceiptSale out;
    out.billNo = o.billNo;
    out.head = rowOf(ShopDataService::saleHead(sale, o));
    // Inserted after saleHead, so the id, numbers and member the save answered with replace
    // whatever the head held under these names.
    out.head.insert(QStringLiteral("iid"), o.iid);
    out.head.insert(QStringLiteral("billno"), o.billNo);
    out.head.insert(QStringLiteral("showno"), o.showNo);
    out.head.insert(QStringLiteral("custid"), o.custId);
    out.payment = rowOf(ShopDataService::salePaymentRow(sale, o));
    // Template id, stamp and preview option travel along so that shopReceipt can tell whether the
    // till's kept template is still current.
    out.templateId = sale.receiptTemplate;
    out.templateStamp = o.receiptStamp;
    out.previewOption = o.receiptPreview;
    // Each line as the till holds it, with the head's columns the save
    // writes onto every line.
    const rt::DataStore& grid = *sale.lines;
    QStringList names;
    for (int c = 1; c <= grid.columnCount(); ++c)
        names << grid.columnName(c).toLower();
    for (int r = 1; r <= grid.rowCount(); ++r) {
        // The head's columns go in first and the grid's own after them, so where the grid has a
        // column of the same name its value is the one kept.
        Row line;
        for (const char* c : {"ndate", "custid", "custname", "salesmanid", "ck", "billno"})
            line.insert(QString::fromLatin1(c), out.head.value(QString::fromLatin1(c)));
        for (int c = 1; c <= names.size(); ++c)
            line.insert(names.at(c - 1), grid.getItem(r, c));
        out.lines.append(line);
    }
    return out;
}

// Works out once where each grid column gets its value, then copies line by line. The columns of
// the first line decide the mapping, so the lines are expected to share the same columns. A grid
// column with no source is not set, and a sale without lines leaves the grid empty.
void fillSaleRows(rt::DataStore& grid, const ReceiptSale& sale)
{
    const Row none;
    const Row& first = sale.lines.isEmpty() ? none : sale.lines.first();
    struct Source {
        int column; // in the grid
        bool fromLine;
        QString name;
    };
    QList<Source> sources;
    for (int c = 1; c <= grid.columnCount(); ++c) {
        const QString name = grid.columnName(c).toLower();
        // The prefixes are 13 and 7 characters long: "t_billdetail_price" asks the line for
        // "price", "t_bill_showno" asks the head for "showno". A prefixed name whose rest is not
        // found falls through to the lookups by full name.
        if (name.startsWith(QLatin1String("t_billdetail_")) && first.contains(name.mid(13)))
            sources.append({c, true, name.mid(13)});
        else if (name.startsWith(QLatin1String("t_bill_")) && sale.head.contains(name.mid(7)))
            sources.append({c, false, name.mid(7)});
        else if (first.contains(name))
            sources.append({c, true, name});
        else if (sale.head.contains(name))
            sources.append({c, false, name});
    }
    grid.reset();
    for (const Row& line : sale.lines) {
        const int row = grid.insertRow(0);
        for (const Source& s : sources)
            grid.setItem(row, s.column, s.fromLine ? line.value(s.name) : sale.head.value(s.name));
    }
}

// Builds both texts in one go, way by way. Cash 100, change 20.5 and WeChat 30 give the block one
// entry with 100.00 and 20.50 and another with 30.00, while the short text holds cash 100.00 and
// WeChat 30.00 on one line, without the change.
ReceiptTexts receiptTexts(const ReceiptValues& v, const QString& closing, const QString& address, const QString& phone,
                          bool simplified)
{
    ReceiptTexts out;
    // Chooses between the two spellings of a label; the values put after it are the same in both.
    auto label = [simplified](const char* s, const char* t) { return QString::fromUtf8(simplified ? s : t); };
    // Cash and change form one entry, printed as soon as either of them is not zero.
    if (used(v.xj) || used(v.zl)) {
        out.rem += label("现金：", "現金：") + money(v.xj) + QStringLiteral(" 找零：") + money(v.zl) + kEnd;
        out.ways += QStringLiteral("现金：") + money(v.xj);
    }
    // amount is a reference into v, so the table copies no values. end is either a space, which
    // lets the next way continue on the same line, or a closed line; the order of the rows is the
    // order on paper.
    const struct {
        const Value& amount;
        QString label, shortLabel, end;
    } ways[] = {
        {v.yhk, label("银行卡：", "銀行卡："), QStringLiteral(" 银行卡："), QStringLiteral(" ")},
        {v.yhq, label("优惠券支付：", "優惠券支付："), QStringLiteral("优惠券支付："), kEnd},
        {v.wx, label("微信支付：", "微信支付："), QStringLiteral(" 微信："), QStringLiteral(" ")},
        {v.zfb, label("支付宝：", "支付寶："), QStringLiteral(" 支付宝："), QStringLiteral(" ")},
        {v.hyk, label("会员卡支付：", "會員卡支付："), QStringLiteral("  会员卡支付："), kEnd},
        {v.qt, v.qtWay + QStringLiteral("："), v.qtWay + QStringLiteral("："), kEnd},
    };
    for (const auto& w : ways) {
        if (!used(w.amount))
            continue;
        out.rem += w.label + money(w.amount) + w.end;
        out.ways += w.shortLabel + money(w.amount);
    }
    // The card, WeChat and Alipay share a line: it ends before what follows.
    if (out.rem.endsWith(u' ')) {
        // The last way used may have ended with only a space. That space is replaced by a line
        // end, so the member's lines or the closing line do not run on behind the amount.
        out.rem.chop(1);
        out.rem += kEnd;
    }
    // A member number that is null or "0" means a sale without a member, and all five member lines
    // are left out.
    if (!v.custId.isNull() && v.custId.toString() != QLatin1String("0")) {
        out.rem += label("会员卡号：", "會員卡號：") + text(v.custId) + kEnd;
        out.rem += label("会员姓名：", "會員姓名：") + text(v.custName) + kEnd;
        out.rem += label("本次积分：", "本次積分：") + points(v.jf) + kEnd;
        out.rem += label("总 积 分：", "總 積 分：") + points(v.jfhj) + kEnd;
        // To the cent, as the amounts above it: a balance of whole yuan
        // read as another kind of figure ("50" under "50.00").
        out.rem += label("会员卡余额：", "會員卡余額：") + (v.hykye.isNull() ? QString() : money(v.hykye)) + kEnd;
    }
    if (!closing.isEmpty())
        out.rem += closing + kEnd;
    if (!address.isEmpty())
        out.rem += QStringLiteral("地址：") + address + kEnd;
    if (!phone.isEmpty())
        out.rem += label("电话：", "電話：") + phone + kEnd;
    return out;
}

// The way in for a sale known only by its number: reads its rows and passes them to the other
// shopReceipt.
ShopReceipt shopReceipt(const QString& billNo, rt::DataStore& pay, rt::DataStore& member, bool interactive)
{
    const ShopDataService shop;
    // The sale's rows, its template and the preview option in one round
    // trip: a head or lines read for a note that is no till's sale cost
    // nothing more.
    rt::ReadAhead ahead(rt::sqlca());
    // Everything queued on ahead has to be queued before send(); the reads below then ask for the
    // same rows.
    ShopDataService::saleAhead(ahead, billNo);
    if (const QString model = bizcore::f_poskey(QStringLiteral("ModelName")).trimmed(); !model.isEmpty())
        ShopDataService::templateByNameAhead(ahead, model);
    optionAhead(ahead, QStringLiteral("42"));
    ahead.send();
    const Rows payment = shop.salePayment(billNo);
    const Rows head = payment.found() ? shop.sale(billNo) : Rows{true, {}, {}};
    const Rows lines = head.found() ? shop.saleLines(billNo) : Rows{true, {}, {}};
    for (const Rows* r : {&payment, &head, &lines})
        if (!r->ok) {
            // The first read that failed, in the order payment, head, lines, gives the message.
            ShopReceipt out;
            out.refused.result = PrintResult::Cancelled;
            out.refused.message = QStringLiteral("数据读取没有成功！") + r->error;
            if (interactive)
                rt::messageBox(gs_msgtitle, out.refused.message);
            return out;
        }
    ReceiptSale sale = ReceiptSale::read(head, lines, payment);
    // The number asked for is used, as read() leaves it empty when there is no head.
    sale.billNo = billNo;
    return shopReceipt(sale, pay, member, interactive);
}

// Does all the deciding and none of the printing. Problems end in say() with the result Cancelled,
// and ok becomes true only at the very end, so a caller may run the request only when ok is set.
ShopReceipt shopReceipt(const ReceiptSale& sale, rt::DataStore& pay, rt::DataStore& member, bool interactive)
{
    ShopReceipt out;
    out.refused.result = PrintResult::Cancelled;
    auto say = [&](const QString& why) {
        out.refused.message = why;
        if (interactive)
            rt::messageBox(gs_msgtitle, why);
        return out;
    };
    const QString billNo = sale.billNo;
    // What the request's steps read after this returns.
    struct State {
        ReceiptSale sale;
        ReceiptValues v;
        ReceiptTexts texts;
        QString address, phone;
    };
    // Held by shared pointer because fill and prepare run after this function has returned; each
    // keeps a copy of the pointer, and references to locals would be dangling by then.
    auto st = std::make_shared<State>();
    st->sale = sale;
    const ShopDataService shop;
    const Row& payment = st->sale.payment;
    const Row& head = st->sale.head;
    // Checked before the grids are filled: both need a record, since row 1 of each is read further
    // down.
    if (payment.isEmpty() || head.isEmpty())
        return say(QStringLiteral("该单据不是前台收银单据，不能在此打印！"));
    // The names differ in places: the grid's ndate comes from billdate and its xj from payxj.
    fillOne(pay, "dw_pos_pay", payment,
            {{"ndate", "billdate"},
             {"billno", "billno"},
             {"rcdman", "rcdman"},
             {"salesmanname", "salesmanname"},
             {"xj", "payxj"},
             {"yhk", "yhk"},
             {"zl", "zl"},
             {"hyk", "hyk"},
             {"yhq", "yhq"},
             {"wxzf", "wxzf"},
             {"zfbzf", "zfbzf"},
             {"qtzffs", "qtzffs"},
             {"qtzfje", "qtzfje"}});
    fillOne(member, "dw_pos_hy", head,
            {{"custid", "custid"}, {"custname", "custname"}, {"jf", "jf"}, {"jfhj", "jfhj"}, {"hykye", "hykye"}});

    ReceiptValues& v = st->v;
    // Read back from row 1 of the two grids, the row fillOne has just inserted.
    v.xj = pay.getItem(1, QStringLiteral("xj"));
    v.zl = pay.getItem(1, QStringLiteral("zl"));
    v.yhk = pay.getItem(1, QStringLiteral("yhk"));
    v.yhq = pay.getItem(1, QStringLiteral("yhq"));
    v.wx = pay.getItem(1, QStringLiteral("wxzf"));
    v.zfb = pay.getItem(1, QStringLiteral("zfbzf"));
    v.hyk = pay.getItem(1, QStringLiteral("hyk"));
    v.qt = pay.getItem(1, QStringLiteral("qtzfje"));
    v.qtWay = pay.getItemString(1, QStringLiteral("qtzffs"));
    v.custId = member.getItem(1, QStringLiteral("custid"));
    v.custName = member.getItem(1, QStringLiteral("custname"));
    v.jf = member.getItem(1, QStringLiteral("jf"));
    v.jfhj = member.getItem(1, QStringLiteral("jfhj"));
    v.hykye = member.getItem(1, QStringLiteral("hykye"));
    const QString title = bizcore::f_poskey(QStringLiteral("Title"));
    st->address = bizcore::f_poskey(QStringLiteral("Rem1"));
    st->phone = bizcore::f_poskey(QStringLiteral("Rem2"));
    st->texts = receiptTexts(v, bizcore::f_poskey(QStringLiteral("Title2")), st->address, st->phone,
                             gv_lang == QLatin1String("1"));

    // The template: the one set, else the picker (also when a second is set).
    const QString model = bizcore::f_poskey(QStringLiteral("ModelName")).trimmed();
    const QString model2 = bizcore::f_poskey(QStringLiteral("ModelName2")).trimmed();
    bizcore::PrintRequest& rq = out.request;
    rq.kind = bizcore::kinds::Delivery;
    // A named template is used only when exactly the first name is set. With no first name, or
    // with a second one as well, the picker decides.
    if (model.isEmpty() || !model2.isEmpty()) {
        rq.choice = bizcore::TemplateChoice::Picker;
    } else {
        rq.choice = bizcore::TemplateChoice::ByName;
        rq.reportDw = model;
    }
    rq.interactive = interactive;
    // The named template: the till's copy while the save found its row
    // unchanged, else its row read again and kept for the next receipt.
    const ReceiptTemplate* kept = nullptr;
    if (rq.choice == bizcore::TemplateChoice::ByName) {
        const ReceiptTemplate& k = ReceiptTemplate::kept();
        // The kept copy is current only if it bears this name, has a stamp, and both its id and
        // its stamp match what the save saw. A stored sale read again has template id 0 and no
        // stamp, so its receipt reads the row anew.
        const bool same = k.names(model) && k.stamped && sale.templateId == k.iid && !sale.templateStamp.isNull()
            && sale.templateStamp.toDecimal().toInt64() == k.stamp;
        if (!same) {
            const Rows row = shop.templateByName(model);
            if (row.found())
                ReceiptTemplate::fromRow(row).publish();
        }
        // The pointer is taken after publish(), so it refers to the copy now kept. If the row was
        // not found, a copy already kept under this name still serves.
        if (ReceiptTemplate::kept().names(model))
            kept = &ReceiptTemplate::kept();
    }
    QString why;
    // chooseTemplate is asked only without a kept copy. A negative answer is a failure with its
    // reason in why; 0 ends the receipt with no message.
    const int iid = kept ? int(kept->iid) : bizcore::PrintPipeline::chooseTemplate(rq, &why);
    if (iid <= 0) {
        if (iid < 0)
            return say(why);
        return out;
    }
    // A picked template's name decides its printer; a named one is the name.
    const QString chosen = rq.choice == bizcore::TemplateChoice::ByName
        ? model
        : shop.templateLayout(iid).first(QStringLiteral("ReportDw")).toString();
    // Set only now, because working out chosen just above still looks at whether the choice was by
    // name. From here on the request carries a fixed id.
    rq.choice = bizcore::TemplateChoice::Fixed;
    rq.templateId = iid;
    // The second printer is used only for the second template; if both settings hold the same
    // name, the first printer is used.
    rq.printer =
        bizcore::f_poskey(!model2.isEmpty() && chosen == model2 && chosen != model ? QStringLiteral("Printer2")
                                                                                   : QStringLiteral("Printer"));
    // No printer set is the default printer: the till never asks.
    rq.askPrinter = false;
    // A template that does not fill whole pages is a roll: the receipt is
    // one strip however long it grows.
    int perPage = 0, numbered = 0;
    // Without a kept copy the layout has to be looked up; if that lookup fails, the receipt is
    // treated as paged, not as a roll.
    rq.rollPage =
        kept ? kept->rows <= 0 : bizcore::TemplateStore().lineLayout(iid, &perPage, &numbered) && perPage <= 0;
    // The till's copy prints as it is: its row is not read again.
    if (kept)
        rq.held = bizcore::PrintRequest::HeldTemplate{int(kept->iid), kept->syntax, int(kept->rows),
                                                       int(kept->isShowSort), kept->page};
    // Returns the number of rows put into the grid, 0 for a sale without lines.
    rq.fill = [st](rt::DataStore& g) {
        fillSaleRows(g, st->sale);
        return g.rowCount();
    };
    rq.jobTitle = bizcore::jobTitle(QStringLiteral("小票"), billNo);
    rq.title = title;
    rq.lineKey = QStringLiteral("t_billdetail_sortid");
    rq.filler = bizcore::FillerRule::WholePages;
    // The quantity total in the lines' format: 5.5 pieces print 5.5.
    rq.formats = {{QStringLiteral("price"), gs_priceformat},
                  {QStringLiteral("amount"), gs_amountformat},
                  {QStringLiteral("s_amount"), gs_amountformat}};
    // The option the save brought along is preferred, and the setting is read only when there is
    // none. Any value other than "是" prints without a preview.
    rq.preview = (sale.previewOption ? *sale.previewOption : f_getcs(QStringLiteral("42"))) == QStringLiteral("是");
    // Adjusts the filled grid just before printing. fitFigures measures the rows actually there,
    // so this step relies on fill having run.
    rq.prepare = [st](rt::DataStore& g) {
        if (shows(g, "t_rem")) {
            // The text goes in before the height is fitted, as the height depends on it.
            setText(g, "t_rem", st->texts.rem);
            // The block's lines (ways, member, closing line, address,
            // telephone) would be cut off below its designed height.
            rt::fitTextHeight(g, QStringLiteral("t_rem"));
        }
        fitFigures(g);
        if (shows(g, "T_Title")) {
            g.modify(QStringLiteral("T_Title.Color=0"));
            // The shop's name whole: in a smaller face, or on two lines.
            rt::fitTextWidth(g, QStringLiteral("t_title"), 9);
        }
        if (shows(g, "T_Add"))
            setText(g, "t_add", QStringLiteral("地址：") + st->address);
        if (shows(g, "T_Tel"))
            setText(g, "t_tel", QStringLiteral("电话：") + st->phone);
        if (shows(g, "t_hyxx"))
            setText(g, "t_hyxx",
                    QStringLiteral("本次积分：") + points(st->v.jf) + QStringLiteral("  累计积分：")
                        + points(st->v.jfhj));
        if (shows(g, "t_skfs"))
            setText(g, "t_skfs", QStringLiteral("付款方式：") + st->texts.ways);
        // The sale's heading beside its labels.
        const struct {
            const char* object;
            QString value;
        } heading[] = {
            {"t_rq",
             rt::format(st->sale.payment.value(QStringLiteral("billdate")), QStringLiteral("yyyy-mm-dd hh:mm:ss"))},
            {"t_no", text(st->sale.head.value(QStringLiteral("showno")))},
            {"t_syy", text(st->sale.payment.value(QStringLiteral("rcdman")))},
            {"t_yyy", text(st->sale.payment.value(QStringLiteral("salesmanname")))}};
        // Templates differ in which headings they show; those not visible are passed over.
        for (const auto& h : heading)
            if (shows(g, h.object))
                setText(g, h.object, h.value);
    };
    // Captures the number by value for the same reason as st. A failed update returns false, and
    // the user is told only when interactive.
    rq.markPrinted = [billNo, interactive] {
        QString error;
        if (ShopDataService().markSalePrinted(billNo, &error))
            return true;
        if (interactive)
            rt::messageBox(gs_msgtitle, QStringLiteral("打印没有成功！") + error);
        return false;
    };
    out.ok = true;
    return out;
}

bizcore::PrintOutcome printShopReceipt(const QString& billNo, rt::DataStore& print, rt::DataStore& pay,
                                       rt::DataStore& member, bool interactive)
{
    const ShopReceipt r = shopReceipt(billNo, pay, member, interactive);
    if (!r.ok)
        return r.refused;
    // Only here is the print grid touched; a refused receipt leaves it as it was.
    return bizcore::PrintPipeline::run(r.request, print);
}

bizcore::PrintOutcome printShopReceipt(const ReceiptSale& sale, rt::DataStore& print, rt::DataStore& pay,
                                       rt::DataStore& member, bool interactive)
{
    const ShopReceipt r = shopReceipt(sale, pay, member, interactive);
    if (!r.ok)
        return r.refused;
    return bizcore::PrintPipeline::run(r.request, print);
}

} // namespace pos
