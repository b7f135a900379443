// Inputs the fuzz targets (fuzz/) found to crash the runtime's parsers or
// to break what they promise, and the size limits of runtime/core/limits.h
// that keep such inputs from taking the process down. Each must be refused
// with a reason or handled; none may bring the process down.

#include "runtime/core/limits.h"
#include "runtime/core/profile.h"
#include "runtime/core/registry.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/webbrowser.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using rt::Expression;
using rt::MaxTextLength;
using rt::Value;

namespace {

class OneRow : public rt::ExpressionContext {
public:
    int columnNumber(const QString& name) const override
    {
        return name.compare(u"billmoney", Qt::CaseInsensitive) == 0;
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return 1; }
    Value item(int, int) const override { return Value(2); }
};

QString repeated(const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); }

// Deep enough to exhaust an 8 MB stack in a release build when parsing,
// evaluating or destroying recurses once per level.
constexpr int depth = 30000;

const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1)
header(height=80)
detail(height=80)
summary(height=80)
table(column=(type=long name=iid dbname="iid")
 column=(type=char(10) name=code dbname="code")
 column=(type=char(255) name=rem dbname="rem"))
compute(name=c_half band=detail expression="space(9000000)" x="9" y="4" height="68" width="300")
compute(name=c_whole band=detail expression="c_half + c_half" x="9" y="4" height="68" width="300")
)dw";

void open(rt::DataStore& ds)
{
    QString error;
    QVERIFY2(ds.create(QString::fromUtf8(kLayout), &error) == 1, qPrintable(error));
    QCOMPARE(ds.insertRow(0), 1);
}

// A file of the size asked for without writing its bytes.
void sparseFile(const QString& path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.resize(size));
}

const QString kTextLimit = QStringLiteral("maximum text length");

} // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deepExpression_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value"); // when it compiles
        QTest::newRow("nested parentheses") << repeated("(", depth) + u'1' + repeated(")", depth) << "1";
        QTest::newRow("run of unary minus") << repeated("-", depth) + u'1' << "1";
        QTest::newRow("run of not") << repeated("not ", depth) + u'1' << "true";
        QTest::newRow("long chain of +") << repeated("billmoney+", depth) + u'1' << QString::number(2 * depth + 1);
        QTest::newRow("nested if") << repeated("if(billmoney,", depth) + u'1' + repeated(",billmoney)", depth) << "1";
    }
    void deepExpression()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QString error;
        const std::optional<Expression> e = Expression::compile(text, &error);
        if (!e) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QString why;
        const Value v = e->evaluate(OneRow(), 1, &why);
        QCOMPARE(why, QString());
        QCOMPARE(v.toString(), value);
    }

    // Moving a date past the calendar's end gives null; the amount is
    // negated for '-' and must not overflow on the way (the smallest int64).
    void temporalOutOfRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("date minus huge negative decimal") << "today() - -99999999999999999999";
        QTest::newRow("datetime minus huge negative decimal") << "datetime(today()) - -99999999999999999999";
        QTest::newRow("datetime minus huge negative real") << "datetime(today()) - -1e300";
    }
    void temporalOutOfRange()
    {
        QFETCH(QString, text);
        QString error;
        const std::optional<Expression> e = Expression::compile(text, &error);
        QVERIFY2(e, qPrintable(error));
        QVERIFY(e->evaluate(OneRow(), 1).isNull());
    }

    // A modify that carries such an expression is checked by compiling it.
    void modifyWithDeepExpression()
    {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/runtime/dw/layouts/bill_list.dwo"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        std::optional<rt::Layout> layout = rt::Layout::parse(QString::fromUtf8(f.readAll()));
        QVERIFY(layout);
        const rt::Layout before = *layout;
        const QString answer = layout->modify(QStringLiteral("create compute(band=summary name=c_deep expression=\"")
                                              + repeated("(", depth) + u'1' + repeated(")", depth)
                                              + QStringLiteral("\" x=1 y=1 height=64 width=300)"));
        if (!answer.isEmpty())
            QVERIFY(*layout == before);
        else
            QVERIFY(layout->object(u"c_deep"));
    }

    void sizedBuiltins_data();
    void sizedBuiltins();
    void computedFieldsStopAtTheLimit();
    void layoutPastTheLimits();
    void importPastTheLimits();
    void profilePastTheLimit();
    void registryPastTheLimit();
    void profileRefusesWhatIsNoText();
    void profileWriteLeavesOtherKeys_data();
    void profileWriteLeavesOtherKeys();
    void layoutNumbersBeyondAnInt_data();
    void layoutNumbersBeyondAnInt();
    void pageImagePastTheLimit();
    void helpArchivePartByPaddedId();
    void helpArchivePartByExactId();
    void largeRealRoundTripsThroughTabText();
    void tabTextReadsBack_data();
    void tabTextReadsBack();

