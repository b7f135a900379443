#include "business/stock/recalcset.h"
#include "business/stock/stock.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The recalculation and lookups by name, for the scripts of every library
// and for layout expressions. A missing argument is null.
void registerStock(rt::Registrar& r)
{
    r.function(QStringLiteral("f_store"), f_store);
    r.function(QStringLiteral("f_custacc"), f_custacc);
    r.function(QStringLiteral("f_suppacc"), f_suppacc);
    r.function(QStringLiteral("f_upload"), f_upload);
    r.function(QStringLiteral("f_qqqk"), f_qqqk);
    using Bqqk2 = rt::Decimal (*)(const rt::Value&, const rt::Value&);
    using Bqqk3 = rt::Decimal (*)(const rt::Value&, const rt::Value&, const rt::Value&);
    r.overload(QStringLiteral("f_bqqk"), Bqqk2(f_bqqk));
    r.overload(QStringLiteral("f_bqqk"), Bqqk3(f_bqqk));
    r.function(QStringLiteral("f_getcust"), f_getcust);
    r.function(QStringLiteral("f_product"), f_product);

    // Every stored document rebuilt at once: how a new database's demo firm
    // gets its stock and totals. True when all of it was written.
    r.function(QStringLiteral("f_recalc_all"), [] {
        RecalcSet set;
        for (DocKind k : {DocKind::Purchase, DocKind::Delivery, DocKind::Transfer, DocKind::Loss, DocKind::Stocktaking,
                          DocKind::Receipt, DocKind::Invoice, DocKind::SupplierPayment})
            set.addEveryStored(k);
        return set.run();
    });
}

} // namespace bizcore
