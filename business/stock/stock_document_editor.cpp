#include "business/stock/stock_document_editor.h"

#include "business/documents/document_loader.h"
#include "business/masterdata/w_product_find.h"
#include "business/menus/item_table_menu.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/menu.h"

#include <QFrame>
#include <QHash>

using rt::Decimal;
using rt::Value;

namespace bizcore {

namespace {

const QString kFace = QStringLiteral("宋体");

rt::StaticText* caption(QWidget* parent, const QString& name, const QString& text, int x, int y, int w)
{
    auto* t = new rt::StaticText(text, parent);
    t->setObjectName(name);
    t->setAlignmentKind(rt::StaticText::Alignment::Right);
    rt::setControlFont(t, kFace, -12);
    rt::setGeometryUnits(t, x, y, w, 76);
    return t;
}

rt::DropDownListBox* list(QWidget* parent, const QString& name, int x, int y)
{
    auto* d = new rt::DropDownListBox(parent);
    d->setObjectName(name);
    rt::setControlFont(d, kFace, -12);
    rt::setGeometryUnits(d, x, y, 590, 84);
    return d;
}

rt::SingleLineEdit* edit(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* e = new rt::SingleLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(e, kFace, -12);
    rt::setGeometryUnits(e, x, y, w, 84);
    return e;
}

// Sets the list to the entry whose text is the stored one (the last such
// entry); a value that no entry holds leaves the list as it was.
void showEntry(rt::DropDownListBox* list, const Value& stored)
{
    if (!list || stored.isNull())
        return;
    const QString value = stored.toString();
    for (int i = 1; i <= list->totalItems(); ++i)
        if (list->text(i) == value)
            list->setText(list->text(i));
}

constexpr int kHeaderRow1 = 40;
constexpr int kHeaderRow2 = 156;
constexpr int kGridTop = 272;

} // namespace

const rt::EventTable<StockDocumentEditor>& StockDocumentEditor::userEvents()
{
    static const rt::EventTable<StockDocumentEditor> table{
        {"ue_new", &StockDocumentEditor::ue_new},     {"ue_del", &StockDocumentEditor::ue_del},
        {"ue_save", &StockDocumentEditor::ue_save},   {"ue_print", &StockDocumentEditor::ue_print},
        {"ue_close", &StockDocumentEditor::ue_close}, {"ue_first", &StockDocumentEditor::ue_first},
        {"ue_prev", &StockDocumentEditor::ue_prev},   {"ue_next", &StockDocumentEditor::ue_next},
        {"ue_end", &StockDocumentEditor::ue_end},
    };
    return table;
}

DocumentSpec StockDocumentEditor::stockSpec(const StockKind& kind)
{
    DocumentSpec s;
    s.kind = kind.kind;
    s.headTable = kind.headTable;
    s.lineTable = kind.lineTable;
    s.numbers = kind.numbers;
    s.typedNumberOption = QStringLiteral("21");
    s.fixedLineFormula = true;
    s.codeFromStart = true;
    return s;
}

StockDocumentEditor::StockDocumentEditor(const StockKind& kind, const Setup& setup)
    : DocumentEditor(stockSpec(kind)), m_kind(kind)
{
    setTitle(setup.title);
    resizeUnits(4187, 2476);
    setCentered(true);
    if (rt::Menu* m = rt::createMenu(QStringLiteral("m_bill_db_edit"), this)) {
        menu = qobject_cast<ItemTableMenu*>(m);
        if (menu)
            menu->attachTo(this);
    }
    build(setup);
    wire();
}

void StockDocumentEditor::build(const Setup& setup)
{
    QWidget* c = client();
    // The background panel lies under everything from the line down.
    dw_bg = frame::backgroundPanel(c, 4187, 2476);
    ln_1 = new QFrame(c);
    ln_1->setObjectName(QStringLiteral("ln_1"));
    ln_1->setFrameShape(QFrame::HLine);
    ln_1->setFrameShadow(QFrame::Sunken);
    rt::setGeometryUnits(ln_1, 0, 0, 4187, 8);

    ck_t = caption(c, QStringLiteral("ck_t"), setup.storeCaption, 5, kHeaderRow1 + 8, 384);
    ddlb_ck = list(c, QStringLiteral("ddlb_ck"), 389, kHeaderRow1);
    if (!setup.secondName.isEmpty()) {
        st_second =
            caption(c, QString::fromLatin1(setup.secondCaptionName), setup.secondCaption, 1000, kHeaderRow1 + 8, 384);
        ddlb_second = list(c, setup.secondName, 1384, kHeaderRow1);
    }
    // Without a second list the first row holds store, salesman, date and
    // number, and the remark has the second row to itself.
    const bool second = !setup.secondName.isEmpty();
    const int ywyX = second ? 1995 : 1000;
    salesmanname_t =
        caption(c, QStringLiteral("salesmanname_t"), QStringLiteral("经办人："), ywyX, kHeaderRow1 + 8, 330);
    ddlb_ywy = list(c, QStringLiteral("ddlb_ywy"), ywyX + 330, kHeaderRow1);
    billno_t = caption(c, QStringLiteral("billno_t"), QStringLiteral("NO："), 2935, kHeaderRow1 + 8, 300);
    sle_showno = edit(c, "sle_showno", 3235, kHeaderRow1, 870);
    sle_showno->setDisplayOnly(true);
    sle_showno->setFocusPolicy(Qt::ClickFocus);

    const int dateX = second ? 5 : 1935, dateY = second ? kHeaderRow2 : kHeaderRow1;
    senddate_t = caption(c, QStringLiteral("senddate_t"), setup.dateCaption, dateX, dateY + 8, 384);
    dp_date = new rt::DatePicker(c);
    dp_date->setObjectName(QStringLiteral("dp_date"));
    rt::setControlFont(dp_date, kFace, -12);
    rt::setGeometryUnits(dp_date, dateX + 384, dateY, 590, 92);
    m_remX = second ? 1384 : 389;
    rem_t = caption(c, QStringLiteral("rem_t"), QStringLiteral("备 注："), m_remX - 384, kHeaderRow2 + 8, 384);
    sle_rem = edit(c, "sle_rem", m_remX, kHeaderRow2, 4105 - m_remX);
    sle_rem->setSelectOnFocus(true);

    dw_det = new rt::DataWindow(c);
    dw_det->setObjectName(QStringLiteral("dw_det"));
    dw_det->setDataObject(m_kind.lineLayout);
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_det->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_det, 0, kGridTop, 4150, 1900);

