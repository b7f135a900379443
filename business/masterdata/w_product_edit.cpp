/*
 * Edits one product in a dialog: its master fields, extra attributes, picture and stock lines, for
 * a new product (key 0) or an existing one. openingReads() queues the reads that open() makes, and
 * open() then fills the form and fixes which controls the mode allows. The entry fields under the
 * grid and the stock grid feed each other: the links write the fields into a line, and moving to a
 * line copies it back into them. Nothing reaches the database before OK, when draft() gathers all
 * grids and fields and ProductSave stores them. The hidden dw_dict is shared by every dictionary
 * lookup, so what it holds must be copied out before its next retrieve.
 */
#include "business/masterdata/w_product_edit.h"

#include "business/documents/document_saved.h"
#include "business/masterdata/trim.h"
#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/paged_picker.h"
#include "common/pinyin.h"
#include "common/shop_scope.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/builtins.h"
#include "runtime/core/format.h"
#include "runtime/core/paths.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/rendersource.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

using rt::Value;

namespace {

void say(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

using namespace rt::ctl;

// The group boxes lie under everything, the upload link over the picture.
const rt::ControlRow kControls[] = {
    {Group, "gb_2", "", 59, 1388, 3817, 800, 0, KeepFont},
    {Group, "gb_1", "", 59, 28, 3817, 1352, 0, KeepFont},
    {Grid, "dw_qt", "dw_product_other", 105, 1044, 3707, 304, 0, EnterNextColumn},
    {Text, "st_edit", "修改", 3634, 1496, 183, 76, 0, LinkLook},
    {Edit, "sle_amount", "", 2688, 1476, 302, 100, 0, SelectOnFocus},
    {Edit, "sle_tm", "", 1499, 1476, 763, 100},
    {PictureDropDown, "ddplb_size", "", 919, 1488, 347, 100},
    {PictureDropDown, "ddplb_ys", "", 302, 1488, 411, 100},
    {Text, "st_del", "删除", 3401, 1496, 183, 76, 0, LinkLook},
    {Text, "st_add", "新增", 3159, 1496, 187, 76, 0, LinkLook},
    {Text, "st_kc", "当前库存", 2363, 1496, 334, 76},
    {Text, "st_tm", "条码", 1312, 1496, 201, 76, 0, LinkLook},
    {Text, "st_size", "尺码", 754, 1496, 192, 76},
    {Text, "st_ys", "颜色", 114, 1496, 210, 76},
    {Grid, "dw_kc", "dw_product_amount", 105, 1604, 3707, 560},
    {Grid, "dw_dict", "bizcore::dw_dict", 823, 2216, 686, 92, 0, Hidden},
    {Button, "cb_cancel", "取消(&C)", 2217, 2216, 517, 112},
    {Button, "cb_ok", "确定(&O)", 1682, 2216, 517, 112},
    {Picture, "p_img", "", 2775, 116, 1019, 884},
    // The form ends above the attributes grid.
    {Grid, "dw_edit", "dw_product_edit", 119, 96, 2640, 940, 0, NoScrollBars | NoFrame | EnterNextColumn},
    {Text, "st_upload", "点击上传图片", 3050, 520, 500, 76, 0, LinkLook},
};

// The entry texts in list order, counted from 1 in the control and from 0 here. After fillList()
// the first one is the blank entry.
QStringList entries(const rt::DropDownPictureListBox* l)
{
    QStringList out;
    for (int i = 1; i <= l->totalItems(); ++i)
        out << l->text(i);
    return out;
}

// The list shows the entry equal to text; an unknown text leaves it as it is.
void showEntry(rt::DropDownPictureListBox* l, const QString& text)
{
    // The loop goes on after a match, so of two equal entries the later one ends up selected.
    for (int i = 1; i <= l->totalItems(); ++i)
        if (l->text(i) == text)
            l->selectItem(i);
}

} // namespace

// Builds the controls from kControls and wires their events. The bind calls fill the member
// pointers by control name, so they have to run before the lines below that use those pointers. No
// data is loaded here; that is left to open().
w_product_edit::w_product_edit()
{
    setTitle(QStringLiteral("商品管理"));
    setFixedSizeUnits(3963, 2452);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_2", gb_2)
        .bind("gb_1", gb_1)
        .bind("dw_qt", dw_qt)
        .bind("st_edit", st_edit)
        .bind("sle_amount", sle_amount)
        .bind("sle_tm", sle_tm)
        .bind("ddplb_size", ddplb_size)
        .bind("ddplb_ys", ddplb_ys)
        .bind("st_del", st_del)
        .bind("st_add", st_add)
        .bind("st_kc", st_kc)
        .bind("st_tm", st_tm)
        .bind("st_size", st_size)
        .bind("st_ys", st_ys)
        .bind("dw_kc", dw_kc)
        .bind("dw_dict", dw_dict)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok)
        .bind("p_img", p_img)
        .bind("dw_edit", dw_edit)
        .bind("st_upload", st_upload);
    // Pictures of whatever size are stretched to the fixed p_img box.
    p_img->setScaledContents(true);
    dw_qt->on(QStringLiteral("ue_keyenter"), [this] {
        dw_qt->advance();
        dw_qt->setFocus();
        return 1;
    });
    // Selects the text of the field just entered, so that typing replaces it instead of adding to
    // it.
    dw_qt->on(QStringLiteral("itemfocuschanged"), [this](int, const QString&) { dw_qt->selectText(1, 100); });
    dw_kc->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { dw_kc_clicked(row); });
    dw_kc->on(QStringLiteral("rowfocuschanged"), [this](int row) { dw_kc_rowfocuschanged(row); });
    cb_cancel->onClicked = [this] { rt::close(this); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    // Key 13 is Enter: with the focus on the button it acts as a click.
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    dw_edit->on(QStringLiteral("ue_keyenter"), [this] {
        dw_edit->advance();
        dw_edit->setFocus();
        return 1;
    });
    dw_edit->on(QStringLiteral("itemfocuschanged"),
                [this](int row, const QString& column) { dw_edit_itemfocuschanged(row, column); });
    dw_edit->on(QStringLiteral("clicked"), [this](int, int, int, const QString& object) { dw_edit_clicked(object); });
    st_add->onClicked = [this] { st_add_clicked(); };
    st_edit->onClicked = [this] { st_edit_clicked(); };
    st_del->onClicked = [this] { st_del_clicked(); };
    st_tm->onClicked = [this] { st_tm_clicked(); };
    st_upload->onClicked = [this] { st_upload_clicked(); };
}

