/*
 * Fills a picker grid with product lines, joined in memory from a product list and a stock list,
 * and hands the chosen lines back through the message object. openingReads announces the reads;
 * open then retrieves both lists, narrows the products by the parameter's search text and has
 * loadLines build the rows the grid shares. Button, double click and Enter all end in choose,
 * which records the picks and closes the window. close publishes them, or an empty cancelled
 * result when is_ok is not "1". openingReads and open parse the same message parameter, which
 * close replaces with the answer.
 */
#include "business/masterdata/w_product_find.h"

#include "business/masterdata/trim.h"
#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "frame/f_width.h"
#include "runtime/app/message.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPixmap>

w_product_find_kc::w_product_find_kc() : w_product_find(true) {}

w_product_find::w_product_find(bool storeStock) : m_storeStock(storeStock)
{
    setTitle(QStringLiteral("产品查找"));
    setFixedSizeUnits(4576, 1868);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    QWidget* c = client();

    using namespace rt::ctl;
    // The frame lowest; the tick box over the tick column's heading, above
    // the grid; the search caption and box over the frame.
    static const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 18, 0, 4530, 172, 0, 0, 8},
        {Text, "st_gg", "", 3607, 1360, 891, 76, 0, 0, 12},
        {Text, "st_name", "", 3607, 1168, 891, 76, 0, 0, 12},
        {Grid, "dw_type2", "bizcore::dw_dict", 0, 0, 0, 0, 0, NoFocus | Hidden},
        {Grid, "dw_type", "bizcore::dw_dict", 0, 0, 0, 0, 0, NoFocus | Hidden},
        {Tree, "tv_1", "", 27, 184, 855, 1368, 4, 0, 12},
        {Button, "cb_1", "选择(&O)", 2583, 1588, 457, 108, 5, 0, 10},
        {Text, "st_5", "[选择产品后双击记录或按回车确认]", 32, 1612, 1682, 72, 0, 0, 10},
        {Text, "st_2", "[可输入产品编码、名称、助记码进行查找]", 1390, 68, 1682, 72, 0, 0, 10},
        {Text, "p_image", "", 3579, 192, 928, 832, 0, KeepFont},
        {PictureButton, "pb_find", "Preview!", 1225, 48, 110, 96, 2},
        {Grid, "dw_product", "dw_product_find", 905, 184, 2656, 1368, 3},
        {Check, "cbx_all", "", 997, 188, 96, 76, 0, ClickFocus | KeepFont},
        {Text, "st_1", "查找条件：", 73, 60, 370, 64, 0, 0, 12},
        {Edit, "sle_find", "", 411, 48, 777, 92, 1, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_gg", st_gg)
        .bind("st_name", st_name)
        .bind("dw_type2", dw_type2)
        .bind("dw_type", dw_type)
        .bind("tv_1", tv_1)
        .bind("cb_1", cb_1)
        .bind("st_5", st_5)
        .bind("st_2", st_2)
        .bind("p_image", p_image)
        .bind("pb_find", pb_find)
        .bind("dw_product", dw_product)
        .bind("cbx_all", cbx_all)
        .bind("st_1", st_1)
        .bind("sle_find", sle_find);
    p_image->setScaledContents(true);
    dw_product->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_product->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Both stores get only their layout here; openingReads and open attach the transaction after
    // the shop's scope is on them.
    dw_cp = std::make_unique<rt::DataStore>();
    dw_cp->setDataObject(QStringLiteral("dw_product_find"));
    dw_kc = std::make_unique<rt::DataStore>();
    dw_kc->setDataObject(QStringLiteral("dw_store"));

    cb_1->onClicked = [this] { cb_1_clicked(); };
    pb_find->onClicked = [this] { pb_find_clicked(); };
    dw_product->on(QStringLiteral("clicked"),
                   [this](int, int, int row, const QString& dwo) { dw_product_clicked(row, dwo); });
    dw_product->on(QStringLiteral("rowfocuschanged"), [this](int row) { dw_product_rowfocuschanged(row); });
    dw_product->on(QStringLiteral("doubleclicked"),
                   [this](int, int, int row, const QString&) { dw_product_doubleclicked(row); });
    dw_product->on(QStringLiteral("ue_keyenter"), [this] { return dw_product_ue_keyenter(); });
    cbx_all->onClicked = [this] { cbx_all_clicked(); };
    sle_find->onKey = [this](int key, int) {
        if (key == 13)
            pb_find_clicked();
    };

    // The tree is built on the controls the bindings above have just filled in; any earlier, tv_1,
    // dw_type and dw_type2 would still be null.
    tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
    tv_1->onClicked = [this](long h) { tree->clicked(h, *dw_product); };
}

