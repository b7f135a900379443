#include "frame/w_option.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "frame/list_nav.h"
#include "frame/office_kept.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/buffers.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QLabel>

namespace {

const QString kKeyData = QStringLiteral("keydata");

} // namespace

bool w_option::isSecret(const QString& iid) { return iid == QLatin1String("11") || iid == QLatin1String("45"); }

w_option::w_option()
{
    setTitle(QStringLiteral("参数管理"));
    setFixedSizeUnits(2953, 1552);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Text, "st_rem", "", 41, 1288, 1815, 152, 0, WordWrap, 12, "宋体"},
        {Button, "cb_cancel", "取消(&C)", 2446, 1312, 457, 128, 30},
        {Button, "cb_ok", "确定(&O)", 1952, 1312, 457, 128, 20},
        {Grid, "dw_cs", "dw_sys_option", 32, 28, 2871, 1232, 10},
    };
    rt::ControlSet(this, client(), controls, {"Arial", 12})
        .bind("st_rem", st_rem)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok)
        .bind("dw_cs", dw_cs);
    dw_cs->on(QStringLiteral("dberror"), [](int, const QString&) { return 1; });
    dw_cs->on(QStringLiteral("rowfocuschanged"), [this](int row) { dw_cs_rowfocuschanged(row); });
    // A secret typed is kept aside; the cell stays empty on screen.
    dw_cs->on(QStringLiteral("itemchanged"), [this](int row, const QString& dwo, const QString& data) {
        const QString iid = dw_cs->getItemString(row, QStringLiteral("iid"));
        if (dwo.compare(kKeyData, Qt::CaseInsensitive) != 0 || !isSecret(iid))
            return 0;
        m_secrets.insert(iid, data);
        return 2;
    });
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_option::openingReads(rt::ReadAhead& ahead)
{
    dw_cs->setTransObject(rt::sqlca());
    dw_cs->dataStore().readAhead(ahead);
}

void w_option::open()
{
    setTitle(f_lang(title()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    dw_cs->setTransObject(rt::sqlca());
    dw_cs->retrieve();
    for (int r = 1; r <= dw_cs->rowCount(); ++r) {
        dw_cs->setItem(r, QStringLiteral("keyname"), rt::Value(f_lang(dw_cs->getItemString(r, "keyname").trimmed())));
        dw_cs->setItem(r, QStringLiteral("rem"), rt::Value(f_lang(dw_cs->getItemString(r, "rem").trimmed())));
        // A stored secret is never loaded into the grid.
        if (isSecret(dw_cs->getItemString(r, QStringLiteral("iid"))))
            dw_cs->setItem(r, kKeyData, rt::Value(QString()));
    }
    // What is shown so far is no change.
    dw_cs->resetUpdate();
    dw_cs_rowfocuschanged(dw_cs->getRow());
    dw_cs->setFocus(Qt::OtherFocusReason);
    frame::keepForOffice(*this, {.grids = {dw_cs}, .commands = {cb_ok}});
}

void w_option::dw_cs_rowfocuschanged(int row)
{
    if (row < 1 || row > dw_cs->rowCount())
        return;
    frame::highlightOnly(*dw_cs, row);
    const bool secret = isSecret(dw_cs->getItemString(row, QStringLiteral("iid")));
    dw_cs->modify(
        QStringLiteral("keydata.edit.password='%1'").arg(secret ? QStringLiteral("yes") : QStringLiteral("no")));
    st_rem->setText(f_lang(dw_cs->getItemString(row, QStringLiteral("rem"))));
}

void w_option::cb_ok_clicked()
{
    if (frame::officeKeeps() || dw_cs->acceptText() < 0)
        return;
    rt::Transaction& t = rt::sqlca();
    QString error;
    bool saved = false;
    QString company;
    {
        rt::UnitOfWork unit(t);
        bool ok = !unit.failed();
        for (int r = 1; ok && r <= dw_cs->rowCount(); ++r) {
            const QString iid = dw_cs->getItemString(r, QStringLiteral("iid"));
            if (iid == QLatin1String("11"))
                continue; // not a table value: stored after the commit
            if (isSecret(iid)) {
                if (m_secrets.contains(iid))
                    ok = f_setoption(rt::Value(iid), m_secrets.value(iid));
            } else if (dw_cs->dataStore().getItemStatus(r, kKeyData) == rt::RowStatus::DataModified) {
                ok = f_setoption(rt::Value(iid), dw_cs->getItemString(r, kKeyData));
            }
        }
        // The first option is the company name, stored with the options.
        if (ok && dw_cs->rowCount() > 0) {
            company = dw_cs->getItemString(1, kKeyData);
            ok = f_setkey(rt::Value(QStringLiteral("公司名称")), company);
        }
        saved = ok && unit.commit();
        if (!saved)
            error = t.sqlErrText();
    }
    if (!saved) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存失败！") + error, rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    if (m_secrets.contains(QStringLiteral("11"))
        && !f_setoption(rt::Value(QStringLiteral("11")), m_secrets.value("11"))) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据保存失败！短信平台密码无法加密保存"), rt::Icon::Information,
                       rt::Buttons::Ok);
        return;
    }
    if (dw_cs->rowCount() > 0)
        gs_msgtitle = company;
    dw_cs->resetUpdate();
    rt::close(this);
}