    sle_billno = edit(c, "sle_billno", 3235, 0, 500);
    sle_billno->setDisplayOnly(true);
    sle_billno->hide();
    sle_iid = edit(c, "sle_iid", 3735, 0, 300);
    sle_iid->hide();
    dw_bill_m = new rt::DataWindow(c);
    dw_bill_m->setObjectName(QStringLiteral("dw_bill_m"));
    dw_bill_m->setDataObject(m_kind.headLayout);
    dw_bill_m->hide();

    // Tab stops as the window is laid out; Enter has its own path.
    for (QWidget* w : std::initializer_list<QWidget*>{ddlb_ck, ddlb_second, ddlb_ywy})
        if (w)
            w->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(dp_date, ddlb_ck);
    if (ddlb_second) {
        setTabOrder(ddlb_ck, ddlb_second);
        setTabOrder(ddlb_second, ddlb_ywy);
    } else {
        setTabOrder(ddlb_ck, ddlb_ywy);
    }
    setTabOrder(ddlb_ywy, sle_rem);
    setTabOrder(sle_rem, dw_det);
}

void StockDocumentEditor::wire()
{
    // Enter through the header: store, second value, salesman, date, remark,
    // then the lines (a first line when there is none).
    QList<QWidget*> path{ddlb_ck};
    if (ddlb_second)
        path << ddlb_second;
    path << ddlb_ywy << dp_date << sle_rem;
    for (int i = 0; i + 1 < path.size(); ++i) {
        QWidget* next = path[i + 1];
        chain(path[i], [next] { return next; });
    }
    chain(
        sle_rem, [this] { return static_cast<QWidget*>(dw_det); },
        [this] {
            if (dw_det->rowCount() == 0)
                dw_det->insertRow(0);
        });

    dw_det->on(QStringLiteral("ue_keyenter"), [this]() { return dw_det_keyenter(); });
    dw_det->on(QStringLiteral("itemchanged"),
               [this](int row, const QString& dwo, const QString&) { return dw_det_itemchanged(row, dwo); });
    dw_det->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString& dwo) {
        if (row > 0 && dwo.compare(QStringLiteral("productid"), Qt::CaseInsensitive) == 0)
            dw_det_keyenter();
        return 0;
    });
    dw_det->on(QStringLiteral("itemfocuschanged"), [this](int, const QString&) {
        rt::postCall(dw_det, className(), QStringLiteral("itemfocuschanged"), [this] { dw_det->selectText(1, 100); });
        return 0;
    });
    // A value the cell refuses (letters in a quantity) is named by the grid's own message.
    dw_det->on(QStringLiteral("itemerror"), [](int, const QString&, const QString&) { return 0; });
}

