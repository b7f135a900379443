/*
 * Builds a small report in memory, pages it and reads back one summary field, to prove that a
 * layout expression reaches f_chnmoney by its name. The layout text defines two columns, a sum
 * over the second and a field that turns this sum into words. Control runs from the library load,
 * through the import of two rows and the pagination, to the text of the placed object.
 */
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"

#include "client/globals.h"

#include <QGuiApplication>
#include <QtTest>

// A printed delivery note writes its total in capital money words through a
// computed field that calls the common function by name.
class TestMoneyInLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        gv_lang = QStringLiteral("1");
        // Nothing here calls f_chnmoney directly; the layout finds it by name, so its library has
        // to be loaded first.
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }

    void summaryShowsTheWords()
    {
        const QString layout = QStringLiteral(
            "release 1;\r\n"
            "rizazarori(units=0 processing=0 print.paper.size=9)\r\n"
            "header(height=0)\r\n"
            "detail(height=76)\r\n"
            "summary(height=72)\r\n"
            "footer(height=0)\r\n"
            "table(column=(type=char(20) name=billno dbname=\"T_Bill.BillNO\") "
            "column=(type=decimal(2) name=billmoney dbname=\"T_Bill.BillMoney\"))\r\n"
            "column(name=billno visible=\"1\" band=detail id=1 x=\"9\" y=\"4\" height=\"68\" width=\"370\")\r\n"
            "column(name=billmoney visible=\"1\" band=detail id=2 x=\"389\" y=\"4\" height=\"68\" width=\"300\" format=\"########0.00\")\r\n"
            "compute(name=s_billmoney visible=\"1\" band=summary expression=\"sum(billmoney for all)\" x=\"389\" y=\"4\" height=\"64\" width=\"300\")\r\n"
            "compute(name=s_words visible=\"1\" band=summary expression=\"f_chnmoney(s_billmoney)\" x=\"700\" y=\"4\" height=\"64\" width=\"1200\")\r\n");
        rt::DataStore ds;
        QString error;
        QCOMPARE(ds.create(layout, &error), 1);
        // The import returns the number of rows taken. The amounts add up to 1000.50 + 234.06 =
        // 1234.56, the figure behind the expected words.
        QCOMPARE(ds.importString(QStringLiteral("XS001\t1000.50\r\nXS002\t234.06\r\n")), 2);

        rt::DataStoreRenderSource source(ds);
        rt::Renderer renderer(source);
        renderer.paginate();
        QCOMPARE(renderer.pageCount(), 1);
        // Stays empty when no placed object is called s_words, so a field missing from the page
        // fails the comparison too.
        QString words;
        for (const rt::PlacedObject& o : renderer.pageObjects(0)) {
            if (o.object && o.object->name() == QStringLiteral("s_words"))
                words = renderer.objectText(o);
        }
        QCOMPARE(words, QStringLiteral("壹仟贰佰叁拾肆元伍角陆分"));
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestMoneyInLayout t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_money_in_layout.moc"
