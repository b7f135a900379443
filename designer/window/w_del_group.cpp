/*
 * Offers the group header bands of a document in a grid and returns the level of the one picked.
 * The answer leaves in two forms: as text through closeWithReturn, and as a DelGroupOutcome that
 * close() puts on the message. m_returned tells close() whether a button has already set the text.
 */
#include "designer/window/w_del_group.h"

#include "designer/model/document.h"
#include "runtime/app/message.h"
#include "runtime/ui/controltable.h"

#include <QLabel>

w_del_group::w_del_group()
{
    setTitle(QStringLiteral("删除分组窗"));
    resizeUnits(1600, 800);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Text, "st_1", "注意：删除分组的同时，也将删除在分组", 20, 16, 1500, 64},
        {Text, "st_2", "座标范围内的其它对象。", 20, 84, 1500, 64},
        {Grid, "dw_1", "d_del_group", 20, 160, 1150, 560},
        {Button, "cb_1", "确定", 1220, 180, 320, 100},
        {Button, "cb_2", "取消", 1220, 320, 320, 100},
    };
    rt::ControlSet(this, client(), controls)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("dw_1", dw_1)
        .bind("cb_1", cb_1)
        .bind("cb_2", cb_2);
    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_2->onClicked = [this] { cb_2_clicked(); };
}

void w_del_group::open()
{
    designer::Document* const* d = rt::message().object<designer::Document*>();
    if (!d || !*d)
        return;
    // One row per level, outermost first, with its by list as the bar shows it.
    for (const designer::BandRecord& b : (*d)->bands()) {
        if (!b.bband.startsWith(QLatin1String("header.")))
            continue;
        // insertRow hands back the new row's number, which both setItem calls need.
        const int row = dw_1->insertRow(0);
        dw_1->setItem(row, QStringLiteral("id"), rt::Value(QString::number(b.level)));
        dw_1->setItem(row, QStringLiteral("by"), rt::Value(b.bby));
    }
    if (dw_1->rowCount() > 0)
        dw_1->setRow(1);
}

void w_del_group::cb_1_clicked()
{
    const int row = dw_1->getRow();
    if (row < 1)
        return;
    id = dw_1->getItemString(row, QStringLiteral("id"));
    m_returned = true;
    // The level is kept as text in the grid and turned back here: "2" gives level 2, with
    // cancelled false.
    m_outcome = DelGroupOutcome{false, id.toInt()};
    rt::closeWithReturn(this, rt::Value(id));
}

void w_del_group::cb_2_clicked()
{
    id.clear();
    m_returned = true;
    rt::closeWithReturn(this, rt::Value(QString()));
}

void w_del_group::close()
{
    // The close box chooses nothing.
    if (!m_returned) {
        rt::message().clear();
        rt::message().setParm(rt::Value(QString()));
    }
    // Runs for the buttons too; without OK the outcome still says cancelled, level 0.
    rt::message().setObject(m_outcome);
}