void StockDocumentEditor::open()
{
    setTitle(f_lang(title()));
    if (menu)
        menu->applyWindowChanges();
    for (rt::StaticText* t : {ck_t, st_second, salesmanname_t, senddate_t, rem_t})
        if (t)
            t->setText(f_lang(t->text()));
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    sle_showno->setFocusPolicy(sle_showno->displayOnly() ? Qt::ClickFocus : Qt::StrongFocus);
    ii_show = 0;
    ii_isnew = 1;
    dp_date->setValue(QDateTime(rt::now().date(), QTime(0, 0)));
    fu_getno();

    rt::Transaction& t = rt::sqlca();
    dw_product->setDataObject(QStringLiteral("dw_product_find"));
    dw_product->setTransObject(t);
    dw_product->retrieve();
    dw_dict->setDataObject(QStringLiteral("dw_dict_list"));
    dw_dict->setTransObject(t);
    dw_dict->retrieve(QStringLiteral("0006"));
    ddlb_ck->reset();
    if (ddlb_second)
        ddlb_second->reset();
    const bool secondStores = ddlb_second && m_kind.secondStoreChecked;
    for (int r = 1; r <= dw_dict->rowCount(); ++r) {
        const QString name = dw_dict->getItemString(r, QStringLiteral("name"));
        ddlb_ck->addItem(name);
        if (secondStores)
            ddlb_second->addItem(name);
    }
    if (ddlb_second && !secondStores)
        fillSecond();
    if (ddlb_ck->totalItems() > 0)
        ddlb_ck->selectItem(1);
    dw_ywy->setDataObject(QStringLiteral("dw_ywy_list"));
    dw_ywy->setTransObject(t);
    dw_ywy->retrieve();
    ddlb_ywy->reset();
    ddlb_ywy->addItem(QString());
    for (int r = 1; r <= dw_ywy->rowCount(); ++r)
        ddlb_ywy->addItem(dw_ywy->getItemString(r, QStringLiteral("name")));
    ddlb_ywy->selectItem(1);
    dw_det->setTransObject(t);

    const Value parm = rt::message().stringParm;
    if (!parm.isNull() && parm.toString() != QStringLiteral("0")) {
        ii_show = 1;
        bool ok = false;
        const qint64 iid = parm.toString().trimmed().toLongLong(&ok);
        fu_loadbill(ok ? iid : 0);
    }
    ddlb_ck->setFocus(Qt::OtherFocusReason);
}

void StockDocumentEditor::activate() { gv_window = this; }

void StockDocumentEditor::resize(int, int, int)
{
    if (!dw_det)
        return;
    const int w = widthUnits();
    rt::setGeometryUnits(ln_1, 0, 0, std::max(0, w), 8);
    rt::setGeometryUnits(dw_bg, 0, 8, std::max(0, w), std::max(0, heightUnits() - 8));
    rt::setGeometryUnits(sle_rem, m_remX, kHeaderRow2, std::max(0, w - m_remX - 40), 84);
    rt::setGeometryUnits(dw_det, 0, kGridTop, std::max(0, w - 20), std::max(0, heightUnits() - kGridTop - 20));
}

void StockDocumentEditor::ue_close() { rt::close(this); }

int StockDocumentEditor::fu_getno()
{
    const ProposedNumber p = NumberService::propose(m_kind.numbers, rt::now().date());
    sle_billno->setText(p.billNo);
    sle_showno->setText(p.showNo);
    return 1;
}

int StockDocumentEditor::fu_loadbill(qint64 ll_iid)
{
    dw_bill_m->setTransObject(rt::sqlca());
    dw_bill_m->retrieve(Value(ll_iid));
    if (dw_bill_m->rowCount() < 1)
        return 0;
    sle_iid->setText(QString::number(ll_iid));
    auto head = [&](const char* c) { return dw_bill_m->getItem(1, QString::fromLatin1(c)); };
    const Value billNo = head("billno");
    sle_billno->setText(billNo.isNull() ? QString() : billNo.toString());
    const Value showNo = head("showno");
    sle_showno->setText(showNo.isNull() ? QString() : showNo.toString());
    showEntry(ddlb_ywy, head("salesmanname"));
    showEntry(ddlb_ck, head("ck"));
    if (ddlb_second && !m_kind.secondColumn.isEmpty())
        showEntry(ddlb_second, head(m_kind.secondColumn.toLower().toLatin1().constData()));
    const Value rem = head("rem");
    sle_rem->setText(rem.isNull() ? QString() : rem.toString());
    // The document's date as it was sent.
    const Value sent = head("senddate");
    if (!sent.isNull())
        dp_date->setValue(sent.toDateTime());
    dw_det->setTransObject(rt::sqlca());
    dw_det->retrieve(Value(sle_billno->text()));
    readOnly();
    ii_isnew = 0;
    return 0;
}

