/*
 * Adds or renames one dictionary row, a type or an entry, as the opening parameter says. open
 * splits that parameter into ii_type (1 add, 2 edit) and ii_worktype (1 type, 2 entry), and write
 * picks its statements by the same pair, so the two must agree. The code that open shows for a new
 * row is computed again by write inside the unit of work. cb_ok_clicked owns that unit, closes the
 * window on success and otherwise shows either the database's text or m_reason.
 */
#include "frame/w_dict_edit.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QGroupBox>
#include <QLabel>

namespace {

// The largest number that serial can write in four digits.
const int kLastSerial = 9999;

// The numeric largest of a query's one value; -1 when it fails.
qint64 largest(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params)
{
    // MAX over no rows gives one row holding NULL, which counts as 0 here, so an empty list starts
    // at "0001". The -1 stays apart from that, so a failed query never looks like an empty list.
    QList<rt::Value> row;
    if (t.selectInto(sql, params, row) != 0 || row.isEmpty())
        return -1;
    return row.first().isNull() ? 0 : row.first().toLong();
}

// Pads with zeros to four digits: 12 gives "0012".
QString serial(qint64 n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

} // namespace

QString w_dict_edit::nextTypeCode(rt::Transaction& t)
{
    // Numeric order, so that "0010" follows "0009"; text that is no number counts as 0.
    const brix::ShopScope shop = brix::shopScope(t);
    const qint64 n =
        largest(t, QStringLiteral("SELECT MAX(CAST(DictType AS INTEGER)) FROM T_Sys_Dict WHERE ") + shop.cond(),
                shop.bound({}));
    // With 24 as the largest the next is "0025"; at 9999 there is no further code and the result
    // is empty.
    return n < 0 || n >= kLastSerial ? QString() : serial(n + 1);
}

// An entry's code is its type's four digits and a serial of four. For type "0003" with "00030012"
// as the largest, substr from the fifth character gives 12, and the result is "00030013".
QString w_dict_edit::nextEntryCode(rt::Transaction& t, const QString& type)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const qint64 n = largest(t,
                             QStringLiteral("SELECT MAX(CAST(substr(Code, 5) AS INTEGER)) FROM T_Sys_Dict "
                                            "WHERE DictType = ? AND Code IS NOT NULL AND length(Code) = 8")
                                 + shop.andCond(),
                             shop.bound({rt::Value(type)}));
    // The type itself goes in front unchanged, so it has to be four characters long for the length
    // test above to find the new code again.
    return n < 0 || n >= kLastSerial ? QString() : type + serial(n + 1);
}

