// The SQL of the code, the layouts and db/ keeps to the forms both engines
// take (db/README.md, "Portable SQL"). A statement using a form outside them
// fails here, naming the file, the line and the form.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One entry of the list check() runs over a statement. The names are more than labels: check()
// tells the COLLATE entries by their prefix and AUTOINCREMENT by its exact name, so renaming one
// of these changes what is allowed in a schema.
struct Form {
    const char* name;
    // Matched without regard to case, on text whose quoted literals and comments are already
    // blanked, so a pattern must not rely on what stands between single quotes.
    const char* pattern;
};

// SQLite-only forms; each has a portable spelling in db/README.md.
const Form kForms[] = {
    {"INSERT OR REPLACE/IGNORE", R"(\bINSERT\s+OR\s+(REPLACE|IGNORE|ABORT|FAIL|ROLLBACK)\b)"},
    {"REPLACE INTO", R"((^|[^\w.])REPLACE\s+INTO\b)"},
    {"rowid", R"(\b(_?rowid_?|oid)\b)"},
    {"SQLite date function", R"(\b(julianday|strftime|datetime|date|time|unixepoch)\s*\()"},
    {"|| on a number", R"((\d|\))\s*\|\||\|\|\s*(\d|\())"},
    {"SQLite-only function",
     R"(\b(ifnull|iif|instr|group_concat|typeof|printf|total|randomblob|zeroblob|hex|changes|glob)\s*\()"},
    {"GLOB", R"(\bGLOB\b)"},
    {"PRAGMA", R"(\bPRAGMA\b)"},
    {"AUTOINCREMENT", R"(\bAUTOINCREMENT\b)"},
    {"sqlite_master", R"(\bsqlite_(master|schema|sequence)\b)"},
    {"==", R"(==)"},
    {"LIMIT n, m", R"(\bLIMIT\s+\d+\s*,)"},
    {"COLLATE NOCASE outside a column", R"(\bCOLLATE\s+NOCASE\b)"},
    {"COLLATE BINARY", R"(\bCOLLATE\s+BINARY\b)"},
};

