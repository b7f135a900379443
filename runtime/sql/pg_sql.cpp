// The system's SQL in the words PostgreSQL takes; see pg_support.h.

#include "runtime/sql/pg_support.h"

#include <algorithm>
#include <functional>

#include <QRegularExpression>

namespace rt::sqlengine::pg {

namespace {

// Anything beyond ASCII counts as part of a word, so a Chinese column name stays in one piece, and
// so do both halves of a surrogate pair.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80; }

// Index past a quoted run starting at i (sql[i] is the opening quote).
int skipQuoted(const QString& s, int i)
{
    const QChar open = s.at(i);
    // Only the bracket closes with another character; the other quotes close with themselves.
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    const int n = s.size();
    ++i;
    while (i < n) {
        if (s.at(i) == close) {
            // A doubled quote stands for the quote itself, so 'it''s' is one run. Brackets have no
            // such form here: the first ] ends the name.
            if (close != QLatin1Char(']') && i + 1 < n && s.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote takes the rest of the text, so nothing in it is read as a mark or a
    // semicolon.
    return n;
}

// Index past a comment at i, or i when none starts there.
int skipComment(const QString& s, int i)
{
    const int n = s.size();
    if (i + 1 < n && s.at(i) == QLatin1Char('-') && s.at(i + 1) == QLatin1Char('-')) {
        while (i < n && s.at(i) != QLatin1Char('\n'))
            ++i;
        // The newline is left to the caller. adaptStatement copies it like any other character, so
        // the comment still ends where it did.
        return i;
    }
    if (i + 1 < n && s.at(i) == QLatin1Char('/') && s.at(i + 1) == QLatin1Char('*')) {
        const int end = s.indexOf(QLatin1String("*/"), i + 2);
        // The first closing mark ends the comment; one never closed runs to the end of the text.
        return end < 0 ? n : end + 2;
    }
    return i;
}

// Index past a $tag$ ... $tag$ body at i, or i when none starts there.
int skipDollar(const QString& s, int i)
{
    // A $ right after a word character belongs to that name, as in a$b$, and opens no body.
    if (s.at(i) != QLatin1Char('$') || (i > 0 && isWordChar(s.at(i - 1))))
        return i;
    int j = i + 1;
    // Digits are not taken into a tag, so $1 is never the start of a quoted body. $$ has an empty
    // tag and does open one.
    while (j < s.size() && (s.at(j).isLetter() || s.at(j) == QLatin1Char('_')))
        ++j;
    if (j >= s.size() || s.at(j) != QLatin1Char('$'))
        return i;
    const QString tag = s.mid(i, j - i + 1);
    // The body ends at the same tag, both $ signs included, so a $$ inside $fn$ ... $fn$ does not
    // end it.
    const int end = s.indexOf(tag, j + 1);
    return end < 0 ? s.size() : end + tag.size();
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

int skipBlanks(const QString& s, int i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// Lets the patterns of translateDdl expect nothing but blanks between words. Quoted runs are
// copied whole, so a '--' inside a default value is not taken for a comment.
QString withoutComments(const QString& s)
{
    QString out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        if (isQuote(s.at(i))) {
            const int e = skipQuoted(s, i);
            out += s.mid(i, e - i);
            i = e;
            continue;
        }
        const int c = skipComment(s, i);
        if (c != i) {
            out += QLatin1Char(' ');
            i = c;
            continue;
        }
        out += s.at(i++);
    }
    return out;
}

} // namespace

namespace {

// The byte form of isWordChar, for text already in UTF-8: every byte of a character beyond ASCII
// has its high bit set, so nothing needs decoding.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || (c & 0x80);
}

} // namespace

// The statement's text with each $n (outside quotes, names, comments and
// dollar-quoted bodies) replaced by literal(n); an empty text when literal
// gives none.
QByteArray inlineParams(const QByteArray& text, const std::function<QByteArray(int)>& literal)
{
    QByteArray out;
    out.reserve(text.size() + 64);
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Gives the index past the quoted run that starts at i. A doubled quote stays inside the run;
    // a backslash hides the next byte only when escapes is set.
    auto quoted = [&](char q, bool escapes) {
        qsizetype j = i + 1;
        while (j < n) {
            if (escapes && text[j] == '\\') {
                j += 2;
                continue;
            }
            if (text[j] == q) {
                if (j + 1 < n && text[j + 1] == q) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        // A backslash as the last byte steps one past the end, hence the limit.
        return std::min(j, n);
    };
    while (i < n) {
        const char c = text[i];
        qsizetype e = i + 1;
        if (c == '\'') {
            // Only a lone E before the quote makes a backslash an escape. In E'a\'$1' the \' does
            // not end the string, so $1 stays text; an E that ends a longer word does not count.
            const bool escapes = i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e') && (i < 2 || !isWordByte(text[i - 2]));
            e = quoted(c, escapes);
        } else if (c == '"') {
            e = quoted(c, false);
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            e = text.indexOf('\n', i);
            e = e < 0 ? n : e;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            int depth = 1;
            for (e = i + 2; e < n && depth > 0;) {
                if (text[e] == '*' && e + 1 < n && text[e + 1] == '/') {
                    --depth;
                    e += 2;
                } else if (text[e] == '/' && e + 1 < n && text[e + 1] == '*') {
                    ++depth;
                    e += 2;
                } else {
                    ++e;
                }
            }
        } else if (isWordByte(c)) {
            // A $ inside a name is part of it, so a$1 is copied as a name and not read as
            // parameter 1.
            while (e < n && (isWordByte(text[e]) || text[e] == '$'))
                ++e;
        } else if (c == '$' && i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9') {
            // Takes all the digits, so $12 is parameter 12 and not parameter 1 followed by a 2.
            int number = 0;
            for (; e < n && text[e] >= '0' && text[e] <= '9'; ++e)
                number = number * 10 + (text[e] - '0');
            const QByteArray value = literal(number);
            // One parameter without a literal gives up the whole statement. A null or an empty
            // string must therefore come as text, such as NULL or ''.
            if (value.isEmpty())
                return {};
            // The value goes straight to the output and is not scanned again, so a "$2" inside it
            // stays plain text.
            out += value;
            i = e;
            continue;
        } else if (c == '$') {
            qsizetype j = i + 1;
            while (j < n && isWordByte(text[j]))
                ++j;
            // Without a second $ this is a lone sign: e is still i + 1 and one byte is copied.
            if (j < n && text[j] == '$') {
                const QByteArray tag = text.mid(i, j - i + 1);
                const qsizetype end = text.indexOf(tag, j + 1);
                e = end < 0 ? n : end + tag.size();
            }
        }
        // The cases above that replace nothing end here with e past i, so the text is copied
        // unchanged and the loop moves on.
        out.append(text.constData() + i, e - i);
        i = e;
    }
    return out;
}


// Gives the index past the next semicolon that ends a statement, or the text's end. Passing the
// result back as from walks a script: "a; b" gives 2, then 4. Semicolons in quotes, comments and
// dollar-quoted bodies do not count, so a function's definition stays whole.
int statementEnd(const QString& sql, int from)
{
    int i = from;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (isQuote(c)) {
            i = skipQuoted(sql, i);
        } else if (const int e = skipComment(sql, i); e != i) {
            i = e;
        } else if (const int d = skipDollar(sql, i); d != i) {
            i = d;
        } else if (c == QLatin1Char(';')) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return n;
}

// True for an empty text and for one of blanks, semicolons and comments only, such as "; -- done".
// The first other character makes it false.
bool isBlank(const QString& sql)
{
    int i = 0;
    while (i < sql.size()) {
        if (sql.at(i).isSpace() || sql.at(i) == QLatin1Char(';')) {
            ++i;
            continue;
        }
        const int e = skipComment(sql, i);
        if (e == i)
            return false;
        i = e;
    }
    return true;
}

QString firstWord(const QString& sql)
{
    int i = 0;
    for (;;) {
        while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == QLatin1Char('(')))
            ++i;
        const int e = i < sql.size() ? skipComment(sql, i) : i;
        if (e == i)
            break;
        i = e;
    }
    const int start = i;
    while (i < sql.size() && sql.at(i).isLetter())
        ++i;
    return sql.mid(start, i - start).toUpper();
}

namespace {

// Whether the mark at sql[at] is cast to a text type at once: "CAST(" just
// before it (out: the statement as adapted so far), " AS <text type>" after.
bool castToText(const QString& out, const QString& sql, int at)
{
    // Reads backwards from the end of out, over blanks, the bracket and blanks again, to reach the
    // word before the mark.
    int b = int(out.size());
    while (b > 0 && out.at(b - 1).isSpace())
        --b;
    if (b == 0 || out.at(b - 1) != QLatin1Char('('))
        return false;
    --b;
    while (b > 0 && out.at(b - 1).isSpace())
        --b;
    // The character before CAST must not be a word's, or a function such as broadcast( would pass
    // for it.
    if (b < 4 || out.mid(b - 4, 4).compare(QLatin1String("CAST"), Qt::CaseInsensitive) != 0
        || (b > 4 && isWordChar(out.at(b - 5))))
        return false;
    // Reads the next word in capitals and moves i past it. It stops at a bracket, so VARCHAR(20)
    // reads as VARCHAR.
    auto word = [&sql](int& i) {
        i = skipBlanks(sql, i);
        const int start = i;
        while (i < sql.size() && isWordChar(sql.at(i)))
            ++i;
        return sql.mid(start, i - start).toUpper();
    };
    int i = at + 1;
    if (word(i) != QLatin1String("AS"))
        return false;
    static const QStringList text{QStringLiteral("TEXT"), QStringLiteral("VARCHAR"), QStringLiteral("CHAR"),
                                  QStringLiteral("CITEXT"), QStringLiteral("CHARACTER"), QStringLiteral("NVARCHAR"),
                                  QStringLiteral("NCHAR")};
    // "CAST(? AS VARCHAR(20))" is true and "CAST(? AS INTEGER)" false. "CAST(? + 1 AS TEXT)"
    // failed above, since no AS follows the mark itself.
    return text.contains(word(i));
}

} // namespace

// Works in two passes: the first counts the ? marks, the second writes the statement. "SELECT
// now(), a FROM t WHERE b = ?" becomes "SELECT $2, a FROM t WHERE b = $1", with params 1 and
// nowParam 2. The three out pointers may be null.
QByteArray adaptStatement(const QString& sql, int* params, int* nowParam, QVector<bool>* textParams)
{
    if (textParams)
        textParams->clear();
    // The clock is the parameter after the statement's own.
    int marks = 0;
    // The count must come first, as now() can stand before marks not yet met. It has to skip the
    // same quotes, comments and bodies as the second pass, or the clock's number would clash with
    // a mark's.
    for (int i = 0; i < sql.size();) {
        if (isQuote(sql.at(i))) {
            i = skipQuoted(sql, i);
        } else if (const int e = skipComment(sql, i); e != i) {
            i = e;
        } else if (const int d = skipDollar(sql, i); d != i) {
            i = d;
        } else {
            if (sql.at(i) == QLatin1Char('?'))
                ++marks;
            ++i;
        }
    }
    const int clock = marks + 1;
    bool clockUsed = false;
    int next = 0;
    QString out;
    out.reserve(sql.size() + 16);
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (isQuote(c) && c != QLatin1Char('"')) {
            // SQLite's [name] and `name` are quoted names.
            const int e = skipQuoted(sql, i);
            if (c == QLatin1Char('\''))
                out += sql.mid(i, e - i);
            else
                out += QLatin1Char('"') + sql.mid(i + 1, e - i - 2) + QLatin1Char('"');
            i = e;
        } else if (c == QLatin1Char('"')) {
            const int e = skipQuoted(sql, i);
            out += sql.mid(i, e - i);
            i = e;
        } else if (const int e = skipComment(sql, i); e != i) {
            out += sql.mid(i, e - i);
            i = e;
        } else if (const int e = skipDollar(sql, i); e != i) {
            out += sql.mid(i, e - i);
            i = e;
        } else if (c == QLatin1Char('?')) {
            // Must come before the $n is added, since castToText looks for the bracket at the very
            // end of out. The list gets one entry a mark, in the order of the numbers.
            if (textParams)
                textParams->append(castToText(out, sql, i));
            out += QLatin1Char('$') + QString::number(++next);
            ++i;
        } else if (isWordChar(c) && !c.isDigit()) {
            const int start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            // The lower-case form is for comparing only; a word that is not replaced is copied in
            // its own spelling.
            const QString word = sql.mid(start, i - start).toLower();
            const int after = skipBlanks(sql, i);
            // Tells the function from the keyword: left(a, 2) is a call, LEFT JOIN is not. Blanks
            // may stand before the bracket.
            const bool call = after < n && sql.at(after) == QLatin1Char('(');
            // Gives the index past the closing bracket, or -1 when the call has arguments; such a
            // now(x) is copied as it stands.
            auto emptyCall = [&] {
                const int close = skipBlanks(sql, after + 1);
                return close < n && sql.at(close) == QLatin1Char(')') ? close + 1 : -1;
            };
            if (call
                && (word == QLatin1String("left") || word == QLatin1String("right") || word == QLatin1String("isnull")
                    || word == QLatin1String("int"))) {
                // These are the names functionsScript defines. Only the name is written here; the
                // bracket and the arguments follow through the loop, so marks inside them are
                // numbered as usual.
                out += QLatin1String("rt_") + word;
            } else if (call && (word == QLatin1String("now") || word == QLatin1String("getdate")) && emptyCall() > 0) {
                // Every now() and getdate() of a statement shares this one parameter, so they all
                // see the same moment.
                out += QLatin1Char('$') + QString::number(clock);
                clockUsed = true;
                i = emptyCall();
            } else if (call && word == QLatin1String("last_insert_rowid") && emptyCall() > 0) {
                // Reads the session setting that the rt_assign_key trigger writes.
                out += QLatin1String("rt_last_insert_id()");
                i = emptyCall();
            } else if (word == QLatin1String("like")) {
                // SQLite's LIKE ignores the case of ASCII letters while PostgreSQL's does not. NOT
                // LIKE becomes NOT ILIKE by the same step.
                out += QLatin1String("ILIKE");
            } else {
                out += sql.mid(start, i - start);
            }
        } else if (c.isDigit()) {
            // A number is taken with the letters that touch it, so 1e5 is not split into a digit
            // and a word.
            const int start = i;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            out += sql.mid(start, i - start);
        } else {
            out += c;
            ++i;
        }
    }
    if (params)
        *params = marks;
    // Parameter numbers start at 1, so 0 tells the caller that there is no clock to bind.
    if (nowParam)
        *nowParam = clockUsed ? clock : 0;
    return out.toUtf8();
}

// Rewrites the column types and defaults of CREATE TABLE and ALTER TABLE. Any other statement
// comes back as given, comments included, while a rewritten one loses its comments. The statements
// put in after need the table, so they must run once it exists.
QString translateDdl(const QString& sql, QStringList* after)
{
    const QString kw = firstWord(sql);
    if (kw != QLatin1String("CREATE") && kw != QLatin1String("ALTER"))
        return sql;
    QString s = withoutComments(sql);
    static const QRegularExpression table(QStringLiteral("^\\s*(CREATE|ALTER)\\s+(TEMP\\s+|TEMPORARY\\s+)?TABLE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!table.match(s).hasMatch())
        return sql;
    static const QRegularExpression nocaseText(
        QStringLiteral(
            "\\b(N?VARCHAR|N?CHAR|TEXT|CHARACTER\\s+VARYING)\\s*(\\(\\s*\\d+\\s*\\))?\\s+COLLATE\\s+NOCASE\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nocase(QStringLiteral("\\s+COLLATE\\s+NOCASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression datetime(QStringLiteral("\\bDATETIME\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"), QRegularExpression::CaseInsensitiveOption);
    // The look ahead leaves a type already written as DOUBLE PRECISION alone, or it would gain a
    // second PRECISION.
    static const QRegularExpression dbl(QStringLiteral("\\bDOUBLE\\b(?!\\s+PRECISION)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression stamp(QStringLiteral("\\bDEFAULT\\s+CURRENT_TIMESTAMP\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Must run before the next line, which would take the collation away and leave a plain type
    // that minds case. "Name VARCHAR(40) COLLATE NOCASE" becomes "Name CITEXT"; the length goes
    // with it.
    s.replace(nocaseText, QStringLiteral("CITEXT"));
    s.replace(nocase, QString());
    s.replace(datetime, QStringLiteral("TIMESTAMP"));
    s.replace(blob, QStringLiteral("BYTEA"));
    s.replace(dbl, QStringLiteral("DOUBLE PRECISION"));
    // SQLite's CURRENT_TIMESTAMP is UTC in whole seconds. The (0) and the time zone give a
    // timestamp column the same, whatever zone the session is in.
    s.replace(stamp, QStringLiteral("DEFAULT (CURRENT_TIMESTAMP(0) AT TIME ZONE 'UTC')"));
    // A key many clients give rows at once: from a sequence, no largest + 1
    // read and no trigger (nor a chain's shop counter).
    static const QRegularExpression identity(QStringLiteral("\\bINTEGER(\\s+PRIMARY\\s+KEY)?\\s+AUTOINCREMENT\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // \1 puts the PRIMARY KEY back: "ID INTEGER PRIMARY KEY AUTOINCREMENT" becomes "ID BIGINT
    // GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY". BY DEFAULT still lets an insert bring its own
    // key. With INTEGER gone, rowidKey below does not match the column, so it gets no trigger;
    // this step must stay ahead of that search.
    s.replace(identity, QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY\\1"));

    static const QRegularExpression created(
        QStringLiteral(
            "^\\s*CREATE\\s+(?:TEMP\\s+|TEMPORARY\\s+)?TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    // SQLite fills an INTEGER PRIMARY KEY left out of an insert; PostgreSQL does not, so such a
    // column needs the trigger.
    static const QRegularExpression rowidKey(
        QStringLiteral("[(,]\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+INTEGER(?:\\s+NOT\\s+NULL)?\\s+PRIMARY\\s+KEY\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // A shop's key on a chain's server, (RegID, IID): its whole-number column.
    static const QRegularExpression tableKey(QStringLiteral("[(,]\\s*PRIMARY\\s+KEY\\s*\\(([^)]*)\\)"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (after) {
        // Matches CREATE only, so an ALTER TABLE adds no trigger.
        const QRegularExpressionMatch m = created.match(s);
        QString key;
        if (m.hasMatch()) {
            // The search starts one character back, on the table's opening bracket, because the
            // pattern wants a bracket or a comma before the column and the first column has only
            // the bracket.
            if (const QRegularExpressionMatch k = rowidKey.match(s, m.capturedEnd() - 1); k.hasMatch()) {
                key = k.captured(1);
            } else if (const QRegularExpressionMatch t = tableKey.match(s, m.capturedEnd() - 1); t.hasMatch()) {
                QStringList whole;
                for (const QString& column : t.captured(1).split(QLatin1Char(','))) {
                    // An identity column is the server's to fill: no trigger.
                    const QRegularExpression declared(
                        QStringLiteral("[(,]\\s*%1\\s+(?:BIG)?INT(?:EGER)?\\b(?!\\s+GENERATED)")
                            .arg(QRegularExpression::escape(column.trimmed())),
                        QRegularExpression::CaseInsensitiveOption);
                    if (!column.trimmed().isEmpty() && declared.match(s, m.capturedEnd() - 1).hasMatch())
                        whole << column.trimmed();
                }
                // With RegID TEXT and IID INTEGER as the key, only IID is a whole number and gets
                // the trigger. With two such columns nothing tells which one to count, so there is
                // none.
                if (whole.size() == 1)
                    key = whole.first();
            }
        }
        if (!key.isEmpty()) {
            // PostgreSQL folds unquoted names to lower case but not the text in quotes. The
            // trigger function looks the column up by that text, so the key must be lowered here
            // to be found.
            const QString t = m.captured(1).toLower();
            *after << QStringLiteral("CREATE TRIGGER %1_rt_key BEFORE INSERT ON %1 FOR EACH ROW "
                                     "EXECUTE FUNCTION rt_assign_key('%2')")
                          .arg(t, key.toLower());
        }
    }
    return s;
}

// Can be run again on the same database, as each statement replaces or skips what exists. It must
// run before the output of translateDdl, which needs citext and rt_assign_key. The rt_ names are
// those adaptStatement writes; mid, len, year, nz and the like pass through it unchanged. rt_int
// rounds down, so -1.5 gives -2, and a text that is no number gives 0. rt_assign_key fills a null
// key with the largest plus 1 and stores the key, given or made, for the session, where
// rt_last_insert_id reads it.
QByteArray functionsScript()
{
    // Positions and lengths count characters. Date parts read the stored
    // ISO texts as the SQLite engine does: "yyyy-mm-dd" or "yyyy/mm/dd",
    // then blanks or a time; anything else gives null. A timestamp's parts
    // by date_part: extract answers in numeric, and a report that groups a
    // year's lines by day pays for three of them a line.
    return QByteArrayLiteral(R"SQL(
CREATE EXTENSION IF NOT EXISTS citext;

CREATE OR REPLACE FUNCTION rt_left(s text, n bigint) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN n <= 0 THEN '' ELSE pg_catalog.left(s, LEAST(n, 2147483647)::int) END $$;
CREATE OR REPLACE FUNCTION rt_right(s text, n bigint) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN n <= 0 THEN '' ELSE pg_catalog.right(s, LEAST(n, 2147483647)::int) END $$;
CREATE OR REPLACE FUNCTION mid(s text, start bigint) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN start < 1 OR start > length(s) THEN '' ELSE substr(s, start::int) END $$;
CREATE OR REPLACE FUNCTION mid(s text, start bigint, len bigint) RETURNS text LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN start < 1 OR start > length(s) OR len <= 0 THEN ''
               ELSE substr(s, start::int, LEAST(len, 2147483647)::int) END $$;
CREATE OR REPLACE FUNCTION len(s text) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT length(s)::bigint $$;
CREATE OR REPLACE FUNCTION len(s numeric) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT length(s::text)::bigint $$;

CREATE OR REPLACE FUNCTION rt_date_of(s text) RETURNS date LANGUAGE plpgsql IMMUTABLE STRICT AS $$
DECLARE
  m text[];
  y int; mo int; d int;
BEGIN
  m := regexp_match(s, '^([0-9]{1,4})([-/])([0-9]{1,2})\2([0-9]{1,2})(?:[ \t]*$|[ T]([0-9]{1,2}):([0-9]{1,2}))');
  IF m IS NULL THEN RETURN NULL; END IF;
  y := m[1]::int; mo := m[3]::int; d := m[4]::int;
  IF m[5] IS NOT NULL AND (m[5]::int > 23 OR m[6]::int > 59) THEN RETURN NULL; END IF;
  IF y < 1 OR mo < 1 OR mo > 12 OR d < 1 THEN RETURN NULL; END IF;
  IF d > extract(day FROM (make_date(y, mo, 1) + interval '1 month - 1 day')) THEN RETURN NULL; END IF;
  RETURN make_date(y, mo, d);
END $$;
CREATE OR REPLACE FUNCTION year(s text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT extract(year FROM rt_date_of(s))::int $$;
CREATE OR REPLACE FUNCTION month(s text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT extract(month FROM rt_date_of(s))::int $$;
CREATE OR REPLACE FUNCTION day(s text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT extract(day FROM rt_date_of(s))::int $$;
CREATE OR REPLACE FUNCTION year(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT date_part('year', t)::int $$;
CREATE OR REPLACE FUNCTION month(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT date_part('month', t)::int $$;
CREATE OR REPLACE FUNCTION day(t timestamp) RETURNS integer LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT date_part('day', t)::int $$;

CREATE OR REPLACE FUNCTION rt_int(x integer) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT x::bigint $$;
CREATE OR REPLACE FUNCTION rt_int(x bigint) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION rt_int(x numeric) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT floor(x)::bigint $$;
CREATE OR REPLACE FUNCTION rt_int(x double precision) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT floor(x)::bigint $$;
CREATE OR REPLACE FUNCTION rt_int(x text) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT
  AS $$ SELECT CASE WHEN x ~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?\s*$'
               THEN floor(trim(x)::numeric)::bigint ELSE 0 END $$;

CREATE OR REPLACE FUNCTION rt_isnull(x text) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN x IS NULL THEN 1 ELSE 0 END $$;
CREATE OR REPLACE FUNCTION rt_isnull(x anyelement) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN x IS NULL THEN 1 ELSE 0 END $$;
CREATE OR REPLACE FUNCTION rt_isnull(x anycompatible, y anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
  AS $$ SELECT coalesce(x, y) $$;
CREATE OR REPLACE FUNCTION nz(x text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, '') $$;
CREATE OR REPLACE FUNCTION nz(x anycompatible, y anycompatible) RETURNS anycompatible LANGUAGE sql IMMUTABLE
  AS $$ SELECT coalesce(x, y) $$;

CREATE OR REPLACE FUNCTION rt_last_insert_id() RETURNS bigint LANGUAGE sql STABLE
  AS $$ SELECT nullif(current_setting('rt.last_insert_id', true), '')::bigint $$;

-- A chain's database replaces it with its own: its shops' counters.
CREATE OR REPLACE FUNCTION rt_assign_key() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  k bigint;
BEGIN
  k := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;
  IF k IS NULL THEN
    EXECUTE format('SELECT coalesce(max(%I), 0) + 1 FROM %I.%I', TG_ARGV[0], TG_TABLE_SCHEMA, TG_TABLE_NAME) INTO k;
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], k));
  END IF;
  PERFORM set_config('rt.last_insert_id', k::text, false);
  RETURN NEW;
END $$;
)SQL");
}

} // namespace rt::sqlengine::pg