// Shows a picture file and remembers its path; an empty path clears the picture. It serves stored
// and newly chosen pictures alike, so it leaves is_changeimg alone: that flag, set by the upload,
// decides whether draft() passes the path on.
void w_product_edit::showPicture(const QString& file)
{
    pictureName = file;
    p_img->setPixmap(file.isEmpty() ? QPixmap() : QPixmap(file));
}

// Refills a dropdown from the named dictionary and selects the current value. The blank entry goes
// in first and is selected beforehand, so an empty or unknown current value leaves the list on
// blank. The contents of dw_dict are replaced.
void w_product_edit::fillList(rt::DropDownPictureListBox* l, const QString& dictName, const QString& current)
{
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(Value(dictName));
    l->reset();
    l->addItem(QString());
    l->selectItem(1);
    for (int r = 1; r <= dw_dict->rowCount(); ++r) {
        const QString name = dw_dict->getItemString(r, QStringLiteral("name")).trimmed();
        // The selection uses the index addItem returns, since the blank entry shifts the rows:
        // dictionary row 1 is not entry 1.
        const int at = l->addItem(name);
        if (name == current)
            l->selectItem(at);
    }
}

namespace {

// The product's stock row in the shop's first store, without a batch: read
// by the product's key, so that it needs no earlier answer.
rt::Transaction::Query stockRowRead(qint64 iid)
{
    // The shop condition stands twice in the statement, once inside the subselect on T_Product and
    // once on T_Store, because arg() replaces both %1. The shop is therefore bound twice, after
    // the store and the key, in the order the placeholders appear.
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> params{bizcore::ProductSave::stockStore(), Value(iid)};
    shop.bind(params);
    shop.bind(params);
    return {
        QStringLiteral(
            "SELECT Ys, Size, Tm, Amount FROM T_Store WHERE Ck = ? AND PID = (SELECT CAST(TRIM(ProductID) AS CITEXT) "
            "FROM T_Product WHERE IID = ?%1) AND (Ph = '' OR Ph IS NULL)%1")
            .arg(shop.andCond()),
        params};
}

} // namespace

