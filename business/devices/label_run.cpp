/*
 * Turns product rows into label rows, and their barcode texts into picture files on disk.
 * prepare() reads the products, checks the copies, writes the pictures and keeps the accepted rows
 * in m_items; fill() then copies those rows into a label grid, one row per copy. Both lean on the
 * order of fields(): an item's values are stored by position there, and fill() uses the same
 * positions to find their label columns. A run that stops leaves its reason in m_message, and rows
 * gathered before the stop stay in m_items, so fill() belongs after a prepare() that returned
 * true.
 */
#include "business/devices/label_run.h"

#include "business/masterdata/trim.h"
#include "client/f_lang.h"
#include "runtime/core/limits.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/barcode/barcode.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace bizcore {

namespace {

// What a label carries, by the product grid's column, and the label
// columns that take it: the product list's names and the built-in label's.
struct Field {
    QString source;
    QStringList labels;
    // True for values that are trimmed and turned from null to an empty text; false for prices,
    // which pass through unchanged, null included.
    bool text = true;
};

// The order is a contract: position 0 is read as the product code and kTmField as the barcode
// text. The list has 21 entries (8 named, 10 spare, 3 more), and its size also sets maxLabels().
const QList<Field>& fields()
{
    static const QList<Field> f = [] {
        QList<Field> l = {
            {QStringLiteral("ProductID"), {QStringLiteral("ProductID"), QStringLiteral("pid")}},
            {QStringLiteral("ProductName"), {QStringLiteral("ProductName"), QStringLiteral("pname")}},
            {QStringLiteral("ProductType"), {QStringLiteral("ProductType"), QStringLiteral("ptype")}},
            {QStringLiteral("GG"), {QStringLiteral("GG")}},
            {QStringLiteral("Unit"), {QStringLiteral("Unit")}},
            {QStringLiteral("Ys"), {QStringLiteral("Ys")}},
            {QStringLiteral("Size"), {QStringLiteral("Size")}},
            {QStringLiteral("Tm"), {QStringLiteral("Tm")}},
        };
        // The networked list has ten spare fields, the first edition's six.
        for (int i = 1; i <= 10; ++i)
            l.append({QStringLiteral("Rem%1").arg(i), {QStringLiteral("Rem%1").arg(i)}});
        l.append({QStringLiteral("Manufacturer"), {QStringLiteral("Manufacturer"), QStringLiteral("scs")}});
        l.append({QStringLiteral("Price"), {QStringLiteral("Price")}, false});
        l.append({QStringLiteral("Price2"), {QStringLiteral("Price2"), QStringLiteral("hyprice")}, false});
        return l;
    }();
    return f;
}

// Position of Tm in fields(), counted from 0; an entry put in before it must move this number too,
// or another column would be taken for the barcode.
constexpr int kTmField = 7;

} // namespace

LabelRun::LabelRun(QString folder) : m_folder(folder.isEmpty() ? rt::programFolder() : std::move(folder)) {}

QStringList LabelRun::sourceColumns()
{
    QStringList out;
    for (const Field& f : fields())
        out << f.source;
    return out;
}

