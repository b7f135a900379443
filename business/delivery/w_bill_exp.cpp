// The waybill window: its templates applied to the form, a new waybill
// filled from the company settings and the chosen recipient, a stored one
// loaded, the save, the recipient from a customer.
#include "business/delivery/w_bill_exp.h"
#include "business/documents/document_saved.h"

#include "business/menus/item_table_menu.h"
#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/stockpictures.h"

#include <QTimer>

using rt::Value;

const rt::EventTable<w_bill_exp>& w_bill_exp::userEvents()
{
    static const rt::EventTable<w_bill_exp> table{
        {"ue_new", &w_bill_exp::ue_new},   {"ue_print", &w_bill_exp::ue_print}, {"ue_refresh", &w_bill_exp::ue_refresh},
        {"ue_save", &w_bill_exp::ue_save}, {"ue_sj", &w_bill_exp::ue_sj},       {"ue_rename", &w_bill_exp::ue_rename},
        {"ue_del", &w_bill_exp::ue_del},   {"ue_sjr", &w_bill_exp::ue_sjr},     {"ue_sign", &w_bill_exp::ue_sign},
    };
    return table;
}

namespace {

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

w_bill_exp::w_bill_exp()
{
    frame::hideToolbarStrip(*this);
    setTitle(QStringLiteral("快递单管理"));
    resizeUnits(5125, 2704);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    if (rt::ClassRegistry::global().findClass(QStringLiteral("m_bill_exp"))) {
        menu = rt::createMenu(QStringLiteral("m_bill_exp"), this);
        if (auto* table = qobject_cast<bizcore::ItemTableMenu*>(menu))
            table->attachTo(this);
    }
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Grid, "dw_style", "dw_bill_exp_list", 18, 176, 841, 2308, 10},
        {Grid, "dw_bill", "dw_exp_01", 896, 176, 4169, 2308, 20},
        {Grid, "dw_print", "dw_exp_01", 1733, 1116, 686, 400, 0, Hidden},
        {Grid, "dw_cust", "dw_cust", 1586, 28, 558, 132, 0, Hidden},
    };
    rt::ControlSet(this, client(), controls)
        .bind("dw_style", dw_style)
        .bind("dw_bill", dw_bill)
        .bind("dw_print", dw_print)
        .bind("dw_cust", dw_cust);
    dw_style->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { chooseTemplate(row); });
    dw_style->on(QStringLiteral("rowfocuschanged"), [this](int row) { chooseTemplate(row); });

    // Enter moves on as Tab; in the remark of the last row it first adds a row.
    dw_bill->on(QStringLiteral("ue_keyenter"), [this]() {
        const int row = dw_bill->getRow();
        if (dw_bill->getColumnName().toLower() == QLatin1String("rem")) {
            if (row < 1)
                return 1;
            if (row == dw_bill->rowCount())
                dw_bill->insertRow(0);
        }
        dw_bill->advance();
        return 1;
    });
    dw_bill->on(QStringLiteral("itemerror"), []() { return 3; });
    // A refused save says so once, in the window's own words.
    dw_bill->on(QStringLiteral("dberror"), []() { return 1; });
    dw_bill->on(QStringLiteral("itemfocuschanged"), [this](int, const QString&) { dw_bill->selectText(1, 100); });
    dw_bill->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row >= 1)
            dw_bill->setRow(row);
    });

    // Printing gathers the listed waybills: each retrieval adds its row.
    dw_print->on(QStringLiteral("retrievestart"), []() { return 2; });
    pickCustomer = [this] {
        rt::message().clear();
        rt::openWithParm(QStringLiteral("w_cust_select"), Value(QString()), this);
        return text(rt::message().stringParm);
    };
}