void StockDocumentEditor::readOnly()
{
    sle_showno->setDisplayOnly(true);
    dp_date->setEnabled(false);
    for (rt::DropDownListBox* l : {ddlb_ck, ddlb_second, ddlb_ywy})
        if (l)
            l->setEnabled(false);
    sle_rem->setDisplayOnly(true);
    dw_det->setEnabled(false);
}

void StockDocumentEditor::ue_new()
{
    if (ii_show == 1)
        return;
    ue_addrow();
}

void StockDocumentEditor::ue_del()
{
    if (ii_show == 1)
        return;
    const int row = dw_det->getRow();
    if (row < 1 || row > dw_det->rowCount())
        return;
    dw_det->deleteRow(row);
}

int StockDocumentEditor::fu_seek(int li_flag)
{
    if (dw_det->rowCount() < 1)
        return 1;
    if (dw_det->getRow() < 1)
        return 0;
    load::seekRow(dw_det, li_flag, true);
    return 1;
}

void StockDocumentEditor::markLine(int row)
{
    if (row < 1 || row > dw_det->rowCount())
        return;
    dw_det->setRow(row);
    dw_det->selectRow(0, false);
    dw_det->selectRow(row, true);
}

StockDocument StockDocumentEditor::document()
{
    StockDocument d;
    d.isNew = ii_isnew == 1;
    d.iid = sle_iid->text().trimmed().toLongLong();
    d.billNo = sle_billno->text();
    d.showNo = sle_showno->text();
    d.ck = ddlb_ck->text();
    d.second = ddlb_second ? ddlb_second->text() : QString();
    d.salesman = ddlb_ywy->text();
    d.rem = sle_rem->text();
    d.sendDate = dp_date->value().toDateTime().date();
    d.year = gv_year;
    d.month = gv_month;
    d.now = rt::now();
    d.lines = &dw_det->dataStore();
    return d;
}