// Queues the reads open() is going to make, taking the key from the same message parameter. The
// two must be kept in step: a read changed in open() needs the same change here. The stock row's
// statement comes from stockRowRead() in both places, so that one cannot drift apart.
void w_product_edit::openingReads(rt::ReadAhead& ahead)
{
    rt::Transaction& t = rt::sqlca();
    const qint64 iid = rt::longValue(Value(rt::message().stringParm.toString())).toLong();
    if (iid == 0) {
        // A new product has no rows to read, just a code to propose.
        bizcore::proposeProductCodeAhead(ahead);
    } else {
        for (rt::DataWindow* dw : {dw_edit, dw_qt}) {
            dw->setTransObject(t);
            dw->dataStore().readAhead(ahead, {Value(iid)});
        }
        const rt::Transaction::Query stock = stockRowRead(iid);
        ahead.add(stock.sql, stock.params);
    }
    dw_dict->setTransObject(t);
    // The four dictionaries open() reads, the last two through fillList().
    for (const QString& name :
         {QStringLiteral("产品属性"), QStringLiteral("单位"), QStringLiteral("颜色"), QStringLiteral("尺码")})
        dw_dict->dataStore().readAhead(ahead, {Value(name)});
}

// Fills the form in an order that matters: the product rows first, then captions and column
// layout, then the stock row, and last the colour and size lists, which need the values found
// before.
void w_product_edit::open()
{
    // The key passed by the caller chooses the mode: 0 is a new product, any other value an
    // existing one.
    ii_iid = rt::longValue(Value(rt::message().stringParm.toString())).toLong();
    setTitle(f_lang(title()));
    dw_edit->setTransObject(rt::sqlca());
    dw_qt->setTransObject(rt::sqlca());
    // "0" means no picture was chosen in this window. Showing the stored picture below does not
    // change that.
    is_changeimg = QStringLiteral("0");
    if (ii_iid == 0) {
        // The form works on row 1 throughout, so a new product needs an empty row in both grids
        // before anything is set or read.
        dw_edit->insertRow(0);
        const QString code = bizcore::proposeProductCode();
        // Without a proposed code the field stays empty for the user to fill. A proposed one is
        // selected, so typing replaces it.
        if (!code.isEmpty()) {
            dw_edit->setItem(1, QStringLiteral("productid"), code);
            dw_edit->setColumn(QStringLiteral("productid"));
            dw_edit->selectText(1, 100);
        }
        dw_qt->insertRow(0);
    } else {
        // Less than 1 covers both a missing product and a failed read.
        if (dw_edit->retrieve(Value(ii_iid)) < 1) {
            say(QStringLiteral("没有找到该商品！"));
            // The window is not open yet while its open event runs.
            QTimer::singleShot(0, this, [this] { rt::close(this); });
            return;
        }
        dw_qt->retrieve(Value(ii_iid));
        // The stored name is a file of the picture folder, nothing more.
        const QString file = QFileInfo(dw_edit->getItemString(1, QStringLiteral("imagefile"))).fileName();
        if (!file.isEmpty())
            showPicture(rt::resolvePath(QDir(rt::programFolder()).filePath(QStringLiteral("ProductImg/") + file)));
        // Stock rows point to their product by this code (see stockRowRead), so it is locked once
        // the product exists.
        dw_edit->modify(QStringLiteral("productid.protect=1"));
    }
    // The upload link is offered for a new product only. As its handler alone sets is_changeimg to
    // "1", an existing product keeps its picture here.
    st_upload->setVisible(ii_iid == 0);
    for (const char* cap : {"productid_t", "productname_t", "producttype_t", "gg_t", "spell_t", "unit_t", "inprice_t",
                            "price_t", "price2_t", "manufacturer_t", "bzs_t", "minnum_t"}) {
        const QString n = QString::fromLatin1(cap);
        // describe() may give the caption in quotes. They are cut off before the translation
        // lookup and put back by quoteLiteral: a quoted text of 4 characters becomes mid(1, 2),
        // the 2 between the quotes.
        QString text = dw_edit->describe(n + QStringLiteral(".text"));
        if (text.startsWith(u'"') && text.endsWith(u'"'))
            text = text.mid(1, text.size() - 2);
        dw_edit->modify(n + QStringLiteral(".text=") + rt::quoteLiteral(f_lang(text)));
    }
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(Value(QStringLiteral("产品属性")));
    // Dictionary row r names the attribute column rem<r>: row 3 gives the caption of rem3. There
    // are six such columns, so further rows are ignored.
    for (int r = 1; r <= dw_dict->rowCount() && r <= 6; ++r) {
        const Value v = dw_dict->getItem(r, QStringLiteral("name"));
        const QString name = bizcore::blankTrim(v.toString());
        const QString col = QStringLiteral("rem%1").arg(r);
        dw_qt->modify(col + QStringLiteral("_t.text=") + rt::quoteLiteral(name));
        // A name that still begins with 属性 does not switch its column on; one with a name of its
        // own does.
        if (!v.isNull() && !name.startsWith(QStringLiteral("属性")))
            dw_qt->modify(col + QStringLiteral(".visible=1 ") + col + QStringLiteral("_t.visible=1"));
    }
    dw_qt->modify(QStringLiteral("rem.visible=1 rem_t.visible=1"));
    // Comes after the visible switches above, as the gaps depend on which columns are shown.
    bizcore::closeGridGaps(dw_qt->dataStore());
    const QString format = bizcore::colFormat(QStringLiteral("Price"));
    for (const char* col : {"inprice", "price", "price2"})
        dw_edit->modify(QString::fromLatin1(col) + QStringLiteral(".format=") + rt::quoteLiteral(format));
    dw_dict->retrieve(Value(QStringLiteral("单位")));
    // Each name as stored, a "/" or a tab in it too.
    QList<QPair<QString, QString>> units;
    for (int r = 1; r <= dw_dict->rowCount(); ++r) {
        const QString name = dw_dict->getItemString(r, QStringLiteral("name"));
        units.append({name, name});
    }
    // Display text and stored value are the same for each unit. The list was copied out of dw_dict
    // because fillList() reuses it below.
    dw_edit->modify(QStringLiteral("unit.values=") + rt::quoteLiteral(rt::codeTableValues(units)));

    // The stock-line area.
    QString ys, size;
    if (ii_iid != 0) {
        const QString code = dw_edit->getItemString(1, QStringLiteral("productid")).trimmed();
        // The product's own colour, size and barcode are the fallback; a stock row found below
        // overrides them.
        ys = dw_edit->getItemString(1, QStringLiteral("ys")).trimmed();
        size = dw_edit->getItemString(1, QStringLiteral("size")).trimmed();
        QString tm = dw_edit->getItemString(1, QStringLiteral("tm")).trimmed();
        rt::Decimal amount = 0;
        QList<Value> row;
        const rt::Transaction::Query stock = stockRowRead(ii_iid);
        // 0 is success. With no row, or after a failed read, the amount stays 0 and the product's
        // own values stand.
        if (rt::sqlca().selectInto(stock.sql, stock.params, row) == 0 && row.size() == 4) {
            ys = row[0].toString().trimmed();
            size = row[1].toString().trimmed();
            tm = row[2].toString().trimmed();
            amount = row[3].isNull() ? rt::Decimal(0) : row[3].toDecimal();
            // A zero or negative stock gets no grid line; its amount appears in the entry field
            // alone.
            if (amount > rt::Decimal(0)) {
                const int r = dw_kc->insertRow(0);
                dw_kc->setItem(r, QStringLiteral("productid"), code);
                dw_kc->setItem(r, QStringLiteral("ys"), ys);
                dw_kc->setItem(r, QStringLiteral("size"), size);
                dw_kc->setItem(r, QStringLiteral("tm"), tm);
                dw_kc->setItem(r, QStringLiteral("amount"), Value(amount));
                dw_kc->acceptText();
                dw_kc->setRow(1);
            }
        }
        sle_tm->setText(tm);
        // The format has no decimal places and shows an empty stock as 0.
        sle_amount->setText(rt::format(Value(amount), QStringLiteral("########0")));
        // An existing product keeps to its one stock line: adding and deleting are hidden and
        // colour and size locked, while 修改 can still change quantity and barcode.
        st_add->hide();
        st_del->hide();
        ddplb_ys->setEnabled(false);
        ddplb_size->setEnabled(false);
    }
    if (gv_showys == 0)
        ddplb_ys->setEnabled(false);
    if (gv_showsize == 0)
        ddplb_size->setEnabled(false);
    // Filled only now, when ys and size have their final values. Both calls go through dw_dict,
    // one after the other.
    fillList(ddplb_ys, QStringLiteral("颜色"), ys);
    fillList(ddplb_size, QStringLiteral("尺码"), size);
    // The controls are hidden only if both colour and size are switched off. With just one off,
    // its dropdown stays visible but disabled.
    if (gv_showys == 0 && gv_showsize == 0) {
        for (QWidget* w : std::initializer_list<QWidget*>{st_ys, ddplb_ys, st_size, ddplb_size})
            w->hide();
        dw_kc->modify(QStringLiteral("ys.visible=0 ys_t.visible=0 size.visible=0 size_t.visible=0"));
        bizcore::closeGridGaps(dw_kc->dataStore());
        // The barcode and stock row takes the place of the hidden colour and size row.
        rt::setGeometryUnits(st_tm, 105, 1496, 201, 76);
        rt::setGeometryUnits(sle_tm, 302, 1476, 763, 100);
        rt::setGeometryUnits(st_kc, 1230, 1496, 334, 76);
        rt::setGeometryUnits(sle_amount, 1550, 1476, 302, 100);
    }
    dw_edit->setFocus();
}

