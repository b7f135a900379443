#pragma once

// The designer's traffic with the template store: loading a template into
// the document, saving it, saving it under a new name and exporting it.

#include "business/templates/template_store.h"
#include "designer/model/document.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace rt {
class Transaction;
}

// Loads the template named as_reportdw into the document: "" on success,
// else the message to show. A stored text that does not parse, or a template
// without row opened for no kind, or one whose BaseDw names no built-in layout, gives
// "创建动态数据窗口失败。"; two rows of the name "处理对象在表中重复。". A row
// without layout takes the built-in layout its BaseDw names and stores it,
// in one unit of work; nothing is stored on any failure. For design a grid
// layout comes as a free-form one (processing 0); the store keeps the grid
// until the design is saved. A name without row, opened for a kind, gets
// a row of that kind holding the built-in layout as_basedw names, kept as
// its BaseDw, or an empty layout (BlankLayoutText) when none is named.
QString f_getdataobject(designer::Document& document, const QString& as_reportdw, bool design = true,
                        const QString& kind = QString(), const QString& as_basedw = QString());
QString f_getdataobject(designer::Document& document, const QString& as_reportdw, rt::Transaction& t,
                        bool design = true, const QString& kind = QString(), const QString& as_basedw = QString());

namespace designer {

inline const QString SavedText = QStringLiteral("保存报表成功！");
inline const QString SaveFailedText = QStringLiteral("保存报表时，数据库返回错误信息：");
inline const QString NameTakenText = QStringLiteral("另存为报表名称重复！");
inline const QString ExportFailedText = QStringLiteral("另存为文件没有成功：");
inline const QString ExportMarker = bizcore::LayoutFileMarker; // what the import drops again
// What a template made by the designer starts as: bands, no columns.
extern const QString BlankLayoutText;

// Stores what the document's save stores under the template's name; the
// message says how it went. A failed write keeps the document modified.
bool saveTemplate(Document& document, const QString& name, QString* message);
bool saveTemplate(Document& document, const QString& name, QString* message, rt::Transaction& t);

// The layout on screen as a new template under newName, copied from the
// template source. 1 stored; 0 nothing to do (empty name); -1 refused, with
// the message (a taken name, a failed write).
int saveTemplateAs(const Document& document, const QString& source, const QString& newName, QString* message);
int saveTemplateAs(const Document& document, const QString& source, const QString& newName, QString* message,
                   rt::Transaction& t);

// "<name><yyyyMMdd>.srd", the name proposed for an export.
QString exportFileName(const QString& templateName, const QDate& day);
// The export file's bytes: UTF-16 little endian without byte-order mark,
// the marker and the file name (without folder), CR LF, the layout text.
QByteArray exportBytes(const QString& fileName, const QString& layoutText);
// Writes the export; false (and the message) when it cannot be written.
bool exportTemplate(const Document& document, const QString& path, QString* message);

} // namespace designer
