#include "pos/service/shop_session.h"

#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QStringList>

rt::DataStore* gds_product = nullptr;
rt::DataStore* gds_userck = nullptr;
rt::DataStore* gds_col_m = nullptr;
rt::DataStore* gds_col_d = nullptr;
QDateTime gdt_today;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

struct Column {
    const char* name;
    const char* type;
};

// A grid of these columns, filled by its statement.
QString layoutText(const QList<Column>& columns)
{
    QStringList cols;
    for (const Column& c : columns)
        cols << QStringLiteral("column=(type=%1 name=%2 dbname=\"%2\")")
                    .arg(QString::fromLatin1(c.type), QString::fromLatin1(c.name));
    return QStringLiteral("release 1;\n"
                          "rizazarori(units=0 processing=1 color=1073741824)\n"
                          "header(height=0 color=\"536870912\")\n"
                          "detail(height=76 color=\"536870912\")\n"
                          "summary(height=0 color=\"536870912\")\n"
                          "footer(height=0 color=\"536870912\")\n"
                          "table(%1)\n")
        .arg(cols.join(QLatin1Char('\n')));
}

rt::DataStore& made(rt::DataStore*& cache)
{
    if (!cache)
        cache = new rt::DataStore;
    return *cache;
}

// Replaces the cache's rows with the statement's; the cache is empty after a failure.
bool fill(rt::DataStore& cache, const QString& sql, const QList<rt::Value>& params, QString* error)
{
    cache.setTransObject(db());
    cache.setSQLSelect(sql, params);
    if (cache.retrieve() >= 0)
        return true;
    cache.reset();
    if (error)
        *error = db().sqlErrText();
    return false;
}

// A cache with its layout; one made here gets the columns given.
rt::DataStore* grid(rt::DataStore*& cache, const QList<Column>& columns, QString* error)
{
    rt::DataStore& ds = made(cache);
    if (!ds.hasLayout() && ds.create(layoutText(columns), error) != 1)
        return nullptr;
    return &ds;
}

// Replaces the cache's rows with an answer's, column by name.
bool copy(rt::DataStore*& cache, const QList<Column>& columns, const Rows& answer, QString* error)
{
    rt::DataStore* made = grid(cache, columns, error);
    if (!made)
        return false;
    rt::DataStore& ds = *made;
    if (!answer.ok) {
        ds.reset();
        if (error)
            *error = answer.error;
        return false;
    }
    copyRows(answer, ds);
    return true;
}

// The amount and price formats: a line column's ShowFormat for positive,
// negative and zero values (zero shows blank); whole numbers without one.
QString showFormat(const QString& f)
{
    return f.isEmpty() ? QStringLiteral("########;-########; ") : f + QStringLiteral(";-") + f + QStringLiteral("; ");
}

} // namespace