// Reads the entry fields for one stock line. The quantity must be a number other than 0: blank or
// unreadable text counts as 0 and is refused with a message, while a negative one passes. The
// outputs are filled even on refusal, so callers must look at the result first.
bool w_product_edit::readEntry(QString& code, QString& ys, QString& size, QString& tm, rt::Decimal& amount)
{
    dw_edit->acceptText();
    code = dw_edit->getItemString(1, QStringLiteral("productid")).trimmed();
    ys = ddplb_ys->text();
    size = ddplb_size->text();
    tm = sle_tm->text().trimmed();
    const auto d = rt::Decimal::parse(sle_amount->text().trimmed());
    amount = d ? *d : rt::Decimal(0);
    if (amount.isZero()) {
        say(QStringLiteral("请填好数量后再增加库存！"));
        return false;
    }
    return true;
}

// Adds the entry fields as a new stock line in the grid. A refusal shows its message here and
// leaves the grid unchanged, which cb_ok_clicked() relies on.
void w_product_edit::st_add_clicked()
{
    QString code, ys, size, tm;
    rt::Decimal amount;
    if (!readEntry(code, ys, size, tm, amount))
        return;
    // The barcode identifies a line within the grid, so a second line with the same one is
    // refused.
    if (dw_kc->find(QStringLiteral("Tm = ") + rt::quoteLiteral(tm), 1, dw_kc->rowCount()) > 0) {
        say(QStringLiteral("该条码已经存在，不能重复增加！"));
        return;
    }
    const int r = dw_kc->insertRow(0);
    dw_kc->setItem(r, QStringLiteral("productid"), code);
    dw_kc->setItem(r, QStringLiteral("ys"), ys);
    dw_kc->setItem(r, QStringLiteral("size"), size);
    dw_kc->setItem(r, QStringLiteral("tm"), tm);
    dw_kc->setItem(r, QStringLiteral("amount"), Value(amount));
    dw_kc->acceptText();
}

