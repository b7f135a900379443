/*
 * Finds the print templates whose seeded layout has changed by parsing the seed SQL embedded as Qt
 * resources, and recognises a stored layout as an earlier seeded one by its md5.
 * seededTemplateChanges joins the table of former hashes with the names and texts parsed from the
 * seed files, once per process. isFormerSeededText tests one text against one entry, while
 * seededTemplateScript writes the chain's list as UPDATE statements that make the same test on the
 * server. An entry whose name or text is not found drops out of the result.
 */
#include "runtime/sql/seeded_templates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace rt {

namespace {

struct Change {
    int iid;
    const char* file; // below :/db
    bool chainOnly;
    QList<const char*> formerMd5;
};

// Each template whose seeded text changed, by its row in the seed file, and
// the md5 of every text a database could have been seeded with before.
const QList<Change>& changes()
{
    // When a seeded layout changes again, the md5 of the text it replaces has to join its row
    // here, or databases holding that text count as customised and keep it. Hashes are compared as
    // strings, so they stay in lower-case hex, as toHex() and the server's md5() give them.
    static const QList<Change> list{
        {1,
         "seed/040_bill_style.sql",
         false,
         {"42691ad6f59a6d2118ed5df14ba8afd8", "6d52782b27bcb334eda311fdf2e9ac0e", "e0795f217cb660743db9c275b8c52e9b"}},
        {2,
         "seed/106_bill_style_purchase.sql",
         false,
         {"1aba6c54ab1989c2a74ca028120bb250", "52cd40e719eeb08f3f671756deb4cb2d", "cc9e6ebf40979cb36232a52d70e7c80d"}},
        {14,
         "seed/040_bill_style.sql",
         false,
         {"1ff3d4802ea9815303896954c87f6cbb", "89f27ff840a1b8c3cc954e425cc6bccf", "ab0f492e30fafb1dd8f720c1121bf7a6"}},
        {15,
         "seed/040_bill_style.sql",
         false,
         {"56450ff3ae5425589eb9305627251bc9", "70df710f1ee8d015d36d805eec9d3dfb", "a81ed18951b442beb835ac19f8a03b0b"}},
        {16,
         "seed/040_bill_style.sql",
         false,
         {"48fd4f9422c7156f24ba67063eafa1b3", "530edfa9580ad9fab779ed17afc5849c", "e7734bee807331e80f07391900fea787"}},
        {17,
         "seed/040_bill_style.sql",
         false,
         {"00e729d653135107be53cbdec99f764b", "851dca64d0ee27d341e42249d2cfe7b5", "f449c35fa8b03e1df63404fe96338e33"}},
        {18,
         "seed/040_bill_style.sql",
         false,
         {"2041658432daada7c17827c3f177945e", "377e0808c25d6bc88cd44fb66af95e6d", "aced535e8619e25e73e8bbb9262543a3"}},
        {19,
         "seed/040_bill_style.sql",
         false,
         {"154e7bca1e73274d10149112f8c54602", "ac4c163598bfcba775a9c36ecde15d49", "e4ebb6bc1089809c3c6c32cf2a9c307e",
          "df8cee9b1a92aa287f9713703b561f5a"}},
        {20,
         "seed/040_bill_style.sql",
         false,
         {"0de02814d9cea466f82111002c382d3f", "17662b4ab47351d1076df3365f8f2195", "df9a81b4e12efe01837bafc3cb9afe76"}},
        {21,
         "seed/040_bill_style.sql",
         false,
         {"5fdff6c8aa775c031872b5ff7450cf02", "acb5e931926c050cbf35eb73b8f98b15", "f13b15b3c47fbbf94aa1fd094c501c28"}},
        {99,
         "chain/020_pos_receipt.sql",
         true,
         {"2371642d0621d51400cb30ebe596c01f", "7ad61622bd3e7ef3572abdc06d58a241"}},
    };
    return list;
}

// The SQL literal that starts at sql[from] (its quote), unquoted; *end
// just past its closing quote. Scanned, not matched: a layout's text is
// longer than a pattern's repetition may run.
QString literalAt(const QString& sql, qsizetype from, qsizetype* end)
{
    QString out;
    // A doubled quote stands for one: 'a''b' read from 0 gives a'b and *end 6. An unclosed literal
    // runs to the end of sql and leaves *end one past its size, which ends the caller's search.
    qsizetype i = from + 1;
    for (; i < sql.size(); ++i) {
        if (sql.at(i) == u'\'') {
            if (i + 1 < sql.size() && sql.at(i + 1) == u'\'') {
                out += u'\'';
                ++i;
                continue;
            }
            break;
        }
        out += sql.at(i);
    }
    *end = i + 1;
    return out;
}

// The rows of a seed file: IID -> (ReportDw, DwSyntax), the texts as they
// are stored; a purchase template's text comes by an UPDATE of its row.
QHash<int, std::pair<QString, QString>> seededRows(const QString& file)
{
    QHash<int, std::pair<QString, QString>> rows;
    QFile f(QStringLiteral(":/db/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    const QString sql = QString::fromUtf8(f.readAll());
    const QString start = QStringLiteral("'release 1;");
    // This pattern and update end in $ because they are matched against the text cut off just
    // before the literal, so only a head directly in front of it counts. The head has to fit in
    // the 200 characters looked at.
    static const QRegularExpression row(
        QStringLiteral(R"(\(\s*(\d+)\s*,\s*(?:NULL|'[^']*')\s*,\s*'([^']*)'\s*,\s*'[^']*'\s*,\s*$)"));
    static const QRegularExpression update(QStringLiteral(R"(UPDATE T_Bill_Style SET DwSyntax = $)"));
    // The ^ ties the WHERE to the literal's closing quote. A row found this way is stored with an
    // empty name, which seededTemplateChanges fills in.
    static const QRegularExpression updated(QStringLiteral(R"(^ WHERE IID = (\d+))"));
    for (qsizetype at = sql.indexOf(start); at >= 0; at = sql.indexOf(start, at + 1)) {
        qsizetype end = 0;
        const QString text = literalAt(sql, at, &end);
        // The row's head ends where its text starts.
        const QString before = sql.mid(qMax<qsizetype>(0, at - 200), at - qMax<qsizetype>(0, at - 200));
        if (const QRegularExpressionMatch m = row.match(before); m.hasMatch())
            rows.insert(m.captured(1).toInt(), {m.captured(2), text});
        else if (update.match(before).hasMatch())
            if (const QRegularExpressionMatch u = updated.match(sql.mid(end, 40)); u.hasMatch())
                rows.insert(u.captured(1).toInt(), {QString(), text});
        // end - 1 is the closing quote, so the next search begins right behind the literal and
        // nothing inside a layout is taken for another start.
        at = end - 1;
    }
    // The rows seeded without a layout (the purchase's, given its text by
    // an UPDATE), for their names.
    static const QRegularExpression bare(
        QStringLiteral(R"(\(\s*(\d+)\s*,\s*(?:NULL|'[^']*')\s*,\s*'([^']*)'\s*,\s*'[^']*'\s*,\s*NULL\s*,)"));
    for (auto it = bare.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A row that already has its text keeps it; the empty text inserted here would drop its
        // template from the result.
        if (!rows.contains(m.captured(1).toInt()))
            rows.insert(m.captured(1).toInt(), {m.captured(2), QString()});
    }
    return rows;
}

// The reverse of literalAt: it's becomes 'it''s'. The parameter is a copy because replace() works
// in place.
QString literal(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }

} // namespace

const QList<SeededTemplate>& seededTemplateChanges(bool chain)
{
    // Built at the first call and kept, so the references handed out stay valid while the program
    // runs. The second list holds the first one's entries and the chain's own.
    static const std::pair<QList<SeededTemplate>, QList<SeededTemplate>> both = [] {
        QHash<QString, QHash<int, std::pair<QString, QString>>> files;
        for (const char* f :
             {"seed/040_bill_style.sql", "seed/106_bill_style_purchase.sql", "chain/020_pos_receipt.sql"})
            files.insert(QLatin1String(f), seededRows(QLatin1String(f)));
        // A purchase template's name is its row's in the delivery seed.
        const auto nameOf = [&](int iid) {
            return files.value(QStringLiteral("seed/040_bill_style.sql")).value(iid).first;
        };
        std::pair<QList<SeededTemplate>, QList<SeededTemplate>> out;
        for (const Change& c : changes()) {
            const auto row = files.value(QLatin1String(c.file)).value(c.iid);
            // Where the purchase seed gives IID 2 its text by an UPDATE, row.first is empty and
            // the name comes from row 2 of the delivery seed.
            const QString name = row.first.isEmpty() ? nameOf(c.iid) : row.first;
            // Without a text the script would blank layouts, and without a name it could not say
            // which rows to change. Entries of a seed file that did not open end here too.
            if (name.isEmpty() || row.second.isEmpty())
                continue;
            SeededTemplate t{name, row.second, {}};
            for (const char* h : c.formerMd5)
                t.formerMd5 << QLatin1String(h);
            if (!c.chainOnly)
                out.first << t;
            out.second << t;
        }
        return out;
    }();
    return chain ? both.second : both.first;
}

bool isFormerSeededText(const SeededTemplate& seeded, const QString& text)
{
    // The hash covers the whole text as UTF-8, so a single changed character or line ending makes
    // the template count as customised.
    return seeded.formerMd5.contains(
        QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
}

QString seededTemplateScript()
{
    QStringList out;
    for (const SeededTemplate& t : seededTemplateChanges(true)) {
        QStringList former;
        for (const QString& h : t.formerMd5)
            former << literal(h);
        // arg() with three strings fills the places in one pass, so a %2 inside a layout stays as
        // written; chained calls would replace it.
        out << QStringLiteral(
                   "UPDATE public.t_bill_style SET dwsyntax = %1 WHERE reportdw = %2 AND md5(dwsyntax) IN (%3);")
                   .arg(literal(t.text), literal(t.reportDw), former.join(QStringLiteral(", ")));
    }
    return out.join(u'\n');
}

} // namespace rt