// A statement's text: a string that starts with a statement's first word.
bool isStatement(const QString& s)
{
    // Anchored at the start, so a text that merely contains SELECT further on is not taken for a
    // statement. One opening parenthesis may come first, as in "(select IID from T)".
    static const QRegularExpression first(
        QStringLiteral(R"(^\s*\(?\s*(SELECT|INSERT|UPDATE|DELETE|CREATE|ALTER|WITH)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return first.match(s).hasMatch();
}

// Single-quoted literals and comments of a statement blanked: words inside
// them are data, not SQL.
QString withoutLiterals(const QString& sql)
{
    // Blanking overwrites characters one for one, so the text keeps its length. The quotes
    // themselves stay, which lets the || pattern tell a text operand from a number: BillNO || '-'
    // || Ck becomes BillNO || ' ' || Ck, with neither a digit nor a parenthesis beside an
    // operator.
    QString out = sql;
    int i = 0;
    while (i < out.size()) {
        // Quotes are tested before "--", so dashes inside a literal do not start a comment; a
        // comment in turn is skipped whole, so an apostrophe in it does not open a literal.
        if (out.at(i) == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < out.size()) {
                if (out.at(j) == QLatin1Char('\'')) {
                    // A doubled quote is an escaped one and does not end the literal. In 'it''s'
                    // the quotes at 3 and 4 are stepped over together, the literal ends at 6, and
                    // positions 1 to 5 are blanked.
                    if (j + 1 < out.size() && out.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            for (int k = i + 1; k < j && k < out.size(); ++k)
                out[k] = QLatin1Char(' ');
            // With no closing quote j has reached the end of the text: the rest is blanked and the
            // outer loop stops.
            i = j + 1;
        } else if (out.mid(i, 2) == QLatin1String("--")) {
            // The newline is left in place, so the SQL after the comment is still read.
            while (i < out.size() && out.at(i) != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else {
            ++i;
        }
    }
    return out;
}

struct Found {
    QString where;
    QString form;
};

// Appends to found at most one entry per form, however often the form occurs in the statement, and
// goes on to the next form after a hit. The schema flag relaxes the COLLATE entries and the
// generated key; the other forms are refused in a schema as well.
void check(const QString& sql, const QString& where, bool schema, QList<Found>& found)
{
    const QString text = withoutLiterals(sql);
    for (const Form& f : kForms) {
        // A column of the schema is written COLLATE NOCASE; the load translates it.
        if (schema && QByteArray(f.name).startsWith("COLLATE"))
            continue;
        const QRegularExpression re(QString::fromLatin1(f.pattern), QRegularExpression::CaseInsensitiveOption);
        // A key the database gives from a sequence: the server's identity.
        static const QRegularExpression givenKey(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // The allowed key is cut from a copy and the rest searched again. "IID INTEGER PRIMARY KEY
        // AUTOINCREMENT" leaves nothing to match and is passed over; an AUTOINCREMENT written any
        // other way survives the cut and is reported below.
        if (schema && QByteArray(f.name) == "AUTOINCREMENT" && !re.match(QString(text).remove(givenKey)).hasMatch())
            continue;
        if (re.match(text).hasMatch())
            found.append({where, QString::fromLatin1(f.name)});
    }
}

// The C++ string literals of a source file, adjacent ones joined, with the
// line each starts on.
QList<QPair<int, QString>> cppStrings(const QString& text)
{
    // A small scanner in which the order of the branches matters: comments come before strings, so
    // a quote in a comment opens nothing, and raw strings come before plain ones, so the quote
    // after R is not read as an ordinary literal. Each branch that can run over a newline on its
    // own has to add it to line, or the places reported later would drift.
    QList<QPair<int, QString>> out;
    int line = 1;
    int i = 0;
    const int n = text.size();
    QString current;
    int currentLine = 0;
    bool joining = false;
    // joining, not the length of current, says whether a literal is pending, so an empty one is
    // still handed out and code without literals adds nothing.
    auto flush = [&] {
        if (joining)
            out.append({currentLine, current});
        current.clear();
        joining = false;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const int e = text.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end of the file.
            const int end = e < 0 ? n : e + 2;
            line += int(text.mid(i, end - i).count(QLatin1Char('\n')));
            i = end;
        } else if (c == QLatin1Char('\'') && i + 2 < n) {
            // A character literal.
            i += text.at(i + 1) == QLatin1Char('\\') ? 4 : 3;
        } else if (text.mid(i, 3) == QLatin1String("R\"(") || text.mid(i, 6) == QLatin1String("R\"sql(")
                   || text.mid(i, 6) == QLatin1String("R\"SQL(")) {
            // The delimiter is rebuilt from the opening: for R"sql( the text between the quote and
            // the parenthesis is sql, so the end looked for is )sql". With R"( that part is empty
            // and the end is )". A parenthesis or quote inside the SQL therefore does not end the
            // string.
            const int open = text.indexOf(QLatin1Char('('), i);
            const QString delim = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const int e = text.indexOf(delim, open);
            const int end = e < 0 ? n : e;
            // Only the first literal of a joined run sets the line, so a statement spread over
            // several literals is reported where it begins.
            if (!joining)
                currentLine = line;
            joining = true;
            current += text.mid(open + 1, end - open - 1);
            line += int(text.mid(i, end - i).count(QLatin1Char('\n')));
            i = end + delim.size();
        } else if (c == QLatin1Char('"')) {
            int j = i + 1;
            QString s;
            while (j < n && text.at(j) != QLatin1Char('"')) {
                // The escaped character is taken together with its backslash, so \" does not end
                // the string. \n becomes a real newline, which separates words in the patterns as
                // it does in SQL.
                if (text.at(j) == QLatin1Char('\\') && j + 1 < n) {
                    s += text.at(j + 1) == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : text.at(j + 1);
                    j += 2;
                    continue;
                }
                s += text.at(j++);
            }
            if (!joining)
                currentLine = line;
            joining = true;
            current += s;
            i = j + 1;
        } else if (c.isSpace()) {
            // White space does not flush, so literals on consecutive lines become one text. With a
            // name between them, as in "SELECT IID " + col + " FROM T", the name flushes and two
            // texts result.
            ++i;
        } else {
            // Literals apart from each other are not one text.
            if (joining && !(c == QLatin1Char('+') || c == QLatin1Char('L') || c == QLatin1Char('u')))
                flush();
            ++i;
        }
    }
    // Hands out a literal still pending when the text ends.
    flush();
    return out;
}

QStringList filesBelow(const QString& root, const QStringList& folders, const QStringList& patterns)
{
    QStringList out;
    for (const QString& f : folders) {
        QDirIterator it(root + QLatin1Char('/') + f, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    // QDirIterator promises no order; sorting keeps the failure list the same from run to run.
    out.sort();
    return out;
}

QString readText(const QString& path)
{
    // A file that cannot be opened reads as empty text, so the scans find nothing in it. The
    // minimum counts in the tests catch the case where this happens on a large scale.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// TARVO_SOURCE_DIR has to be defined by the build as a string literal. The folders below are
// relative to it, and the failure messages strip it again.
const QString kRoot = QStringLiteral(TARVO_SOURCE_DIR);

// A retrieve of one row by its key, or of none.
bool atMostOneRow(const QString& sql)
{
    // The key test must be the whole condition: it has to follow WHERE directly and end the
    // statement. "WHERE t.iid = :ll_iid" passes; "WHERE IID = :a OR Code = :b" does not, as text
    // remains after :a. The rule rests on IID being unique in its table.
    static const QRegularExpression oneRow(
        QStringLiteral("\\bWHERE\\s+(?:[\\w.]*\\.)?(?:IID\\s*=\\s*:\\w+|1\\s*=\\s*0)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return oneRow.match(sql).hasMatch();
}

// The engines' own code speaks each engine's language; the tests may set up
// engine-specific fixtures.
const QStringList kCodeFolders{"business",     "client",     "common",     "frame",       "pos",
                               "designer",     "host",       "tools",      "tray",        "updater",
                               "runtime/core", "runtime/dw", "runtime/ui", "runtime/app", "runtime/platform"};

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. The two table-driven tests pin down check() and atMostOneRow() on small samples; the
// others apply these helpers to the source tree. A changed pattern should get a row here.
class TestPortableSql : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several rows are near misses that must stay allowed: replace( is a function and not REPLACE
    // INTO, and rowid within quotes is data.
    void formsAreRecognised_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("portable");
        QTest::newRow("insert or replace") << "INSERT OR REPLACE INTO T_Store VALUES (1)" << false;
        QTest::newRow("replace into") << "REPLACE INTO T_Store VALUES (1)" << false;
        QTest::newRow("replace function") << "SELECT replace(Name, 'a', 'b') FROM T" << true;
        QTest::newRow("rowid") << "SELECT rowid FROM T_Store" << false;
        QTest::newRow("date arithmetic") << "SELECT * FROM T_Bill WHERE NDate > date('now', '-1 day')" << false;
        QTest::newRow("number concatenated") << "SELECT BillNO || 1 FROM T_Bill" << false;
        QTest::newRow("texts concatenated") << "SELECT BillNO || '-' || Ck FROM T_Bill" << true;
        QTest::newRow("ifnull") << "SELECT ifnull(Ck, '') FROM T_Bill" << false;
        QTest::newRow("coalesce") << "SELECT coalesce(Ck, '') FROM T_Bill" << true;
        QTest::newRow("word inside a literal") << "SELECT 1 FROM T WHERE Note = 'rowid date(x)'" << true;
        QTest::newRow("system functions") << "SELECT left(Code, 2), isnull(Ck, ''), year(NDate) FROM T" << true;
        QTest::newRow("query collation") << "SELECT * FROM T ORDER BY Name COLLATE NOCASE" << false;
        QTest::newRow("exact collation") << "SELECT * FROM T WHERE Kind = ? COLLATE BINARY" << false;
    }

    void formsAreRecognised()
    {
        QFETCH(QString, sql);
        QFETCH(bool, portable);
        QList<Found> found;
        // Checked as a query, not as schema, which is why the COLLATE NOCASE row is expected to be
        // refused.
        check(sql, QStringLiteral("case"), false, found);
        QCOMPARE(found.isEmpty(), portable);
    }

    void codeAndLayoutsArePortable()
    {
        QList<Found> found;
        int statements = 0;
        for (const QString& file : filesBelow(kRoot, kCodeFolders, {"*.cpp", "*.h"})) {
            for (const auto& [line, s] : cppStrings(readText(file))) {
                // Other strings, such as messages, may hold words like "date (" without being SQL,
                // so they are neither checked nor counted.
                if (!isStatement(s))
                    continue;
                ++statements;
                // A table the code adds to older databases is schema too.
                static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\b"),
                                                      QRegularExpression::CaseInsensitiveOption);
                check(s, QStringLiteral("%1:%2").arg(QDir(kRoot).relativeFilePath(file)).arg(line),
                      table.match(s).hasMatch(), found);
            }
        }
        // The retrieve and update texts of layouts.
        static const QRegularExpression retrieve(QStringLiteral("retrieve\\s*=\\s*\"((?:[^\"~]|~.)*)\""));
        for (const QString& file : filesBelow(kRoot, kCodeFolders, {"*.dwo", "*.srd"})) {
            const QString text = readText(file);
            for (auto m = retrieve.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch r = m.next();
                QString sql = r.captured(1);
                // In a layout ~" stands for a quote inside the quoted text. The pattern steps over
                // the pair, and here it is turned back, so ~"Name~" is checked as "Name".
                sql.replace(QLatin1String("~\""), QLatin1String("\""));
                ++statements;
                const int line = int(text.left(r.capturedStart()).count(QLatin1Char('\n'))) + 1;
                check(sql, QStringLiteral("%1:%2").arg(QDir(kRoot).relativeFilePath(file)).arg(line), false, found);
            }
        }
        // Without this a wrong root or a broken scanner would find no statements, hence no forms,
        // and the test would pass having looked at nothing.
        QVERIFY2(statements > 50, "the scan found hardly any statement");
        QStringList lines;
        for (const Found& f : found)
            lines << f.where + ": " + f.form;
        QVERIFY2(found.isEmpty(), qPrintable(lines.join('\n')));
    }

    // A layout that retrieves more than one row names its order, in its
    // statement or as a sort of its own: without one the server hands rows
    // back as it stores them (an updated note moves to the end) while the
    // file keeps key order. One row by its key, or none, needs no order.
    void layoutsRetrieveInOrder()
    {
        static const QRegularExpression retrieve(QStringLiteral("retrieve\\s*=\\s*\"((?:[^\"~]|~.)*)\""));
        static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\s+\\S"),
                                                QRegularExpression::CaseInsensitiveOption);
        // The sort must stand first on its line and must not be empty: sort="" names no order.
        static const QRegularExpression ownSort(QStringLiteral("\\n\\s*sort=\"[^\"]+\""));
        QStringList unordered;
        int layouts = 0;
        for (const QString& file : filesBelow(kRoot, kCodeFolders, {"*.dwo", "*.srd"})) {
            const QString text = readText(file);
            for (auto m = retrieve.globalMatch(text); m.hasNext();) {
                // Blanked first, so the words ORDER BY inside a literal do not count as an order.
                const QString sql = withoutLiterals(m.next().captured(1));
                ++layouts;
                // The statement is judged on its own, but the sort is looked for in the whole
                // layout file, since it stands outside the retrieve text.
                if (!orderBy.match(sql).hasMatch() && !atMostOneRow(sql) && !ownSort.match(text).hasMatch())
                    unordered << QDir(kRoot).relativeFilePath(file);
            }
        }
        QVERIFY2(layouts > 50, "the scan found hardly any layout");
        QVERIFY2(unordered.isEmpty(), qPrintable(unordered.join('\n')));
    }

    void oneRowIsTold_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("needsOrder");
        QTest::newRow("list") << "SELECT IID, BillNO FROM T_Bill" << true;
        QTest::newRow("lines of a note") << "SELECT IID FROM T_BillDetail WHERE BillNO = :ls_BillNO" << true;
        QTest::newRow("head by key") << "SELECT IID FROM T_Bill WHERE IID = :ll_IID" << false;
        QTest::newRow("qualified key") << "SELECT t.iid FROM t_product t WHERE t.iid = :ll_iid" << false;
        QTest::newRow("none") << "SELECT ProductID FROM t_product WHERE 1 = 0" << false;
        QTest::newRow("key and more") << "SELECT IID FROM T WHERE IID = :a OR Code = :b" << true;
    }
    void oneRowIsTold()
    {
        QFETCH(QString, sql);
        QFETCH(bool, needsOrder);
        // atMostOneRow() answers the opposite question, hence the negation.
        QCOMPARE(!atMostOneRow(sql), needsOrder);
    }

    void databaseScriptsArePortable()
    {
        QList<Found> found;
        for (const QString& file : filesBelow(kRoot, {"db"}, {"*.sql"})) {
            const QString text = readText(file);
            // A chain's part of the schema is schema too.
            const bool schema = file.endsWith(QLatin1String("schema.sql"))
                || QDir(kRoot).relativeFilePath(file).startsWith(QLatin1String("db/chain/0"));
            int from = 0;
            for (int i = 0; i <= text.size(); ++i) {
                // The loop runs one step past the last character so that a final statement without
                // a semicolon is checked too. The size test comes first and keeps at() from
                // reading beyond the end. What follows a last semicolon is usually blank and
                // matches no form.
                if (i == text.size() || text.at(i) == QLatin1Char(';')) {
                    const QString statement = text.mid(from, i - from);
                    const int line = int(text.left(from).count(QLatin1Char('\n'))) + 1;
                    check(statement, QStringLiteral("%1:%2").arg(QDir(kRoot).relativeFilePath(file)).arg(line), schema,
                          found);
                    from = i + 1;
                }
            }
        }
        QStringList lines;
        for (const Found& f : found)
            lines << f.where + ": " + f.form;
        QVERIFY2(found.isEmpty(), qPrintable(lines.join('\n')));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// below it is needed because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPortableSql)
#include "test_portable_sql.moc"