// Overwrites the current stock line with the entry fields; without a current line it does nothing.
void w_product_edit::st_edit_clicked()
{
    dw_edit->acceptText();
    dw_kc->acceptText();
    const int row = dw_kc->getRow();
    if (row <= 0)
        return;
    QString code, ys, size, tm;
    rt::Decimal amount;
    if (!readEntry(code, ys, size, tm, amount))
        return;
    // Any other line with the barcode refuses, wherever it stands.
    for (int r = 1; r <= dw_kc->rowCount(); ++r) {
        // The line being edited is left out, so it may keep its own barcode. With lines A and B,
        // editing the second passes with B and is refused with A. Two blank barcodes count as
        // equal.
        if (r != row && dw_kc->getItemString(r, QStringLiteral("tm")) == tm) {
            say(QStringLiteral("该条码已经存在，不能重复增加！"));
            return;
        }
    }
    dw_kc->setItem(row, QStringLiteral("productid"), code);
    dw_kc->setItem(row, QStringLiteral("ys"), ys);
    dw_kc->setItem(row, QStringLiteral("size"), size);
    dw_kc->setItem(row, QStringLiteral("tm"), tm);
    dw_kc->setItem(row, QStringLiteral("amount"), Value(amount));
    dw_kc->acceptText();
}

