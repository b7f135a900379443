/*
 * Turns stored column settings into the state of a document editor's head: captions, which control
 * each field shows, default texts and positions. settingsOf reads the settings grid into rows, and
 * apply and setDefaults match those rows to the bound fields by trimmed column name. apply has to
 * run before arrange, because arrange looks for fields that are hidden and puts the remark in the
 * first such gap. spaceCaptions works on the finished picture, reading visibility, caption text,
 * font and geometry, so it belongs after both. Customer values reach setDefaults through a reader
 * function, which keeps it independent of the grid they come from.
 */
#include "business/documents/head_layout.h"

#include "business/masterdata/trim.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace bizcore {

namespace {

const char* kTextSize = "textSize";

void setCaptionSize(rt::StaticText* caption, int size)
{
    QFont f = caption->font();
    f.setPixelSize(size);
    caption->setFont(f);
    // The size is also kept as a property because captionSize reports from it, not from the font;
    // a size set elsewhere would go unnoticed there.
    caption->setProperty(kTextSize, size);
}

// The names of a dictionary's entries with a code, in code order.
QStringList dictionaryNames(const QString& dictName)
{
    rt::DataStore dict;
    // A layout that can't be set yields no names, and apply then shows an empty list.
    if (dict.setDataObject(QStringLiteral("dw_dict")) != 1)
        return {};
    dict.setTransObject(rt::sqlca());
    dict.retrieve(rt::Value(dictName));
    QStringList names;
    for (int r = 1; r <= dict.rowCount(); ++r)
        names << dict.getItemString(r, QStringLiteral("name"));
    return names;
}

int unitsY(const QWidget* w) { return rt::geometryUnits(w).y(); }

void moveY(QWidget* w, int y)
{
    const QRect g = rt::geometryUnits(w);
    rt::moveUnits(w, g.x(), y);
}

} // namespace

// The reader holds the grid by reference, so the grid must outlive it. An empty optional means no
// row or no such column, while a column that exists but is null comes back as a null value;
// setDefaults treats the two differently.
RecordReader firstRowReader(const rt::DataStore& grid)
{
    return [&grid](const QString& column) -> std::optional<rt::Value> {
        if (grid.rowCount() < 1)
            return std::nullopt;
        const int c = grid.columnNumber(column.toLower());
        if (c <= 0)
            return std::nullopt;
        return grid.getItem(1, c);
    };
}

// Gives the first match or null. The pointer leads into m_fields and holds only while that list is
// unchanged.
const HeadField* HeadLayout::field(const QString& colName) const
{
    for (const HeadField& f : m_fields)
        if (f.colName == colName)
            return &f;
    return nullptr;
}

// Tests each control's own hidden flag instead of its visibility on screen, so the answer is
// usable before the window is shown. A missing control counts as hidden.
bool HeadLayout::isHidden(const HeadField& f)
{
    return (!f.edit || f.edit->isHidden()) && (!f.list || f.list->isHidden());
}

QString HeadLayout::captionText(const QString& cnName) { return blankTrim(cnName) + u':'; }

int HeadLayout::captionSize(const rt::StaticText* caption)
{
    const QVariant v = caption->property(kTextSize);
    return v.isValid() ? v.toInt() : -12;
}

