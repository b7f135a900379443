/*
 * Moves templates between the store, the open document and export files. Loading finds or creates
 * the row, turns a grid into a free-form layout for design and only then fills the document.
 * Saving takes the text from the document, writes it together with the edit stamp and marks the
 * document saved after the commit. The overloads without a transaction run on the application's
 * shared one. Failures come back as text or a code for the caller to show; nothing here opens a
 * dialog.
 */
#include "designer/support/template_io.h"

#include "business/templates/template_store.h"
#include "common/shop_scope.h"
#include "designer/model/text_functions.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>

namespace {

const QString kCannotCreate = QStringLiteral("创建动态数据窗口失败。");
const QString kDuplicate = QStringLiteral("处理对象在表中重复。");

// A grid layout is designed as a free-form one: its objects keep the places
// they were given and can be moved. Other layouts stay as written.
std::optional<QString> prepared(const QString& text, bool design)
{
    // Parsing comes first even when the text is handed back unchanged, so no value means that the
    // layout cannot be used.
    std::optional<rt::Layout> layout = rt::Layout::parse(text);
    if (!layout)
        return std::nullopt;
    // Returning the original string keeps its spelling; a grid opened for design is the one case
    // that is written out anew by syntax().
    if (!design || layout->root().number(u"processing") != 1)
        return text;
    // An empty answer from modify means success; any text is taken as a refusal and gives up the
    // layout.
    if (!layout->modify(QStringLiteral("rizazarori.processing=0")).isEmpty())
        return std::nullopt;
    return layout->syntax();
}

} // namespace

QString f_getdataobject(designer::Document& document, const QString& as_reportdw, bool design, const QString& kind,
                        const QString& as_basedw)
{
    return f_getdataobject(document, as_reportdw, rt::sqlca(), design, kind, as_basedw);
}

QString f_getdataobject(designer::Document& document, const QString& as_reportdw, rt::Transaction& t, bool design,
                        const QString& kind, const QString& as_basedw)
{
    bizcore::TemplateStore store(t);
    const int rows = store.countNamed(as_reportdw);
    if (rows > 1)
        return kDuplicate;
    // A failed count is no "none": it would make a second row of the name.
    if (rows < 0 || (rows == 0 && kind.isEmpty()))
        return kCannotCreate;
    if (rows == 0) {
        // A template made for what a caller prints starts from that print's
        // own layout, so the print that reads it by name prints what it did.
        const QString base = as_basedw.trimmed();
        const std::optional<QString> builtIn = base.isEmpty() ? std::optional<QString>(designer::BlankLayoutText)
                                                              : rt::LayoutRegistry::instance().find(base);
        const std::optional<QString> text = builtIn ? prepared(*builtIn, design) : std::nullopt;
        // The preparation is tested before the row is made, so an unusable layout leaves no row
        // behind. The row receives the built-in text itself, not the prepared one, so opening a
        // grid for design does not change what is stored.
        if (!text || store.create(as_reportdw, kind, *builtIn, nullptr, base) != 1)
            return kCannotCreate;
        return document.load(*text) ? QString() : kCannotCreate;
    }
    // Exactly one row has the name from here on; what remains is whether it holds a usable layout.
    const bizcore::StoredLayout stored = store.layoutByName(as_reportdw);
    if (stored.status == bizcore::StoredLayout::Status::Found) {
        const std::optional<QString> text = prepared(stored.text, design);
        return text && document.load(*text) ? QString() : kCannotCreate;
    }
    // A stored text that does not parse says where, so that it can be mended.
    if (stored.status == bizcore::StoredLayout::Status::Broken)
        return kCannotCreate + stored.error;
    if (stored.status != bizcore::StoredLayout::Status::Missing)
        return kCannotCreate;
    // A row without layout starts from the built-in layout it names.
    const rt::Value base = store.baseLayoutOf(as_reportdw);
    if (base.isNull() || base.toString().trimmed().isEmpty())
        return kCannotCreate;
    const std::optional<QString> builtIn = rt::LayoutRegistry::instance().find(base.toString().trimmed());
    const std::optional<QString> text = builtIn ? prepared(*builtIn, design) : std::nullopt;
    // As with a new row, the built-in text is stored and the prepared text is shown, and a failed
    // preparation stops before the write.
    if (!text || !store.replaceLayoutByName(as_reportdw, *builtIn))
        return kCannotCreate;
    document.load(*text);
    return QString();
}