// Only the first comma separates: "S1,ab,c" gives store "S1" and search "ab,c", while "ab" gives
// an empty store and search "ab". An empty store later means the stock rows of every store.
void w_product_find::splitParm(const QString& parm, QString* store, QString* search)
{
    const qsizetype pos = parm.indexOf(u',');
    *store = pos < 0 ? QString() : parm.left(pos);
    *search = pos < 0 ? parm : parm.mid(pos + 1);
}

QString w_product_find::searchExpression(const QString& text)
{
    // Code and name are matched as typed, Spell and gg in lower case on both sides: "Ab" becomes
    // '%Ab%' for the first two and '%ab%' for the others. An empty text leaves the bare pattern
    // '%%'.
    const QString any = rt::quoteLiteral(u'%' + text + u'%');
    const QString anyLower = rt::quoteLiteral(u'%' + text.toLower() + u'%');
    // Both patterns go in with one arg call. Chained calls would look for place markers again
    // inside the inserted text, so a typed "%2" would be replaced.
    return QStringLiteral(
               "(ProductID Like %1) OR (ProductName Like %1) OR (Lower(Spell) Like %2) OR (Lower(gg) Like %2)")
        .arg(any, anyLower);
}

// Called by both openingReads and open, ahead of their reads; whichever comes first does the work,
// and the flag keeps the scope from being put on the same stores twice.
void w_product_find::confineToShop()
{
    if (m_confined)
        return;
    m_confined = true;
    // Products, stock and categories of the shop alone.
    const brix::ShopScope shop = brix::shopScope();
    for (rt::DataStore* ds : {dw_cp.get(), dw_kc.get(), &dw_type->dataStore(), &dw_type2->dataStore()})
        shop.confine(*ds);
}

void w_product_find::openingReads(rt::ReadAhead& ahead)
{
    confineToShop();
    QString store, search;
    splitParm(rt::message().stringParm.toString(), &store, &search);
    dw_cp->setTransObject(rt::sqlca());
    dw_cp->readAhead(ahead);
    dw_kc->setTransObject(rt::sqlca());
    // The stock read takes the same three arguments as the retrieve in open: the store and two
    // empty strings. Change them in both places together.
    dw_kc->readAhead(ahead, {rt::Value(store), rt::Value(QString()), rt::Value(QString())});
    tree->readAhead(ahead);
}

