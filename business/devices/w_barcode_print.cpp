/*
 * Sets copies on product rows, lets the user find and sort them, and prints their labels.
 * Construction binds the controls and handlers; open() builds the category tree and posts
 * ue_refresh, which retrieves the products into dw_product. The copies buttons write that grid's
 * amount column, and cb_print_clicked() takes it from there: it picks a template, has a LabelRun
 * write the barcode pictures, checks the printer, then hands the print pipeline a request whose
 * fill callback lays out the labels. The template chosen stays in ii_styleid for later runs, and a
 * derived window can swap the control table, template kind, sheet and filling.
 */
#include "business/devices/w_barcode_print.h"

#include "business/devices/label_run.h"
#include "business/documents/print_pipeline.h"
#include "business/masterdata/category_tree.h"
#include "business/masterdata/trim.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

#include <QHash>
#include <QPointer>

#include <cmath>

const rt::EventTable<w_barcode_print>& w_barcode_print::userEvents()
{
    static const rt::EventTable<w_barcode_print> table{
        {"ue_refresh", &w_barcode_print::ue_refresh},
    };
    return table;
}

namespace {

// The leading number is what LabelRun::symbologyOf() reads from the chosen text, so it must stay
// within the first two characters. Entry n also stands at place n, which open() relies on when it
// selects item 8, "8  Code128".
const QStringList kStandards = {
    QStringLiteral("1  EAN13"),     QStringLiteral("2  EAN8"),         QStringLiteral("3  EAN5"),
    QStringLiteral("4  EAN2"),      QStringLiteral("5  UPCE"),         QStringLiteral("6  Code39"),
    QStringLiteral("7  Code39Ext"), QStringLiteral("8  Code128"),      QStringLiteral("9  Code128A"),
    QStringLiteral("10  Code128B"), QStringLiteral("11  Code128C"),    QStringLiteral("12  EAN128"),
    QStringLiteral("13  ISSN"),     QStringLiteral("14  ISBN"),        QStringLiteral("15  Codebar"),
    QStringLiteral("16  Custom"),   QStringLiteral("17  Inteleave25"), QStringLiteral("18  Code25"),
    QStringLiteral("19  POSTnet"),  QStringLiteral("20  Post25"),      QStringLiteral("21  Code93"),
    QStringLiteral("22  Plessey"),  QStringLiteral("23  MSI"),         QStringLiteral("24  PDF417"),
};

int wholeNumber(const rt::MaskedEdit* e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The label dw_print holds until a template is chosen.
const QString kBuiltInLabel = QStringLiteral("bizcore::dw_pos_lable");

// Barcodes compare without regard to case, as the stock table stores them.
QString barcodeKey(const QString& tm) { return tm.toLower(); }

} // namespace

namespace {

using namespace rt::ctl;

// Names must match the bind() calls in the constructor. The number after the height is the tab
// place, so the focus runs from sle_find (1) to dw_product (12) whatever the order of the rows.
const rt::ControlRow kControls[] = {
    {Masked, "em_width", "########", 5074, 48, 197, 92, 9, 0, 12},
    {Masked, "em_height", "########", 5426, 48, 197, 92, 10, 0, 12},
    {Text, "st_4", "高：", 5307, 56, 165, 76, 0, 0, 12},
    {Text, "st_3", "宽：", 4965, 56, 142, 76, 0, 0, 12},
    {Text, "st_2", "条码标准：", 3941, 72, 384, 76, 0, 0, 12},
    {DropDown, "ddlb_type", "", 4297, 52, 631, 92, 8, 0, 12},
    {Grid, "dw_print", "bizcore::dw_pos_lable", 3643, 676, 686, 400, 0, Hidden | NoFocus},
    {Button, "cb_1", "标签设计", 3342, 44, 489, 104, 7, 0, 10},
    {Button, "cb_print", "打印条码", 2825, 44, 489, 104, 6, 0, 10},
    {Button, "cb_3", "取消所有份数", 2313, 44, 489, 104, 5, 0, 10},
    {Button, "cb_pm", "按品名打印", 1289, 44, 489, 104, 3, 0, 10},
    {Button, "cb_kc", "按库存数打印", 1801, 44, 489, 104, 4, 0, 10},
    {Tree, "tv_1", "", 23, 196, 827, 2060, 11, 0, 8},
    {Grid, "dw_type2", "bizcore::dw_dict", 2537, 1044, 686, 424, 0, Hidden | NoFocus},
    {Grid, "dw_type", "bizcore::dw_dict", 2537, 588, 686, 424, 0, Hidden | NoFocus},
    {PictureButton, "pb_find", "Preview!", 882, 48, 110, 96, 2},
    {Grid, "dw_product", "dw_barcode_list", 859, 200, 5134, 2056, 12},
    {Text, "st_1", "查找：", 73, 60, 229, 72, 0, 0, 12},
    {Group, "gb_1", "", 18, 0, 5934, 172, 0, KeepFont},
    {Edit, "sle_find", "", 265, 48, 599, 92, 1, 0, 12},
};

} // namespace

w_barcode_print::w_barcode_print() : w_barcode_print(kControls, "cb_print") {}

// The pointers filled by bind() are used unchecked from here on, so the rows a derived window
// passes must hold each name bound below.
w_barcode_print::w_barcode_print(std::span<const rt::ControlRow> rows, const char* printButton)
    : m_templateKind(bizcore::kinds::Label), m_builtInLabel(kBuiltInLabel)
{
    setTitle(QStringLiteral("条码打印"));
    setFixedSizeUnits(6048, 2416);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    rt::ControlSet(this, client(), rows)
        .bind("em_width", em_width)
        .bind("em_height", em_height)
        .bind("st_4", st_4)
        .bind("st_3", st_3)
        .bind("st_2", st_2)
        .bind("ddlb_type", ddlb_type)
        .bind("dw_print", dw_print)
        .bind("cb_1", cb_1)
        .bind(printButton, cb_print)
        .bind("cb_3", cb_3)
        .bind("cb_pm", cb_pm)
        .bind("cb_kc", cb_kc)
        .bind("tv_1", tv_1)
        .bind("dw_type2", dw_type2)
        .bind("dw_type", dw_type)
        .bind("pb_find", pb_find)
        .bind("dw_product", dw_product)
        .bind("st_1", st_1)
        .bind("gb_1", gb_1)
        .bind("sle_find", sle_find);
    // Set after the binding, as dw_print is null until then; a derived window may point it at
    // another grid later.
    m_sheet = dw_print;

    em_width->setText(QStringLiteral("120"));
    em_height->setText(QStringLiteral("20"));
    for (const QString& s : kStandards)
        ddlb_type->addItem(s);
    ddlb_type->setMaxVisibleItems(17);
    // The frame spans the search box and the buttons, so it goes beneath them and does not cover
    // them or take their clicks.
    gb_1->lower();

    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_print->onClicked = [this] { cb_print_clicked(); };
    cb_3->onClicked = [this] { cb_3_clicked(); };
    cb_pm->onClicked = [this] { cb_pm_clicked(); };
    cb_kc->onClicked = [this] { cb_kc_clicked(); };
    pb_find->onClicked = [this] { pb_find_clicked(); };

    dw_product->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_product->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_product->on(QStringLiteral("clicked"),
                   [this](int, int, int row, const QString& object) { dw_product_clicked(row, object); });
    sle_find->onKey = [this](int key, int) {
        if (key == 13)
            pb_find->triggerClicked();
    };

    // Needs tv_1 and both dictionary grids bound already, and must exist before open() calls
    // build().
    m_tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
    tv_1->onClicked = [this](long h) { m_tree->clicked(h, *dw_product); };
}

// Defined here because the header merely declares CategoryTree, and unique_ptr needs the complete
// type to delete it.
w_barcode_print::~w_barcode_print() = default;

int w_barcode_print::fillSheet(const bizcore::LabelRun& run, rt::DataStore& sheet) const { return run.fill(sheet); }

void w_barcode_print::open()
{
    setTitle(f_lang(title()));
    st_1->setText(f_lang(st_1->text()));

    m_tree->build();
    ddlb_type->selectItem(8);
    postEvent(QStringLiteral("ue_refresh"));
}

void w_barcode_print::ue_refresh()
{
    dw_product->setTransObject(rt::sqlca());
    dw_product->retrieve();
}

void w_barcode_print::say(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Exclamation); }

