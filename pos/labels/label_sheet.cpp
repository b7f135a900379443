#include "pos/labels/label_sheet.h"

#include "business/devices/label_run.h"
#include "runtime/dw/datastore.h"

#include <QRegularExpression>

namespace pos {

namespace {

// A label field's name on one side of a two-label row: the spare fields
// put the side before their number.
QString sided(const QString& field, int side)
{
    static const QRegularExpression spare(QStringLiteral("^rem(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = spare.match(field);
    return m.hasMatch() ? QStringLiteral("rem%1%2").arg(side).arg(m.captured(1)) : field + QString::number(side);
}

} // namespace

int labelsPerRow(const rt::DataStore& sheet) { return sheet.columnCount() < 25 ? 1 : 2; }

int fillLabelSheet(const bizcore::LabelRun& run, rt::DataStore& sheet)
{
    if (labelsPerRow(sheet) == 1)
        return run.fill(sheet);
    rt::DataStore list;
    list.setDataObject(QStringLiteral("bizcore::dw_pos_lable"));
    const int labels = run.fill(list);
    QList<int> left, right; // sheet column of each list column, per side
    for (int c = 1; c <= list.columnCount(); ++c) {
        left << sheet.columnNumber(sided(list.columnName(c), 1));
        right << sheet.columnNumber(sided(list.columnName(c), 2));
    }
    int row = 0;
    for (int k = 1; k <= labels; ++k) {
        const bool isLeft = k % 2 == 1;
        if (isLeft)
            row = sheet.insertRow(0);
        const QList<int>& to = isLeft ? left : right;
        for (int c = 1; c <= list.columnCount(); ++c)
            if (to.at(c - 1) > 0)
                sheet.setItem(row, to.at(c - 1), list.getItem(k, c));
    }
    return labels;
}

} // namespace pos
