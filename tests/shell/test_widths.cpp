// Every window the walk opens, on the demo database after the admin's login:
// each text its grids show on their first page (a column's value, a computed
// field, a caption) and each of its own one-line captions must fit the width
// of its object, or a person reads it cut. The test prints a table of those
// that do not.

#include "runtime/core/clock.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/shell/demo_walk.h"

#include <QFontMetricsF>
#include <QtTest>

namespace {

struct Clipped {
    QString where; // window, grid (its layout), object
    QString text;  // the widest text it shows
    int needs = 0; // pixels
    int has = 0;
};

// Texts cut on purpose, with where the whole text shows instead.
const QHash<QString, QString> kShownElsewhere = {
    {QStringLiteral("dw_sys_option.rem"), QStringLiteral("the current row's remark shows whole under the grid")},
};

QFont fontOf(const rt::LayoutObject& o)
{
    QString face = o.attrs.value(u"font.face").trimmed();
    if (face.startsWith(u'"') && face.endsWith(u'"'))
        face = face.mid(1, face.size() - 2);
    QFont f(face.isEmpty() ? QStringLiteral("宋体") : face);
    f.setPointSizeF(
        std::max<qreal>(1, rt::fontPointsFromHeight(o.attrs.value(u"font.height", QStringLiteral("-9")).toInt())));
    f.setWeight(QFont::Weight(std::clamp(o.attrs.value(u"font.weight", QStringLiteral("400")).toInt(), 100, 900)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return f;
}

// Whether a text's ink stays inside a box of that width, as it is aligned
// there (0 left, 1 right, 2 centred): a full-width colon's empty half may
// pass the edge, its ink may not (give or take the pixels of a glyph's edge
// that the metrics round up). *needs: the width the text would want.
bool inkFits(const QFontMetricsF& fm, const QString& text, qreal width, int alignment, qreal* needs)
{
    const qreal advance = fm.horizontalAdvance(text);
    const QRectF ink = fm.tightBoundingRect(text);
    const qreal start = alignment == 1 ? width - advance : alignment == 2 ? (width - advance) / 2 : 0;
    *needs = std::max(advance, ink.right());
    return start + ink.left() >= -2 && start + ink.right() <= width + 2;
}

// The texts of one grid's first page that are wider than their objects, the
// widest of each object.
QList<Clipped> clippedIn(const QString& window, const rt::DataWindow& dw)
{
    QHash<QString, Clipped> worst;
    const rt::DataStore& store = dw.dataStore();
    if (!store.hasLayout())
        return {};
    rt::DataStoreRenderSource source(store);
    rt::RenderOptions options;
    options.screen = true;
    rt::Renderer renderer(source, options);
    if (renderer.pageCount() < 1)
        return {};
    const rt::UnitMapper m;
    for (const rt::PlacedObject& po : renderer.pageObjects(0)) {
        const QString kind = po.object->kind;
        if (kind != u"column" && kind != u"compute" && kind != u"text")
            continue;
        if (kind == u"column" && po.object->attrs.contains(u"checkbox.on"))
            continue;
        if (kShownElsewhere.contains(dw.dataObject() + u'.' + po.object->name()))
            continue;
        const QString text = renderer.objectText(po);
        if (text.trimmed().isEmpty() || text.contains(u'\n') || text.contains(u'\r'))
            continue;
        const QFont font = fontOf(*po.object);
        const QFontMetricsF fm(font);
        const qreal width = m.x(po.rect.width());
        // A box two lines high wraps its text instead.
        const qreal em = font.pointSizeF() * 96 / 72.0;
        if (m.y(po.rect.height()) >= 1.8 * 1.15 * em)
            continue;
        qreal needs = 0;
        if (inkFits(fm, text, width, po.object->attrs.value(u"alignment", QStringLiteral("0")).remove(u'"').toInt(),
                    &needs))
            continue;
        const QString where =
            QStringLiteral("%1 %2 (%3) %4").arg(window, dw.objectName(), dw.dataObject(), po.object->name());
        Clipped& c = worst[where];
        if (needs > c.needs) {
            c.where = where;
            c.text = text;
            c.needs = int(std::ceil(needs));
            c.has = int(width);
        }
    }
    return worst.values();
}

// The window's own captions (static texts on one line) wider than their boxes.
QList<Clipped> clippedCaptions(const QString& window, const QWidget& w)
{
    QList<Clipped> out;
    for (const rt::StaticText* st : w.findChildren<rt::StaticText*>()) {
        if (!st->isVisible() || st->wordWrap() || st->text().trimmed().isEmpty() || st->textFormat() == Qt::RichText)
            continue;
        QString text = st->text();
        text.remove(u'&');
        const Qt::Alignment a = st->alignment();
        const int alignment = (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
        const int has = st->contentsRect().width();
        qreal needs = 0;
        if (!inkFits(QFontMetricsF(st->font()), text, has, alignment, &needs))
            out.append({QStringLiteral("%1 %2").arg(window, st->objectName()), text, int(std::ceil(needs)), has});
    }
    return out;
}

} // namespace

class TestWidths : public QObject {
    Q_OBJECT
    shelltest::DemoWalk m_walk;

private Q_SLOTS:
    void initTestCase()
    {
        // In the demo's month, so that the lists of this month show its documents.
        m_walk.start([] { rt::setFixedClock(QDateTime(QDate(2026, 1, 31), QTime(12, 0))); });
    }
    void cleanupTestCase() { m_walk.stop(); }

    void everyShownTextFitsItsWidth()
    {
        QList<Clipped> found;
        int grids = 0;
        for (const QString& cls : rt::registeredWindows()) {
            if (!m_walk.plan.entries.value(cls.toLower()).notWalked.isEmpty())
                continue;
            rt::walkWindow(cls, rt::CloseWay::Close, m_walk.plan, [&](rt::Window& w) {
                found += clippedCaptions(cls, w);
                for (rt::DataWindow* dw : w.findChildren<rt::DataWindow*>())
                    if (dw->isVisible() && dw->width() > 40 && dw->height() > 40) {
                        ++grids;
                        found += clippedIn(cls, *dw);
                    }
            });
        }
        QVERIFY(grids > 50);
        std::sort(found.begin(), found.end(), [](const Clipped& a, const Clipped& b) { return a.where < b.where; });
        QString table;
        for (const Clipped& c : found)
            table += QStringLiteral("%1\t%2\tneeds %3 px, has %4\n").arg(c.where, c.text).arg(c.needs).arg(c.has);
        if (!table.isEmpty())
            qInfo().noquote() << "\n" << table;
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 texts wider than their objects").arg(found.size())));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWidths test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_widths.moc"