private:
    QTemporaryDir m_dir;
};

// Each built-in whose argument sets its result's length, at the limit and
// one past it; the expression reports which limit, the program goes on.
void TestFuzzRegressions::sizedBuiltins_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("length"); // -1: null, with the limit as the error
    QTest::addColumn<QString>("error");
    const QString at = QString::number(MaxTextLength);
    const QString past = QString::number(MaxTextLength + 1);
    const QString below = QString::number(MaxTextLength - 1);
    // The first crash of the expression fuzzer: about 2^31 blanks, 4 GB.
    QTest::newRow("space fuzz find") << "space(3/166-333--33/3*-1+3e333*336)" << qint64(-1) << "space()";
    QTest::newRow("len space 2e9") << "len(space(2000000000))" << qint64(-1) << "space()";
    QTest::newRow("space at") << "len(space(" + at + "))" << qint64(MaxTextLength) << QString();
    QTest::newRow("space past") << "space(" + past + ")" << qint64(-1) << "space()";
    QTest::newRow("space null") << "space(iid)" << qint64(-1) << QString();
    QTest::newRow("fill at") << "len(fill('送货', " + at + "))" << qint64(MaxTextLength) << QString();
    QTest::newRow("fill past") << "fill('ab', " + past + ")" << qint64(-1) << "fill()";
    QTest::newRow("replace at") << "len(replace(space(" + below + "), 1, 0, 'x'))" << qint64(MaxTextLength)
                                << QString();
    QTest::newRow("replace past") << "replace(space(" + at + "), 1, 0, 'x')" << qint64(-1) << "replace()";
    QTest::newRow("replace appends past")
        << "replace(space(" + at + "), " + past + ", 0, 'x')" << qint64(-1) << "replace()";
    QTest::newRow("replace same length") << "len(replace(space(" + at + "), 1, 1, 'x'))" << qint64(MaxTextLength)
                                         << QString();
    QTest::newRow("join at") << "len(space(" + below + ") + 'x')" << qint64(MaxTextLength) << QString();
    QTest::newRow("join past") << "space(" + at + ") + 'x'" << qint64(-1) << "joining texts";
}

void TestFuzzRegressions::sizedBuiltins()
{
    QFETCH(QString, expression);
    QFETCH(qint64, length);
    QFETCH(QString, error);
    rt::DataStore ds;
    open(ds);
    QString why;
    const Value v = ds.evaluateValue(expression, 1, &why);
    if (length < 0) {
        QVERIFY(v.isNull());
        if (error.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
        } else {
            QVERIFY2(why.contains(error) && why.contains(kTextLimit) && why.contains(QString::number(MaxTextLength)),
                     qPrintable(why));
        }
    } else {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(v.toLong(), length);
    }
    // describe's evaluate answers "!" for the same failure.
    if (!error.isEmpty())
        QCOMPARE(ds.evaluate(expression, 1), QStringLiteral("!"));
}

void TestFuzzRegressions::computedFieldsStopAtTheLimit()
{
    rt::DataStore ds;
    open(ds);
    QCOMPARE(ds.getItem(1, QStringLiteral("c_half")).toString().size(), qsizetype(9000000));
    QVERIFY(ds.getItem(1, QStringLiteral("c_whole")).isNull());
    QString why;
    QVERIFY(ds.evaluateValue(QStringLiteral("c_half + c_half"), 1, &why).isNull());
    QVERIFY2(why.contains(kTextLimit), qPrintable(why));
}