void StockDocumentEditor::ue_save()
{
    if (ii_show == 1)
        return;
    dw_det->acceptText();
    // Lines whose code is blank text go; a line without any code stays, and
    // the save names it.
    for (int r = 1; r <= dw_det->rowCount();) {
        const Value pid = dw_det->getItem(r, QStringLiteral("productid"));
        if (!pid.isNull() && pid.toString().trimmed().isEmpty())
            dw_det->deleteRow(r);
        else
            ++r;
    }
    if (dw_det->rowCount() == 0)
        return;
    const StoreOutcome out = saveStockDocument(m_kind, document());
    if (!out.ok) {
        m_lastRefusal = out.message;
        if (!out.message.isEmpty())
            inform(out.translate ? f_lang(out.message) : out.message);
        if (out.markRow > 0)
            markLine(out.markRow);
        if (!out.focus.isEmpty())
            if (auto* w = findChild<QWidget*>(out.focus))
                w->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_lastRefusal.clear();
    sle_iid->setText(QString::number(out.iid));
    sle_billno->setText(out.billNo);
    sle_showno->setText(out.showNo);
    ii_isnew = 0;
    ue_new();
    inform(m_kind.saved);
}

// --- line entry ----------------------------------------------------------------

int StockDocumentEditor::dw_det_keyenter()
{
    const QString column = dw_det->getColumnName().toLower();
    const int row = dw_det->getRow();
    dw_det->acceptText();
    if (column == QStringLiteral("productid")) {
        if (row < 1)
            return 1;
        return productEntry(row);
    }
    if (column == QStringLiteral("rem") && row > 0 && row == dw_det->rowCount()) {
        dw_det->insertRow(0);
        dw_det->setRow(row);
    }
    dw_det->advance();
    dw_det->setFocus();
    return 1;
}

int StockDocumentEditor::productEntry(int row)
{
    const QString text = dw_det->getItemString(row, QStringLiteral("productid")).trimmed();
    dw_product->setFilter(productSearchFilter(text, spec().codeFromStart));
    dw_product->filter();
    const int hits = dw_product->rowCount();
    if (hits < 1) {
        for (const char* c : {"productname", "gg", "unit"})
            dw_det->setItem(row, QString::fromLatin1(c), QString());
        for (const char* c : {"amount", "inprice", "price", "billmoney"})
            dw_det->setItem(row, QString::fromLatin1(c), Decimal(0));
        dw_det->advance();
        return 0;
    }
    const QString store = ddlb_ck->text();
    QList<PickedProduct> items;
    if (hits == 1) {
        const QString pid = dw_product->getItemString(1, QStringLiteral("productid"));
        const QList<StockBatch> batches = stockBatches(store, pid);
        if (batches.isEmpty())
            items.append({pid, QString()});
        else if (batches.size() == 1)
            items.append({pid, batches.first().ph.isNull() ? QString() : batches.first().ph.toString().trimmed()});
    }
    if (items.isEmpty()) {
        if (!brix::windowClassOrSay(QStringLiteral("w_product_find")))
            return 1;
        rt::message().clear();
        rt::openWithParm(QStringLiteral("w_product_find"), Value(store + u',' + text), this);
        // A picker closed without a choice leaves the line as typed.
        const ProductPickResult* r = rt::message().object<ProductPickResult>();
        const QString answer = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
        if ((r && r->cancelled) || (!r && answer.isEmpty())) {
            dw_det->setFocus();
            return 0;
        }
        if (r) {
            for (const ProductPick& p : r->picks)
                items.append({p.productId, p.ph});
        } else {
            items = parsePicked(answer);
        }
    }
    fillLines(items, row, store);
    dw_det->setRow(row);
    dw_det->advance();
    dw_det->setFocus();
    return 1;
}

void StockDocumentEditor::fillLines(const QList<PickedProduct>& items, int row, const QString& store)
{
    for (int i = 0; i < items.size(); ++i) {
        const PickedProduct& item = items.at(i);
        dw_product->setFilter(equalsFilter(QStringLiteral("ProductID"), item.productId));
        dw_product->filter();
        // A product added since the editor opened is read from the database.
        QHash<QString, Value> added;
        if (dw_product->rowCount() < 1) {
            QList<Value> r;
            if (rt::sqlca().selectInto(QStringLiteral("SELECT ProductID, ProductName, GG, Unit, InPrice, Price, Bzs, "
                                                      "Rem FROM T_Product WHERE ProductID = ?"),
                                       {item.productId}, r)
                    != 0
                || r.size() != 8)
                continue;
            const char* names[] = {"productid", "productname", "gg", "unit", "inprice", "price", "bzs", "rem"};
            for (int k = 0; k < 8; ++k)
                added.insert(QString::fromLatin1(names[k]), r.at(k));
        }
        const int target = i == 0 ? row : dw_det->insertRow(0);
        auto p = [&](const char* c) {
            return added.isEmpty() ? dw_product->getItem(1, QString::fromLatin1(c))
                                   : added.value(QString::fromLatin1(c));
        };
        Value inPrice = p("inprice"), price = p("price");
        for (const StockBatch& b : stockBatches(store, item.productId)) {
            const QString ph = b.ph.isNull() ? QString() : b.ph.toString();
            if (ph.compare(item.batch, Qt::CaseInsensitive) == 0) {
                // A stock row without a price leaves the product's.
                if (!b.inPrice.isNull())
                    inPrice = b.inPrice;
                if (!b.price.isNull())
                    price = b.price;
                break;
            }
        }
        const Value bzs = p("bzs");
        if (target == row)
            dw_det->postSetItem(target, QStringLiteral("productid"), p("productid"));
        dw_det->setItem(target, QStringLiteral("productid"), p("productid"));
        dw_det->setItem(target, QStringLiteral("productname"), p("productname"));
        dw_det->setItem(target, QStringLiteral("gg"), p("gg"));
        dw_det->setItem(target, QStringLiteral("unit"), p("unit"));
        dw_det->setItem(target, QStringLiteral("ph"), item.batch);
        dw_det->setItem(target, QStringLiteral("amount"), Decimal(0));
        dw_det->setItem(target, QStringLiteral("bzs"), bzs.isNull() ? bzs : Value(bzs.toLong()));
        dw_det->setItem(target, QStringLiteral("inprice"), inPrice);
        dw_det->setItem(target, QStringLiteral("price"), price);
        dw_det->setItem(target, QStringLiteral("billmoney"), Decimal(0));
        fillPicked(target, store, p("productid").toString(), item.batch, p);
    }
}

int StockDocumentEditor::dw_det_itemchanged(int row, const QString& dwo)
{
    if (row < 1)
        return 0;
    dw_det->acceptText();
    if (calcOn(dwo.toLower()))
        calcLine();
    dw_det->acceptText();
    return 0;
}

bool StockDocumentEditor::calcOn(const QString& column) const
{
    // Cost price too: its cost amount and margin follow at once.
    return column == QStringLiteral("amount") || column == QStringLiteral("price")
        || column == QStringLiteral("inprice");
}

} // namespace bizcore
