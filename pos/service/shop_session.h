#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace rt {
class DataStore;
class ReadAhead;
} // namespace rt

// Caches of the networked windows that the client does not declare: the
// shop's products (layout dw_product_find), the stores the user may use
// (column CK, "全部" for every store), and the column settings of one head
// and one line kind (layout dw_col).
extern rt::DataStore* gds_product;
extern rt::DataStore* gds_userck;
extern rt::DataStore* gds_col_m;
extern rt::DataStore* gds_col_d;
// The day the session started.
extern QDateTime gdt_today;

namespace pos {

// The session of a shop's networked windows: its caches made and filled
// from the shop's rows (gds_dict, gds_ywy, gds_userck, gds_product,
// gds_size, gds_col_m, gds_col_d, gdt_today, the price and amount formats).
// The caches hold every row of the shop; each reader sets its own filter.
// A failed read leaves that cache empty and says why.
class ShopSession {
public:
    // At login: every cache.
    static bool open(QString* error = nullptr);
    // The reads open makes, added to ahead (with the sign-in's own).
    static void openReadsAhead(rt::ReadAhead& ahead);
    // The till's refresh: salesmen and dictionary again.
    static bool refresh(QString* error = nullptr);
    // The reads refresh makes, added to ahead.
    static void refreshReadsAhead(rt::ReadAhead& ahead);
    // The column settings of a head and a line kind ("1" and "2" for the
    // till, "13" and "14" for the repair desk), and the formats of the line
    // kind's Amount and Price.
    static bool loadColumns(const QString& headFlag, const QString& lineFlag, QString* error = nullptr);
    // The products and their size barcodes read anew; a read that fails
    // leaves that cache empty and is not a renewal.
    static bool loadProducts(QString* error = nullptr);
    static bool loadSizes(QString* error = nullptr);
    // The reads loadProducts and loadSizes make, added to ahead.
    static void productReadsAhead(rt::ReadAhead& ahead);
    static bool loadUserStores(QString* error = nullptr);

    // The shop's stores the user may work in, trimmed, in the order of the
    // session's dictionary (gds_dict, "仓库"); none without a session. The
    // shop's windows offer them in this order and start on the first. The
    // user's rights unread are none, and the user is told.
    static QStringList stores();
    // The user's store rows as the session read them (T_UserStore's Ck, in
    // their order; none for a user without rows); nullopt when it holds no
    // read of them.
    static std::optional<QStringList> userStoreRows();
};

// Tells the windows that keep copies of the product caches (the till's
// product list and its index) that gds_product or gds_size was read anew,
// whoever read it: the product editor's save, a refresh, a lookup.
class ProductCaches : public QObject {
    Q_OBJECT
public:
    static ProductCaches& instance();
signals:
    void renewed();
};

} // namespace pos