// ---- copies ----

void w_barcode_print::setAllCopies(int copies)
{
    // The filter goes first, because the loop covers the rows shown: products hidden by it would
    // keep their old copies.
    dw_product->setFilter(QString());
    dw_product->filter();
    rt::DataStore& ds = dw_product->dataStore();
    const int column = ds.columnNumber(QStringLiteral("amount"));
    dw_product->setRedraw(false);
    for (int r = 1; r <= ds.rowCount(); ++r)
        ds.setItem(r, column, rt::Value(copies));
    dw_product->setRedraw(true);
    dw_product->acceptText();
}

void w_barcode_print::cb_pm_clicked() { setAllCopies(1); }

void w_barcode_print::cb_3_clicked() { setAllCopies(0); }

// Doubles round twice: 2.4999999996 becomes 2.5 at six places and then 3, where rounding once
// would give 2. A negative stock stays negative here; LabelRun::copiesOf() later counts it, like
// null, as 0.
rt::Value w_barcode_print::copiesOfStock(const rt::Value& quantity)
{
    switch (quantity.type()) {
    case rt::Type::Null: return {};
    case rt::Type::Long: return quantity;
    case rt::Type::Double: {
        // A sum the engine gives as a binary fraction is taken at the
        // column's six places first, so that 2.5 stays 2.5 before it rounds.
        const double six = std::round(quantity.toDouble() * 1e6) / 1e6;
        return rt::Value(qint64(std::round(six)));
    }
    default: return rt::Value(quantity.toDecimal().round(0).toInt64());
    }
}