void HeadLayout::apply(const QList<ColumnSetting>& headRows)
{
    for (const ColumnSetting& row : headRows) {
        const QString name = blankTrim(row.colName);
        // A later row for the same field wins; so each field is looked up by name.
        for (const HeadField& f : std::as_const(m_fields)) {
            if (f.colName != name)
                continue;
            const QString cn = blankTrim(row.cnName);
            auto setCaption = [&] {
                if (!f.caption)
                    return;
                f.caption->setText(captionText(cn));
                // The length is taken without the colon: a name of four characters keeps its size,
                // one of five drops to 12 pixels.
                if (m_captionSizeRule && cn.size() > 4)
                    setCaptionSize(f.caption, 12);
            };
            // The null test comes first so that only a real length is converted. A length of 0
            // hides the field, 1 shows it.
            if (f.kind == HeadField::Kind::Switchable && (row.colLen.isNull() || row.colLen.toDouble() < 1)) {
                if (f.captionWhenHidden)
                    setCaption();
                for (QWidget* w : std::initializer_list<QWidget*>{f.caption, f.edit, f.list})
                    if (w)
                        w->hide();
                continue;
            }
            setCaption();
            // A remark takes its default here whatever its length setting, and an empty default
            // clears the edit.
            if (f.kind == HeadField::Kind::Remark) {
                if (f.edit)
                    f.edit->setText(blankTrim(row.colDefault));
                continue;
            }
            if (f.kind != HeadField::Kind::Switchable)
                continue;
            if (f.caption)
                f.caption->show();
            const QString dict = blankTrim(row.dictName);
            // Without a dictionary name, or without a list control to fill, the field falls back
            // to its plain edit.
            if (dict.isEmpty() || !f.list) {
                if (f.edit)
                    f.edit->show();
                if (f.list)
                    f.list->hide();
                continue;
            }
            for (const QString& entry : dictionaryNames(dict))
                f.list->addItem(entry);
            // List items count from 1, so this preselects the first entry; with no entries the
            // text is emptied.
            f.list->setText(f.list->totalItems() > 0 ? f.list->text(1) : QString());
            if (f.edit)
                f.edit->hide();
            f.list->show();
        }
    }
}

// Lays each list over its edit, then moves the remark vertically and gives the grid the remaining
// height. With the remark edit at 300, a row step of 80, a window height of 1600 and a bottom
// margin of 100, the grid starts at 380 and is 1120 high.
void HeadLayout::arrange(const HeadArrangement& a) const
{
    for (const HeadField& f : m_fields) {
        if (!f.list || !f.edit)
            continue;
        const QRect e = rt::geometryUnits(f.edit);
        rt::moveUnits(f.list, e.x(), e.y());
    }
    if (!a.remarkCaption || !a.remarkEdit || a.testedFields.isEmpty())
        return;
    int captionY = 0, editY = 0;
    bool placed = false;
    for (const QString& name : a.testedFields) {
        const HeadField* f = field(name);
        // The order of testedFields decides which gap is used. Only the vertical places are taken
        // over; the remark keeps its own horizontal ones.
        if (f && f->caption && f->edit && isHidden(*f)) {
            captionY = unitsY(f->caption);
            editY = unitsY(f->edit);
            placed = true;
            break;
        }
    }
    // With no gap, the remark goes one row step below the last tested field, so that field should
    // be the lowest one.
    if (!placed) {
        const HeadField* last = field(a.testedFields.last());
        if (!last || !last->caption || !last->edit)
            return;
        captionY = unitsY(last->caption) + a.rowStep;
        editY = unitsY(last->edit) + a.rowStep;
    }
    moveY(a.remarkCaption, captionY);
    moveY(a.remarkEdit, editY);
    if (!a.grid)
        return;
    const int gridY = unitsY(a.remarkEdit) + a.rowStep;
    const QRect g = rt::geometryUnits(a.grid);
    // The grid starts under the last head row shown, known only once the settings are read.
    rt::setGeometryUnits(a.grid, g.x(), gridY, g.width(), std::max(0, a.windowHeight - gridY - a.bottomMargin));
}

