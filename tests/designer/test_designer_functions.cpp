// What the designer holds beside its windows' own commands, each through
// its own entry: the filter edited by ue_dwfilter in the expression
// builder, the stand-alone meter, the text and file functions, and the
// connection from an INI section with the catalogue's table question, on
// the engine the tests run on.

#include "designer/model/properties.h"
#include "designer/model/structures.h"
#include "designer/model/text_functions.h"
#include "designer/support/db_connect.h"
#include "designer/surface/uo_report.h"
#include "designer/window/f_sys_centerwindow.h"
#include "designer/window/u_3d_meter.h"
#include "designer/window/w_edit.h"
#include "designer/window/w_expression.h"
#include "runtime/app/libraries.h"
#include "runtime/core/error.h"
#include "runtime/core/units.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/database.h"

#include <QFile>
#include <QLabel>
#include <QScreen>

using rt::Value;

namespace {

template <class W> void whenModal(std::function<void(W*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

w_edit* openDesigner(const QString& name)
{
    rt::openWithParm(QStringLiteral("w_edit"), Value(name));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<w_edit*>(o); w && w->isLive() && w->is_dwname == name)
            return w;
    return nullptr;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

class TestDesignerFunctions : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmpltest::loadLibraries());
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("repdesign"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // ue_dwfilter sent by name: the builder in filter mode opens on the
    // layout's filter; a check that fails says so and sets nothing; one that
    // passes sets the filter, which stays after a cancel; OK hands it back.
    void filterMode()
    {
        w_edit* w = openDesigner(QStringLiteral("送货单"));
        QVERIFY(w);
        const QString column = w->uo_1->doc.layout().columnName(1);
        QVERIFY(!column.isEmpty());
        QCOMPARE(designer::layoutFilter(w->uo_1->doc), QString());
        const QString good = QStringLiteral("not isnull(%1)").arg(column);
        QString opened;
        QStringList told;
        whenModal<w_expression>([&](w_expression* e) {
            opened = e->mle_1->text() + u'|' + e->adw.is_action;
            e->mle_1->setText(QStringLiteral("nosuchcolumn > 1"));
            e->cb_3->triggerClicked();
            told << fx.shown();
            fx.dialogs->messages().clear();
            // A text that does not parse says where, and what was expected.
            e->mle_1->setText(QStringLiteral("not isnull(\n%1").arg(column));
            e->cb_3->triggerClicked();
            told << fx.shown();
            fx.dialogs->messages().clear();
            e->mle_1->setText(good);
            e->cb_3->triggerClicked();
            told << fx.shown();
            e->cb_2->triggerClicked(); // cancel: the checked filter stays
        });
        w->triggerEvent("ue_dwfilter");
        QCOMPARE(opened, QStringLiteral("|F"));
        QCOMPARE(told, QStringList({"过滤表达式非法!",
                                    QStringLiteral("过滤表达式非法!第2行第%1列：应为“)”").arg(column.size() + 1),
                                    "校验正确。"}));
        QCOMPARE(designer::layoutFilter(w->uo_1->doc), good);
        QVERIFY(w->uo_1->doc.isModified());

        // Opened again on that filter; OK with an empty text removes it.
        whenModal<w_expression>([&](w_expression* e) {
            opened = e->mle_1->text();
            e->cb_4->triggerClicked();
            e->cb_1->triggerClicked();
        });
        w->triggerEvent("ue_dwfilter");
        QCOMPARE(opened, good);
        QCOMPARE(designer::layoutFilter(w->uo_1->doc), QString());
    }

    // At its class size: 50 reaches the label, which swaps its colours and
    // is covered; 100 keeps them swapped; 0 brings back teal on white.
    void standAloneMeter()
    {
        u_3d_meter m;
        QCOMPARE(rt::pixelsToUnits(m.width(), rt::Axis::X), designer::ThreeDMeter::Width);
        QVERIFY(!m.state().barShown);
        struct Step {
            double pct;
            int bar;
            bool swapped;
            const char* label;
        };
        for (const Step& s : {Step{45, 809, true, "45%"}, Step{0, 0, false, "0%"}, Step{30, 446, false, "30%"},
                              Step{50, 809, true, "50%"}, Step{100, 1486, true, "100%"}, Step{0.5, 7, false, "1%"}}) {
            m.uf_set_position(s.pct);
            QCOMPARE(m.state().barWidth, s.bar);
            QCOMPARE(m.state().invert, s.swapped);
            QCOMPARE(m.st_1->text(), QString::fromLatin1(s.label));
            QCOMPARE(m.state().textColour, s.swapped ? designer::ThreeDMeter::White : designer::ThreeDMeter::Teal);
            QVERIFY(m.rc_2->isVisibleTo(&m));
        }
        s_bitmap b;
        s_dwsyn_columneditstyle c;
        QCOMPARE(b.bmwidth + c.edit.size(), 0);
    }

    void rightPos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("overEnd");
        QTest::addColumn<int>("at");
        QTest::newRow("the last") << "abcabc" << "bc" << 0 << false << 5;
        QTest::newRow("ending by 5") << "abcabc" << "bc" << 5 << false << 2;
        QTest::newRow("starting by 5") << "abcabc" << "bc" << 5 << true << 5;
        QTest::newRow("past the end") << "abcabc" << "bc" << 99 << false << 5;
        QTest::newRow("overlapping") << "aaa" << "aa" << 0 << false << 2;
        QTest::newRow("negative start") << "aaa" << "a" << -1 << false << 0;
        QTest::newRow("none") << "abc" << "x" << 0 << false << 0;
        QTest::newRow("longer than the text") << "ab" << "abc" << 0 << true << 0;
    }
    void rightPos()
    {
        QFETCH(QString, text);
        QFETCH(QString, sought);
        QFETCH(int, start);
        QFETCH(bool, overEnd);
        QFETCH(int, at);
        QCOMPARE(f_string_rightpos(text, sought, start, overEnd), at);
    }

    // A file read whole into the blob; a missing one leaves it and says no.
    void fileToBlob()
    {
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        const QString path = fx.folder->filePath(QStringLiteral("pic.bin"));
        QVERIFY(writeFile(path, bytes));
        QByteArray blob("before");
        QVERIFY(f_sys_fileto_blob(path, blob));
        QCOMPARE(blob, bytes);
        QByteArray kept("kept");
        QVERIFY(!f_sys_fileto_blob(fx.folder->filePath(QStringLiteral("missing.bin")), kept));
        QCOMPARE(kept, QByteArray("kept"));
    }

    // In the middle of the screen, in whole units; a null window is a
    // runtime error.
    void centreWindow()
    {
        QWidget w;
        w.resize(300, 200);
        f_sys_centerwindow(&w);
        const QRect screen = w.screen()->geometry();
        QVERIFY(qAbs(w.frameGeometry().center().x() - screen.center().x()) <= 2);
        QVERIFY(qAbs(w.frameGeometry().center().y() - screen.center().y()) <= 2);
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, f_sys_centerwindow(nullptr));
    }