void w_barcode_print::cb_kc_clicked()
{
    // One grouped query for every barcode; each product's barcode is then
    // looked up by value, never written into an expression.
    rt::RowSet rs;
    if (rt::sqlca().select(QStringLiteral("SELECT TM, SUM(Amount) FROM T_Store WHERE TM IS NOT NULL AND TM <> '' "
                                          "GROUP BY TM"),
                           {}, rs)
        != 0) {
        say(f_lang(QStringLiteral("库存读取没有成功！")) + rt::sqlca().sqlErrText());
        return;
    }
    QHash<QString, rt::Value> stock;
    stock.reserve(rs.rowCount());
    for (int r = 1; r <= rs.rowCount(); ++r) {
        // Groups whose barcodes differ just in case fall on one key and are added up: 2 of "ab1"
        // and 3 of "AB1" give 5. A null sum adds nothing, and a later number replaces a null one.
        const QString key = barcodeKey(rs.value(r, 1).toString());
        const rt::Value& q = rs.value(r, 2);
        auto it = stock.find(key);
        if (it == stock.end())
            stock.insert(key, q);
        else if (!q.isNull())
            *it = it->isNull() ? q : rt::Value(it->toDecimal() + q.toDecimal());
    }
    rt::DataStore& ds = dw_product->dataStore();
    const int tm = ds.columnNumber(QStringLiteral("tm"));
    const int amount = ds.columnNumber(QStringLiteral("amount"));
    dw_product->setRedraw(false);
    for (int r = 1; r <= ds.rowCount(); ++r) {
        const rt::Value code = ds.getItem(r, tm);
        QString key = code.isNull() ? QString() : code.toString();
        // The empty test comes first since front() and back() need at least one character; texts
        // without a blank at either end skip the trim.
        if (!key.isEmpty() && (key.front() == u' ' || key.back() == u' '))
            key = bizcore::blankTrim(key);
        // A product without a barcode or without a stock entry gets 0 and so drops out through the
        // Amount > 0 filter below.
        rt::Value copies(0);
        if (!key.isEmpty())
            if (auto it = stock.constFind(barcodeKey(key)); it != stock.constEnd())
                copies = copiesOfStock(*it);
        ds.setItem(r, amount, copies);
    }
    dw_product->setFilter(QStringLiteral("Amount > 0"));
    dw_product->filter();
    dw_product->setRedraw(true);
    dw_product->acceptText();
}

// ---- search and sort ----

QString w_barcode_print::searchExpression(const QString& typed)
{
    // Both arguments go in with one arg() call, which replaces them in a single pass: a typed "%2"
    // is kept as text and not taken for a place marker. Typing "Ab" looks for %Ab% in code and
    // name and for %ab% in the lowered Spell.
    return QStringLiteral("(ProductID LIKE %1) OR (ProductName LIKE %1) OR (Lower(Spell) LIKE %2)")
        .arg(rt::quoteLiteral(u'%' + typed + u'%'), rt::quoteLiteral(u'%' + typed.toLower() + u'%'));
}

void w_barcode_print::pb_find_clicked()
{
    const QString text = bizcore::blankTrim(sle_find->text());
    // The search starts at row 1 each time, so a repeated click lands on the same first match.
    // Without a match the current row and highlight stay.
    const int row = dw_product->find(searchExpression(text), 1, dw_product->rowCount());
    if (row <= 0)
        return;
    dw_product->setRow(row);
    dw_product->scrollToRow(row);
    frame::highlightOnly(*dw_product, row);
}

// An object named with "_t" at its end is taken as a column heading and sorts by the name before
// it: "productid_t" gives "productid A", a second click "productid D", a third A again. Another
// column starts at A.
void w_barcode_print::dw_product_clicked(int row, const QString& object)
{
    const QString name = object.toLower();
    if (name.endsWith(QLatin1String("_t"))) {
        const QString column = name.left(name.size() - 2);
        QString order = QStringLiteral("A");
        if (column == is_precol && is_sorttype == u"A")
            order = QStringLiteral("D");
        dw_product->setSort(column + u' ' + order);
        dw_product->sort();
        is_sorttype = order;
        is_precol = column;
    }
    if (row <= 0)
        return;
    frame::highlightOnly(*dw_product, row);
}