namespace {

// The products' cache with its layout; null (and *error) when it has none.
rt::DataStore* productCache(QString* error)
{
    rt::DataStore& ds = made(gds_product);
    if (!ds.hasLayout() && ds.setDataObject(QStringLiteral("dw_product_find")) != 1) {
        if (error)
            *error = QStringLiteral("dw_product_find");
        return nullptr;
    }
    return &ds;
}

// The layout's own statement, held to the shop.
rt::Transaction::Query productsQuery(const rt::DataStore& ds)
{
    static const QString base = ds.getSQLSelect();
    const brix::ShopScope shop = brix::shopScope();
    QString sql = base;
    const qsizetype order = sql.lastIndexOf(QStringLiteral(" ORDER BY "), -1, Qt::CaseInsensitive);
    sql.insert(order < 0 ? sql.size() : order, QStringLiteral(" WHERE ") + shop.cond(QStringLiteral("t_product")));
    return {sql, shop.bound({})};
}

// The column settings' cache of one kind with its layout; null (and
// *error) when it has none.
rt::DataStore* columnCache(rt::DataStore*& cache, QString* error)
{
    rt::DataStore& ds = made(cache);
    if (!ds.hasLayout() && ds.setDataObject(QStringLiteral("dw_col")) != 1) {
        if (error)
            *error = QStringLiteral("dw_col");
        return nullptr;
    }
    return &ds;
}

// Column settings are the chain's, the same for every shop. Its key is the
// empty text, asked for by its length: a bound blank text has the server
// asked for the statement's parameter types first, a round trip of its own.
rt::Transaction::Query columnsQuery(const QString& flag)
{
    const bool chain = brix::shopScope(0).active;
    return {QStringLiteral("SELECT IID, ColName, CnName, ColLen, ColType, Bt, ShowFormat, DictName, "
                           "Attribute, SortID, TableFlag, Exp, ColDefault, EditType FROM T_Bill_Col "
                           "WHERE TableFlag = ?%1 ORDER BY SortID, IID")
                .arg(chain ? QStringLiteral(" AND length(RegID) = 0") : QString()),
            {flag}};
}

// The line kind's Amount and Price formats, from its column settings.
void takeFormats()
{
    auto format = [&](const char* column) {
        const int c = gds_col_d->columnNumber(QStringLiteral("colname"));
        for (int r = 1; r <= gds_col_d->rowCount(); ++r)
            if (gds_col_d->getItemString(r, c).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return showFormat(gds_col_d->getItemString(r, QStringLiteral("showformat")).trimmed());
        return showFormat(QString());
    };
    gs_amountformat = format("Amount");
    gs_priceformat = format("Price");
}

const QList<Column> kUserStores = {{"ck", "char(255)"}};

// The user's stores as granted; none granted is every store ("全部").
// The session read the user's rows and found none: gds_userck holds the
// every-store row in their place.
bool g_noUserRows = false;

void everyStoreWhenNone()
{
    g_noUserRows = gds_userck->rowCount() == 0;
    if (g_noUserRows) {
        gds_userck->setItem(gds_userck->insertRow(0), 1, QStringLiteral("全部"));
        gds_userck->resetUpdate();
    }
}

bool userStoresFrom(const Rows& answer, QString* error)
{
    if (!copy(gds_userck, kUserStores, answer, error))
        return false;
    everyStoreWhenNone();
    return true;
}

const QList<Column> kSalesmen = {{"iid", "long"},      {"ck", "char(255)"},    {"code", "char(255)"},
                                 {"name", "char(50)"}, {"spell", "char(255)"}, {"tel", "char(50)"}};
const QList<Column> kDictionary = {
    {"code", "char(255)"}, {"name", "char(50)"}, {"dicttype", "char(255)"}, {"dictname", "char(255)"}};
const QList<Column> kSizes = {{"productid", "char(50)"}, {"productname", "char(255)"}, {"ys", "char(50)"},
                              {"size", "char(50)"},      {"tm", "char(50)"},           {"sortid", "long"}};

} // namespace

bool ShopSession::refresh(QString* error)
{
    const ShopDataService service;
    const bool ywy = copy(gds_ywy, kSalesmen, service.salesmen(), error);
    const bool dict = copy(gds_dict, kDictionary, service.dictionary(), ywy ? error : nullptr);
    return ywy && dict;
}

void ShopSession::refreshReadsAhead(rt::ReadAhead& ahead)
{
    for (const rt::Transaction::Query& q : {ShopDataService::salesmenQuery(), ShopDataService::dictionaryQuery()})
        ahead.add(q.sql, q.params);
}

bool ShopSession::loadUserStores(QString* error)
{
    return userStoresFrom(ShopDataService().userStores(gs_userid), error);
}

bool ShopSession::loadProducts(QString* error)
{
    rt::DataStore* ds = productCache(error);
    if (!ds)
        return false;
    const rt::Transaction::Query q = productsQuery(*ds);
    if (!fill(*ds, q.sql, q.params, error))
        return false;
    emit ProductCaches::instance().renewed();
    return true;
}

void ShopSession::productReadsAhead(rt::ReadAhead& ahead)
{
    if (rt::DataStore* ds = productCache(nullptr)) {
        const rt::Transaction::Query q = productsQuery(*ds);
        ds->setTransObject(db());
        ds->setSQLSelect(q.sql, q.params);
        ds->readAhead(ahead);
    }
    const rt::Transaction::Query sizes = ShopDataService::productSizesQuery();
    ahead.add(sizes.sql, sizes.params);
}

bool ShopSession::loadSizes(QString* error)
{
    if (!copy(gds_size, kSizes, ShopDataService().productSizes(), error))
        return false;
    emit ProductCaches::instance().renewed();
    return true;
}

ProductCaches& ProductCaches::instance()
{
    static ProductCaches caches;
    return caches;
}

bool ShopSession::loadColumns(const QString& headFlag, const QString& lineFlag, QString* error)
{
    bool ok = true;
    for (auto [cache, flag] : {std::pair{&gds_col_m, headFlag}, std::pair{&gds_col_d, lineFlag}}) {
        rt::DataStore* ds = columnCache(*cache, error);
        if (!ds)
            return false;
        const rt::Transaction::Query q = columnsQuery(flag);
        ok = fill(*ds, q.sql, q.params, ok ? error : nullptr) && ok;
    }
    takeFormats();
    return ok;
}

std::optional<QStringList> ShopSession::userStoreRows()
{
    if (!gds_userck || gds_userck->rowCount() == 0)
        return std::nullopt;
    QStringList rows;
    if (!g_noUserRows)
        for (int r = 1; r <= gds_userck->rowCount(); ++r)
            rows << gds_userck->getItemString(r, 1);
    return rows;
}

QStringList ShopSession::stores()
{
    QStringList stores;
    if (!gds_dict)
        return stores;
    // Every reader of the cache sets its own filter.
    gds_dict->setFilter(QString());
    gds_dict->filter();
    // The user's stores as the session read them; a session whose read of
    // them failed asks the database store by store.
    QStringList granted;
    if (gds_userck)
        for (int r = 1; r <= gds_userck->rowCount(); ++r)
            granted << gds_userck->getItemString(r, 1).trimmed();
    const ShopDataService service;
    QString why;
    bool failed = false;
    auto allowed = [&](const QString& store) {
        return granted.isEmpty() ? service.storeAllowed(store, &why, &failed) : granted.contains(store);
    };
    const bool every = allowed(QStringLiteral("全部"));
    for (int r = 1; r <= gds_dict->rowCount() && !failed; ++r) {
        const QString name = gds_dict->getItemString(r, QStringLiteral("Name")).trimmed();
        if (!name.isEmpty()
            && gds_dict->getItemString(r, QStringLiteral("DictName")).trimmed() == QStringLiteral("仓库")
            && !stores.contains(name) && (every || allowed(name)))
            stores << name;
    }
    if (failed) {
        rt::messageBox(gs_msgtitle, ShopDataService::readFailedText(why), rt::Icon::Exclamation);
        return {};
    }
    return stores;
}

namespace {

// The caches the session fills at login, made where they are not yet; the
// first without its layout says why (an empty list then).
QList<rt::DataStore*> sessionCaches(QString* error)
{
    QString first;
    QString* why = &first;
    auto need = [&](rt::DataStore* ds) {
        if (!ds)
            why = nullptr;
        return ds;
    };
    const QList<rt::DataStore*> caches{need(grid(gds_ywy, kSalesmen, why)),      need(grid(gds_dict, kDictionary, why)),
                                       need(grid(gds_userck, kUserStores, why)), need(productCache(why)),
                                       need(grid(gds_size, kSizes, why)),        need(columnCache(gds_col_m, why)),
                                       need(columnCache(gds_col_d, why))};
    if (caches.contains(nullptr)) {
        if (error)
            *error = first;
        return {};
    }
    return caches;
}

QList<rt::Transaction::Query> sessionQueries(const rt::DataStore& products)
{
    return {ShopDataService::salesmenQuery(),
            ShopDataService::dictionaryQuery(),
            ShopDataService::userStoresQuery(gs_userid),
            productsQuery(products),
            ShopDataService::productSizesQuery(),
            columnsQuery(QStringLiteral("1")),
            columnsQuery(QStringLiteral("2"))};
}

} // namespace

void ShopSession::openReadsAhead(rt::ReadAhead& ahead)
{
    const QList<rt::DataStore*> caches = sessionCaches(nullptr);
    if (caches.isEmpty())
        return;
    for (const rt::Transaction::Query& q : sessionQueries(*caches.at(3)))
        ahead.add(q.sql, q.params);
}

bool ShopSession::open(QString* error)
{
    gdt_today = rt::now();
    QString first;
    const QList<rt::DataStore*> caches = sessionCaches(&first);
    if (caches.isEmpty()) {
        if (error)
            *error = first;
        return false;
    }
    // Every cache's read in one round trip (or read ahead with the
    // sign-in's), each answer read straight into its cache as a retrieve
    // reads.
    QList<rt::Transaction::RowsReader> readers;
    for (rt::DataStore* cache : caches)
        readers << [cache](rt::RowSource& rows) { return cache->retrieveFrom(rows) >= 0; };
    const bool ok = ShopDataService::readTogether(sessionQueries(*caches.at(3)), readers, &first);
    if (!ok)
        for (rt::DataStore* cache : caches)
            cache->reset();
    else
        everyStoreWhenNone();
    takeFormats();
    emit ProductCaches::instance().renewed();
    if (!ok && error)
        *error = first;
    return ok;
}

} // namespace pos

