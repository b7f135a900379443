#include "business/masterdata/w_prodtype_select.h"

#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/treeview.h"

w_prodtype_select::w_prodtype_select()
{
    setTitle(QStringLiteral("商品类别"));
    resizeUnits(1801, 1880);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(166, 202, 240));
    QWidget* c = client();

    cb_ok = new rt::CommandButton(QStringLiteral("确定"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(cb_ok, 663, 1664, 443, 116);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };

    for (auto [dw, name] : {std::pair{&dw_type2, "dw_type2"}, std::pair{&dw_type, "dw_type"}}) {
        *dw = new rt::DataWindow(c);
        (*dw)->setObjectName(QString::fromLatin1(name));
        (*dw)->setDataObject(QStringLiteral("bizcore::dw_dict"));
        (*dw)->setFocusPolicy(Qt::NoFocus);
        (*dw)->hide();
    }

    tv_1 = new rt::TreeView(c);
    tv_1->setObjectName(QStringLiteral("tv_1"));
    rt::setControlFont(tv_1, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(tv_1, 32, 32, 1714, 1608);
    setTabOrder(tv_1, cb_ok);

    tree = std::make_unique<bizcore::CategoryTree>(*tv_1, dw_type->dataStore(), dw_type2->dataStore());
}

void w_prodtype_select::open()
{
    is_value.clear();
    m_result = brix::PickerResult();
    tree->build();
    tv_1->setFocus();
}

void w_prodtype_select::cb_ok_clicked()
{
    const long h = tv_1->findItem(rt::TreeNavigation::CurrentTreeItem, 0);
    rt::TreeViewItem item;
    if (h <= 0 || tv_1->getItem(h, item) != 1) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择分类后再修改！"), rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    const QString code = item.data.toString();
    is_value = code.isEmpty() ? QString() : code + u',' + item.label;
    // OK on the top item is a choice too: the caller clears the category.
    m_result.cancelled = false;
    m_result.fields.insert(QStringLiteral("code"), rt::Value(code));
    m_result.fields.insert(QStringLiteral("name"), rt::Value(code.isEmpty() ? QString() : item.label));
    rt::close(this);
}

void w_prodtype_select::close()
{
    m_result.value = is_value;
    rt::message().clear();
    rt::message().setParm(rt::Value(is_value));
    rt::message().setObject(m_result);
}