w_dict_edit::w_dict_edit()
{
    setTitle(QStringLiteral("字典管理"));
    setFixedSizeUnits(1800, 900);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 40, 24, 1720, 620, 0, NoFocus | KeepFont},
        {Text, "st_1", "编码：", 120, 104, 380, 80, 0, AlignRight},
        {Edit, "sle_code", "", 520, 96, 1100, 92, 0, DisplayOnly | NoFocus},
        {Text, "st_2", "名称：", 120, 284, 380, 80, 0, AlignRight},
        {Edit, "sle_name", "", 520, 276, 1100, 92, 10},
        {Text, "st_3", "助记码：", 120, 464, 380, 80, 0, AlignRight},
        {Edit, "sle_spell", "", 520, 456, 1100, 92, 20},
        {Button, "cb_ok", "确定(&O)", 820, 700, 457, 120, 30},
        {Button, "cb_cancel", "取消(&C)", 1300, 700, 457, 120, 40},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("sle_code", sle_code)
        .bind("st_2", st_2)
        .bind("sle_name", sle_name)
        .bind("st_3", st_3)
        .bind("sle_spell", sle_spell)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    // Enter in the name fills the mnemonic from it, then moves on.
    sle_name->onKey = [this](int key, int) {
        // 13 is the Enter key; other keys pass without effect here.
        if (key != 13)
            return;
        sle_spell->setText(f_getpy(rt::Value(sle_name->text())).toLower());
        sle_spell->setFocus(Qt::TabFocusReason);
    };
    sle_spell->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->setFocus(Qt::TabFocusReason);
    };
    // With the two handlers above, Enter alone leads from the name through the mnemonic to the
    // save.
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_dict_edit::open()
{
    setTitle(f_lang(title()));
    for (QLabel* l : {st_1, st_2, st_3})
        l->setText(f_lang(l->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    const QString parm = rt::message().stringParm.toString();
    rt::Transaction& t = rt::sqlca();
    // Whatever does not start with "1" is taken as an edit.
    ii_type = parm.startsWith(u'1') ? 1 : 2;
    if (ii_type == 1) {
        // On an add is_iid keeps the mode character, and write cuts it off again with mid(1); on
        // an edit the key is stored without it.
        is_iid = parm;
        ii_worktype = parm.size() == 1 ? 1 : 2;
        // "1" asks for the next type code; "10003" asks for the next entry code of type "0003".
        sle_code->setText(ii_worktype == 1 ? nextTypeCode(t) : nextEntryCode(t, parm.mid(1)));
        // The list's 新增 adds a type whatever type is chosen: said, so that
        // a colour meant is not saved as a new list.
        if (ii_worktype == 1)
            gb_1->setTitle(f_lang(QStringLiteral("新增字典类别")));
    } else {
        // The parameter's first character is the mode; the key follows it.
        is_iid = parm.mid(1);
        // The length tells the two apart, since write gives a type its four-digit code as IID and
        // an entry its eight-digit one.
        ii_worktype = is_iid.size() == 4 ? 1 : 2;
        QList<rt::Value> row;
        const brix::ShopScope shop = brix::shopScope(t);
        // When the row cannot be read the fields stay empty; the dialog opens all the same.
        if (t.selectInto(QStringLiteral("SELECT DictType, DictName, Code, Name, Spell FROM T_Sys_Dict WHERE IID = ?")
                             + shop.andCond(),
                         shop.bound({rt::Value(is_iid)}), row)
                == 0
            && row.size() == 5) {
            auto text = [&](int i) { return row.at(i).isNull() ? QString() : row.at(i).toString(); };
            if (ii_worktype == 1) {
                // A type's row keeps its text in DictType and DictName, an entry's in Code and
                // Name; the mnemonic is filled for entries.
                sle_code->setText(text(0));
                sle_name->setText(text(1));
            } else {
                sle_code->setText(text(2));
                sle_name->setText(text(3));
                sle_spell->setText(text(4));
            }
        }
    }
    sle_name->setFocus(Qt::OtherFocusReason);
}

// Returns false so that write can end with it. After a failed query m_reason is left as it was,
// since cb_ok_clicked shows the database's own text for that.
bool w_dict_edit::noCode(rt::Transaction& t)
{
    if (t.sqlCode() != -1)
        m_reason = QStringLiteral("编码已用完（9999）");
    return false;
}

bool w_dict_edit::write(rt::Transaction& t, const QString& name, const QString& spell)
{
    // An edit of a row that is gone changes nothing: no success either.
    m_reason = QStringLiteral("记录已不存在");
    // On a chain the rows written are the shop's own.
    const brix::ShopScope shop = brix::shopScope(t);
    // The writes go with the commit; an edited row must be there.
    auto ok = [&](const QString& sql, const QList<rt::Value>& params, int rows = -1) {
        // rows is the number of rows the statement has to change. The default of -1 is used where
        // none is demanded, as for the entries of a type, which may have none.
        return t.executeLater(sql, params, 1, rows) != -1;
    };
    if (ii_type != 1) {
        if (ii_worktype == 1)
            // The entries carry the list's name too: both ways of finding them stay in step.
            return ok(QStringLiteral("UPDATE T_Sys_Dict SET DictName = ? WHERE IID = ?") + shop.andCond(),
                      shop.bound({rt::Value(name), rt::Value(is_iid)}), 1)
                && ok(QStringLiteral("UPDATE T_Sys_Dict SET DictName = ? WHERE DictType = ? AND Code IS NOT NULL")
                          + shop.andCond(),
                      shop.bound({rt::Value(name), rt::Value(sle_code->text())}));
        // Renaming an entry leaves its code, its type and its IID as they are.
        return ok(QStringLiteral("UPDATE T_Sys_Dict SET Name = ?, Spell = ? WHERE IID = ?") + shop.andCond(),
                  shop.bound({rt::Value(name), rt::Value(spell), rt::Value(is_iid)}), 1);
    }
    if (ii_worktype == 1) {
        // Read again within the unit, as another client may have taken the code shown since the
        // dialog opened.
        const QString code = nextTypeCode(t);
        if (code.isEmpty())
            return noCode(t);
        sle_code->setText(code);
        // The shop's column and mark come last in the statement, matching the order in which bound
        // is given the other values.
        return ok(QStringLiteral("INSERT INTO T_Sys_Dict (IID, DictType, DictName%1) VALUES (?, ?, ?%2)")
                      .arg(shop.insertColumn(), shop.insertMark()),
                  shop.bound({rt::Value(code), rt::Value(code), rt::Value(name)}));
    }
    const QString type = is_iid.mid(1);
    const QString code = nextEntryCode(t, type);
    if (code.isEmpty())
        return noCode(t);
    sle_code->setText(code);
    QList<rt::Value> row;
    // The type's own row is the one without a Code; its name is copied into the entry. If it is
    // not found, DictName is stored as NULL.
    t.selectInto(QStringLiteral("SELECT DictName FROM T_Sys_Dict WHERE DictType = ? AND Code IS NULL") + shop.andCond(),
                 shop.bound({rt::Value(type)}), row);
    const rt::Value dictName = row.isEmpty() ? rt::Value() : row.first();
    return ok(
        QStringLiteral("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name, Spell%1) VALUES (?, ?, ?, "
                       "?, ?, ?%2)")
            .arg(shop.insertColumn(), shop.insertMark()),
        shop.bound({rt::Value(code), rt::Value(type), dictName, rt::Value(code), rt::Value(name), rt::Value(spell)}));
}

void w_dict_edit::cb_ok_clicked()
{
    const QString name = sle_name->text();
    const QString spell = sle_spell->text();
    // An empty name is turned away before a unit is begun.
    if (name.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入名称后再保存！"), rt::Icon::Information, rt::Buttons::Ok);
        sle_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    rt::Transaction& t = rt::sqlca();
    QString error;
    {
        rt::UnitOfWork unit(t);
        // write just queues its changes or reports why it cannot, so success is certain once
        // commit has returned true.
        if (!unit.failed() && write(t, name, spell) && unit.commit()) {
            rt::close(this);
            return;
        }
        // The database's text is shown for a real error. A refused statement, such as an edit that
        // did not find its row, shows the reason write has set.
        error = t.sqlCode() == -1 && t.sqlDBCode() != rt::sqlengine::kCodeRefused ? t.sqlErrText() : m_reason;
    }
    rt::messageBox(gs_msgtitle, QStringLiteral("数据保存没有成功！") + error, rt::Icon::Information, rt::Buttons::Ok);
}