// ---- templates and printing ----

int w_barcode_print::fu_setdw()
{
    bizcore::PrintRequest rq;
    rq.kind = m_templateKind;
    rq.choice = bizcore::TemplateChoice::Picker;
    const int iid = bizcore::PrintPipeline::chooseTemplate(rq);
    if (iid <= 0)
        return 0;
    ii_styleid = iid;
    return 1;
}

// The template picked here is opened for design and not stored in ii_styleid, so the next print is
// unaffected.
void w_barcode_print::cb_1_clicked()
{
    bizcore::PrintRequest rq;
    rq.kind = m_templateKind;
    rq.choice = bizcore::TemplateChoice::Picker;
    const int iid = bizcore::PrintPipeline::chooseTemplate(rq);
    if (iid <= 0)
        return;
    const rt::Value name = bizcore::TemplateStore().nameOf(iid);
    brix::openByNameOrSay(QStringLiteral("w_edit"), rt::Value(name.isNull() ? QString() : name.toString()));
}

void w_barcode_print::cb_print_clicked()
{
    // The template's choice runs an event loop of its own: the window may
    // be closed under it.
    const QPointer<w_barcode_print> self(this);
    // The result is not looked at: a cancelled picker lets the run go on with the template chosen
    // earlier, or with the built-in label if there is none.
    fu_setdw();
    if (!self)
        return;
    // Brings a copies number still being typed into the data store before prepare() reads it.
    dw_product->acceptText();

    bizcore::LabelSettings settings;
    settings.type = bizcore::LabelRun::symbologyOf(ddlb_type->text());
    settings.width = wholeNumber(em_width);
    settings.height = wholeNumber(em_height);
    bizcore::LabelRun run(gs_path);
    // Pictures are written here, before the printer check, so a missing printer leaves them in the
    // folder although nothing is printed.
    if (!run.prepare(dw_product->dataStore(), settings)) {
        say(run.message());
        return;
    }

    // The label printer is a setting of the workstation's file, whatever
    // the client reads its other settings from.
    const QString printer =
        brix::printSetting(QStringLiteral("BarCodePrinter"), QString(), brix::SettingSource::FileOnly).trimmed();
    // An empty setting skips the check and goes into the request as it is. A set name must equal
    // an installed printer's name exactly, case included.
    if (!printer.isEmpty()) {
        bool installed = false;
        for (const rt::PrinterInfo& p : rt::PrinterSystem::instance().printers())
            installed = installed || p.name == printer;
        if (!installed) {
            say(f_lang(QStringLiteral("条码打印机没有安装，没有打印：")) + printer);
            return;
        }
    }

    bizcore::PrintRequest rq;
    rq.kind = m_templateKind;
    // The template chosen last; before any, the built-in label, which
    // leaves gv_styleid as it is.
    int styleId = ii_styleid;
    // Works on the local styleId, so falling back to the built-in label does not forget the user's
    // choice in ii_styleid.
    if (styleId > 0 && m_brokenTemplateTakesBuiltIn
        && bizcore::TemplateStore().layoutById(styleId).status == bizcore::StoredLayout::Status::Broken) {
        say(f_lang(QStringLiteral("打印模板%1格式不正确，改用内置标签打印！"))
                .arg(bizcore::PrintPipeline::templateLabel(styleId)));
        styleId = 0;
    }
    if (styleId > 0) {
        rq.choice = bizcore::TemplateChoice::Fixed;
        rq.templateId = styleId;
    } else {
        rq.choice = bizcore::TemplateChoice::BuiltIn;
        rq.builtInLayout = m_builtInLabel;
    }
    // run is captured by reference, so the callback must not be kept beyond this function; the
    // pipeline is called below while run is still alive.
    rq.fill = [this, &run](rt::DataStore& grid) { return fillSheet(run, grid); };
    rq.filler = bizcore::FillerRule::None;
    rq.marginTop = 0;
    rq.printer = printer;
    rq.paper = QString();
    rq.preview = true;
    const bizcore::PrintOutcome out = bizcore::PrintPipeline::run(rq, m_sheet->dataStore());
    // Labels that went out without their picture are named once the sheet
    // was shown, so that they can be told from the rest.
    if ((out.result == PrintResult::Printed || out.result == PrintResult::PreviewedOnly)
        && !run.withoutPictureText().isEmpty())
        say(run.withoutPictureText());
}
