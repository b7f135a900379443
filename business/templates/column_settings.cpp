#include "business/templates/column_settings.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"

#include <QRegularExpression>

namespace bizcore {

namespace {

QString blanksTrimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

// A name that can stand in a modify command and names a column of the grid.
bool isColumn(const rt::DataStore& grid, const QString& name)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(name).hasMatch() && grid.columnNumber(name) > 0;
}

} // namespace

ColumnSettings::ColumnSettings(const QString& tableFlag)
    : ColumnSettings(tableFlag, tableFlag == QStringLiteral("9") ? 10 : 1)
{
}

ColumnSettings::ColumnSettings(const QString& tableFlag, int widthFactor) : m_flag(tableFlag), m_factor(widthFactor) {}

int ColumnSettings::load()
{
    m_rows.clear();
    rt::RowSet rs;
    rt::Transaction& t = rt::sqlca();
    if (t.select(QStringLiteral("SELECT ColName, CnName, ColLen, EditType, DictName, ColDefault, ShowFormat "
                                "FROM T_Bill_Col WHERE TableFlag = ? ORDER BY SortID, IID"),
                 {rt::Value(m_flag)}, rs)
        != 0)
        return -1;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        ColumnSetting s;
        s.colName = rs.value(r, 1).toString();
        s.cnName = rs.value(r, 2).toString();
        s.colLen = rs.value(r, 3);
        s.editType = rs.value(r, 4).toString();
        s.dictName = rs.value(r, 5).toString();
        s.colDefault = rs.value(r, 6).isNull() ? QString() : rs.value(r, 6).toString();
        s.showFormat = rs.value(r, 7).toString();
        m_rows << s;
    }
    return int(m_rows.size());
}

int ColumnSettings::widthOf(const ColumnSetting& row) const
{
    if (row.colLen.isNull())
        return -1;
    const double w = row.colLen.toDouble() * m_factor;
    return w > 0 ? int(w) : -1;
}

QStringList ColumnSettings::apply(rt::DataStore& grid) const
{
    QStringList sent;
    auto send = [&](const QString& command) {
        sent << command;
        grid.modify(command);
    };
    for (const ColumnSetting& row : m_rows) {
        if (isColumn(grid, row.colName))
            send(row.colName + QStringLiteral(".Visible = 0"));
    }
    for (const ColumnSetting& row : m_rows) {
        const QString name = blanksTrimmed(row.colName);
        if (!isColumn(grid, name))
            continue;
        const int width = widthOf(row);
        if (width > 0) {
            send(name + QStringLiteral("_t.Text = ") + rt::quoteLiteral(row.cnName));
            send(name + QStringLiteral(".Width = ") + QString::number(width));
            send(name + QStringLiteral(".Visible = 1"));
            if (row.editType == QStringLiteral("选择")) {
                rt::DataStore dict;
                dict.setDataObject(QStringLiteral("bizcore::dw_dict"));
                dict.setTransObject(rt::sqlca());
                dict.retrieve(rt::Value(blanksTrimmed(row.dictName)));
                QStringList entries;
                for (int r = 1; r <= dict.rowCount(); ++r) {
                    const QString n = dict.getItemString(r, QStringLiteral("name"));
                    entries << n + u'\t' + n;
                }
                if (!entries.isEmpty()) {
                    send(name + QStringLiteral(".ddlb.case='any'"));
                    send(name + QStringLiteral(".values=") + rt::quoteLiteral(entries.join(u'/')));
                }
            }
            if (!row.colDefault.isEmpty())
                send(name + QStringLiteral(".Initial = ") + rt::quoteLiteral(row.colDefault));
        }
        const QString mask = blanksTrimmed(row.showFormat);
        if (!mask.isEmpty())
            send(name + QStringLiteral(".EditMask.Mask=") + rt::quoteLiteral(mask));
    }
    return sent;
}

QString colFormat(const QString& tableFlag, const QString& colName, const QString& fallback)
{
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT ShowFormat FROM T_Bill_Col WHERE TableFlag = ? AND ColName = ? "
                                              "ORDER BY SortID, IID LIMIT 1"),
                               {rt::Value(tableFlag), rt::Value(colName)}, row)
            == 0
        && !row.isEmpty()) {
        const QString f = blanksTrimmed(row.first().toString());
        if (!f.isEmpty())
            return f;
    }
    return fallback;
}

} // namespace bizcore