// Takes the line out of the grid; the database is not touched here.
void w_product_edit::st_del_clicked()
{
    const int row = dw_kc->getRow();
    if (row > 0)
        dw_kc->deleteRow(row);
}

// Builds the barcode from the article number and the chosen colour and size, replacing whatever
// was in the field. The article number has to exist first; a click on the hh caption generates it.
void w_product_edit::st_tm_clicked()
{
    if (!sle_tm->isEnabled())
        return;
    dw_edit->acceptText();
    const QString hh = dw_edit->getItemString(1, QStringLiteral("hh"));
    if (hh.isEmpty()) {
        say(QStringLiteral("请生成货号后再来生成条码！"));
        return;
    }
    // Colour and size go in as the numbers entryNumber gives for them in their lists, so the
    // result depends on what those lists hold.
    sle_tm->setText(bizcore::lineBarcode(hh, bizcore::entryNumber(entries(ddplb_ys), ddplb_ys->text()),
                                         bizcore::entryNumber(entries(ddplb_size), ddplb_size->text())));
}

void w_product_edit::dw_kc_clicked(int row)
{
    // A click outside the rows gives no row number above 0 and is ignored.
    if (row <= 0)
        return;
    dw_kc->setRow(row);
    // Row 0 stands for all rows: the old highlight is cleared before the new line gets it, so one
    // line is marked at a time.
    dw_kc->selectRow(0, false);
    dw_kc->selectRow(row, true);
}

// Copies the line that gets the focus into the entry fields, ready for 修改.
void w_product_edit::dw_kc_rowfocuschanged(int row)
{
    if (row <= 0)
        return;
    dw_kc->acceptText();
    const Value amount = dw_kc->getItem(row, QStringLiteral("amount"));
    // A line just inserted has no amount until its items are set. Skipping it keeps the entry
    // fields from being overwritten with its empty values.
    if (amount.isNull() || amount.toDecimal().isZero())
        return;
    showEntry(ddplb_ys, dw_kc->getItemString(row, QStringLiteral("ys")).trimmed());
    showEntry(ddplb_size, dw_kc->getItemString(row, QStringLiteral("size")).trimmed());
    sle_tm->setText(dw_kc->getItemString(row, QStringLiteral("tm")).trimmed());
    // Trailing zeros are dropped: 5.00 shows as 5.
    sle_amount->setText(amount.toDecimal().normalized().toShortString());
}

