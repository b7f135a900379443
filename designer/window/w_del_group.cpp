#include "designer/window/w_del_group.h"

#include "designer/model/document.h"
#include "runtime/app/message.h"

#include <QLabel>

w_del_group::w_del_group()
{
    setTitle(QStringLiteral("删除分组窗"));
    resizeUnits(1600, 800);
    setCentered(true);
    QWidget* c = client();
    st_1 = new QLabel(QStringLiteral("注意：删除分组的同时，也将删除在分组"), c);
    rt::setControlFont(st_1, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(st_1, 20, 16, 1500, 64);
    st_2 = new QLabel(QStringLiteral("座标范围内的其它对象。"), c);
    rt::setControlFont(st_2, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(st_2, 20, 84, 1500, 64);
    dw_1 = new rt::DataWindow(c);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setDataObject(QStringLiteral("d_del_group"));
    rt::setGeometryUnits(dw_1, 20, 160, 1150, 560);
    cb_1 = new rt::CommandButton(QStringLiteral("确定"), c);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    rt::setControlFont(cb_1, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(cb_1, 1220, 180, 320, 100);
    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_2 = new rt::CommandButton(QStringLiteral("取消"), c);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    rt::setControlFont(cb_2, QStringLiteral("宋体"), -9);
    rt::setGeometryUnits(cb_2, 1220, 320, 320, 100);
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
    rt::message().setObject(m_outcome);
}