void w_product_find::open()
{
    setTitle(f_lang(title()));
    for (rt::StaticText* t : {st_1, st_2, st_5})
        t->setText(f_lang(t->text()));
    cb_1->setText(f_lang(cb_1->text()));
    // Painting stays off until the rows, the first selection and the tree are in place. A return
    // added before the matching setRedraw(true) would leave the grid unpainted.
    dw_product->setRedraw(false);
    // Widths first, while the grid is empty: each one lays the rows out anew.
    f_setwidth(*dw_product);

    confineToShop();
    dw_cp->setTransObject(rt::sqlca());
    dw_cp->retrieve();
    // An answer of 0 hides the price column together with its heading, and the gap they leave is
    // closed. Only the display changes: loadLines still fills Price in each line.
    if (f_getright(rt::Value(QStringLiteral("100104"))) == 0) {
        dw_product->modify(QStringLiteral("price.Visible = 0 price_t.Visible = 0"));
        bizcore::closeGridGaps(dw_product->dataStore());
    }

    QString store, search;
    splitParm(rt::message().stringParm.toString(), &store, &search);
    // The filter has to run before loadLines, which walks only the product rows that are left. The
    // barcode is matched from its start, so "690" finds "6901" but not "1690"; the other columns
    // match anywhere in the text.
    if (!search.isEmpty()) {
        // A scanned code is a barcode: the till hands its scan on as it came.
        dw_cp->setFilter(searchExpression(search)
                         + QStringLiteral(" OR (TM Like %1)").arg(rt::quoteLiteral(search + u'%')));
        dw_cp->filter();
    }
    dw_kc->setTransObject(rt::sqlca());
    dw_kc->retrieve(rt::Value(store), rt::Value(QString()), rt::Value(QString()));
    loadLines(store);

    // The answer starts out as a cancel, so leaving the window without going through choose
    // reports no picks.
    is_ok.clear();
    is_productid.clear();
    m_result = ProductPickResult();
    if (dw_product->rowCount() > 0) {
        dw_product->setRow(1);
        dw_product->selectRow(0, false);
        dw_product->selectRow(1, true);
        // Called directly so that name, dimensions and picture of the first line are shown at
        // once, without relying on a focus event.
        dw_product_rowfocuschanged(1);
    }
    tree->build();
    dw_product->setRedraw(true);
    dw_product->setFocus();
}

// Joins products and stock rows: a product with two matching stock rows gives two lines, in the
// order of the stock list. One without any gives a single line with amount 0, or no line at all
// when m_storeStock is set.
void w_product_find::loadLines(const QString& store)
{
    // The stock rows grouped by product in one pass. A store the caller
    // names is compared whole: "门市" does not take the rows of "门市部".
    QHash<QString, QList<int>> stock;
    rt::DataStore& kc = *dw_kc;
    // Codes compare as the stock table stores them: without case, blanks off.
    auto keyOf = [](const QString& code) {
        // " ab1 " and "AB1" both end up as the key "ab1". The trim is called only when a blank
        // stands at either end, and both sides of the join must use this same key.
        const bool padded = !code.isEmpty() && (code.front() == u' ' || code.back() == u' ');
        return (padded ? bizcore::blankTrim(code) : code).toCaseFolded();
    };
    // Column numbers are looked up once, ahead of the loops, so that no name has to be resolved
    // for each row.
    const int kPid = kc.columnNumber(QStringLiteral("pid"));
    const int kStore = kc.columnNumber(QStringLiteral("ck"));
    for (int r = 1; r <= kc.rowCount(); ++r) {
        if (!store.isEmpty() && kc.getItemString(r, kStore) != store)
            continue;
        // Row numbers are kept, not copies, so dw_kc must not be sorted or filtered until the
        // lines are built.
        stock[keyOf(kc.getItemString(r, kPid))].append(r);
    }
    rt::DataStore& cp = *dw_cp;
    // Built apart from the grid, which then shows these rows: it is told of
    // them one time, not once per line.
    m_lines = std::make_unique<rt::DataStore>();
    rt::DataStore& out = *m_lines;
    out.setDataObject(QStringLiteral("dw_product_find"));
    // A line starts as a copy of its product's row (code, name, category,
    // dimensions (规格), colour, picture, pinyin code, prices, maker); a stock
    // line then takes the stock row's batch, prices, quantity and store.
    auto col = [](rt::DataStore& ds, const char* name) { return ds.columnNumber(QString::fromLatin1(name)); };
    // Each store numbers its columns for itself: the o numbers are valid only in out, the k
    // numbers only in kc.
    const int oInPrice = col(out, "InPrice"), oPrice = col(out, "Price"), oPh = col(out, "Ph"),
              oAmount = col(out, "Amount"), oCk = col(out, "Ck"), oYs = col(out, "Ys"), oSize = col(out, "Size");
    const int cProduct = col(cp, "ProductID");
    const int kInPrice = col(kc, "InPrice"), kPrice = col(kc, "Price"), kPh = col(kc, "Ph"),
              kAmount = col(kc, "Amount"), kCk = col(kc, "Ck"), kYs = col(kc, "Ys"), kSize = col(kc, "Size");
    const rt::Value zero{0};
    for (int p = 1; p <= cp.rowCount(); ++p) {
        const auto it = stock.constFind(keyOf(cp.getItemString(p, cProduct)));
        if (it == stock.constEnd()) {
            if (m_storeStock)
                continue;
            // The copy lands at the end of out, which is why out.rowCount() names the new line in
            // the next step.
            cp.rowsCopy(p, p, rt::Buffer::Primary, out, 0, rt::Buffer::Primary);
            out.setItem(out.rowCount(), oAmount, zero);
            continue;
        }
        for (int k : *it) {
            cp.rowsCopy(p, p, rt::Buffer::Primary, out, 0, rt::Buffer::Primary);
            const int row = out.rowCount();
            out.setItem(row, oInPrice, kc.getItem(k, kInPrice));
            out.setItem(row, oPrice, kc.getItem(k, kPrice));
            // The batch is trimmed because choose writes it into the answer text, where blanks
            // would become part of "code^batch".
            out.setItem(row, oPh, rt::Value(bizcore::blankTrim(kc.getItemString(k, kPh))));
            out.setItem(row, oAmount, kc.getItem(k, kAmount));
            out.setItem(row, oCk, kc.getItem(k, kCk));
            // The stock row's own variant: a product row's colour is only its
            // default, and a chain's product has a row per colour and size.
            out.setItem(row, oYs, rt::Value(kc.getItemString(k, kYs)));
            out.setItem(row, oSize, rt::Value(kc.getItemString(k, kSize)));
        }
    }
    // The grid works on the rows of m_lines itself. They live in a member because a local store
    // would be gone once this method returns.
    out.shareData(dw_product->dataStore());
}

