#include "business/stock/recalcset.h"
#include "business/stock/stock.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

namespace {

rt::Value arg(const QList<rt::Value>& args, int i) { return i < args.size() ? args[i] : rt::Value(); }

} // namespace

// The recalculation and lookups by name, for the scripts of every library
// and for layout expressions. A missing argument is null.
void registerStock(rt::Registrar& r)
{
    using Args = const QList<rt::Value>&;
    r.function(QStringLiteral("f_store"), [](Args a) { return rt::Value(f_store(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.function(QStringLiteral("f_custacc"), [](Args a) { return rt::Value(f_custacc(arg(a, 0))); });
    r.function(QStringLiteral("f_suppacc"), [](Args a) { return rt::Value(f_suppacc(arg(a, 0))); });
    r.function(QStringLiteral("f_upload"), [](Args a) { return rt::Value(f_upload(arg(a, 0), arg(a, 1), arg(a, 2))); });
    r.function(QStringLiteral("f_qqqk"), [](Args a) { return rt::Value(f_qqqk(arg(a, 0), arg(a, 1))); });
    r.function(QStringLiteral("f_bqqk"), 2, [](Args a) { return rt::Value(f_bqqk(a[0], a[1])); });
    r.function(QStringLiteral("f_bqqk"), 3, [](Args a) { return rt::Value(f_bqqk(a[0], a[1], a[2])); });
    r.function(QStringLiteral("f_getcust"), [](Args a) { return f_getcust(arg(a, 0), arg(a, 1)); });
    r.function(QStringLiteral("f_product"), [](Args a) { return rt::Value(f_product(arg(a, 0), arg(a, 1))); });

    // Every stored document rebuilt at once: how a new database's demo firm
    // gets its stock and totals. True when all of it was written.
    r.function(QStringLiteral("f_recalc_all"), [](Args) {
        RecalcSet set;
        for (DocKind k : {DocKind::Purchase, DocKind::Delivery, DocKind::Transfer, DocKind::Loss, DocKind::Stocktaking,
                          DocKind::Receipt, DocKind::Invoice, DocKind::SupplierPayment})
            set.addEveryStored(k);
        return rt::Value(set.run());
    });
}

} // namespace bizcore