void w_product_edit::dw_edit_itemfocuschanged(int row, const QString& column)
{
    // Entering the spell field rebuilds it from the product name in lower case. A code typed by
    // hand is therefore lost when the field gets the focus again.
    if (column.compare(QStringLiteral("spell"), Qt::CaseInsensitive) == 0 && row >= 1)
        dw_edit->setItem(row, QStringLiteral("spell"),
                         f_getpy(dw_edit->getItem(row, QStringLiteral("productname"))).toLower());
    dw_edit->selectText(1, 100);
}

// Some captions of the form act as links: category, brand and supplier open a picker, and the
// article number caption generates a number. A picker closed without a choice leaves the field as
// it was.
void w_product_edit::dw_edit_clicked(const QString& object)
{
    const QString name = object.toLower();
    if (name == u"producttype_t") {
        // Cleared first, so that a result left by an earlier picker is not taken for this one's.
        rt::message().setObject(std::any());
        brix::openByNameOrSay(QStringLiteral("w_prodtype_select"));
        // OK on the top item hands back "" too: only the picker's own flag
        // tells that choice (the category cleared) from a close.
        const brix::PickerResult* picked = rt::message().object<brix::PickerResult>();
        if (!picked || picked->cancelled)
            return;
        const QString answer = rt::message().stringParm.toString();
        // The answer is "code,name", split at the first comma: "0102,Shirts" gives code 0102 and
        // name Shirts. Without a comma, left(-1) returns the whole text as the code and the name
        // is emptied; an empty answer thus clears both.
        const int comma = int(answer.indexOf(u','));
        dw_edit->setItem(1, QStringLiteral("typecode"), answer.left(comma));
        dw_edit->setItem(1, QStringLiteral("producttype"), comma < 0 ? QString() : answer.mid(comma + 1));
    } else if (name == u"pp_t") {
        brix::openByNameOrSay(QStringLiteral("w_dict_select"), Value(QStringLiteral("品牌")));
        const QString answer = rt::message().stringParm.toString();
        if (answer.isEmpty())
            return;
        dw_edit->setItem(1, QStringLiteral("pp"), answer);
    } else if (name == u"hh_t") {
        const QString hh = bizcore::nextArticleNumber(now());
        if (hh.isEmpty()) {
            say(QStringLiteral("货号生成没有成功！") + rt::sqlca().sqlErrText());
            return;
        }
        dw_edit->setItem(1, QStringLiteral("hh"), hh);
    } else if (name == u"manufacturer_t") {
        brix::openByNameOrSay(QStringLiteral("w_supp_select"), Value(QString()));
        const QString answer = rt::message().stringParm.toString();
        if (answer.isEmpty())
            return;
        // The picker returns the supplier's ID, but the form keeps the name. If the lookup finds
        // no row, the field is emptied.
        QList<Value> row;
        rt::sqlca().selectInto(QStringLiteral("SELECT SuppName FROM T_Supplier WHERE SuppID = ?"), {answer}, row);
        dw_edit->setItem(1, QStringLiteral("manufacturer"), row.isEmpty() ? QString() : row.first().toString());
    }
    dw_edit->acceptText();
}

// Picks a picture for a new product and shows it. Just the path is kept here; it goes on to the
// save through draft().
void w_product_edit::st_upload_clicked()
{
    const QString saved = QDir::currentPath();
    QString path, name;
    const int rc = rt::getFileOpenName(QStringLiteral("图片选择"), path, name, QStringLiteral("图片文件"),
                                       QStringLiteral("所有文件 Files (*.*),*.*"), QStringLiteral("c:\\"));
    // The file dialog can change the working directory. It is put back before the result is
    // checked, so a cancelled dialog restores it too.
    QDir::setCurrent(saved);
    if (rc != 1)
        return;
    showPicture(path);
    is_changeimg = QStringLiteral("1");
}