void TestFuzzRegressions::layoutPastTheLimits()
{
    QString columns;
    for (int c = 1; c <= rt::MaxLayoutColumns + 1; ++c)
        columns += QStringLiteral(" column=(type=long name=c%1 dbname=\"c%1\")\n").arg(c);
    const QString text = QStringLiteral("release 1;\ndetail(height=80)\ntable(") + columns + u')';
    rt::DataStore ds;
    open(ds);
    QString error;
    QCOMPARE(ds.create(text, &error), -1);
    QVERIFY2(error.contains(QString::number(rt::MaxLayoutColumns)), qPrintable(error));
    QCOMPARE(ds.columnCount(), 3); // the old layout stays

    // One column fewer is a layout like any other.
    const qsizetype cut = text.lastIndexOf(QStringLiteral(" column="));
    QCOMPARE(ds.create(text.left(cut) + u')', &error), 1);
    QCOMPARE(ds.columnCount(), rt::MaxLayoutColumns);

    QString objects = QStringLiteral("release 1;\ndetail(height=80)\n");
    for (int o = 1; o <= rt::MaxLayoutObjects + 1; ++o)
        objects +=
            QStringLiteral("text(name=t%1 band=detail text=\"x\" x=\"1\" y=\"1\" height=\"9\" width=\"9\")\n").arg(o);
    rt::SyntaxError syntax;
    QVERIFY(!rt::Layout::parse(objects, &syntax));
    QVERIFY2(syntax.message().contains(QString::number(rt::MaxLayoutObjects)), qPrintable(syntax.message()));
}

void TestFuzzRegressions::importPastTheLimits()
{
    rt::DataStore ds;
    open(ds);
    // Empty lines of tabs: two characters a row, three cells each.
    const qint64 rows = rt::MaxImportCells / 3 + 1;
    QString text;
    text.reserve(rows * 2);
    for (qint64 r = 0; r < rows; ++r)
        text += QStringLiteral("\t\n");
    QCOMPARE(ds.importString(text), -3);
    QVERIFY2(ds.lastError().contains(QString::number(rt::MaxImportCells)), qPrintable(ds.lastError()));
    QCOMPARE(ds.rowCount(), 1);
    // Fields past the last column are dropped as they are read.
    QCOMPARE(ds.importString(QStringLiteral("7\tA\tx") + QString(1000000, u'\t') + u'\n'), 1);
    QCOMPARE(ds.getItemString(2, QStringLiteral("rem")), QStringLiteral("x"));

    const QString big = m_dir.filePath(QStringLiteral("big.txt"));
    sparseFile(big, rt::MaxFileBytes + 1);
    QCOMPARE(ds.importFile(big), -5);
    QVERIFY2(ds.lastError().contains(QString::number(rt::MaxFileBytes)), qPrintable(ds.lastError()));
    QCOMPARE(ds.rowCount(), 2);
}

