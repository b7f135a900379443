/*
 * Edits one sheet of an .xlsx file and carries the other parts over with their content unchanged.
 * open reads every part into memory; insertRow, setText and setNumber only record what is wanted.
 * saveAs has rewrite parse the selected sheet into a Node tree, number its rows and cells, apply
 * the row inserts in call order, then write the cells. Recorded cells are kept in the numbering
 * that holds after the inserts, which is why that order matters.
 */
#include "runtime/platform/workbook/workbook_editor.h"

#include "runtime/platform/workbook/zip_parts.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace rt {

namespace {

// The sheet's XML as a tree, names and attributes as written (prefixes and
// namespace declarations are kept as plain text).
struct Node {
    QString name; // "" for a text node
    QList<QPair<QString, QString>> attrs;
    QString text;
    QList<Node> children;

    // "x:row" gives "row", so lookups work whether or not the sheet's elements have a prefix.
    QString local() const { return name.section(u':', -1); }
    QString attr(const QString& key) const
    {
        for (const auto& [k, v] : attrs)
            if (k == key)
                return v;
        // A missing attribute and an empty one look alike here; hasAttr tells them apart.
        return {};
    }
    bool hasAttr(const QString& key) const
    {
        return std::any_of(attrs.cbegin(), attrs.cend(), [&](const auto& a) { return a.first == key; });
    }
    void setAttr(const QString& key, const QString& value)
    {
        for (auto& a : attrs)
            if (a.first == key) {
                a.second = value;
                return;
            }
        attrs.append({key, value});
    }
    void removeAttr(const QString& key)
    {
        attrs.erase(std::remove_if(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == key; }),
                    attrs.end());
    }
    // Looks at direct children only. The pointer leads into the list, so it holds only until that
    // list gains or loses a node.
    Node* child(const QString& localName)
    {
        for (Node& c : children)
            if (!c.name.isEmpty() && c.local() == localName)
                return &c;
        return nullptr;
    }
    // A new element named like this one's prefix.
    Node element(const QString& localName) const
    {
        Node n;
        // "c" made from "x:row" becomes "x:c". Without the prefix the new element would fall
        // outside the sheet's namespace.
        const int colon = name.indexOf(u':');
        n.name = colon < 0 ? localName : name.left(colon + 1) + localName;
        return n;
    }
};

bool parse(const QByteArray& xml, Node* root, QString* error)
{
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    // A stack of the elements still open, with root at the bottom. Nodes are added only to the
    // innermost one, so the lists that hold the open elements don't grow meanwhile and these
    // pointers stay valid.
    QList<Node*> open{root};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            Node n;
            n.name = r.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                n.attrs.append({a.qualifiedName().toString(), a.value().toString()});
            open.last()->children.append(n);
            open.append(&open.last()->children.last());
        } else if (r.isEndElement()) {
            // Comments and processing instructions match no branch, so they don't reach the saved
            // sheet. Text outside the outermost element is left out as well.
            open.removeLast();
        } else if (r.isCharacters() && open.size() > 1) {
            Node t;
            t.text = r.text().toString();
            open.last()->children.append(t);
        }
    }
    if (r.hasError()) {
        *error = r.errorString();
        return false;
    }
    return true;
}

void serialize(QXmlStreamWriter& w, const Node& n)
{
    if (n.name.isEmpty()) {
        w.writeCharacters(n.text);
        return;
    }
    w.writeStartElement(n.name);
    for (const auto& [k, v] : n.attrs)
        w.writeAttribute(k, v);
    for (const Node& c : n.children)
        serialize(w, c);
    w.writeEndElement();
}

