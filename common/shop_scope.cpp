#include "common/shop_scope.h"

#include "client/globals.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/insert_values.h"
#include "runtime/sql/chain_server.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

namespace brix {

namespace {

const QString regIdColumn = QStringLiteral("RegID");

// The words of a SELECT outside literals and brackets, with where each starts.
struct Word {
    QString text; // small letters
    qsizetype at;
};

QList<Word> topLevelWords(const QString& sql)
{
    QList<Word> words;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && !(sql.at(j) == c && !(j + 1 < n && sql.at(j + 1) == c)))
                j += sql.at(j) == c ? 2 : 1;
            i = j;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if ((c.isLetterOrNumber() || c == u'_')
                   && (i == 0
                       || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == u'_' || sql.at(i - 1) == u'.'))) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'.'))
                ++j;
            if (depth == 0)
                words.append({sql.mid(i, j - i).toLower(), i});
            i = j - 1;
        }
    }
    return words;
}

} // namespace

qint32 shopKey() { return gv_regid; }

QString regIdText(qint32 key) { return key == 0 ? QString() : QString::number(key); }

bool serverDatabase(rt::Transaction& t) { return t.isConnected() && t.databasePath().isEmpty(); }

bool chainDatabase(rt::Transaction& t) { return t.isChainDatabase(); }

QString ShopScope::cond(const QString& alias) const
{
    if (!active)
        return QStringLiteral("1 = 1");
    return (alias.isEmpty() ? QString() : alias + u'.') + regIdColumn + QStringLiteral(" = ?");
}

QString ShopScope::andCond(const QString& alias) const
{
    return active ? QStringLiteral(" AND ") + cond(alias) : QString();
}

QString ShopScope::insertColumn() const { return active ? QStringLiteral(", ") + regIdColumn : QString(); }

QString ShopScope::insertMark() const { return active ? QStringLiteral(", ?") : QString(); }

void ShopScope::bind(QList<rt::Value>& params) const
{
    if (active)
        params << rt::Value(regId);
}

void ShopScope::write(rt::RowWriter& row) const
{
    if (active)
        row.set(regIdColumn, regId);
}

void ShopScope::write(rt::DataStore& ds) const
{
    if (active)
        rt::setInsertValue(ds, regIdColumn, rt::Value(regId));
}

void ShopScope::where(rt::RowWriter& row) const
{
    if (active)
        row.where(regIdColumn, regId);
}

bool ShopScope::confine(rt::DataStore& ds) const
{
    if (!active)
        return true;
    const QString sql = ds.getSQLSelect();
    const QList<Word> words = topLevelWords(sql);
    static const QStringList ends{QStringLiteral("group"), QStringLiteral("order"), QStringLiteral("having"),
                                  QStringLiteral("limit")};
    qsizetype from = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i].text == u"union" || words[i].text == u"intersect" || words[i].text == u"except")
            return false;
        if (from < 0 && words[i].text == u"from")
            from = i;
    }
    if (from < 0 || from + 1 >= words.size())
        return false;
    // The first table, by its alias when it has one.
    QString table = words[from + 1].text;
    if (from + 2 < words.size()) {
        const QString next = words[from + 2].text;
        static const QStringList notAlias{QStringLiteral("where"), QStringLiteral("join"),    QStringLiteral("left"),
                                          QStringLiteral("inner"), QStringLiteral("cross"),   QStringLiteral("group"),
                                          QStringLiteral("order"), QStringLiteral("limit"),   QStringLiteral("having"),
                                          QStringLiteral("on"),    QStringLiteral("natural"), QStringLiteral("right"),
                                          QStringLiteral("full")};
        if (next == u"as" && from + 3 < words.size())
            table = words[from + 3].text;
        else if (!notAlias.contains(next))
            table = next;
    }
    const QString condition = table + u'.' + regIdColumn + QStringLiteral(" = ?");
    // The condition goes before what follows the WHERE clause, the clause
    // itself bracketed: an OR in it must not reach past the shop.
    qsizetype where = -1, end = sql.size();
    for (qsizetype i = from + 1; i < words.size(); ++i) {
        if (where < 0 && words[i].text == u"where") {
            where = i;
        } else if (ends.contains(words[i].text)) {
            end = words[i].at;
            break;
        }
    }
    QString scoped;
    if (where >= 0) {
        const qsizetype at = words[where].at + 5;
        scoped = sql.left(at) + u' ' + condition + QStringLiteral(" AND (") + sql.mid(at, end - at).trimmed()
            + QStringLiteral(") ") + sql.mid(end);
    } else {
        scoped = sql.left(end).trimmed() + QStringLiteral(" WHERE ") + condition + u' ' + sql.mid(end);
    }
    return ds.setSQLSelect(scoped, {rt::Value(regId)}) == 1;
}

ShopScope shopScope(rt::Transaction& t) { return shopScope(shopKey(), t); }

ShopScope shopScope(qint32 key, rt::Transaction& t)
{
    ShopScope s;
    s.active = chainDatabase(t);
    s.regId = regIdText(key);
    return s;
}

ReportRead::ReportRead(qint32 shop, rt::Transaction& t) : m_t(t)
{
    if (shop == 0 || !serverDatabase(t) || !t.isChainDatabase() || t.loginShop() != QString() || t.transactionOpen())
        return;
    if (t.executeScript(QStringLiteral("BEGIN READ ONLY")) != 0)
        return;
    // Bound, and local to this transaction: it ends with the read.
    QList<rt::Value> row;
    if (t.selectInto(QStringLiteral("SELECT set_config(?, ?, true)"),
                     {rt::Value(QString::fromLatin1(rt::kChainReportShopSetting)),
                      rt::Value(shop == kEveryShop ? QStringLiteral("*") : regIdText(shop))},
                     row)
        != 0) {
        t.rollback();
        return;
    }
    m_active = true;
}

ReportRead::~ReportRead()
{
    if (m_active && m_t.transactionOpen())
        m_t.rollback();
}

} // namespace brix
