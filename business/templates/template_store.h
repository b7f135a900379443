#pragma once

// The print-template store: every reader and writer of T_Bill_Style goes
// through this class (template list, picker, name dialog, layout import,
// cheque window, and the document printing and designer that come later).
//
// A template is one row: a unique name (ReportDw), a style name shared by
// copies (StyleName), its kind (BillType, compared as text: "1" is not "10"),
// the default mark of its kind (IsDefault = "1", at most one per kind), page
// geometry in centimetres and the complete layout text (DwSyntax).
//
// Layout texts travel through one codec: stored as UTF-8 text, read back as
// the stored bytes and decoded by the runtime's one blob conversion, so a
// text reads back unchanged through every reader whatever storage class a
// row holds. A layout is parsed before anything is built from it; a text
// that does not parse is reported as Broken, never handed to a view.
//
// Writers each run in one unit of work (joining one the caller opened):
// either the whole change is stored or nothing is. Every statement's status
// is tested; a failure leaves the database as it was and the transaction's
// error text says why.

#include "common/shop_scope.h"
#include "runtime/core/value.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace rt {
class Layout;
class RowWriter;
class DataStore;
class Transaction;
} // namespace rt

namespace bizcore {

// Kind codes of T_Bill_Style.BillType.
namespace kinds {
inline const QString Delivery = QStringLiteral("1");
inline const QString Waybill = QStringLiteral("2");
inline const QString Cheque = QStringLiteral("3");
inline const QString Purchase = QStringLiteral("4");
inline const QString Statement = QStringLiteral("5");
inline const QString Order = QStringLiteral("6");
inline const QString Quotation = QStringLiteral("7");
inline const QString SupplierStatement = QStringLiteral("8");
inline const QString Receipt = QStringLiteral("10");
inline const QString Label = QStringLiteral("11");
} // namespace kinds

// The page geometry columns as stored (texts, centimetres; Row a whole number).
struct TemplateGeometryTexts {
    QString width;
    QString height;
    QString top;
    QString left;
    QString row;
};

// A layout text read from a template, with what became of the read.
struct StoredLayout {
    enum class Status {
        Found,   // text parses
        Missing, // no such row, or the row holds no layout
        Broken,  // a text that does not parse (error says where)
        Failed,  // the read itself failed (error is the database's text)
    };
    Status status = Status::Missing;
    QString text;
    QString error; // in the user's words
    // Broken: where the text does not parse, and what was expected there.
    rt::SyntaxError syntax;
    // Found: the text's parse, shared with every read of the same text.
    std::shared_ptr<const rt::Layout> layout;
    bool ok() const { return status == Status::Found; }
};

// A template's row as a print takes it, in one read: its key, layout, line
// layout (Row, IsShowSort) and the page's stored texts.
struct TemplateRow {
    int iid = 0; // 0: no such row; -1: the read failed (layout says why)
    StoredLayout layout;
    int rows = 0, isShowSort = 0;
    rt::Value width, height, top, left, moveTop, moveLeft; // BillWidth … MoveLeft as stored
};

// Why a write that names a template found none.
inline const QString NoSuchTemplateText = QStringLiteral("没有找到要写入的模板。");

// A layout file written by the designer's export starts with this marker,
// the file's name and CR LF before the layout text.
inline const QString LayoutFileMarker = QStringLiteral("TARVO-LAYOUT 1 ");
// The layout text of such a file's text (its first line dropped); any other
// text as it is.
QString layoutOfFileText(const QString& text);

class TemplateStore {
public:
    explicit TemplateStore(rt::Transaction& t);
    TemplateStore(); // on sqlca

    // ---- the one text codec of DwSyntax ----
    static QString decode(const QByteArray& stored);
    static QByteArray encode(const QString& text);

    // ---- reads ----
    // Rows whose ReportDw equals name (exactly as stored, after the caller's
    // trimming), leaving out rows named except; -1 when the count failed.
    int countNamed(const QString& name, const QString& except = QString()) const;
    // source + "-副本", with "-副本" appended again while a row bears the
    // name. Empty (and *ok false) when a count failed.
    QString copyName(const QString& source, bool* ok = nullptr) const;
    // IID of the default template of a kind; 0 when none, -1 on failure.
    int defaultOf(const QString& kind) const;
    // ReportDw of a row; null when none.
    rt::Value nameOf(int iid) const;
    rt::Value kindOf(int iid) const;
    // IID of the template named reportDw; 0 when none, -1 on failure.
    int idByName(const QString& reportDw) const;
    // IID of the template of a kind named reportDw (the lowest of several);
    // 0 when none, -1 on failure.
    int idByKindAndName(const QString& kind, const QString& reportDw) const;
    // Row and IsShowSort of a template's line layout (false when no row).
    bool lineLayout(int iid, int* rows, int* isShowSort) const;

