#include "runtime/app/classregistry.h"
#include "runtime/core/deferredload.h"
#include "runtime/core/layoutstore.h"

#include <QtTest>

// What the host puts off until its first window shows (loading the later
// libraries) is done at once when a lookup would otherwise miss or a
// listing would be short, and never for a name the loaded ones answer.
namespace {

class Made : public QObject {
    Q_OBJECT
public:
    explicit Made(const QString& by) { setObjectName(by); }
};

rt::ClassFactory madeBy(const QString& library)
{
    return [library] { return static_cast<QObject*>(new Made(library)); };
}

} // namespace

class TestDeferredLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { rt::deferLoad({}); }

    // Two libraries in search order; the later one deferred. Its entries
    // answer the names the earlier one lacks, and an earlier entry keeps
    // winning over a later one of the same name.
    void lookupsFinishTheLoad_data()
    {
        QTest::addColumn<QString>("ask");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("answer");
        QTest::newRow("class of the loaded library") << "class w_login" << false << "delivo";
        QTest::newRow("class both register: the earlier") << "class w_shared" << false << "delivo";
        QTest::newRow("class of the deferred library") << "class w_bill_edit" << true << "bizcore";
        QTest::newRow("qualified class of the deferred library") << "class bizcore::w_shared" << true << "bizcore";
        QTest::newRow("function of the deferred library") << "function f_stock" << true << "bizcore";
        QTest::newRow("layout of the loaded library") << "layout dw_lang" << false << "delivo";
        QTest::newRow("layout of the deferred library") << "layout d_bill" << true << "bizcore";
        QTest::newRow("no such name anywhere") << "class w_none" << true << "";
        QTest::newRow("listing of windows") << "classes" << true << "w_bill_edit w_login w_shared";
        QTest::newRow("names index") << "names" << true << "bizcore";
    }
    void lookupsFinishTheLoad()
    {
        QFETCH(QString, ask);
        QFETCH(bool, loads);
        QFETCH(QString, answer);
        rt::LayoutStore layouts;
        rt::ClassRegistry r(layouts);
        {
            rt::Registrar delivo(r, "delivo");
            delivo.add(rt::ClassKind::Window, "w_login", madeBy("delivo"));
            delivo.add(rt::ClassKind::Window, "w_shared", madeBy("delivo"));
            delivo.layout("dw_lang", "delivo");
        }
        int runs = 0;
        rt::deferLoad([&] {
            ++runs;
            rt::Registrar bizcore(r, "bizcore");
            bizcore.add(rt::ClassKind::Window, "w_bill_edit", madeBy("bizcore"));
            bizcore.add(rt::ClassKind::Window, "w_shared", madeBy("bizcore"));
            bizcore.function("f_stock", [](const QList<rt::Value>&) { return rt::Value("bizcore"); });
            bizcore.layout("d_bill", "bizcore");
            // A lookup made by the load itself does not start it again.
            QVERIFY(!r.findClass("w_not_yet"));
        });

        QString got;
        const QString what = ask.section(' ', 1);
        if (ask.startsWith("class ")) {
            if (const rt::ClassEntry* e = r.findClass(what)) {
                std::unique_ptr<QObject> o(e->factory());
                got = o->objectName();
            }
        } else if (ask.startsWith("function ")) {
            got = r.call(what).toString();
        } else if (ask.startsWith("layout ")) {
            got = r.layout(what);
        } else if (ask == "classes") {
            QStringList names;
            for (const rt::ClassEntry* e : r.classes(rt::ClassKind::Window))
                names << e->name;
            got = names.join(' ');
        } else if (ask == "names") {
            for (const rt::NameEntry& e : r.names())
                if (e.name == "f_stock")
                    got = e.library;
        }
        QCOMPARE(got, answer);
        QCOMPARE(runs, loads ? 1 : 0);
        // Once done it is done: nothing is left to run.
        if (loads)
            QVERIFY(!rt::finishDeferredLoad());
    }
};

QTEST_APPLESS_MAIN(TestDeferredLoad)
#include "test_deferredload.moc"
