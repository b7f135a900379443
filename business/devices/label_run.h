#pragma once

// One label print run: the product rows a grid shows, each times its copies,
// become label rows, and each barcode text becomes one picture
// "BarCode\<text>.bmp" below the program folder, which the label layouts
// draw by the row's `tm` (bitmap('BarCode\' + tm + '.bmp')). The first
// edition's label window and the networked one configure it.
//
// Nothing is printed unless every picture that can be made is there: a
// text the symbology refuses or a failed write stops the run, naming the
// product. A text that cannot be a file name ("\", "/", ":") gets no
// picture; its labels print without one, and the run names them.

#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace rt {
class DataStore;
}

namespace bizcore {

struct LabelSettings {
    int type = 0;  // symbology number (rt::Symbology)
    int width = 0; // picture pixels asked; widened to whole modules
    int height = 0;
};

// One product's label: its values in the order of LabelRun::sourceColumns()
// (texts trimmed, null texts empty, prices as they are), and how many.
struct LabelItem {
    QList<rt::Value> values;
    qint64 copies = 0;
    QString code; // ProductID
    QString tm;
};

class LabelRun {
public:
    // folder: the program folder (gs_path), below which "BarCode" lies.
    explicit LabelRun(QString folder);

    // The product grid's columns a label carries.
    static QStringList sourceColumns();

    // The symbology number of a standard's item text: its first two
    // characters, blanks left out, as a whole number ("10  Code128B" 10,
    // "8  Code128" 8); 0 for none.
    static int symbologyOf(const QString& itemText);
    // The copies a row's Amount asks for: 0 for none, null or below 1.
    static qint64 copiesOf(const rt::Value& amount);
    // The labels one run may put on the print grid, all rows together: as
    // many cells as an import may add to a data window.
    static qint64 maxLabels();
    // Whether a barcode text can name its picture file.
    static bool usableFileName(const QString& text);
    // The picture file of a barcode text.
    QString picturePath(const QString& text) const;

    // Reads the rows products shows (its primary rows, in their order) and
    // writes each barcode text's picture once. False stops the run: nothing
    // is to print, message() says which product and why (copies past
    // maxLabels() too). Rows without copies or without a barcode text are
    // left out.
    bool prepare(rt::DataStore& products, const LabelSettings& settings);
    // Appends the labels of the prepared rows to labels, all copies of a
    // product together; columns the layout lacks are skipped (names without
    // regard to case). The number of label rows added.
    int fill(rt::DataStore& labels) const;

    // After a run: the products whose barcode text names no file, each
    // "code text", whose labels print without a picture; "" for none.
    QString withoutPictureText() const;

    const QList<LabelItem>& items() const { return m_items; }
    QString message() const { return m_message; }
    int pictures() const { return m_pictures; }

private:
    bool fail(const QString& code, const QString& why);

    QString m_folder;
    // The picture folder as it is, and its files by lower-case name: looked
    // at once per run, not once per picture.
    QString m_pictureFolder;
    QHash<QString, QString> m_existing;
    QSet<QString> m_files;
    QList<LabelItem> m_items;
    QStringList m_withoutPicture;
    QString m_message;
    int m_pictures = 0;
};

} // namespace bizcore