    // The INI section of the test's own database (its file, or its server):
    // connected, the password kept protected; the catalogue asked in either
    // letter case of the kind; the failures each way.
    void connectionFromAnIniSection()
    {
        const QString ini = fx.folder->filePath(QStringLiteral("conn.ini"));
        const QString dbParm = tarvo::test::databaseParm(fx.folder->filePath(QStringLiteral("Database/Database.mdb")));
        QByteArray section = "[Db]\r\nDBMS=ODBC\r\n";
        const bool server = tarvo::test::onServer();
        if (server) {
            rt::DataSource s;
            QString why;
            QVERIFY2(rt::resolveDataSource(dbParm, &s, &why), qPrintable(why));
            section += "ServerName=" + (s.port.isEmpty() ? s.host : s.host + u':' + s.port).toUtf8() + "\r\n";
            section += "DataBase=" + s.database.toUtf8() + "\r\nLogId=" + s.user.toUtf8() + "\r\n";
            if (!s.password.isEmpty())
                section += "LogPass=" + rt::protectText(s.password).toUtf8() + "\r\n";
        } else {
            section += "DataBase=Database/Database.mdb\r\nDbPass=\r\n";
        }
        section += "Lock=RC\r\n[Refused]\r\nDBMS=ODBC\r\nServerName=127.0.0.1:1\r\nDataBase=x\r\nLogId=u\r\n";
        section += "LogPass=" + rt::protectText(QStringLiteral("p&w;sec")).toUtf8() + "\r\n";
        section += "[Empty]\r\nDBMS=ODBC\r\n[Nowhere]\r\nDBMS=ODBC\r\nDataBase=Database/None.mdb\r\n";
        QVERIFY(writeFile(ini, section));

        rt::Transaction t;
        t.setAutoCommit(true);
        QVERIFY(f_db_connect(t, ini, QStringLiteral("Db")));
        QVERIFY(!t.autoCommit());
        QCOMPARE(t.dbms(), QStringLiteral("ODBC"));
        const QString kind = server ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
        QVERIFY(f_db_tableexist(kind, QStringLiteral("T_Bill"), t));
        QVERIFY(f_db_tableexist(kind.toUpper(), QStringLiteral("t_bill_style"), t));
        QVERIFY(!f_db_tableexist(kind, QStringLiteral("T_NoSuchTable"), t));
        QVERIFY(!f_db_tableexist(server ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRESQL"),
                                 QStringLiteral("T_Bill"), t));
        for (const char* other : {"WAT", "sql", "ODBC"})
            QVERIFY(!f_db_tableexist(QString::fromLatin1(other), QStringLiteral("T_Bill"), t));
        QCOMPARE(t.sqlCode(), 0);
        t.disconnect();

        rt::Transaction none;
        QVERIFY(!f_db_connect(none, ini, QStringLiteral("Missing"))); // no section: DBMS ""
        QCOMPARE(none.dbms(), QString());
        QVERIFY(!none.autoCommit());
        QVERIFY(!f_db_connect(none, ini, QStringLiteral("Empty"))); // no database
        QVERIFY(!none.isConnected());
        if (!server) {
            QVERIFY(!f_db_connect(none, ini, QStringLiteral("Nowhere")));
            QVERIFY(!none.isConnected());
            QCOMPARE(none.dbParm(), QString());
        }
        // A server that refuses: false, no database, and the password in no
        // text the transaction gives.
        QVERIFY(!f_db_connect(none, ini, QStringLiteral("Refused")));
        QVERIFY(!none.isConnected());
        QCOMPARE(none.dbParm(), QString());
        QVERIFY(!none.sqlErrText().isEmpty());
        QVERIFY(!none.sqlErrText().contains(QStringLiteral("p&w")));
        QVERIFY(fx.shown().isEmpty());
        rt::Transaction untouched;
        untouched.setAutoCommit(true);
        QVERIFY(!f_db_connect(untouched, QStringLiteral("nofile.ini"), QStringLiteral("Db")));
        QVERIFY(untouched.autoCommit());
        QCOMPARE(fx.shown(), QStringList{"无法确定系统配置文件nofile.ini，原因可能是路径错误或没有正确安装。"});
    }
};

QTEST_MAIN(TestDesignerFunctions)
#include "test_designer_functions.moc"
