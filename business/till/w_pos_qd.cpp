/*
 * Lists the files of held sales, previews one and hands back the path of the one chosen. open()
 * sets the preview layout and the folder, then posts fu_getfile(), which fills the list and shows
 * its first row. The list keeps only file names without extension; pathOf() rebuilds the path from
 * them for preview, deletion and choice alike. is_billno stays empty unless cb_ok_clicked() sets
 * it, and close() reports it.
 */
#include "business/till/w_pos_qd.h"

#include "business/till/dialog_parts.h"
#include "business/till/held_sales.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/textfile.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace bizcore::tillui;

namespace {

// The preview is wide enough for the sale grid's columns up to 金额, with
// its vertical bar shown: the first edition's grid at these sizes.
constexpr int kDialogWidth = 3853, kGroupWidth = 3773, kPreviewWidth = 3060, kPreviewHeight = 1460;
// Room right of 金额 for the vertical bar, as the first edition's grid leaves.
constexpr int kBarRoom = 131;

} // namespace

w_pos_qd::w_pos_qd()
{
    frameDialog(this, QStringLiteral("取单"), kDialogWidth, 1800);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 8, kGroupWidth, 200, 0, 0, 12},
        {Button, "cb_ok", "取单", 100, 60, 400, 112, 0, 0, 12},
        {Button, "cb_del", "删除", 560, 60, 400, 112, 0, 0, 12},
        {Button, "cb_close", "关闭", 1020, 60, 400, 112, 0, 0, 12},
        {Grid, "dw_gd", "dw_pos_gd", 37, 228, 700, 1460},
        {Grid, "dw_det", "", 750, 228, kPreviewWidth, kPreviewHeight},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("cb_ok", cb_ok)
        .bind("cb_del", cb_del)
        .bind("cb_close", cb_close)
        .bind("dw_gd", dw_gd)
        .bind("dw_det", dw_det);
    dw_gd->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_det->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_det->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_del->onClicked = [this] { cb_del_clicked(); };
    cb_close->onClicked = [this] {
        // Emptied before closing, so that close() reports that nothing was taken.
        is_billno.clear();
        rt::close(this);
    };
    dw_gd->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row <= 0)
            return;
        frame::highlightOnly(*dw_gd, row);
        fu_preview(row);
    });
    // A change of the current row highlights it and scrolls to it; the file itself is loaded by
    // the click handler above.
    dw_gd->on(QStringLiteral("rowfocuschanged"), [this](int row) {
        if (row > 0) {
            frame::highlightOnly(*dw_gd, row);
            dw_gd->scrollToRow(row);
        }
    });
    // The row is only tested here, as cb_ok_clicked() takes the grid's current row.
    dw_gd->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            cb_ok_clicked();
    });
}

void w_pos_qd::open()
{
    is_billno.clear();
    bizcore::HeldSaleView view;
    // Without a view object the defaults apply: layout dw_pos_det and an empty folder name.
    if (const auto* v = rt::message().object<bizcore::HeldSaleView>())
        view = *v;
    // The layout has to be set first: the column positions below are asked from it, and the
    // preview loads its rows into it.
    dw_det->setDataObject(view.previewLayout);
    // A sale grid whose 金额 ends further right (the chain's till, with
    // colour, size and batch before it) widens the preview and the dialog.
    const int amountEnd = dw_det->describe(QStringLiteral("billmoney.x")).toInt()
        + dw_det->describe(QStringLiteral("billmoney.width")).toInt();
    // With 金额 ending at 3200 the surplus is 3200 + 131 - 3060 = 271, and dialog, group and preview
    // all grow by it. Up to an end of 2929 the sizes stay as built.
    if (const int more = amountEnd + kBarRoom - kPreviewWidth; more > 0) {
        resizeUnits(kDialogWidth + more, heightUnits());
        rt::resizeUnits(gb_1, kGroupWidth + more, 200);
        rt::resizeUnits(dw_det, kPreviewWidth + more, kPreviewHeight);
    }
    // Keeps the folder as the store resolves it, so that pathOf() and the listing use the same
    // one.
    is_folder = bizcore::HeldSaleStore(view.folder).folder();
    // The listing follows the opening, as a posted event.
    QTimer::singleShot(0, this, [this] { fu_getfile(); });
}

// The inverse of the shortening in fu_getfile(): "A17" becomes A17.txt in is_folder.
QString w_pos_qd::pathOf(int row) const
{
    return QDir(is_folder).filePath(dw_gd->getItemString(row, QStringLiteral("billno")) + QStringLiteral(".txt"));
}

int w_pos_qd::fu_getfile()
{
    dw_gd->reset();
    for (const QString& path : bizcore::HeldSaleStore(is_folder).list()) {
        const QFileInfo info(path);
        if (!info.isFile() || info.isHidden())
            continue;
        const int r = dw_gd->insertRow(0);
        // Cuts the four characters of ".txt", so "A17.txt" is listed as "A17". QString::chopped()
        // needs a name of at least that length.
        dw_gd->setItem(r, QStringLiteral("billno"), rt::Value(info.fileName().chopped(4)));
    }
    // The order compares billno alone, so the newest sale comes first only as long as the names
    // grow with time.
    dw_gd->setSort(QStringLiteral("billno D"));
    dw_gd->sort();
    if (dw_gd->rowCount() > 0) {
        dw_gd->setRow(1);
        frame::highlightOnly(*dw_gd, 1);
        fu_preview(1);
    }
    // Set for an empty folder too: it tells that the listing has run, not that something was
    // found.
    ib_listed = true;
    return 1;
}

void w_pos_qd::fu_preview(int row)
{
    dw_det->reset();
    const QString path = pathOf(row);
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore::load(path, dw_det->dataStore());
    // A file that cannot be shown is named; it stays where it is.
    if (!r.ok) {
        // Removes whatever the failed load left, so that no partial sale is shown.
        dw_det->reset();
        rt::messageBox(gs_msgtitle, QStringLiteral("挂单文件无法读取：") + r.error, rt::Icon::Exclamation);
    }
}

void w_pos_qd::cb_del_clicked()
{
    const int row = dw_gd->getRow();
    if (row < 1 || row > dw_gd->rowCount())
        return;
    const QString path = pathOf(row);
    // Answer 1 is the first button, Yes; any other answer keeps the file.
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前选中的单据吗？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        != 1)
        return;
    // The file goes before its row, so a failed removal leaves the sale listed. A file that is
    // already gone counts as deleted and only its row is removed.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("挂单文件无法删除：") + path, rt::Icon::Exclamation);
        return;
    }
    dw_gd->deleteRow(row);
    dw_det->reset();
    // The row that moved up is highlighted: after deleting row 3 of 5 it is row 3, after row 5 of
    // 5 it is row 4. The preview stays empty until a row is clicked.
    if (dw_gd->rowCount() > 0)
        frame::highlightOnly(*dw_gd, std::min(row, dw_gd->rowCount()));
}

void w_pos_qd::cb_ok_clicked()
{
    const int row = dw_gd->getRow();
    if (row < 1 || row > dw_gd->rowCount())
        return;
    is_billno = pathOf(row);
    rt::close(this);
}

void w_pos_qd::close()
{
    // All three values follow is_billno: an empty path gives true and an empty list, a chosen one
    // gives false and a list of that single path.
    bizcore::handBack({is_billno.isEmpty(), is_billno, is_billno.isEmpty() ? QStringList{} : QStringList{is_billno}});
}