void w_product_find::close()
{
    f_getwidth(*dw_product);
    // Anything but a confirmed choice drops what may have been gathered, so text and picks cannot
    // disagree.
    if (is_ok != QStringLiteral("1")) {
        m_result = ProductPickResult();
        is_productid.clear();
    }
    m_result.text = is_ok == QStringLiteral("1") ? is_productid : QString();
    // Taken from the picks and not from is_ok: confirming on an empty grid sets is_ok to "1" but
    // still counts as cancelled.
    m_result.cancelled = m_result.picks.isEmpty();
    // Cleared first, since the slots still hold the parameter the window was opened with; text and
    // object are set after that.
    rt::message().clear();
    rt::message().setParm(rt::Value(m_result.text));
    rt::message().setObject(m_result);
}

void w_product_find::cbx_all_clicked()
{
    // Each row of the grid gets 1 or 0 in CheckIT, the mark cb_1_clicked collects.
    const int on = cbx_all->checked() ? 1 : 0;
    for (int r = 1; r <= dw_product->rowCount(); ++r)
        dw_product->setItem(r, QStringLiteral("CheckIT"), rt::Value(on));
}

void w_product_find::pb_find_clicked()
{
    const QString key = bizcore::blankTrim(sle_find->text());
    // Moves to a match and hides nothing, unlike the filter at opening, and does not look at
    // barcodes. The search starts at row 1 each time; without a match the current row stays.
    const int row = dw_product->find(searchExpression(key), 1, dw_product->rowCount());
    if (row <= 0)
        return;
    dw_product->setRow(row);
    dw_product->scrollToRow(row);
    dw_product->selectRow(0, false);
    dw_product->selectRow(row, true);
}