// Gathers the whole form for the save. acceptText comes first on all three grids, as a value still
// being typed is not in the grid's data until then.
bizcore::ProductDraft w_product_edit::draft()
{
    dw_qt->acceptText();
    dw_edit->acceptText();
    dw_kc->acceptText();
    bizcore::ProductDraft d;
    d.iid = ii_iid;
    // Keys are in lower case, matching those of the attribute columns added next.
    for (const QString& c : bizcore::ProductSave::columns())
        d.row.insert(c.toLower(), dw_edit->getItem(1, c.toLower()));
    if (dw_qt->rowCount() >= 1)
        for (const char* c : {"tcfs", "tcbl", "jffs", "jf", "rem", "rem1", "rem2", "rem3", "rem4", "rem5", "rem6"})
            d.row.insert(QString::fromLatin1(c), dw_qt->getItem(1, QString::fromLatin1(c)));
    for (int r = 1; r <= dw_kc->rowCount(); ++r) {
        bizcore::ProductLine l;
        l.productId = dw_kc->getItemString(r, QStringLiteral("productid"));
        l.ys = dw_kc->getItemString(r, QStringLiteral("ys"));
        l.size = dw_kc->getItemString(r, QStringLiteral("size"));
        l.tm = dw_kc->getItemString(r, QStringLiteral("tm"));
        l.amount = dw_kc->getItemDecimal(r, QStringLiteral("amount"));
        d.lines << l;
    }
    // The entry fields go along besides the lines, so colour, size and barcode reach the save even
    // when there is no stock line.
    d.ys = ddplb_ys->text();
    d.size = ddplb_size->text();
    d.tm = sle_tm->text();
    // The path is passed on only for a picture chosen in this window; a stored picture merely
    // shown is not handed over.
    if (is_changeimg == u"1")
        d.picture = pictureName;
    return d;
}

void w_product_edit::cb_ok_clicked()
{
    // A quantity typed under 当前库存 with no stock line entered is the
    // product's one line, taken as 新增 takes it (its checks and messages);
    // a blank or 0 quantity saves the product without stock. A refused
    // save leaves the grid as it was.
    bool taken = false;
    // This also serves an existing product without stock: its grid starts empty and 新增 is hidden,
    // so a quantity typed here is its way to a line.
    if (dw_kc->rowCount() == 0) {
        const auto typed = rt::Decimal::parse(sle_amount->text().trimmed());
        if (typed && !typed->isZero()) {
            st_add_clicked();
            // st_add_clicked() returns nothing; a grid still empty is the sign that it refused,
            // and its message has been shown already.
            if (dw_kc->rowCount() == 0)
                return;
            taken = true;
        }
    }
    // What is read again once the product is stored (a chain's shop keeps
    // its products for its tills) goes with the save's commit.
    rt::RereadAfterCommit after({});
    bizcore::DocumentSaved::saving(this, after.ahead());
    const bizcore::SaveOutcome out = bizcore::ProductSave::save(draft(), now(), rt::programFolder());
    if (!out.saved) {
        // Taking the line out again lets the next OK read the fields afresh. If 5 was typed, the
        // save refused and 8 typed instead, a line left behind would skip the block above and save
        // 5.
        if (taken)
            dw_kc->reset();
        // The column is set before the message, so the user returns to the field that needs
        // correcting.
        if (!out.focusColumn.isEmpty())
            dw_edit->setColumn(out.focusColumn);
        say(out.message);
        return;
    }
    // A chain's session keeps the shop's products for its tills: read them
    // again, so that a till finds this one.
    static const QString reread = QStringLiteral("f_shop_products");
    // Looked up first because the function is called by name and may not be registered.
    if (rt::sqlca().isChainDatabase() && rt::ClassRegistry::global().findFunction(reread)) {
        // The returned text is an error message, empty on success. The product is already stored
        // by then, so a failure is reported and the window closes all the same.
        const QString why = rt::callGlobalFunction(reread).toString();
        if (!why.isEmpty())
            say(QStringLiteral("商品资料读取没有成功！") + why);
    }
    rt::close(this);
}