    StoredLayout layoutById(int iid) const;
    // The print's row of a key, and the first (by IID) of a name; their
    // reads, for a caller sending them with others. The name's read answers
    // every row of the name, IID and DwSyntax first.
    TemplateRow printRow(int iid) const;
    TemplateRow printRowByName(const QString& reportDw) const;
    // The first of a kind's templates of a name (a waybill's own form).
    TemplateRow printRowByKindAndName(const QString& kind, const QString& reportDw) const;
    // The first (by IID) bearing the style name: a seeded template and each
    // shop's copy of it share it, under keys of their own.
    TemplateRow printRowByStyle(const QString& styleName) const;
    rt::Transaction::Query printRowRead(int iid) const;
    rt::Transaction::Query printRowByNameRead(const QString& reportDw) const;
    rt::Transaction::Query printRowByKindAndNameRead(const QString& kind, const QString& reportDw) const;
    rt::Transaction::Query printRowByStyleRead(const QString& styleName) const;
    // A kind's template read whole while it is the kind's only one (as the
    // template choice counts them); no row otherwise.
    TemplateRow onlyPrintRowOfKind(const QString& kind) const;
    rt::Transaction::Query onlyPrintRowOfKindRead(const QString& kind) const;
    // The layout of the first template of a kind and name with its key in
    // one read: *iid 0 when there is none, -1 when the read failed (then
    // the status says Failed).
    StoredLayout layoutByKindAndName(const QString& kind, const QString& reportDw, int* iid) const;
    // Its read, sent ahead with others.
    void layoutByKindAndNameAhead(rt::ReadAhead& ahead, const QString& kind, const QString& reportDw) const;
    StoredLayout layoutByName(const QString& reportDw) const;
    // The first row bearing the style name (cheques, waybills, the import).
    StoredLayout layoutByStyle(const QString& styleName) const;
    // The same for the style a statement picks (pick: a SELECT of one
    // StyleName, its values), the style's name beside: a window that
    // chooses its style from an answer of its opening reads the template
    // in that opening's first trip.
    rt::Transaction::Query layoutByPickedStyleRead(const QString& pick, const QList<rt::Value>& values) const;
    // layoutByStyle(styleName) taken from that read where it picked that
    // very name, else read by the name.
    StoredLayout layoutByStyle(const QString& styleName, const rt::Transaction::Query& picked) const;
    // A pick of the first style (by IID) a style list's SELECT gives; where
    // reportDw (a SELECT of one value, its values first) names one of the
    // list's ReportDw, the first of those.
    static QString firstStylePick(const QString& listSql, const QString& reportDw = QString());
    // Its IID; 0 when none, -1 on failure.
    int idByStyle(const QString& styleName) const;

    // Builds a view from a stored layout: only a Found layout is handed to
    // the engine. 1, or -1 with the reason in *error (store unchanged).
    static int createView(rt::DataStore& view, const StoredLayout& layout, QString* error = nullptr);