void TestFuzzRegressions::profilePastTheLimit()
{
    const QString ini = m_dir.filePath(QStringLiteral("big.ini"));
    sparseFile(ini, rt::MaxFileBytes + 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would pass the limit")));
    QCOMPARE(rt::profileString(ini, QStringLiteral("Server"), QStringLiteral("ServerName"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would pass the limit")));
    QCOMPARE(rt::setProfileString(ini, QStringLiteral("Server"), QStringLiteral("ServerName"), QStringLiteral("x")),
             -1);
    QCOMPARE(QFileInfo(ini).size(), rt::MaxFileBytes + 1);
}

void TestFuzzRegressions::registryPastTheLimit()
{
    const QString path = m_dir.filePath(QStringLiteral("registry.ini"));
    sparseFile(path, rt::MaxFileBytes + 1);
    qputenv("TARVO_REGISTRY", path.toUtf8());
    rt::Registry& r = rt::Registry::user();
    r.reload();
    const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("would pass the limit")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));
    QString out;
    QVERIFY(!r.getString(key, QStringLiteral("UserName"), out));
    // Set aside, not lost; the registry goes on with an empty file.
    QCOMPARE(QFileInfo(path + QStringLiteral(".corrupt")).size(), rt::MaxFileBytes + 1);
    QVERIFY(r.setString(key, QStringLiteral("UserName"), QStringLiteral("管理员")));
    QCOMPARE(r.getString(key, QStringLiteral("UserName")), QStringLiteral("管理员"));
    qunsetenv("TARVO_REGISTRY");
    r.reload();
}

// The profile fuzzer: a value with a NUL was written and reported as
// written, and every key of the file became unreadable.
void TestFuzzRegressions::profileRefusesWhatIsNoText()
{
    const QString ini = m_dir.filePath(QStringLiteral("system.ini"));
    QVERIFY(rt::writeTextFile(ini, QStringLiteral("[Server]\r\nServerName=host\r\n")));
    const QString bad[] = {QStringLiteral("a\x01"), QString(QChar(0)), QStringLiteral("\x7f\x1f")};
    for (const QString& v : bad) {
        QCOMPARE(rt::setProfileString(ini, QStringLiteral("Server"), QStringLiteral("Port"), v), -1);
        QCOMPARE(rt::setProfileString(ini, v, QStringLiteral("Port"), QStringLiteral("1")), -1);
        QCOMPARE(rt::setProfileString(ini, QStringLiteral("Server"), v, QStringLiteral("1")), -1);
    }
    QCOMPARE(rt::profileString(ini, QStringLiteral("Server"), QStringLiteral("ServerName"), QString()),
             QStringLiteral("host"));
    QCOMPARE(rt::setProfileString(ini, QStringLiteral("Server"), QStringLiteral("Port"), QStringLiteral("a\tb")), 1);
    QCOMPARE(rt::profileString(ini, QStringLiteral("Server"), QStringLiteral("Port"), QString()),
             QStringLiteral("a\tb"));
}

// The profile fuzzer: a GB18030 file whose only bytes that are no UTF-8
// stood in the value written was written back as UTF-8 to the reader, and
// the other keys' texts changed; the found files, each the file, a NUL and
// the value that goes into its first key.
void TestFuzzRegressions::profileWriteLeavesOtherKeys_data()
{
    QTest::addColumn<QByteArray>("input");
    auto corpus = [](const char* name) {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/fuzz/corpus/profile/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("found: a lone CR, then a key behind a BOM") << corpus("profile-untouched-key.bin");
    QTest::newRow("found: GB18030 read, UTF-8 after the write") << corpus("profile-reencoded-key-1.bin");
    QTest::newRow("found: the same, the next line's name") << corpus("profile-reencoded-key-2.bin");
}

void TestFuzzRegressions::profileWriteLeavesOtherKeys()
{
    QFETCH(QByteArray, input);
    const qsizetype nul = input.indexOf('\0');
    QVERIFY(nul > 0);
    const QString value = QString::fromUtf8(input.mid(nul + 1)).trimmed();
    const QByteArray file = input.left(nul);
    const QString ini = m_dir.filePath(QStringLiteral("found.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(file), file.size());
    }
    // Every name the lines seem to spell, in both readings of the bytes.
    QList<QPair<QString, QString>> names;
    for (const QString& text : {QString::fromUtf8(file), rt::decodeText(file)}) {
        QString section = QStringLiteral("Server");
        for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            const QString t = raw.trimmed();
            if (t.startsWith(u'['))
                section = t.mid(1, t.indexOf(u']') - 1).trimmed();
            else if (t.indexOf(u'=') > 0)
                names.append({section, t.left(t.indexOf(u'=')).trimmed()});
        }
    }
    QVERIFY(!names.isEmpty());
    const QString missing = QStringLiteral("<missing>");
    auto readAll = [&] {
        QStringList out;
        for (const auto& [section, key] : names)
            out << rt::profileString(ini, section, key, missing);
        return out;
    };
    const QStringList before = readAll();
    const auto [section, key] = names.first();
    const int written = rt::setProfileString(ini, section, key, value);
    QVERIFY(written == 1 || written == -1);
    const QStringList after = readAll();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool target = names[i].first.compare(section, Qt::CaseInsensitive) == 0
            && names[i].second.compare(key, Qt::CaseInsensitive) == 0;
        if (target && written == 1)
            QCOMPARE(after[i], value);
        else
            QVERIFY2(after[i] == before[i],
                     qPrintable(names[i].first + u'/' + names[i].second + QStringLiteral(": ") + before[i]
                                + QStringLiteral(" -> ") + after[i]));
    }
}

// The layout fuzzer: a column's id of ten digits and more was cast to an
// int unchecked. A number no int holds names no column.
void TestFuzzRegressions::layoutNumbersBeyondAnInt_data()
{
    QTest::addColumn<QByteArray>("input");
    auto corpus = [](const char* name) {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/fuzz/corpus/layout/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("found: id=99999999993") << corpus("layout-column-id-range-1.dwo");
    QTest::newRow("found: id of 22 digits") << corpus("layout-column-id-range-2.dwo");
}

void TestFuzzRegressions::layoutNumbersBeyondAnInt()
{
    QFETCH(QByteArray, input);
    // The layout, a NUL and a modify command, as the fuzzer runs them.
    const qsizetype nul = input.indexOf('\0');
    QVERIFY(nul > 0);
    const std::optional<rt::Layout> l = rt::Layout::parse(QString::fromUtf8(input.left(nul)));
    QVERIFY(l);
    const QString tail = QString::fromUtf8(input.mid(nul + 1));
    int huge = 0;
    for (const QString& command : {QString(), tail, QStringLiteral("create ") + tail}) {
        rt::Layout changed = *l;
        if (!command.isEmpty() && !changed.modify(command).isEmpty())
            continue;
        for (const rt::LayoutObject& o : changed.objects()) {
            if (o.kind != u"column")
                continue;
            const QString id = o.attrs.value(u"id");
            if (id.size() > 9 && !rt::parseInteger(id)) {
                ++huge;
                QCOMPARE(o.columnId(), 0);
            }
            QVERIFY(o.columnId() >= 0 && o.columnId() <= changed.columnCount() + 1000000000);
        }
        (void)changed.syntax();
    }
    QVERIFY(huge > 0);
    // Each kind of number the runtime reads from a layout as an integer.
    const QStringList beyond = {QStringLiteral("99999999993"), QStringLiteral("-2444444444444444444444"),
                                QStringLiteral("1e300")};
    for (const QString& n : beyond) {
        rt::AttributeList a;
        a.set(QStringLiteral("x"), n);
        QCOMPARE(a.integer(u"x", 7), 7);
        QVERIFY(!rt::parseInteger(n));
    }
    QCOMPARE(rt::parseInteger(QStringLiteral("2147483647")), std::optional<int>(2147483647));
    QCOMPARE(rt::parseInteger(QStringLiteral("-12.6")), std::optional<int>(-12));
}

void TestFuzzRegressions::pageImagePastTheLimit()
{
    rt::DataStore ds;
    QCOMPARE(
        ds.create(QStringLiteral("release 1;\ndetail(height=80)\ntable(column=(type=long name=iid dbname=\"iid\"))")),
        1);
    rt::DataStoreRenderSource source(ds);
    rt::Renderer r(source);
    rt::PageGeometry g = rt::PageGeometry::fromMillimetres(210, 297);
    r.setGeometry(g);
    QVERIFY(!r.renderImage(0).isNull());
    g = rt::PageGeometry::fromMillimetres(100000, 100000); // a custom paper of 100 m
    r.setGeometry(g);
    QVERIFY(r.renderImage(0).isNull());
}

// The MHTML fuzzer: "Content-ID: < p >" kept the blanks, so "cid:p" found
// another part, or none.
void TestFuzzRegressions::helpArchivePartByPaddedId()
{
    const rt::MhtArchive a = rt::MhtArchive::parse(
        "Content-Type: multipart/related; boundary=a\r\n\r\n--a\r\nContent-Type: text/html\r\n\r\n<img src=\"cid:p\">\r\n"
        "--a\r\nContent-Type: image/png\r\nContent-ID: < p >\r\n\r\nx\r\n--a--\r\n");
    QCOMPARE(a.parts().size(), qsizetype(2));
    const rt::MhtPart* p = a.find(QStringLiteral("cid:p"));
    QVERIFY(p);
    QCOMPARE(p->contentType, QStringLiteral("image/png"));
    QCOMPARE(a.find(QStringLiteral("cid:") + p->contentId), p);
}

// The MHTML fuzzer: the Content-ID of a byte-order mark and "=" found the
// part whose Content-ID is "=": a reference finds exactly its own part,
// in the fuzzer's input as in a small archive.
void TestFuzzRegressions::helpArchivePartByExactId()
{
    const rt::MhtArchive a = rt::MhtArchive::parse(
        "Content-Type: multipart/related; boundary=a\r\n\r\n--a\r\nContent-Type: text/html\r\n\r\n<p>page</p>\r\n"
        "--a\r\nContent-Type: image/png\r\nContent-ID: <=>\r\n\r\nplain\r\n"
        "--a\r\nContent-Type: image/png\r\nContent-ID: <\xEF\xBB\xBF=>\r\n\r\nmarked\r\n--a--\r\n");
    QCOMPARE(a.parts().size(), qsizetype(3));
    const rt::MhtPart* plain = a.find(QStringLiteral("cid:="));
    const rt::MhtPart* marked = a.find(QStringLiteral("cid:\uFEFF="));
    QVERIFY(plain && marked);
    QCOMPARE(plain->body.trimmed(), QByteArray("plain"));
    QCOMPARE(marked->body.trimmed(), QByteArray("marked"));
    QCOMPARE(a.find(QStringLiteral("cid:%3D")), plain);
    QCOMPARE(a.find(QStringLiteral("cid:%EF%BB%BF%3D")), marked);

    QFile input(QStringLiteral(TARVO_SOURCE_DIR "/fuzz/corpus/mhtml/ff81ef918578ce6ce5e0bb4833179eaaec7bc570"));
    QVERIFY(input.open(QIODevice::ReadOnly));
    const rt::MhtArchive found = rt::MhtArchive::parse(input.readAll());
    int ids = 0;
    for (const rt::MhtPart& p : found.parts()) {
        if (p.contentId.isEmpty())
            continue;
        ++ids;
        const rt::MhtPart* byId = found.find(QStringLiteral("cid:") + p.contentId);
        QVERIFY(byId);
        QCOMPARE(byId->contentId, p.contentId);
    }
    QVERIFY(ids > 1);
}

// The import fuzzer: 38 nines in a number column were written back as
// "1e+38", which the import then refused, so the saved rows did not load.
void TestFuzzRegressions::largeRealRoundTripsThroughTabText()
{
    const QString layout =
        QStringLiteral("release 1;\ndetail(height=80)\ntable(column=(type=number name=rate dbname=\"rate\"))");
    rt::DataStore ds;
    QCOMPARE(ds.create(layout), 1);
    QCOMPARE(ds.importString(QString(38, u'9') + QStringLiteral("\n-2.5e-300\n")), 2);
    const QString written = ds.exportText(false);
    rt::DataStore again;
    QCOMPARE(again.create(layout), 1);
    QCOMPARE(again.importString(written), 2);
    QCOMPARE(again.getItem(1, 1), ds.getItem(1, 1));
    QCOMPARE(again.getItem(2, 1), ds.getItem(2, 1));
    QCOMPARE(again.importString(QStringLiteral("inf\n")), -4);
}

// The import fuzzer: rows whose first field holding anything opened with
// "<" were written as tab text that read back as XML rows and was refused;
// a one-column row of nothing was written as an empty line, read as no row.
void TestFuzzRegressions::tabTextReadsBack_data()
{
    QTest::addColumn<QString>("columns"); // of the layout, by type
    QTest::addColumn<QByteArray>("input");
    auto corpus = [](const char* name) {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/fuzz/corpus/import/") + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTest::newRow("found: empty key, tag-like code") << "long char(10) decimal(2)" << corpus("import-round-trip-1.bin");
    QTest::newRow("found: line end first") << "long char(10) decimal(2)" << corpus("import-round-trip-2.bin");
    QTest::newRow("one column, tag-like") << "char(10)" << QByteArray("\"<s6>\"\n");
    QTest::newRow("one column, blank before the tag") << "char(10)" << QByteArray("\"  <b>\"\n");
    QTest::newRow("tag in the first field, end in the last") << "char(10) char(10)" << QByteArray("\"<a>\"\tb>\n");
    QTest::newRow("one column, an empty row between") << "char(10)" << QByteArray("a\n\"\"\nb\n");
    QTest::newRow("one column, only an empty row") << "long" << QByteArray("\"\"\n");
}

void TestFuzzRegressions::tabTextReadsBack()
{
    QFETCH(QString, columns);
    QFETCH(QByteArray, input);
    QVERIFY(!input.isEmpty());
    QString table;
    int i = 0;
    for (const QString& type : columns.split(u' '))
        table += QStringLiteral(" column=(type=%1 name=c%2 dbname=\"c%2\")").arg(type).arg(++i);
    const QString layout = QStringLiteral("release 1;\ndetail(height=80)\ntable(") + table + u')';
    rt::DataStore ds;
    QCOMPARE(ds.create(layout), 1);
    const int n = ds.importString(rt::decodeText(input));
    QVERIFY(n > 0);
    const QString written = ds.exportText(false);
    rt::DataStore again;
    QCOMPARE(again.create(layout), 1);
    QCOMPARE(again.importString(written), n);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= ds.columnCount(); ++c)
            QVERIFY2(again.getItem(r, c) == ds.getItem(r, c), qPrintable(written));
    QCOMPARE(again.exportText(false), written);
}

QTEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
