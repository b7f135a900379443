/*
 * Sets up a customer picker on top of PagedPicker. The constructor adds two clickable texts that
 * page the list through fu_prev and fu_next, and the other two methods are hooks: beforeRetrieve
 * passes the title and captions through f_lang, and searchFilter turns the typed text into a
 * condition.
 */
#include "business/masterdata/w_cust_select.h"

#include "client/f_lang.h"
#include "runtime/core/builtins.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

w_cust_select::w_cust_select() : PagedPicker(QStringLiteral("客户选择"), QStringLiteral("dw_cust_select"), Geometry{})
{
    dw_select->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    using namespace rt::ctl;
    constexpr qint64 navy = 8388608;
    static const rt::ControlRow pages[] = {
        {Text, "st_prev", "上一页", 2405, 1400, 416, 72, 0, 0, 0, nullptr, 400, navy},
        {Text, "st_next", "下一页", 2862, 1400, 416, 72, 0, 0, 0, nullptr, 400, navy},
    };
    rt::ControlSet(this, client(), pages, {"Arial", 12}).bind("st_prev", st_prev).bind("st_next", st_next);
    for (rt::StaticText* t : {st_prev, st_next})
        t->setCursor(Qt::PointingHandCursor);
    st_next->onClicked = [this] {
        if (fu_next())
            dw_select->setFocus();
    };
    st_prev->onClicked = [this] {
        if (fu_prev())
            dw_select->setFocus();
    };
}

void w_cust_select::beforeRetrieve(const QString&)
{
    setTitle(f_lang(title()));
    for (rt::StaticText* t : {st_prev, st_next, st_msg})
        t->setText(f_lang(t->text()));
}

QString w_cust_select::searchFilter(const QString& parm) const
{
    // A number is matched against CustID alone, so typing 1024 never searches the names. For "Li"
    // the name must begin with Li, or Spell must hold li in any case.
    if (!parm.isEmpty() && rt::isNumber(rt::Value(parm)).toBool())
        return QStringLiteral("(CustID = %1)").arg(rt::quoteLiteral(parm));
    // Typed % and _ stay wildcards; only quotes are neutralised.
    return QStringLiteral("(CustName Like %1) OR (Lower(Spell) Like %2)")
        .arg(rt::quoteLiteral(parm + u'%'), rt::quoteLiteral(u'%' + parm.toLower() + u'%'));
}
