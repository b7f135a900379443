/*
 * Edits one customer, new or stored, in a dialog. The IID arrives as text in the message object; 0
 * stands for a new customer, and ii_iid later decides between insert and update. openingReads()
 * announces the queries that open() then makes, both taking them from the same helpers. The main
 * fields are text boxes, while further columns sit in the first row of the grid dw_det. Saving
 * checks the input, gathers its reads into one trip, writes a single row and closes the window
 * only after the commit.
 */
#include "business/masterdata/w_cust_edit.h"

#include "business/documents/document_loader.h"
#include "business/masterdata/trim.h"
#include "business/stock/st_readcard.h"
#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/keys.h"
#include "common/paged_picker.h"
#include "common/pinyin.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/builtins.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/stockpictures.h"

#include <QKeyEvent>

namespace {

using namespace rt::ctl;

// The constructor binds these controls by name, so a name changed here has to change there as
// well. The boxes sle_jf and sle_ye are display only: the save takes the points from the grid and
// does not write the balance shown.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 64, 8, 2848, 1332, 0, KeepFont},
    {Text, "st_1", "编码：", 137, 124, 366, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_code", "", 517, 108, 699, 112, 10, SelectOnFocus},
    {Text, "st_2", "名称：", 1280, 112, 379, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_name", "", 1678, 88, 1193, 112, 20, SelectOnFocus},
    {Text, "st_3", "助记码：", 137, 296, 366, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_pym", "", 517, 280, 699, 112, 30, SelectOnFocus},
    {Text, "st_14", "会员等级：", 1280, 296, 379, 92, 0, 0, 0, "Arial"},
    {DropDown, "ddlb_level", "", 1678, 292, 567, 112, 40},
    {Text, "st_17", "折扣：", 2277, 296, 261, 92, 0, 0, 0, "Arial"},
    {Edit, "sle_zk", "0.00", 2501, 280, 361, 112, 50, SelectOnFocus | NoFrame},
    {Text, "st_4", "联系地址：", 123, 452, 379, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_prov", "", 526, 444, 649, 112, 60, SelectOnFocus},
    {Text, "st_9", "省", 1175, 452, 128, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_city", "", 1326, 444, 649, 112, 70, SelectOnFocus},
    {Text, "st_10", "市", 1979, 452, 128, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_town", "", 2130, 444, 590, 112, 80, SelectOnFocus},
    {Text, "st_11", "县", 2720, 452, 128, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_address", "", 517, 604, 2327, 112, 90, SelectOnFocus},
    {Text, "st_5", "固定电话：", 123, 760, 379, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_phoneno", "", 517, 744, 1193, 112, 120, SelectOnFocus},
    {Text, "st_13", "手机号码：", 1737, 760, 489, 84, 0, 0, 0, "Arial"},
    {Edit, "sle_tel", "", 2231, 744, 613, 112, 100, SelectOnFocus},
    {Text, "st_6", "联系人：", 123, 916, 379, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_man", "", 517, 900, 1193, 112, 140, SelectOnFocus},
    {Text, "st_12", "邮编：", 1737, 916, 489, 84, 0, 0, 0, "Arial"},
    {Edit, "sle_zipcode", "", 2231, 900, 613, 112, 110, SelectOnFocus},
    {Text, "st_7", "开户银行：", 123, 1056, 379, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_bank", "", 517, 1040, 1193, 112, 130, SelectOnFocus},
    {Text, "st_8", "银行账号：", 1737, 1056, 489, 80, 0, 0, 0, "Arial"},
    {Edit, "sle_accno", "", 2231, 1036, 613, 112, 150, SelectOnFocus},
    {Text, "st_15", "累计积分：", 123, 1212, 379, 84, 0, 0, 0, "Arial"},
    {Edit, "sle_jf", "0", 517, 1192, 1193, 112, 0, SelectOnFocus | DisplayOnly},
    {Text, "st_16", "会员卡余额：", 1737, 1212, 489, 84, 0, 0, 0, "Arial"},
    {Edit, "sle_ye", "0", 2231, 1192, 613, 112, 0, SelectOnFocus | DisplayOnly},
    // Enter moves on like Tab and keeps the focus in the grid.
    {Grid, "dw_det", "dw_cust_edit_ex", 73, 1364, 2839, 336, 160, EnterNextColumn},
    {Button, "cb_ok", "确定(&O)", 1865, 1740, 517, 120, 170},
    {Button, "cb_cancel", "取消(&C)", 2386, 1740, 517, 120, 180},
};

} // namespace

w_cust_edit::w_cust_edit()
{
    setTitle(QStringLiteral("客户资料"));
    setFixedSizeUnits(2985, 1984);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());
    // The member pointers are set by these calls; everything below that uses a control relies on
    // them having run.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("sle_code", sle_code)
        .bind("st_2", st_2)
        .bind("sle_name", sle_name)
        .bind("st_3", st_3)
        .bind("sle_pym", sle_pym)
        .bind("st_14", st_14)
        .bind("ddlb_level", ddlb_level)
        .bind("st_17", st_17)
        .bind("sle_zk", sle_zk)
        .bind("st_4", st_4)
        .bind("sle_prov", sle_prov)
        .bind("st_9", st_9)
        .bind("sle_city", sle_city)
        .bind("st_10", st_10)
        .bind("sle_town", sle_town)
        .bind("st_11", st_11)
        .bind("sle_address", sle_address)
        .bind("st_5", st_5)
        .bind("sle_phoneno", sle_phoneno)
        .bind("st_13", st_13)
        .bind("sle_tel", sle_tel)
        .bind("st_6", st_6)
        .bind("sle_man", sle_man)
        .bind("st_12", st_12)
        .bind("sle_zipcode", sle_zipcode)
        .bind("st_7", st_7)
        .bind("sle_bank", sle_bank)
        .bind("st_8", st_8)
        .bind("sle_accno", sle_accno)
        .bind("st_15", st_15)
        .bind("sle_jf", sle_jf)
        .bind("st_16", st_16)
        .bind("sle_ye", sle_ye)
        .bind("dw_det", dw_det)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    // The empty first entry lets a customer have no level.
    for (const char* level : {"", "普通会员", "中级会员", "高级会员", "特级会员"})
        ddlb_level->addItem(QString::fromUtf8(level));
    // List items count from 1, so this picks the empty entry.
    ddlb_level->selectItem(0 + 1);
    dw_det->on(QStringLiteral("ue_keyenter"), [this] {
        dw_det->advance();
        dw_det->setFocus();
        return 1;
    });

    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    // Key 13 is Enter. The button's own click is triggered, so keyboard and mouse take the same
    // path into the save.
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };

    // The Enter chain, row by row; the name fills the pinyin code first.
    rt::enterMovesFocus(sle_code, sle_name);
    // Enter in the name box replaces the pinyin code, even one typed by hand. Leaving the box
    // another way does not touch it.
    sle_name->onKey = [this](int key, int) {
        if (key != 13)
            return;
        sle_pym->setText(f_getpy(rt::Value(sle_name->text())));
        sle_pym->setFocus();
    };
    rt::enterMovesFocus(sle_pym, ddlb_level);
    rt::enterMovesFocus(sle_zk, sle_prov);
    rt::enterMovesFocus(sle_address, sle_phoneno);
    rt::enterMovesFocus(sle_phoneno, sle_tel);
    rt::enterMovesFocus(sle_tel, sle_man);
    rt::enterMovesFocus(sle_man, sle_zipcode);
    rt::enterMovesFocus(sle_zipcode, sle_bank);
    rt::enterMovesFocus(sle_bank, sle_accno);
    rt::enterMovesFocus(sle_accno, dw_det);
    rt::enterMovesFocus(sle_jf, sle_accno);
    rt::enterMovesFocus(sle_ye, dw_det);
    // The list needs a handler of its own to pass the focus on to the discount box.
    ddlb_level->onKey = [this](int key, int) {
        if (key == 13)
            sle_zk->setFocus();
    };
    st_1->onClicked = [this] { st_1_clicked(); };
}

namespace {

// Used by openingReads() and by proposedCode(), so the query announced ahead and the one made
// later have the same text and parameters.
rt::Transaction::Query proposedCodeRead()
{
    // The numeric maximum of the all-digit codes: "9" and "10" give 11.
    // All digits: nothing is left once the digits are trimmed off. int() reads
    // up to 18 digits on both engines (a cast to INTEGER stops at 32 bits on
    // the server).
    // Codes are the shop's own.
    const brix::ShopScope shop = brix::shopScope();
    // A code such as "A12" is left out because "A" remains after the trim. The empty code has its
    // own condition, since it would pass the digit test without being a number.
    return {QStringLiteral("SELECT MAX(int(CustID)) FROM T_Customer WHERE CustID <> '' "
                           "AND trim(CustID, '0123456789') = '' AND length(CustID) <= 18")
                + shop.andCond(),
            shop.bound({})};
}

// The order of the columns is a contract with open(), which reads them by position: 0 to 12 fill
// the text boxes, 13 is the level, 14 the discount, 15 the points and 16 the balance.
rt::Transaction::Query customerRead(long long iid)
{
    // A chain's member carries its card balance in CardMoney; Ye is the
    // first edition's.
    const QString balance = brix::shopScope().active ? QStringLiteral("CardMoney") : QStringLiteral("Ye");
    return {QStringLiteral("SELECT CustID, CustName, Spell, Address, Tel, Bank, AccNO, LinkMan, "
                           "Province, City, Town, PhoneNO, ZipCode, CustLevel, ZK, Jf, %1 FROM "
                           "T_Customer WHERE IID = ?")
                .arg(balance),
            {rt::Value(iid)}};
}

} // namespace

// The result is a suggestion the user may overwrite. Another user can take the same code before
// the save, so cb_ok_clicked() checks it again.
QString w_cust_edit::proposedCode()
{
    QList<rt::Value> row;
    const rt::Transaction::Query read = proposedCodeRead();
    rt::sqlca().selectInto(read.sql, read.params, row);
    // MAX over no matching codes gives a row holding null; that and a missing row both count as 0,
    // so the first code proposed is 00001.
    const qint64 top = row.isEmpty() || row.first().isNull() ? 0 : row.first().toLong();
    // The format pads to five digits and does not cut longer numbers: 41 leads to "00042", and
    // 99999 to "100000".
    return rt::string(rt::Value(top + 1), rt::Value(QStringLiteral("00000"))).toString();
}

void w_cust_edit::openingReads(rt::ReadAhead& ahead)
{
    // The IID is taken from the message in the same way as in open(), so both choose the same
    // branch.
    const long long iid = rt::longValue(rt::Value(rt::message().stringParm.toString())).toLong();
    if (iid == 0) {
        // For a new customer the grid is not announced, because open() gives it a blank row
        // instead of retrieving one.
        const rt::Transaction::Query read = proposedCodeRead();
        ahead.add(read.sql, read.params);
        return;
    }
    const rt::Transaction::Query read = customerRead(iid);
    ahead.add(read.sql, read.params);
    // The grid must have its transaction before its own read can be announced.
    dw_det->setTransObject(rt::sqlca());
    dw_det->dataStore().readAhead(ahead, {rt::Value(iid)});
}

void w_cust_edit::open()
{
    setTitle(f_lang(title()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    // Set before anything that depends on it: the branch below, the save and fillFromCard() all
    // test this key.
    ii_iid = rt::longValue(rt::Value(rt::message().stringParm.toString())).toLong();
    // Labels and grid columns are arranged before any data is put in.
    fu_setdw();
    dw_det->setTransObject(rt::sqlca());
    if (ii_iid == 0) {
        sle_code->setText(proposedCode());
        ddlb_level->selectItem(1);
        // The blank row gives the user somewhere to enter the further columns; the save reads them
        // from row 1.
        dw_det->insertRow(0);
    } else {
        QList<rt::Value> r;
        const rt::Transaction::Query read = customerRead(ii_iid);
        rt::sqlca().selectInto(read.sql, read.params, r);
        // 17 is the number of columns in customerRead(). A column added there needs this number
        // changed, or the boxes stay empty for a stored customer.
        if (r.size() == 17) {
            // The boxes follow the order of the first 13 columns read: index 3 is Address and goes
            // to sle_address, index 4 is Tel and goes to sle_tel.
            rt::SingleLineEdit* boxes[] = {sle_code, sle_name,    sle_pym,    sle_address, sle_tel,
                                           sle_bank, sle_accno,   sle_man,    sle_prov,    sle_city,
                                           sle_town, sle_phoneno, sle_zipcode};
            for (int i = 0; i < 13; ++i)
                boxes[i]->setText(r.at(i).isNull() ? QString() : r.at(i).toString());
            // A stored level the list does not offer is shown and kept: the
            // save stores the list's text, which would otherwise be blank.
            if (!r.at(13).isNull())
                bizcore::load::chooseItem(ddlb_level, rt::Value(bizcore::blankTrim(r.at(13).toString())),
                                          bizcore::load::KeyRule::WholeText);
            // A discount of 0.9 is shown as "0.90"; a null one leaves the box empty.
            sle_zk->setText(r.at(14).isNull() ? QString()
                                              : rt::string(r.at(14), rt::Value(QStringLiteral("#0.00"))).toString());
            sle_jf->setText(r.at(15).isNull() ? QString() : rt::string(r.at(15)).toString());
            sle_ye->setText(r.at(16).isNull() ? QString() : rt::string(r.at(16)).toString());
        }
        // Documents refer to a customer by this code, so it cannot be edited once the customer is
        // stored.
        sle_code->setDisplayOnly(true);
        dw_det->retrieve(rt::Value(ii_iid));
    }
    sle_code->setFocus();
}

// Takes the captions of the customer column settings for the labels beside the boxes, then applies
// the same settings to the grid. A setting whose name matches no label changes nothing here, and a
// label without a setting keeps its text from the control table.
int w_cust_edit::fu_setdw()
{
    bizcore::ColumnSettings settings(QStringLiteral("9"));
    settings.load();
    // The labels of the fixed fields take the captions of their rows.
    const QList<QPair<const char*, rt::StaticText*>> labels = {
        {"CustID", st_1},  {"CustName", st_2}, {"Spell", st_3},   {"CustLevel", st_14}, {"Province", st_9},
        {"City", st_10},   {"Town", st_11},    {"Address", st_4}, {"PhoneNO", st_5},    {"Tel", st_13},
        {"LinkMan", st_6}, {"ZipCode", st_12}, {"Bank", st_7},    {"AccNO", st_8}};
    for (const bizcore::ColumnSetting& row : settings.rows()) {
        const QString name = bizcore::blankTrim(row.colName);
        const QString caption = bizcore::blankTrim(row.cnName);
        for (const auto& [col, st] : labels) {
            if (name != QLatin1String(col))
                continue;
            // These three labels stand behind their boxes, as a unit would, so they get no colon.
            const bool bare = name == u"Province" || name == u"City" || name == u"Town";
            st->setText(bare ? caption : caption + u':');
            // A caption of five or more characters, the colon not counted, gets a smaller font, as
            // the label's width is fixed.
            if (caption.size() > 4)
                rt::setControlFont(st, QStringLiteral("Arial"), -9, 400);
        }
    }
    settings.apply(dw_det->dataStore());
    dw_det->refresh();
    return 1;
}

// Stores the customer in four steps: check the required fields, read what the save needs in one
// trip, fill the row, then insert or update and commit. Each failure shows a message and returns
// with the window still open, so the user's input is kept.
void w_cust_edit::cb_ok_clicked()
{
    const QString code = bizcore::blankTrim(sle_code->text());
    const QString name = bizcore::blankTrim(sle_name->text());
    const QString spell = bizcore::blankTrim(sle_pym->text());
    // Takes over the cell still being edited; without it the last entry typed in the grid would be
    // missing from the values read below.
    dw_det->acceptText();
    // Reads a column of the grid's first row, or a null value when the grid has no row.
    auto det = [this](const char* column) {
        return dw_det->rowCount() >= 1 ? dw_det->getItem(1, QString::fromLatin1(column)) : rt::Value();
    };
    auto fail = [](const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); };
    if (code.isEmpty())
        return fail(QStringLiteral("编码不能为空！"));
    if (name.isEmpty())
        return fail(QStringLiteral("名称不能为空！"));
    if (spell.isEmpty())
        return fail(QStringLiteral("助记码不能为空！"));
    rt::Transaction& t = rt::sqlca();
    // Decided once, before any read, and used for the key, the row check and the choice between
    // insert and update.
    const bool isNew = ii_iid == 0;
    rt::UnitOfWork unit(t);
    const brix::ShopScope shop = brix::shopScope(t);
    // The trip that takes the shop's lock carries every read of the save
    // (whether the code is taken, a new row's key, the columns the writer
    // checks); the row goes with the commit.
    QList<rt::Transaction::Query> reads{
        {QStringLiteral("SELECT COUNT(*) FROM T_Customer WHERE CustID = ? AND IID <> ?") + shop.andCond(),
         shop.bound({rt::Value(code), rt::Value(ii_iid)})}};
    rt::Transaction::Query keyRead;
    // The key query is asked for a new customer only. When the transaction offers none, keyed
    // stays false and the key is fetched separately before the insert.
    const bool keyed = isNew && t.nextKeysQuery({{QStringLiteral("T_Customer"), 1}}, keyRead);
    // It has to come right after the code check, because its answer is later read at index 1.
    if (keyed)
        reads << keyRead;
    // Added last, so that their answers can be found by counting back from the end, whether or not
    // a key query is among the reads.
    const QList<std::pair<QString, rt::Transaction::Query>> columnReads = t.columnReads({QStringLiteral("T_Customer")});
    for (const auto& [table, q] : columnReads)
        reads << q;
    QList<rt::RowSet> answers;
    const bool read = t.selectMany(reads, answers) == 0;
    // The customer's own row is excluded by its IID, so saving with an unchanged code passes. A
    // failed read ends here with the same message as a code in use, and nothing is written.
    if (!read || answers.first().rowCount() != 1 || answers.first().value(1, 1).toLong() > 0)
        return fail(QStringLiteral("客户编码已被使用，请选择其他编码！"));
    // A new customer with a key query and one column read has three reads, so the answer is at 3 -
    // 1 + 0 = 2; for an update it is at 2 - 1 + 0 = 1.
    for (qsizetype i = 0; i < columnReads.size(); ++i)
        t.keepColumns(columnReads.at(i).first, answers.at(reads.size() - columnReads.size() + i));
    // The order must match the names in columns below, as the two lists are joined by index: 18
    // values here and 20 from the loop make 38.
    QList<rt::Value> values = {rt::Value(code),
                               rt::Value(name),
                               rt::Value(spell),
                               rt::Value(bizcore::blankTrim(sle_address->text())),
                               rt::Value(bizcore::blankTrim(sle_tel->text())),
                               rt::Value(bizcore::blankTrim(sle_bank->text())),
                               rt::Value(bizcore::blankTrim(sle_accno->text())),
                               rt::Value(bizcore::blankTrim(sle_man->text())),
                               rt::Value(bizcore::blankTrim(sle_prov->text())),
                               rt::Value(bizcore::blankTrim(sle_city->text())),
                               rt::Value(bizcore::blankTrim(sle_town->text())),
                               rt::Value(bizcore::blankTrim(sle_phoneno->text())),
                               rt::Value(bizcore::blankTrim(sle_zipcode->text())),
                               rt::Value(ddlb_level->text()),
                               rt::dec(rt::Value(sle_zk->text())),
                               det("Yszk"),
                               det("Jf"),
                               det("Rem")};
    // The temporary byte array lives until the end of the statement, and det() makes its own
    // string from it, so the pointer is not used after it is gone.
    for (int i = 1; i <= 20; ++i)
        values << det(QStringLiteral("Rem%1").arg(i).toLatin1().constData());
    // Split once and kept for later saves. A name added here needs its value at the same position
    // in values.
    static const QStringList columns =
        QStringLiteral("CustID, CustName, Spell, Address, Tel, Bank, AccNO, LinkMan, Province, "
                       "City, Town, PhoneNO, ZipCode, CustLevel, Zk, Yszk, Jf, Rem, Rem1, Rem2, "
                       "Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, Rem11, Rem12, Rem13, "
                       "Rem14, Rem15, Rem16, Rem17, Rem18, Rem19, Rem20")
            .split(QStringLiteral(", "));
    rt::RowWriter row(t, QStringLiteral("T_Customer"));
    // An update must find its row: one gone meanwhile saves nothing.
    row.setLater(1, isNew ? -1 : 1);
    // value(i) gives a null value for an index past the end instead of failing.
    for (int i = 0; i < columns.size(); ++i)
        row.set(columns[i], values.value(i));
    if (isNew) {
        // Index 1 is the key query's answer, placed there when the reads were listed.
        const qint64 iid = keyed ? answers.at(1).value(1, 1).toLong() : brix::nextKey(t, QStringLiteral("T_Customer"));
        row.set(QStringLiteral("IID"), rt::Value(iid));
        // A shop's new member holds what the editor shows: no points, an
        // empty card (the chain's card balance is CardMoney).
        if (shop.active) {
            // Points entered in the grid are kept; only a missing value becomes 0.
            if (det("Jf").isNull())
                row.set(QStringLiteral("Jf"), rt::Value(rt::Decimal(0)));
            row.set(QStringLiteral("CardMoney"), rt::Value(rt::Decimal(0)));
        }
        // Adds the shop's own columns, so that the new row is found by the reads that carry the
        // shop condition.
        shop.write(row);
        row.insert();
    } else {
        // The row is found by its IID and not by its code, which is itself among the columns
        // written.
        row.where(QStringLiteral("IID"), rt::Value(ii_iid));
        row.update();
    }
    if (t.sqlCode() != 0 || !unit.commit()) {
        // A row gone meanwhile has no text of the database's.
        const QString error = t.sqlDBCode() == rt::sqlengine::kCodeRefused ? QString() : t.sqlErrText();
        t.rollback();
        // The digit tells which statement failed: 1 for the insert, 2 for the update.
        return fail(QStringLiteral("数据保存没有成功！") + (isNew ? u'1' : u'2') + error);
    }
    // Reached only after a successful commit.
    rt::close(this);
}

void w_cust_edit::cb_cancel_clicked() { rt::close(this); }

// Clicking the code label reads a card, provided that gv_isreadcard is 1; otherwise the click does
// nothing.
void w_cust_edit::st_1_clicked()
{
    if (gv_isreadcard != 1)
        return;
    // Cleared first, so that an object left from an earlier window is not taken for a card just
    // read.
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_readcard"));
    // The card window leaves its result in the message object; without one the fields stay as they
    // are.
    if (const st_readcard* card = rt::message().object<st_readcard>())
        fillFromCard(*card);
}

void w_cust_edit::fillFromCard(const st_readcard& card)
{
    // A card without a name counts as not read, and none of the fields change.
    if (card.name.isEmpty())
        return;
    // A stored customer keeps the code its documents carry.
    if (ii_iid == 0)
        sle_code->setText(card.idno);
    sle_name->setText(card.name);
    sle_address->setText(card.addr);
    // The card holder is also entered as the contact person, replacing what stood there.
    sle_man->setText(card.name);
    // A pinyin code already present is kept, unlike after Enter in the name box.
    if (bizcore::blankTrim(sle_pym->text()).isEmpty())
        sle_pym->setText(f_getpy(rt::Value(card.name)));
}