int LabelRun::symbologyOf(const QString& itemText)
{
    QString digits = itemText.left(2);
    digits.remove(u' ');
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

qint64 LabelRun::copiesOf(const rt::Value& amount)
{
    if (amount.isNull())
        return 0;
    const qint64 n = amount.toLong();
    return n > 0 ? n : 0;
}

// Integer division by the 21 fields: a limit of 2100 cells would allow 100 labels.
qint64 LabelRun::maxLabels() { return rt::MaxImportCells / fields().size(); }

bool LabelRun::usableFileName(const QString& text)
{
    return !text.isEmpty() && !text.contains(u'\\') && !text.contains(u'/') && !text.contains(u':');
}

// Before prepare() has set the folder, the path is resolved from the program folder. Afterwards a
// file of exactly this name is preferred, then one differing in case: for the text "ab1" with
// "AB1.bmp" on disk, the path is "AB1.bmp", and prepare() overwrites it instead of adding a second
// file.
QString LabelRun::picturePath(const QString& text) const
{
    const QString name = text + QStringLiteral(".bmp");
    if (m_pictureFolder.isEmpty())
        return rt::resolvePath(m_folder + QStringLiteral("/BarCode/") + name);
    if (m_files.contains(name))
        return m_pictureFolder + u'/' + name;
    return m_pictureFolder + u'/' + m_existing.value(name.toLower(), name);
}

bool LabelRun::fail(const QString& code, const QString& why)
{
    m_message = f_lang(QStringLiteral("条码打印没有成功：")) + code + u'\n' + why;
    return false;
}

bool LabelRun::prepare(rt::DataStore& products, const LabelSettings& settings)
{
    m_items.clear();
    m_message.clear();
    m_withoutPicture.clear();
    m_pictures = 0;
    const QList<Field>& f = fields();
    QList<int> source;
    for (const Field& field : f)
        source << products.columnNumber(field.source);
    const int amountColumn = products.columnNumber(QStringLiteral("Amount"));

    // The folder is found without regard to case, and so is each picture
    // already in it, as the layouts' bitmap() finds them.
    m_pictureFolder.clear();
    m_existing.clear();
    m_files.clear();
    const QString folder = rt::resolvePath(m_folder + QStringLiteral("/BarCode"));
    if (!QDir().mkpath(folder))
        return fail(QString(), f_lang(QStringLiteral("无法建立文件夹：")) + folder);
    // QHash::insert() replaces an earlier value, hence the reversed order: of two names equal but
    // for case, the one inserted last stays.
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        m_existing.insert(f.toLower(), f); // the first in name order wins
        m_files.insert(f);
    }
    m_pictureFolder = folder;

    QSet<QString> rendered;
    qint64 labels = 0;
    const int rows = products.rowCount();
    for (int r = 1; r <= rows; ++r) {
        LabelItem item;
        // Without an Amount column there are no copies, so the rows are skipped and the run
        // succeeds with no items.
        item.copies = amountColumn > 0 ? copiesOf(products.getItem(r, amountColumn)) : 0;
        if (item.copies <= 0)
            continue;
        item.values.reserve(f.size());
        for (int i = 0; i < f.size(); ++i) {
            const rt::Value v = source.at(i) > 0 ? products.getItem(r, source.at(i)) : rt::Value();
            item.values.append(f.at(i).text ? rt::Value(v.isNull() ? QString() : blankTrim(v.toString())) : v);
        }
        item.tm = item.values.at(kTmField).toString();
        if (item.tm.isEmpty())
            continue;
        item.code = item.values.at(0).toString();
        const QString& code = item.code;
        // Compared by subtraction because labels + copies could overflow with a huge Amount;
        // labels never exceeds maxLabels(), so the difference is not negative.
        if (item.copies > maxLabels() - labels)
            return fail(code, f_lang(QStringLiteral("份数超过一次能打印的标签数：")) + QString::number(maxLabels()));
        labels += item.copies;
        if (!usableFileName(item.tm)) {
            // No picture can be named by it: its labels print without one.
            const QString entry = code + u' ' + item.tm;
            if (!m_withoutPicture.contains(entry))
                m_withoutPicture.append(entry);
        } else if (!rendered.contains(item.tm)) {
            const rt::BarcodeSymbol symbol = rt::BarcodeEncoder::instance().encode(item.tm, settings.type);
            if (!symbol.ok)
                return fail(code,
                            f_lang(QStringLiteral("条码不能按所选条码标准编码：")) + item.tm + u' ' + symbol.error);
            const QString path = picturePath(item.tm);
            QString why;
            const QSize size = rt::wholeModuleSize(symbol, QSize(settings.width, settings.height));
            if (!rt::writeBarcodePicture(path, symbol, size, &why))
                return fail(code, why);
            rendered.insert(item.tm);
            // The new file joins the lookup, so later paths in this run see it without reading the
            // folder again.
            const QString written = QFileInfo(path).fileName();
            m_files.insert(written);
            if (!m_existing.contains(written.toLower()))
                m_existing.insert(written.toLower(), written);
            ++m_pictures;
        }
        m_items.append(std::move(item));
    }
    return true;
}

QString LabelRun::withoutPictureText() const
{
    if (m_withoutPicture.isEmpty())
        return QString();
    return f_lang(QStringLiteral("条码含有不能用作文件名的字符（\\ / :），这些标签没有条码图片：")) + u'\n'
        + m_withoutPicture.join(u'\n');
}

int LabelRun::fill(rt::DataStore& labels) const
{
    const QList<Field>& f = fields();
    // The label columns each value goes to, found once.
    QList<std::pair<int, int>> targets; // label column, field
    // A layout that has both names of a field, such as ProductID and pid, gets the value in both
    // columns.
    for (int i = 0; i < f.size(); ++i)
        for (const QString& name : f.at(i).labels)
            if (const int c = labels.columnNumber(name); c > 0)
                targets.append({c, i});
    int added = 0;
    for (const LabelItem& item : m_items)
        for (qint64 n = 0; n < item.copies; ++n) {
            const int row = labels.insertRow(0);
            // Stops short at a failed insert; the count tells how many rows were added until then.
            if (row < 1)
                return added;
            for (const auto& [column, field] : targets)
                labels.setItem(row, column, item.values.at(field));
            ++added;
        }
    return added;
}

} // namespace bizcore
