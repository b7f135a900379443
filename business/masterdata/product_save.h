#pragma once

#include "business/documents/document_store.h"
#include "runtime/core/decimal.h"
#include "runtime/core/value.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Saving a product of the product editor: its checks, its variant rows and
// their opening stock, booked in store "产品库" (a chain's shop: its first
// store) as an automatic stocktaking document. Everything of one save runs
// in one unit of work: a refused step leaves the database, the form and the
// picture folder as they were. On a chain's database every check and write
// stays within the session's shop.
namespace rt {
class ReadAhead;
}

namespace bizcore {

// The code proposed for a new product: the numeric maximum of the codes made
// of digits only, plus one, at that code's width and wider when it
// overflows (000123 -> 000124, 999 -> 1000, {A12, 0005} -> 0006,
// {99, 100} -> 101). Without a code of digits: 1 at the width of the largest
// code (A12 -> 001); no code at all: "".
QString proposeProductCode(const QStringList& codes);
// The same over T_Product; "" when the table holds no code or cannot be read.
QString proposeProductCode();
// Its read sent ahead with others.
void proposeProductCodeAhead(rt::ReadAhead& ahead);

// The code after a code of digits, at its width, wider on overflow.
QString nextProductCode(const QString& code);
// Whether a code is one the editor accepts: digits only, at least one.
bool isProductCodeNumber(const QString& code);

// A generated barcode: the article number, then the colour and the size
// numbers with at least two digits each (A1207, 4, 0 -> A12070400).
QString lineBarcode(const QString& articleNumber, int colourNo, int sizeNo);
// The number of an entry text in a list that starts with its blank entry
// (position from 1, the last equal entry wins); 0 for "" or an unknown text.
int entryNumber(const QStringList& entries, const QString& text);

// The article number generated at a moment: day of month and hhmmss, moved
// on second by second while a product holds it. "" when the count failed.
QString articleCandidate(const QDateTime& at);
QString nextArticleNumber(const QDateTime& at);

struct ProductLine {
    QString productId;
    QString ys;
    QString size;
    QString tm;
    rt::Decimal amount;
};

struct ProductDraft {
    qint64 iid = 0;                // the edited product; 0 for a new one
    QHash<QString, rt::Value> row; // form row 1 with the attributes merged, by lower-case column
    QList<ProductLine> lines;      // the stock lines
    QString ys, size, tm;          // the entry controls, used when there is no line
    QString picture;               // a newly chosen picture file; "" for none
};

struct SaveOutcome {
    bool saved = false;
    QString message;     // what the user is told; "" on success
    QString focusColumn; // the form column to make current, "" to leave it
    QList<qint64> keys;  // T_Product keys written, row by row
    QStringList codes;   // their codes
    QString billNo;      // the stocktaking number written, "" for none
    QString imageFile;   // the picture name stored
};

class ProductSave {
public:
    static constexpr const char* kStore = "产品库";
    // The store the editor books stock in: kStore, or on a chain's database
    // the shop's first store, where its till and intake start.
    static QString stockStore();

    // The columns of T_Product the editor writes, in the form's order.
    static const QStringList& columns();

    // The stocktaking number of a date: yyyyMM + at least four digits.
    static QString stocktakingNumber(const QDate& date);

    // The whole save on sqlca. `now` stamps the stocktaking document and
    // numbers it; programFolder holds "ProductImg".
    static SaveOutcome save(const ProductDraft& draft, const QDateTime& now, const QString& programFolder);

    // The stock rows and stocktaking document of the saved rows (row n with
    // line n). 1 when done, 0 after a failure, whose text (the numbered
    // message and the database's words) goes to error. Joins the caller's
    // unit of work.
    static int fu_store(qint64 iid, const QList<QHash<QString, rt::Value>>& rows, const QList<ProductLine>& lines,
                        const QDateTime& now, QString* error, QString* billNo = nullptr);
};

// The document store's kind of the stocktaking the product editor files,
// before the product save's own steps are added.
DocumentStoreSpec countedStockSpec();

} // namespace bizcore