// Resolves each row's default to text: today and time in any case, "[column]" for a customer value
// that is not a number, "<column>" for a numeric one. For "<qty>", mid(1, 3) yields qty.
void HeadLayout::setDefaults(const QList<ColumnSetting>& headRows, const RecordReader& customer,
                             const QDateTime& now) const
{
    for (const ColumnSetting& row : headRows) {
        const QString name = blankTrim(row.colName);
        QString value = blankTrim(row.colDefault);
        if (value.toLower() == u"today")
            value = now.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (value.toLower() == u"time")
            value = now.time().toString(QStringLiteral("hh:mm:ss"));
        bool isNull = false;
        if (!row.colLen.isNull() && row.colLen.toDouble() > 0 && !value.isEmpty()
            && (value.startsWith(u'[') || value.startsWith(u'<'))) {
            const bool number = value.startsWith(u'<');
            const QString column = value.mid(1, value.size() - 2);
            const std::optional<rt::Value> v = column.isEmpty() || !customer ? std::nullopt : customer(column);
            // A null value passes whichever kind was asked for, as it carries no kind to compare.
            if (!v || (!v->isNull() && number != v->isNumber()))
                continue; // no customer, no such column, or not the kind asked for
            isNull = v->isNull();
            value = isNull ? QString() : number ? plainNumber(*v) : v->toString();
        }
        // An empty default leaves the edit as it is, whereas a null customer value goes on and
        // clears it.
        if (value.isEmpty() && !isNull)
            continue;
        const HeadField* f = field(name);
        if (f && f->takesDefault && f->edit)
            f->edit->setText(value);
    }
}

QList<ColumnSetting> settingsOf(const rt::DataStore& dwCol)
{
    QList<ColumnSetting> rows;
    auto text = [&](int r, const char* c) {
        const rt::Value v = dwCol.getItem(r, QString::fromLatin1(c));
        return v.isNull() ? QString() : v.toString();
    };
    for (int r = 1; r <= dwCol.rowCount(); ++r) {
        ColumnSetting s;
        s.colName = text(r, "colname");
        s.cnName = text(r, "cnname");
        // Kept as a value, unlike the texts, so that a null length stays distinct from a number.
        s.colLen = dwCol.getItem(r, QStringLiteral("collen"));
        s.colType = text(r, "coltype");
        s.editType = text(r, "edittype");
        s.dictName = text(r, "dictname");
        s.colDefault = text(r, "coldefault");
        s.showFormat = text(r, "showformat");
        rows << s;
    }
    return rows;
}

QString plainNumber(const rt::Value& v)
{
    if (v.isNull())
        return QString();
    return v.toDecimal().toShortString();
}

// Adds a right margin to right-aligned captions so their text ends 3 pixels before the field
// beside them. Only direct children are compared, since their geometries share the client's
// coordinates.
void spaceCaptions(QWidget* client)
{
    constexpr int kGap = 3;
    QList<QWidget*> fields;
    for (QWidget* c : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isHidden()
            && (qobject_cast<rt::SingleLineEdit*>(c) || qobject_cast<rt::DropDownListBox*>(c)
                || qobject_cast<rt::DatePicker*>(c)))
            fields << c;
    for (rt::StaticText* caption : client->findChildren<rt::StaticText*>(Qt::FindDirectChildrenOnly)) {
        if (caption->isHidden() || !(caption->alignment() & Qt::AlignRight))
            continue;
        // The field on the caption's row that begins nearest after it.
        const QRect box = caption->geometry();
        const QWidget* field = nullptr;
        for (const QWidget* f : std::as_const(fields)) {
            const QRect g = f->geometry();
            // A candidate must overlap the caption's row and begin no further left than the
            // caption's middle, which still admits a field that covers the caption's end.
            if (g.bottom() < box.top() || g.top() > box.bottom() || g.left() < box.left() + box.width() / 2)
                continue;
            if (!field || g.left() < field->geometry().left())
                field = f;
        }
        if (!field)
            continue;
        // QRect::right() is the last pixel inside, hence the 1. A caption from 10 with width 100
        // and a field at 105 overlap by 5, giving a margin of 8.
        const int overlap = box.right() + 1 - field->geometry().left();
        const int room = box.width() - QFontMetrics(caption->font()).horizontalAdvance(caption->text());
        QMargins m = caption->contentsMargins();
        // The margin never exceeds the space the text leaves free, so the gap shrinks before the
        // text is cut; a field far to the right gives 0.
        m.setRight(std::clamp(overlap + kGap, 0, std::max(0, room)));
        caption->setContentsMargins(m);
    }
}

} // namespace bizcore
