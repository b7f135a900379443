/*
 * Edits the cost and retail price of the one T_Store row whose IID arrives as the message's string
 * parameter. open reads both prices under the session's shop condition and enables each field only
 * where the user holds its right. The enabled state then carries that permission to cb_ok_clicked,
 * which checks the enabled fields, gathers them in one update and closes the dialog after the
 * commit.
 */
#include "business/stock/w_chg_price.h"

#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/builtins.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>
#include <QRegularExpression>

const QString w_chg_price::kFailed = QStringLiteral("价格修改没有成功！");

namespace {

// Takes an optional sign, digits and optional decimals, ignoring spaces around them: "12", "-3."
// and ".5" pass, while an empty text, "1,200" and "1e3" do not.
bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return number.match(text.trimmed()).hasMatch();
}

} // namespace

w_chg_price::w_chg_price()
{
    setTitle(QStringLiteral("修改价格"));
    setFixedSizeUnits(1300, 640);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::windowBackColour());
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 40, 8, 1180, 352, 0, KeepFont},
        {Text, "st_1", "进货价:", 80, 76, 320, 80, 0, KeepFont},
        {Edit, "em_inprice", "", 420, 60, 700, 100, 20, SelectOnFocus},
        {Text, "st_price", "零售价:", 80, 236, 320, 80, 0, KeepFont},
        {Edit, "em_price", "", 420, 220, 700, 100, 10, SelectOnFocus},
        {Button, "cb_ok", "确定", 700, 400, 420, 112, 30, KeepFont},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("em_inprice", em_inprice)
        .bind("st_price", st_price)
        .bind("em_price", em_price)
        .bind("cb_ok", cb_ok)
        .bind("gb_1", gb_1);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    // Enter in either field leads to the button, whose key handler turns a further Enter (13) into
    // a click.
    rt::enterMovesFocus(em_inprice, cb_ok);
    rt::enterMovesFocus(em_price, cb_ok);
}

void w_chg_price::open()
{
    ii_iid = rt::longValue(rt::Value(rt::message().stringParm.toString())).toLong();
    QList<rt::Value> r;
    // The session's own row, by its shop and key.
    const brix::ShopScope shop = brix::shopScope();
    rt::sqlca().selectInto(QStringLiteral("SELECT InPrice, Price FROM T_Store WHERE IID = ?") + shop.andCond(),
                           shop.bound({rt::Value(ii_iid)}), r);
    // A read that did not give two values and a NULL price both show as an empty field; whether
    // the field can be edited depends on the right alone.
    auto show = [&](rt::SingleLineEdit* e, int i, const char* right) {
        const bool may = f_getright(rt::Value(QString::fromLatin1(right))) == 1;
        e->setText(may && r.size() == 2 && !r.at(i).isNull() ? r.at(i).toDecimal().toShortString() : QString());
        e->setDisplayOnly(!may);
        e->setEnabled(may);
    };
    show(em_inprice, 0, "100103");
    show(em_price, 1, "100104");
    (em_price->isEnabled() ? em_price : em_inprice)->setFocus();
}

void w_chg_price::cb_ok_clicked()
{
    rt::Transaction& t = rt::sqlca();
    rt::RowWriter change(t, QStringLiteral("T_Store"));
    // An invalid second price returns before the first is written, so the two are stored together
    // or not at all.
    for (const auto& [edit, column] : {std::pair{em_inprice, "InPrice"}, std::pair{em_price, "Price"}}) {
        if (!edit->isEnabled())
            continue; // a price the user may not see is not written
        if (!isNumber(edit->text())) {
            rt::messageBox(gs_msgtitle, kFailed + QStringLiteral("价格必须为数字！"), rt::Icon::Information,
                           rt::Buttons::Ok);
            edit->setFocus();
            return;
        }
        change.set(QString::fromLatin1(column), rt::dec(rt::Value(edit->text().trimmed())));
    }
    // Neither field was enabled, so there is nothing to update.
    if (change.pairs().isEmpty()) {
        rt::close(this);
        return;
    }
    // Key and shop condition both restrict the update: an IID of another shop matches no row.
    change.where(QStringLiteral("IID"), rt::Value(ii_iid));
    brix::shopScope(t).where(change);
    QString error;
    {
        // The block ends the unit of work before the message box below, so it is not held open
        // while the user reads.
        rt::UnitOfWork unit(t);
        // With the commit, in the trip that takes the lock. A row that went
        // meanwhile changed nothing: no success either.
        change.setLater(1, 1);
        change.update();
        if (t.sqlCode() == 0 && unit.commit()) {
            rt::close(this);
            return;
        }
        // A refusal shows the general text alone; other errors add the database's own text, copied
        // while the unit still exists.
        error = t.sqlDBCode() == rt::sqlengine::kCodeRefused ? QString() : t.sqlErrText();
    }
    rt::messageBox(gs_msgtitle, kFailed + error, rt::Icon::Information, rt::Buttons::Ok);
}
