#include "business/stock/stock.h"
#include "business/stock/writer_p.h"
#include "runtime/app/sourceanchor.h"

#include "runtime/core/builtins.h"
#include "runtime/dw/datastore.h"

using rt::Decimal;
using rt::Value;
using namespace bizcore::detail;

namespace {

const QString kUnpaid = QStringLiteral("未收款");

// A moment as the database stores it; what is no moment matches nothing.
Value moment(const Value& v) { return v.isNull() ? Value() : Value(v.toDateTime()); }

// Arrears of unpaid notes that are not cancelled.
Decimal arrears(const QString& condition, QList<Value> params, const Value& ls_cust, bool emptyMeansAll)
{
    QString sql = QStringLiteral("SELECT SUM(QkMoney) FROM T_Bill WHERE ") + condition
        + QStringLiteral(" AND IsSk = ? AND COALESCE(IsCancel, 0) = 0");
    params.append(kUnpaid);
    if (!(emptyMeansAll && ls_cust.isString() && ls_cust.toString().isEmpty())) {
        sql += QStringLiteral(" AND CustID = ?");
        params.append(ls_cust);
    }
    return exactSum(selectValue(rt::sqlca(), sql, params), 2);
}

} // namespace

TARVO_DEFINES(f_qqqk);
Decimal f_qqqk(const Value& ls_cust, const Value& ldt_start)
{
    return arrears(QStringLiteral("SendDate < ?"), {moment(ldt_start)}, ls_cust, true);
}

TARVO_DEFINES(f_bqqk);
Decimal f_bqqk(const Value& ls_cust, const Value& ldt_start)
{
    return arrears(QStringLiteral("SendDate < ?"), {moment(ldt_start)}, ls_cust, false);
}

Decimal f_bqqk(const Value& ls_cust, const Value& ldt_start, const Value& ldt_end)
{
    return arrears(QStringLiteral("SendDate >= ? AND SendDate < ?"), {moment(ldt_start), moment(ldt_end)}, ls_cust,
                   true);
}

TARVO_DEFINES(f_getcust);
Value f_getcust(const Value& ls_custid, const Value& ls_flag)
{
    rt::DataStore ds;
    ds.setDataObject(QStringLiteral("dw_getcustinfo"));
    ds.setTransObject(rt::sqlca());
    if (ds.retrieve({ls_custid}) < 1)
        return Value(QString());
    // The flag names a column of the view, whose value comes back as text
    // (numbers as string() writes them). The delivery-note layout passes "1"
    // beside "客户名称：" and means the name; a flag that names no column
    // gives "".
    const QString flag = ls_flag.isNull() ? QString() : ls_flag.toString();
    const int column = ds.columnNumber(flag == u"1" ? QStringLiteral("custname") : flag);
    if (column == 0)
        return Value(QString());
    const Value v = ds.getItem(1, column);
    return v.isNull() ? Value() : rt::string(v);
}

TARVO_DEFINES(f_product);
QString f_product(const Value& ls_pid, const Value& ls_flag)
{
    if (ls_flag.isNull() || ls_flag.toString() != u"1")
        return QString();
    const Value file =
        selectValue(rt::sqlca(), QStringLiteral("SELECT ImageFile FROM T_Product WHERE ProductID = ?"), {ls_pid});
    return file.isNull() ? QString() : file.toString();
}
