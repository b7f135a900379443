// A chain's year fits the money and total columns of every report layout and
// of every print template's layout (the seeded templates and the built-in
// layouts they are made from): "9,999,999,999.99" measured in each column's
// own face, size and weight against its own width, as the renderer draws it.
// A column too narrow would show "###" where the office reads its totals.
#include "business/templates/template_store.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/text_fit.h"
#include "tests/business/templates/templates_fixture.h"

#include <QDir>
#include <QRegularExpression>

using rt::Value;

namespace {

const QString kYear = QStringLiteral("9,999,999,999.99");
const QStringList kNoRoomForAYear{QStringLiteral("dw_pos_receipt"), QStringLiteral("dw_rpt_dzd"),
                                  QStringLiteral("dw_rpt_in_dzd")};

QString expressionOf(rt::DataStore& ds, const QString& object)
{
    QString e = ds.describe(object + QStringLiteral(".expression")).trimmed();
    if (e.size() >= 2 && e.front() == u'"' && e.back() == u'"')
        e = e.mid(1, e.size() - 2).trimmed();
    return e.toLower();
}

// A price is one unit's money, never a year's.
bool isMoney(rt::DataStore& ds, const QString& name)
{
    return ds.describe(name + QStringLiteral(".type")) == u"column" && !name.contains(u"price", Qt::CaseInsensitive)
        && ds.describe(name + QStringLiteral(".coltype")).compare(u"decimal(2)", Qt::CaseInsensitive) == 0;
}

// Money is kept in two places: a column of decimal(2) (save a price), a
// computed field that shows one or a total as it is (金额小写). A total is a
// sum of the 合计 row or of a group's, save a count's (a whole number of
// notes) and the product × day table's days: a day column holds one day.
bool isMoneyOrTotal(rt::DataStore& ds, const QString& object)
{
    if (ds.describe(object + QStringLiteral(".visible")) == QLatin1String("0"))
        return false;
    const QString type = ds.describe(object + QStringLiteral(".type"));
    if (type == u"column")
        return isMoney(ds, object);
    if (type != u"compute")
        return false;
    static const QRegularExpression sum(QStringLiteral(R"(^sum\s*\(\s*(\w+))"));
    static const QRegularExpression day(QStringLiteral(R"(^c\d\d$)"));
    static const QRegularExpression name(QStringLiteral(R"(^\w+$)"));
    const QString e = expressionOf(ds, object);
    const QString band = ds.describe(object + QStringLiteral(".band")).toLower();
    if (const QRegularExpressionMatch m = sum.match(e); m.hasMatch()) {
        const QString of = m.captured(1);
        return (band == u"summary" || band.startsWith(u"trailer")) && !day.match(of).hasMatch()
            && ds.describe(of + QStringLiteral(".coltype")).compare(u"long", Qt::CaseInsensitive) != 0;
    }
    if (name.match(e).hasMatch())
        return isMoney(ds, e) || (ds.describe(e + QStringLiteral(".type")) == u"compute" && isMoneyOrTotal(ds, e));
    return false;
}

// "layout object: needs N, has W" for each column too narrow; *measured
// counts the columns measured.
QStringList tooNarrow(rt::DataStore& ds, const QString& layout, int* measured)
{
    QStringList out;
    const QStringList objects = ds.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts);
    for (const QString& o : objects) {
        if (!isMoneyOrTotal(ds, o))
            continue;
        ++*measured;
        const int needs = rt::figureTextUnits(ds, o, {kYear});
        const int has = ds.describe(o + QStringLiteral(".width")).toInt();
        if (needs > has) {
            out << QStringLiteral("%1 %2: needs %3, has %4").arg(layout, o).arg(needs).arg(has);
            qWarning().noquote() << out.last(); // the whole list: a failure's message is cut
        }
    }
    return out;
}