QString columnLetters(int column)
{
    QString s;
    // There is no digit for zero, hence the c - 1. 28 gives B, then 27 / 26 = 1 gives A: "AB". 26
    // gives Z and stops. Zero or less gives an empty string.
    for (int c = column; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

bool splitRef(const QString& ref, int* row, int* column)
{
    int i = 0, col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        // The reverse of columnLetters: in "AB12", A makes 1, then B makes 1 * 26 + 2 = 28, and
        // the rest is row 12.
        col = col * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // On failure the outputs stay untouched; cellColumn relies on that to give 0. "A", "12" and
    // "A0" all fail.
    if (!ok || col < 1 || r < 1)
        return false;
    *row = r;
    *column = col;
    return true;
}

// "A5:C6" with rows from at on moved down one.
QString shiftRange(const QString& range, int at)
{
    // Both ends move on their own, so a range across the new row grows: with at 5, "A4:C6" becomes
    // "A4:C7" and "A5:C6" becomes "A6:C7". An end that can't be split stays as written.
    QStringList ends = range.split(u':');
    for (QString& e : ends) {
        int r = 0, c = 0;
        if (splitRef(e, &r, &c))
            e = WorkbookEditor::cellRef(r >= at ? r + 1 : r, c);
    }
    return ends.join(u':');
}

int rowNumber(const Node& row, int previous)
{
    bool ok = false;
    const int r = row.attr(QStringLiteral("r")).toInt(&ok);
    // The number may be left out of the file; such a row follows directly after the one before it.
    return ok ? r : previous + 1;
}

// Every row and cell carries its number, so that moving them is plain.
void numberRows(Node& sheetData)
{
    int previous = 0;
    for (Node& row : sheetData.children) {
        if (row.local() != u"row")
            continue;
        const int r = rowNumber(row, previous);
        previous = r;
        row.setAttr(QStringLiteral("r"), QString::number(r));
        int column = 0;
        for (Node& c : row.children) {
            if (c.local() != u"c")
                continue;
            int cr = 0, cc = 0;
            // A cell without a usable reference sits right of the previous one: "B2", none, "F2"
            // become columns B, C and F. The row part of the reference is ignored in favour of the
            // row's own number.
            if (splitRef(c.attr(QStringLiteral("r")), &cr, &cc))
                column = cc;
            else
                ++column;
            c.setAttr(QStringLiteral("r"), WorkbookEditor::cellRef(r, column));
        }
    }
}

int cellColumn(const Node& c)
{
    int r = 0, col = 0;
    splitRef(c.attr(QStringLiteral("r")), &r, &col);
    return col;
}

void insertSheetRow(Node& sheet, Node& sheetData, int at)
{
    // Points into sheetData's children, so it must be used up before the new row is inserted
    // there.
    const Node* above = nullptr;
    int index = int(sheetData.children.size());
    for (int i = 0; i < sheetData.children.size(); ++i) {
        Node& row = sheetData.children[i];
        if (row.local() != u"row")
            continue;
        const int r = row.attr(QStringLiteral("r")).toInt();
        if (r == at - 1)
            above = &row;
        if (r >= at) {
            // Keeps the position of the first row that moves; if none moves, the new row goes to
            // the end. Inserting at 5 among rows 4, 5 and 7 leaves 4, the new 5, 6 and 8.
            if (index > i)
                index = i;
            row.setAttr(QStringLiteral("r"), QString::number(r + 1));
            for (Node& c : row.children)
                if (c.local() == u"c")
                    c.setAttr(QStringLiteral("r"), WorkbookEditor::cellRef(r + 1, cellColumn(c)));
        }
    }
    Node fresh = sheetData.element(QStringLiteral("row"));
    // The new row takes its look from the row above: that row's attributes, and an empty cell for
    // each styled one. Values and formulas are not copied. If no row is numbered at - 1, the new
    // row starts bare.
    if (above) {
        for (const auto& [k, v] : above->attrs)
            if (k != u"r")
                fresh.attrs.append({k, v});
        for (const Node& c : above->children) {
            if (c.local() != u"c" || !c.hasAttr(QStringLiteral("s")))
                continue;
            Node blank = c.element(QStringLiteral("c"));
            blank.setAttr(QStringLiteral("r"), WorkbookEditor::cellRef(at, cellColumn(c)));
            blank.setAttr(QStringLiteral("s"), c.attr(QStringLiteral("s")));
            fresh.children.append(blank);
        }
    }
    fresh.setAttr(QStringLiteral("r"), QString::number(at));
    sheetData.children.insert(index, fresh);
    if (Node* merges = sheet.child(QStringLiteral("mergeCells")))
        for (Node& m : merges->children)
            if (m.local() == u"mergeCell")
                m.setAttr(QStringLiteral("ref"), shiftRange(m.attr(QStringLiteral("ref")), at));
}

Node& rowAt(Node& sheetData, int r)
{
    int index = int(sheetData.children.size());
    for (int i = 0; i < sheetData.children.size(); ++i) {
        Node& row = sheetData.children[i];
        if (row.local() != u"row")
            continue;
        const int n = row.attr(QStringLiteral("r")).toInt();
        if (n == r)
            return row;
        // Rows are taken to be in ascending order, so the first larger number marks where a new
        // row belongs.
        if (n > r) {
            index = i;
            break;
        }
    }
    Node fresh = sheetData.element(QStringLiteral("row"));
    fresh.setAttr(QStringLiteral("r"), QString::number(r));
    sheetData.children.insert(index, fresh);
    // The reference is good only until another row is inserted, so rewrite asks again for every
    // cell. The same holds for cellAt and its row.
    return sheetData.children[index];
}

Node& cellAt(Node& row, int r, int column)
{
    int index = int(row.children.size());
    for (int i = 0; i < row.children.size(); ++i) {
        Node& c = row.children[i];
        if (c.local() != u"c")
            continue;
        const int n = cellColumn(c);
        if (n == column)
            return c;
        // As in rowAt, the cells must be in ascending column order for the new one to land in its
        // place.
        if (n > column) {
            index = i;
            break;
        }
    }
    Node fresh = row.element(QStringLiteral("c"));
    fresh.setAttr(QStringLiteral("r"), WorkbookEditor::cellRef(r, column));
    row.children.insert(index, fresh);
    // The row's span no longer says which cells it holds.
    row.removeAttr(QStringLiteral("spans"));
    return row.children[index];
}

} // namespace

QString WorkbookEditor::cellRef(int row, int column) { return columnLetters(column) + QString::number(row); }

QByteArray WorkbookEditor::partData(const QString& name) const
{
    // Part names are compared without regard to case. A missing part gives empty data, in which
    // the XML readers of sheetPartByName find no element, so that search ends with no sheet.
    for (const auto& [n, data] : m_parts)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return data;
    return {};
}

bool WorkbookEditor::open(const QString& modelPath)
{
    // Edits recorded for an earlier workbook are dropped, even if this open fails.
    m_parts.clear();
    m_inserts.clear();
    m_cells.clear();
    m_sheetPart.clear();
    QFile f(modelPath);
    if (f.size() > zip::kMaxPart || !f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    const zip::ZipParts zip(bytes);
    if (!zip.ok()) {
        m_error = QStringLiteral("not a workbook (.xlsx)");
        return false;
    }
    for (const QString& name : zip.names()) {
        QByteArray data;
        if (!zip.read(name, &data)) {
            m_error = QStringLiteral("damaged part %1").arg(name);
            return false;
        }
        m_parts.append({name, data});
    }
    // The empty name selects the first sheet listed in workbook.xml.
    m_sheetPart = sheetPartByName(QString());
    if (m_sheetPart.isEmpty()) {
        m_error = QStringLiteral("the workbook holds no sheet");
        return false;
    }
    return true;
}

QString WorkbookEditor::sheetPartByName(const QString& name) const
{
    // workbook.xml names the sheets and their relation ids; the relations
    // give the parts.
    QXmlStreamReader wb(partData(QStringLiteral("xl/workbook.xml")));
    QString rid;
    while (!wb.atEnd()) {
        wb.readNext();
        if (!wb.isStartElement() || wb.name() != u"sheet")
            continue;
        const QXmlStreamAttributes a = wb.attributes();
        if (name.isEmpty() || a.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) == 0) {
            // The relation id is found by its local name, whatever prefix the file uses. The
            // sheetId attribute doesn't match, as its whole local name is compared.
            for (const QXmlStreamAttribute& at : a)
                if (at.name() == u"id")
                    rid = at.value().toString();
            break;
        }
    }
    if (rid.isEmpty())
        return {};
    QXmlStreamReader rels(partData(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != u"Relationship"
            || rels.attributes().value(QStringLiteral("Id")) != rid)
            continue;
        QString target = rels.attributes().value(QStringLiteral("Target")).toString();
        // A leading slash counts from the top of the archive; other targets are relative to xl/.
        // "/xl/worksheets/a.xml" and "worksheets/a.xml" both give "xl/worksheets/a.xml".
        if (target.startsWith(u'/'))
            return target.mid(1);
        return QStringLiteral("xl/") + target;
    }
    return {};
}

bool WorkbookEditor::selectSheet(const QString& name)
{
    // An unknown name keeps the earlier selection. Recorded edits aren't tied to a sheet: they go
    // to the one selected when saveAs runs.
    const QString part = sheetPartByName(name);
    if (part.isEmpty())
        return false;
    m_sheetPart = part;
    return true;
}

void WorkbookEditor::insertRow(int row)
{
    if (row < 1)
        return;
    m_inserts.append(row);
    // Cells already written move with their rows: after setText(5, 1, ...), insertRow(3) leaves
    // the text at row 6. A second table is needed because, in place, row 5 moving to 6 could
    // overwrite a row 6 that hasn't moved yet.
    QHash<QPair<int, int>, Written> moved;
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        const auto [r, c] = it.key();
        moved.insert({r >= row ? r + 1 : r, c}, it.value());
    }
    m_cells = moved;
}

