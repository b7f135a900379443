#pragma once

// The defaults of a document line from the line column settings: once a
// product is in a line, each line column whose ColDefault is set takes its
// value from the first purchase line of the product and batch
// ("f_getin(column)"), the product ("f_getcp(column)"), the document's
// customer ("[column]" read as text, "<column>" as a number) or the text
// itself, converted by the column's ColType ("数字" number, "日期" date and
// time, else text). A source without a row, and a text that is no number or
// date where the column wants one, leave the column as it was.

#include "business/documents/head_layout.h"
#include "business/templates/column_settings.h"

#include <QList>
#include <QString>

namespace rt {
class DataStore;
}

namespace bizcore {

struct LineDefault {
    enum class Form { None, Purchase, Product, CustomerText, CustomerNumber, Literal };
    Form form = Form::None;
    QString column; // the source column of a reference (untrimmed)
    QString text;   // the trimmed default
};

// The form of a (trimmed) default, tested in the order above.
LineDefault parseLineDefault(const QString& colDefault);

struct LineDefaultSources {
    RecordReader purchase; // the first purchase line of the product and batch
    RecordReader product;
    RecordReader customer;
    // The forms an editor reads besides the product and the text itself:
    // without withPurchase a purchase reference is skipped, without
    // withPartner "[…]" and "<…>" are texts like any other.
    bool withPurchase = true;
    bool withPartner = true;
};

// Writes the defaults into row of lines. 0 without such a row, else 1.
int applyLineDefaults(rt::DataStore& lines, int row, const QList<ColumnSetting>& lineRows,
                      const LineDefaultSources& sources);

} // namespace bizcore
