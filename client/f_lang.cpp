#include "client/f_lang.h"

#include "client/globals.h"
#include "runtime/core/builtins.h"
#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"

QString f_lang(const QString& ls_cn)
{
    if (gv_lang == QLatin1String("1"))
        return ls_cn;
    if (!gds_lang)
        throw rt::RuntimeError(QStringLiteral("gds_lang 对象不存在"), rt::RuntimeError::NullObject);
    // A plain comparison, not a find expression: the caption may hold quotes.
    const int rows = gds_lang->rowCount();
    for (int row = 1; row <= rows; ++row) {
        const rt::Value cn = gds_lang->getItem(row, QStringLiteral("cn"));
        if (cn.isNull() || cn.toString() != ls_cn)
            continue;
        const rt::Value word =
            gds_lang->getItem(row, gv_lang == QLatin1String("2") ? QStringLiteral("ft") : QStringLiteral("en"));
        return word.isNull() ? QString() : rt::trim(word).toString();
    }
    return ls_cn;
}