namespace designer {

// With processing 0 this text passes through prepared() unchanged.
const QString BlankLayoutText = QStringLiteral("release 1;\r\n"
                                               "rizazarori(units=0 processing=0 color=16777215)\r\n"
                                               "header(height=200 color=\"536870912\")\r\n"
                                               "summary(height=0 color=\"536870912\")\r\n"
                                               "footer(height=0 color=\"536870912\")\r\n"
                                               "detail(height=80 color=\"536870912\")\r\n"
                                               "table()\r\n");

bool saveTemplate(Document& document, const QString& name, QString* message)
{
    return saveTemplate(document, name, message, rt::sqlca());
}

bool saveTemplate(Document& document, const QString& name, QString* message, rt::Transaction& t)
{
    bizcore::TemplateStore store(t);
    // Taken once, so that the text written and the text later marked as saved are the same.
    const QString text = document.textToSave();
    // The stamp goes up with the layout, in one unit: a till that keeps the
    // template for its session reads it again once the stamp moved.
    rt::UnitOfWork unit(t);
    // The shop condition and its bound values come from the same scope and belong together:
    // andCond() extends the WHERE clause and bound() supplies the values for the whole statement.
    const brix::ShopScope shop = brix::shopScope(t);
    // The chain stops at the first failure: the stamp is not raised when the layout was not
    // stored, and the commit is reached only when both writes went through. A stamp of NULL
    // becomes 1, one of 4 becomes 5.
    if (!store.replaceLayoutByName(name, text)
        || t.execute(QStringLiteral("UPDATE T_Bill_Style SET EditStamp = COALESCE(EditStamp, 0) + 1 "
                                    "WHERE ReportDw = ?%1")
                         .arg(shop.andCond()),
                     shop.bound({rt::Value(name)}))
            == -1
        || !unit.commit()) {
        if (message)
            *message = SaveFailedText + (store.lastError().isEmpty() ? t.sqlErrText() : store.lastError());
        return false;
    }
    // Must stay behind the commit; marking earlier would show a document as saved whose text never
    // reached the database.
    document.markSaved(text);
    if (message)
        *message = SavedText;
    return true;
}

int saveTemplateAs(const Document& document, const QString& source, const QString& newName, QString* message)
{
    return saveTemplateAs(document, source, newName, message, rt::sqlca());
}

int saveTemplateAs(const Document& document, const QString& source, const QString& newName, QString* message,
                   rt::Transaction& t)
{
    if (newName.trimmed().isEmpty())
        return 0;
    bizcore::TemplateStore store(t);
    const int taken = store.countNamed(newName);
    // A negative count means that the query failed. It is refused like a taken name, but with the
    // database's error as the message.
    if (taken != 0) {
        if (message)
            *message = taken > 0 ? NameTakenText : SaveFailedText + store.lastError();
        return -1;
    }
    if (store.saveAs(source, newName, document.textToSave()) != 1) {
        // The name may have been taken between the count above and the insert, so it is counted
        // again to choose between the two messages.
        if (message)
            *message = store.countNamed(newName) > 0 ? NameTakenText : SaveFailedText + store.lastError();
        return -1;
    }
    return 1;
}

QString exportFileName(const QString& templateName, const QDate& day)
{
    return templateName + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".srd");
}

QByteArray exportBytes(const QString& fileName, const QString& layoutText)
{
    // The file name is reduced to its last part, so "/reports/a.srd" writes "a.srd" into the
    // header line.
    const QString text = ExportMarker + QFileInfo(fileName).fileName() + QStringLiteral("\r\n") + layoutText;
    QByteArray out;
    out.reserve(text.size() * 2);
    // The low byte goes first whatever the machine's own byte order: 'A' (0x0041) becomes 41 00. A
    // character outside the basic plane is two QChars and takes four bytes.
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

bool exportTemplate(const Document& document, const QString& path, QString* message)
{
    // The document is const here: an export does not count as a save and leaves the modified state
    // alone.
    if (f_sys_blobto_file(exportBytes(path, document.textToSave()), path))
        return true;
    if (message)
        *message = ExportFailedText + path;
    return false;
}

} // namespace designer