#include "business/documents/document_saved.h"
#include "pos/registration.h"
#include "runtime/app/classregistry.h"

// The client's start-up links below this library: it opens the session by
// this name, after a login and before the main window. The answer is why a
// read failed, "" when every cache was filled.
POS_REGISTER(shopSession)
{
    // Its reads added to the sign-in's trip (the live ReadAhead's).
    r.function(QStringLiteral("f_shop_session_ahead"), [](const QList<rt::Value>&) {
        if (rt::ReadAhead* ahead = rt::ReadAhead::current(rt::sqlca()))
            pos::ShopSession::openReadsAhead(*ahead);
        return rt::Value();
    });
    r.function(QStringLiteral("f_shop_session"), [](const QList<rt::Value>&) {
        QString why;
        if (pos::ShopSession::open(&why))
            return rt::Value(QString());
        return rt::Value(why.isEmpty() ? QStringLiteral("读取失败") : why);
    });
    // The product editor of the first edition's library books a new
    // product's stock in this store, and reads the shop's products again
    // once it saved one, so that the till finds it. The answer: why the
    // read failed, "" when done.
    r.function(QStringLiteral("f_shop_store"),
               [](const QList<rt::Value>&) { return rt::Value(pos::ShopSession::stores().value(0)); });
    // The product editor's save carries that read with its commit.
    QObject::connect(&bizcore::DocumentSaved::instance(), &bizcore::DocumentSaved::aboutToSave,
                     [](QObject* editor, rt::ReadAhead* after) {
                         if (editor && after && editor->inherits("w_product_edit") && rt::sqlca().isChainDatabase())
                             pos::ShopSession::productReadsAhead(*after);
                     });
    r.function(QStringLiteral("f_shop_products"), [](const QList<rt::Value>&) {
        QString why;
        // Its size barcodes too: the till sells it by them at once.
        return rt::Value(pos::ShopSession::loadProducts(&why) && pos::ShopSession::loadSizes(&why) ? QString() : why);
    });
}