qint64 w_bill_exp::parmKey(const QString& parm)
{
    bool ok = false;
    const qint64 n = parm.trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

QList<qint64> w_bill_exp::parmKeys(const QString& parm)
{
    QList<qint64> keys;
    if (parm.contains(u',')) {
        for (const QString& piece : parm.split(u','))
            if (const qint64 k = parmKey(piece); k > 0)
                keys << k;
    } else if (const qint64 k = parmKey(parm); k > 0) {
        keys << k;
    }
    return keys;
}

namespace {
const QString kStyleOf = QStringLiteral("SELECT BillType FROM T_Bill_Exp WHERE IID = ?");
} // namespace

void w_bill_exp::openingReads(rt::ReadAhead& ahead)
{
    rt::Transaction& t = rt::sqlca();
    dw_style->setTransObject(t);
    dw_style->dataStore().readAhead(ahead);
    dw_cust->setTransObject(t);
    dw_cust->dataStore().readAhead(ahead);
    // The template of the style open chooses: a stored waybill's own, else
    // the first.
    const QString styles = dw_style->dataStore().getSQLSelect();
    if (const qint64 iid = parmKey(text(rt::message().stringParm)); iid > 0) {
        ahead.add(kStyleOf, {Value(iid)});
        // The waybill by the statement every shipped template shares (the
        // form's until its own template arrives): a template whose statement
        // differs reads by its own once it is known, as before.
        dw_bill->setTransObject(t);
        dw_bill->dataStore().readAhead(ahead, {Value(iid)});
        m_pickedTemplate = bizcore::TemplateStore().layoutByPickedStyleRead(
            bizcore::TemplateStore::firstStylePick(
                styles, QStringLiteral("SELECT TRIM(BillType) FROM T_Bill_Exp WHERE IID = ?")),
            {Value(iid)});
    } else {
        m_pickedTemplate =
            bizcore::TemplateStore().layoutByPickedStyleRead(bizcore::TemplateStore::firstStylePick(styles), {});
    }
    ahead.add(m_pickedTemplate.sql, m_pickedTemplate.params);
}

void w_bill_exp::open()
{
    gv_window = this;
    if (auto* table = qobject_cast<bizcore::ItemTableMenu*>(menu))
        table->applyWindowChanges();
    const Value parm = rt::message().stringParm;
    is_parm = text(parm);
    ii_iid = parmKey(is_parm);
    rt::Transaction& t = rt::sqlca();
    dw_style->setTransObject(t);
    dw_style->retrieve();
    dw_cust->setTransObject(t);
    dw_cust->retrieve();
    // A stored waybill shows in its own template, else the first: the
    // form is built once, for the template it shows.
    int shown = dw_style->rowCount() > 0 ? 1 : 0;
    if (ii_iid > 0) {
        QList<Value> row;
        t.selectInto(kStyleOf, {Value(ii_iid)}, row);
        const QString type = text(row.value(0)).trimmed();
        for (int r = 1; r <= dw_style->rowCount(); ++r)
            if (dw_style->getItemString(r, QStringLiteral("reportdw")) == type) {
                shown = r;
                break;
            }
    }
    if (shown > 0) {
        // The row's change shows no template of its own: this one is built below.
        m_moving = true;
        dw_style->setRow(shown);
        m_moving = false;
        frame::highlightOnly(*dw_style, shown);
    }
    fu_setdw();
    ue_refresh();
    m_opened = true;
}

void w_bill_exp::activate() { gv_window = this; }

int w_bill_exp::closeQuery()
{
    return m_changes ? m_changes->closeQuery([this] { ue_save(); }) : 0;
}

void w_bill_exp::markUnchanged()
{
    if (!m_changes)
        m_changes.emplace(this, QList<rt::DataWindow*>{dw_bill});
    m_changes->mark();
}

void w_bill_exp::keepShownTemplate()
{
    if (!isLive() || m_shownRow < 1 || m_shownRow > dw_style->rowCount())
        return;
    m_moving = true;
    dw_style->setRow(m_shownRow);
    frame::highlightOnly(*dw_style, m_shownRow);
    m_moving = false;
}

void w_bill_exp::chooseTemplate(int row)
{
    // Open builds the form it shows itself: the styles' retrieve moving to
    // their first row builds none.
    if (row < 1 || m_moving || !m_opened)
        return;
    // One click brings both the click and the row change: the user who
    // stayed is asked once.
    if (row == m_refusedRow) {
        keepShownTemplate();
        return;
    }
    // A fresh form replaces what was typed: asked first, and kept with its
    // template highlighted when the user stays.
    if (m_opened && m_changes && !m_changes->mayReplace([this] { ue_save(); })) {
        m_refusedRow = row;
        QTimer::singleShot(0, this, [this] { m_refusedRow = 0; });
        keepShownTemplate();
        return;
    }
    m_moving = true;
    dw_style->setRow(row);
    m_moving = false;
    frame::highlightOnly(*dw_style, row);
    fu_setdw();
    ue_refresh();
}

int w_bill_exp::fu_setdw()
{
    const int row = dw_style->getRow();
    if (row < 1)
        return 0;
    m_shownRow = row;
    const QString style = dw_style->getItemString(row, QStringLiteral("stylename"));
    const QString name = dw_style->getItemString(row, QStringLiteral("reportdw"));
    const bizcore::StoredLayout layout =
        bizcore::TemplateStore().layoutByStyle(style, std::exchange(m_pickedTemplate, {}));
    // A template that cannot be built is named once; the form keeps the
    // layout it has.
    QString error = layout.error;
    dw_bill->setRedraw(false);
    // Parsed once: the print form keeps the layout's own look, the screen
    // form is a marked copy.
    std::optional<rt::Layout> printed;
    if (layout.ok()) {
        rt::SyntaxError syntax;
        printed = rt::Layout::parse(layout.text, &syntax);
        if (!printed)
            error = syntax.message();
    }
    std::optional<rt::Layout> form = printed ? formLayout(*printed, &error) : std::nullopt;
    const bool built = form && dw_bill->create(std::move(*form)) == 1 && dw_print->create(std::move(*printed)) == 1;
    // A waybill is of the template whose form it shows.
    if (built)
        is_billname = name;
    if (!built && !m_named.contains(style)) {
        m_named.insert(style);
        rt::messageBox(gs_msgtitle,
                       QStringLiteral("快递模板“%1”没有找到或格式不正确！").arg(name)
                           + (error.isEmpty() ? QString() : u'\n' + error),
                       rt::Icon::Exclamation);
    }
    dw_bill->refresh();
    dw_print->setTransObject(rt::sqlca());
    dw_bill->setTransObject(rt::sqlca());
    dw_bill->setRedraw(true);
    return 1;
}

std::optional<rt::Layout> w_bill_exp::formLayout(const rt::Layout& printed, QString* error)
{
    std::optional<rt::Layout> layout = printed;
    // The input fields stand out from the picture: tinted and bordered on
    // screen, never on paper.
    // Each column's display object (the first column object with its id),
    // found in one pass over the objects.
    const int columns = layout->columnCount();
    QList<const rt::LayoutObject*> display(columns + 1, nullptr);
    for (const rt::LayoutObject& o : layout->objects()) {
        const int id = o.columnId();
        if (id >= 1 && id <= columns && !display[id])
            display[id] = &o;
    }
    QStringList marks;
    for (int n = 1; n <= columns; ++n) {
        // Shown: its display object plainly visible (not by an expression).
        const rt::LayoutObject* shown = display[n];
        if (!shown || shown->attrs.value(u"visible") != QLatin1String("1"))
            continue;
        const QString col = layout->columnName(n);
        marks << col + QStringLiteral(".Background.Mode='0'")
              << col + QStringLiteral(".Background.Color='16777215\tRgb(239,243,255)'")
              << col + QStringLiteral(".Border='2'");
    }
    if (!marks.isEmpty()) {
        const QString refused = layout->modify(marks.join(u' '));
        if (!refused.isEmpty()) {
            if (error)
                *error = refused;
            return std::nullopt;
        }
    }
    return layout;
}

void w_bill_exp::ue_refresh()
{
    dw_bill->setTransObject(rt::sqlca());
    dw_bill->reset();
    if (ii_iid > 0) {
        dw_bill->retrieve(Value(ii_iid));
        markUnchanged();
        return;
    }
    const int row = dw_bill->insertRow(0);
    const QString province = f_getkey(Value(QStringLiteral("公司地址（省）")));
    const QString city = f_getkey(Value(QStringLiteral("公司地址（市）")));
    const QString town = f_getkey(Value(QStringLiteral("公司地址（县）")));
    const QString address = f_getkey(Value(QStringLiteral("公司地址")));
    const QString phone = f_getkey(Value(QStringLiteral("固定电话")));
    const QString mobile = f_getkey(Value(QStringLiteral("手机号码")));
    const QString zip = f_getkey(Value(QStringLiteral("邮政编码")));
    const QString person = f_getkey(Value(QStringLiteral("联系人")));
    const QString company = f_getkey(Value(QStringLiteral("公司名称")));
    const QDateTime now = rt::now();
    auto set = [&](const char* col, const Value& v) { dw_bill->setItem(row, QString::fromLatin1(col), v); };
    set("ndate", Value(now));
    set("maker", Value(gs_username));
    set("start", Value(province + city));
    set("send_name", Value(person));
    set("send_unit", Value(company));
    set("send_province", Value(province));
    set("send_city", Value(city));
    set("send_town", Value(town));
    set("send_address", Value(address));
    set("send_phone", Value(phone));
    set("send_tel", Value(mobile));
    set("send_zipcode", Value(zip));
    set("send_time", Value(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    set("billtype", Value(is_billname));
    setRecipient();
    dw_bill->acceptText();
    markUnchanged();
}

void w_bill_exp::setRecipient()
{
    if (dw_bill->rowCount() < 1)
        return;
    auto value = [this](const char* key, const QString& v) {
        return is_nulls.contains(QString::fromLatin1(key)) ? Value() : Value(v);
    };
    const std::pair<const char*, Value> items[] = {
        {"rec_code", value("custid", is_custid)},
        {"rec_name", value("linkman", is_linkman)},
        {"rec_unit", value("custname", is_custname)},
        {"rec_province", value("province", is_province)},
        {"rec_city", value("city", is_city)},
        {"rec_town", value("town", is_town)},
        {"rec_address", value("address", is_address)},
        {"rec_phone", value("phoneno", is_phoneno)},
        {"rec_tel", value("tel", is_tel)},
        {"rec_zipcode", value("zipcode", is_zipcode)},
    };
    for (const auto& [col, v] : items)
        dw_bill->setItem(1, QString::fromLatin1(col), v);
    const bool noTarget = is_nulls.contains(QStringLiteral("province")) || is_nulls.contains(QStringLiteral("city"));
    dw_bill->setItem(1, QStringLiteral("target"), noTarget ? Value() : Value(is_province + is_city));
}

void w_bill_exp::ue_sjr()
{
    const QString code = pickCustomer();
    // Closed without a choice: the recipient stays as it was.
    if (code.isEmpty())
        return;
    static const QStringList columns{"CustID",   "CustName", "Address", "Tel",     "LinkMan",
                                     "Province", "City",     "Town",    "PhoneNO", "ZipCode"};
    QList<Value> found;
    dw_cust->setFilter(QStringLiteral("CustID = ") + rt::quoteLiteral(code));
    dw_cust->filter();
    if (dw_cust->rowCount() >= 1) {
        for (const QString& col : columns)
            found << dw_cust->getItem(1, col);
    } else if (rt::sqlca().selectInto(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
                                          + QStringLiteral(" FROM T_Customer WHERE CustID = ?"),
                                      {Value(code)}, found)
               != 0) {
        // A customer made after the window opened is read from the database;
        // one that is not there changes nothing.
        return;
    }
    if (found.size() != columns.size())
        return;
    is_nulls.clear();
    QString* targets[] = {&is_custid,   &is_custname, &is_address, &is_tel,     &is_linkman,
                          &is_province, &is_city,     &is_town,    &is_phoneno, &is_zipcode};
    for (int i = 0; i < columns.size(); ++i) {
        *targets[i] = text(found[i]).trimmed();
        if (found[i].isNull())
            is_nulls.insert(columns[i].toLower());
    }
    setRecipient();
    dw_bill->acceptText();
}

void w_bill_exp::ue_save()
{
    if (dw_bill->rowCount() < 1)
        return;
    dw_bill->setItem(1, QStringLiteral("billtype"), Value(is_billname));
    dw_bill->acceptText();
    rt::Transaction& t = rt::sqlca();
    dw_bill->setTransObject(t);
    rt::DataStore& bill = dw_bill->dataStore();
    // A new waybill of a form that shows its key gets it with the lock;
    // else the database gives it, nothing read back.
    const bool takesKey =
        bill.getItemStatus(1, 0) == rt::RowStatus::NewModified && bill.columnNumber(QStringLiteral("iid")) > 0;
    // The lists that opened the window re-read with the save's commit.
    rt::RereadAfterCommit after({});
    bizcore::DocumentSaved::saving(this, after.ahead());
    // One unit of the shop's: the row written with the commit.
    brix::ShopUnit unit(t);
    const bool saved = unit.run([&](brix::ShopUnit& u) {
        if (takesKey)
            u.keys(QStringLiteral("T_Bill_Exp"));
        if (!u.send())
            return false;
        if (takesKey) {
            const qint64 key = u.key(QStringLiteral("T_Bill_Exp"));
            if (key <= 0)
                return false;
            bill.setItem(1, QStringLiteral("iid"), Value(key));
        }
        u.shop().write(bill);
        // The row states stay until the commit: a refused save can be repeated.
        return bill.updateLater(u.queued()) == 1;
    });
    if (saved) {
        bill.resetUpdate();
        markUnchanged();
        bizcore::DocumentSaved::notify(this);
        rt::close(this);
        return;
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("快递单保存没有成功，可能是数据库正忙！"));
}

int w_bill_exp::fu_seek(int li_flag) { return frame::seekRow(*dw_bill, li_flag); }