void WorkbookEditor::setText(int row, int column, const QString& text)
{
    // A later write to the same cell replaces the earlier one, whether text or number. Positions
    // below 1 are ignored without an error.
    if (row >= 1 && column >= 1)
        m_cells.insert({row, column}, Written{false, text, 0});
}

void WorkbookEditor::setNumber(int row, int column, double number)
{
    if (row >= 1 && column >= 1)
        m_cells.insert({row, column}, Written{true, {}, number});
}

bool WorkbookEditor::rewrite(QByteArray* xml)
{
    Node doc;
    if (!parse(*xml, &doc, &m_error))
        return false;
    Node* sheet = nullptr;
    for (Node& c : doc.children)
        if (c.local() == u"worksheet")
            sheet = &c;
    if (!sheet) {
        m_error = QStringLiteral("the sheet holds no worksheet");
        return false;
    }
    // data points into the sheet's own child list, so that list must not gain or lose nodes after
    // this. Changes deeper down, as in insertSheetRow, don't disturb it.
    Node* data = sheet->child(QStringLiteral("sheetData"));
    if (!data) {
        sheet->children.append(sheet->element(QStringLiteral("sheetData")));
        data = &sheet->children.last();
    }
    // Comes before the inserts, which read the numbers straight from the attributes and would take
    // a missing one as 0.
    numberRows(*data);
    // Each number counts rows as they stood after the inserts before it, so the recorded order
    // must be kept.
    for (int at : std::as_const(m_inserts))
        insertSheetRow(*sheet, *data, at);

    QList<QPair<int, int>> keys = m_cells.keys();
    std::sort(keys.begin(), keys.end());
    for (const auto& key : std::as_const(keys)) {
        const Written& w = m_cells.value(key);
        Node& row = rowAt(*data, key.first);
        Node& cell = cellAt(row, key.first, key.second);
        // The old value and any formula go, while the style attribute stays, so the cell keeps its
        // formatting.
        cell.children.clear();
        // A type left over from before would change how the number is read: with type "s" it would
        // be an index into the shared strings.
        cell.removeAttr(QStringLiteral("t"));
        if (w.number) {
            Node v = cell.element(QStringLiteral("v"));
            Node t;
            // 17 significant digits bring back the same double when read; 0.1 is written as
            // 0.10000000000000001.
            t.text = QString::number(w.value, 'g', 17);
            v.children.append(t);
            cell.children.append(v);
        } else {
            // Inline text lives in the cell itself, so the shared strings part needs no change.
            cell.setAttr(QStringLiteral("t"), QStringLiteral("inlineStr"));
            Node is = cell.element(QStringLiteral("is"));
            Node t = cell.element(QStringLiteral("t"));
            // Tells readers to keep leading and trailing spaces.
            t.setAttr(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            Node chars;
            chars.text = w.text;
            t.children.append(chars);
            is.children.append(t);
            cell.children.append(is);
        }
    }

    // The used range as it now is.
    if (Node* dim = sheet->child(QStringLiteral("dimension"))) {
        // Only rows that hold a cell count. With the last such row 8 and the furthest column F,
        // the range is "A1:F8"; with no cell at all the old range stays.
        int lastRow = 0, lastColumn = 0;
        for (const Node& row : data->children) {
            if (row.local() != u"row")
                continue;
            for (const Node& c : row.children)
                if (c.local() == u"c") {
                    lastRow = std::max(lastRow, row.attr(QStringLiteral("r")).toInt());
                    lastColumn = std::max(lastColumn, cellColumn(c));
                }
        }
        if (lastRow > 0)
            dim->setAttr(QStringLiteral("ref"), QStringLiteral("A1:") + cellRef(lastRow, lastColumn));
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    for (const Node& c : doc.children)
        if (!c.name.isEmpty())
            serialize(w, c);
    w.writeEndDocument();
    *xml = out;
    return true;
}

bool WorkbookEditor::saveAs(const QString& path)
{
    if (m_parts.isEmpty()) {
        m_error = QStringLiteral("no workbook open");
        return false;
    }
    // The edits go into a copy. Since m_parts keeps the sheet as it was read, a second saveAs
    // starts from there and doesn't insert the rows twice.
    QList<QPair<QString, QByteArray>> parts = m_parts;
    for (auto& [name, data] : parts) {
        if (name.compare(m_sheetPart, Qt::CaseInsensitive) == 0 && !rewrite(&data))
            return false;
    }
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure before
    // that leaves an existing file at path as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(zip::write(parts)) < 0 || !out.commit()) {
        m_error = out.errorString();
        return false;
    }
    return true;
}

} // namespace rt