    // ---- writes (each one unit of work) ----
    // A new kind-"1" template from the row source (geometry, lines per page,
    // IsShowSort and layout; all empty when source does not exist) under
    // name, made by the user logged in today, never the default. The new
    // IID (largest + 1, at least 1) is taken inside the unit. 1 or 0.
    int copy(int source, const QString& name, int* newIid = nullptr);
    // The same named as copyName names a copy of sourceName (the name in
    // *name), its names read with the copy's own reads.
    int copyAsCopy(int source, const QString& sourceName, QString* name = nullptr, int* newIid = nullptr);
    // The designer's save-as: a new template named name from the template
    // named source, with the layout text given (the one on screen): the
    // source's kind, page geometry with its orientation (Ori) and shift,
    // Row, IsShowSort and BaseDw, named columns, the largest IID + 1, the
    // user logged in today, never the default, no style name. Refused (0) when the text does not parse, the name is
    // taken or the source does not exist. 1 or 0.
    int saveAs(const QString& source, const QString& name, const QString& layoutText, int* newIid = nullptr);
    // BaseDw of the template named reportDw (null when none or not set).
    rt::Value baseLayoutOf(const QString& reportDw) const;
    // A new template of a kind from a layout text (the designer's save-as and
    // its store of a built-in layout under a new name): named columns, the
    // largest IID + 1, the user logged in today. The text must parse and the
    // name be free; base, when given, is kept as its BaseDw. 1 or 0.
    int create(const QString& name, const QString& kind, const QString& layoutText, int* newIid = nullptr,
               const QString& base = QString());
    bool rename(int iid, const QString& name);
    bool remove(int iid);
    // The templates named reportDw whose layout is still, word for word, one
    // a database was seeded with before (known by the SHA-1 of its text)
    // take current, as the seed now holds it; a template a user designed stays as it is, and so does one saved
    // meanwhile (written only over the text it was read with). False when
    // a read or a write failed.
    bool upgradeSeeded(const QString& reportDw, const QStringList& formerSha1, const QString& current);
    // Every print template of the seeds (the delivery notes', the purchase's)
    // still as a database was seeded with it before takes the present text,
    // in one read and, where one is found, one unit. A chain's server takes
    // them from `chain upgrade`. False when a read or a write failed.
    bool upgradeSeededTemplates();
    // upgradeSeededTemplates once a process, as the first list that prints
    // through them opens: the read takes every such template's text.
    static void upgradeSeededTemplatesOnce();

    // ---- waybill templates (kind "2") ----
    // A copy of waybill template source named name: the largest IID + 1,
    // StyleName "dw_Exp_" + that IID of at least three digits, the source's
    // Row, IsShowSort and layout, the user logged in today. 1 or 0.
    int copyWaybill(int source, const QString& name, int* newIid = nullptr);
    // Renames a waybill template and the waybills that name it (their
    // BillType, blanks around it ignored) along with it, in one unit.
    bool renameWaybill(int iid, const QString& name);
    enum class WaybillRemoval { Removed, LastTemplate, InUse, Failed };
    // Deletes a waybill template unless it is the last one or waybills still
    // name it.
    WaybillRemoval removeWaybill(int iid);
    // The IID of the first waybill template (0 none, -1 failure); its read.
    int firstWaybill() const;
    rt::Transaction::Query firstWaybillRead() const;
    // Clears the default mark of every row of kind, then marks iid (of that
    // kind): both or neither. False also when iid is no template of kind.
    bool setDefault(int iid, const QString& kind);
    bool setGeometry(int iid, const TemplateGeometryTexts& geometry);
    // Replaces the layout of the named template / of every row of a style.
    // A text that does not parse is refused (false, nothing written).
    bool replaceLayoutByName(const QString& reportDw, const QString& text);
    bool replaceLayoutByStyle(const QString& styleName, const QString& text);
    bool replaceLayoutById(int iid, const QString& text);

    // The error text of the last failed operation.
    QString lastError() const { return m_error; }
    // The last text this store refused as a layout: where, and what was
    // expected there (line 0 before any).
    const rt::SyntaxError& lastSyntaxError() const { return m_syntax; }

private:
    brix::ShopScope shop() const;
    // " AND RegID = ?" within a chain's shop, and the parameters with its RegID.
    QString mine() const;
    QList<rt::Value> bound(QList<rt::Value> params) const;
    int nextIid(bool* ok) const;
    // copy's unit: the copy under the first of names no template holds;
    // none free: 0 with no error text.
    int copyNamed(int source, const QStringList& names, QString* name, int* newIid);
    // false, the status's text kept as the error.
    bool failed() const;
    bool committed(rt::UnitOfWork& unit);
    StoredLayout readLayout(const QString& where, const rt::Value& key) const;
    // A layout's stored text as read.
    StoredLayout layoutOf(const QByteArray& bytes) const;
    TemplateRow printRowOf(const rt::Transaction::Query& read) const;
    rt::Transaction::Query layoutByKindAndNameQuery(const QString& kind, const QString& reportDw) const;
    bool write(const QString& sql, const QList<rt::Value>& params, bool mustHit);
    // An insert (update false) or an update of row; mustHit: an update that hits no row fails.
    bool write(rt::RowWriter& row, bool update, bool mustHit);
    bool replaceLayout(const QString& where, const rt::Value& key, const QString& text);

    rt::Transaction& m_t;
    mutable QString m_error;
    mutable rt::SyntaxError m_syntax;
};

} // namespace bizcore