QStringList layoutFiles(const QString& folder, const QString& pattern)
{
    QStringList out;
    for (const QString& f : QDir(tarvo::test::sourcePath(folder)).entryList({pattern}, QDir::Files, QDir::Name))
        out << QFileInfo(f).completeBaseName();
    return out;
}

} // namespace

class TestFigureWidths : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(tmpltest::loadLibraries()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void reportLayouts()
    {
        const QStringList layouts = layoutFiles(QStringLiteral("business/reports/layouts"), QStringLiteral("*.dwo"));
        QVERIFY(layouts.size() >= 30);
        QStringList narrow;
        int measured = 0;
        for (const QString& name : layouts) {
            rt::DataStore ds;
            QVERIFY2(ds.setDataObject(name) == 1, qPrintable(name));
            narrow << tooNarrow(ds, name, &measured);
        }
        QVERIFY2(measured > 100, qPrintable(QString::number(measured)));
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u'\n')));
    }

    // The office's reports by shop name a chain's shops whole in their 门店
    // column.
    void shopColumns()
    {
        const QStringList layouts =
            layoutFiles(QStringLiteral("business/reports/layouts"), QStringLiteral("*_shops.dwo"));
        QVERIFY(layouts.contains(QStringLiteral("dw_rpt_khnb_shops")) && layouts.contains(QStringLiteral("dw_rpt_ywy_shops")));
        QStringList narrow;
        for (const QString& name : layouts) {
            rt::DataStore ds;
            QVERIFY2(ds.setDataObject(name) == 1, qPrintable(name));
            const int needs = rt::figureTextUnits(ds, QStringLiteral("shop"), {QStringLiteral("40 分店40号")});
            const int has = ds.describe(QStringLiteral("shop.width")).toInt();
            QVERIFY2(needs > 0, qPrintable(name));
            if (needs > has)
                narrow << QStringLiteral("%1: needs %2, has %3").arg(name).arg(needs).arg(has);
        }
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u'\n')));
    }

    // The seeded templates as stored, and the built-in layouts they name or
    // a new template is made from.
    void templateLayouts()
    {
        const QStringList seeded = tmpltest::rows(QStringLiteral(
            "SELECT IID, ReportDw, COALESCE(BaseDw, '') FROM T_Bill_Style ORDER BY IID"));
        QVERIFY(seeded.size() > 10);
        QStringList narrow, builtIn = layoutFiles(QStringLiteral("business/templates/layouts"),
                                                  QStringLiteral("dw_print_0*.dwo"));
        bizcore::TemplateStore store;
        int measured = 0;
        for (const QString& row : seeded) {
            const QStringList f = row.split(u'|');
            // The till's roll, 58 mm wide, holds one sale's lines, and the
            // statements of account fill an A4 page upright with the texts
            // they show: a year's figure is wider than their money columns
            // can be there, and shows as "###".
            if (kNoRoomForAYear.contains(f.at(2)))
                continue;
            const bizcore::StoredLayout stored = store.layoutById(f.at(0).toInt());
            if (stored.ok()) {
                rt::DataStore ds;
                QVERIFY2(bizcore::TemplateStore::createView(ds, stored) == 1, qPrintable(row));
                narrow << tooNarrow(ds, QStringLiteral("T_Bill_Style %1 %2").arg(f.at(0), f.at(1)), &measured);
            }
            if (!f.at(2).trimmed().isEmpty() && !builtIn.contains(f.at(2).trimmed()))
                builtIn << f.at(2).trimmed();
        }
        for (const QString& name : builtIn) {
            if (kNoRoomForAYear.contains(name))
                continue;
            rt::DataStore ds;
            if (ds.setDataObject(name) != 1)
                continue; // a base that is no layout of its own (the cheque picture's)
            narrow << tooNarrow(ds, name, &measured);
        }
        QVERIFY2(measured > 50, qPrintable(QString::number(measured)));
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(u'\n')));
    }
};

QTEST_MAIN(TestFigureWidths)
#include "test_figure_widths.moc"