void w_product_find::dw_product_clicked(int row, const QString& dwo)
{
    // The object name is the part before the tab, in lower case. For a heading the ending "_t" is
    // cut off to get the sort column: "GG_t" becomes "gg_t" and sorts by "gg".
    const QString name = dwo.section(u'\t', 0, 0).toLower();
    if (name.endsWith(QStringLiteral("_t"))) {
        // The tick column's heading lies under cbx_all, so a click there must not reorder the
        // lines.
        if (name == QStringLiteral("checkit_t"))
            return;
        dw_product->setSort(name.left(name.size() - 2));
        dw_product->sort();
        return;
    }
    if (row < 1)
        return;
    dw_product->setRow(row);
    dw_product->selectRow(0, false);
    dw_product->selectRow(row, true);
}

void w_product_find::dw_product_rowfocuschanged(int currentrow)
{
    if (currentrow < 1 || currentrow > dw_product->rowCount())
        return;
    st_name->setText(dw_product->getItemString(currentrow, QStringLiteral("ProductName")));
    st_gg->setText(dw_product->getItemString(currentrow, QStringLiteral("GG")));
    const QString file = dw_product->getItemString(currentrow, QStringLiteral("ImageFile"));
    // Stays a null pixmap when the line names no file or the file cannot be loaded; setting it
    // then clears the previous line's picture.
    QPixmap picture;
    if (!file.isEmpty())
        picture.load(rt::resolvePath(QDir::currentPath() + QStringLiteral("/ProductImg/") + file));
    p_image->setPixmap(picture);
    dw_product->selectRow(0, false);
    dw_product->selectRow(currentrow, true);
}

// Builds the text and the picks side by side. Product P1, batch B1, red, L gives "P1^B1", or
// "P1^B1^red^L" with m_storeStock; several items are joined by commas. The picks carry store,
// colour and size in both cases.
void w_product_find::choose(const QList<int>& rows)
{
    QStringList pairs;
    m_result.picks.clear();
    for (int r : rows) {
        ProductPick pick{dw_product->getItemString(r, QStringLiteral("ProductID")),
                         dw_product->getItemString(r, QStringLiteral("Ph")),
                         dw_product->getItemString(r, QStringLiteral("Ck"))};
        pick.ys = dw_product->getItemString(r, QStringLiteral("Ys"));
        pick.size = dw_product->getItemString(r, QStringLiteral("Size"));
        // The text names the variant only where its readers expect it.
        QString item = pick.productId + u'^' + pick.ph;
        if (m_storeStock)
            item += u'^' + pick.ys + u'^' + pick.size;
        pairs << item;
        m_result.picks << pick;
    }
    is_productid = pairs.join(u',');
    // Set before the window is closed, because close() discards the picks without it.
    is_ok = QStringLiteral("1");
    rt::close(this);
}

void w_product_find::cb_1_clicked()
{
    // Brings a tick still being edited into its row before the rows are read.
    dw_product->acceptText();
    QList<int> ticked;
    // CheckIT may hold no number in a row nobody ticked, so the type is tested before the value.
    for (int r = 1; r <= dw_product->rowCount(); ++r)
        if (dw_product->getItem(r, QStringLiteral("CheckIT")).isNumber()
            && dw_product->getItemNumber(r, QStringLiteral("CheckIT")) == 1)
            ticked << r;
    // Ticks take precedence; the current row counts only when nothing is ticked. On an empty grid
    // the list stays empty and the window closes as cancelled.
    if (ticked.isEmpty() && dw_product->getRow() > 0)
        ticked << dw_product->getRow();
    choose(ticked);
}

void w_product_find::dw_product_doubleclicked(int row)
{
    if (row < 1 || row > dw_product->rowCount())
        return;
    // Takes this one line and leaves ticked rows out, as Enter does.
    choose({row});
}

int w_product_find::dw_product_ue_keyenter()
{
    const int row = dw_product->getRow();
    if (row >= 1 && row <= dw_product->rowCount())
        choose({row});
    // The answer is 1 whether or not there was a row to choose.
    return 1;
}
