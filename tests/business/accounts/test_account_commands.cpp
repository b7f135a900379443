#include "business/accounts/account_commands.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/accounts/accounts_fixture.h"

#include <QTimer>

using namespace bizcore::accounts;

namespace {

QStringList opened; // "class:parameter" of every stand-in opened

class StandIn : public rt::ResponseWindow {
public:
    explicit StandIn(const QString& name) : m_name(name) {}
    void open() override
    {
        opened << m_name + u':' + rt::message().stringParm.toString();
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }

private:
    QString m_name;
};

void registerStandIn(const QString& name)
{
    // A name already registered is left as it is, so a repeated call adds no second entry.
    if (rt::ClassRegistry::global().findClass(name))
        return;
    rt::ClassEntry e;
    e.name = name;
    e.library = QStringLiteral("tests");
    e.kind = rt::ClassKind::Window;
    e.openMode = rt::OpenMode::NewInstance;
    e.factory = [name] { return static_cast<QObject*>(new StandIn(name)); };
    rt::ClassRegistry::global().addClass(e);
}

} // namespace

class TestAccountCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        registerStandIn(QStringLiteral("w_test_editor"));
        registerStandIn(QStringLiteral("w_test_payment"));
    }
    void cleanup() { clienttest::resetSession(nullptr); }

    // grid rows × current row → what opened
    void commands_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no row") << 0 << QStringList{};
        QTest::newRow("a purchase: its key, not its number")
            << 1 << QStringList{"w_test_editor:125", "w_test_payment:G1"};
        QTest::newRow("a payment: no editor, its supplier paid") << 2 << QStringList{"w_test_payment:G2"};
    }
    void commands()
    {
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        acctest::Fixture fx;
        QVERIFY(fx.ok);
        opened.clear();
        rt::DataWindow dw;
        dw.setDataObject(QStringLiteral("dw_bill_in_wlz"));
        // With current 0 the grid stays empty, and both commands must return false and open
        // nothing.
        if (current > 0) {
            for (const auto& [type, iid, no, supp] :
                 {std::tuple{"进货", 125, "JH0007", "G1"}, std::tuple{" 付款 ", 3, "FK2026030001", "G2"}}) {
                const int r = dw.insertRow(0);
                dw.setItem(r, "billtype", rt::Value(QString::fromUtf8(type)));
                dw.setItem(r, "iid", rt::Value(iid));
                dw.setItem(r, "billno", rt::Value(QString::fromLatin1(no)));
                dw.setItem(r, "suppid", rt::Value(QString::fromLatin1(supp)));
            }
            dw.setRow(current);
        }
        // Row 2 is no 进货 row, so viewRow refuses it, while payRow goes by the suppid alone and
        // still opens with G2.
        QCOMPARE(viewRow(dw, QStringLiteral("进货"), QStringLiteral("w_test_editor")), current == 1);
        QCOMPARE(payRow(dw, QStringLiteral("suppid"), QStringLiteral("w_test_payment")), current > 0);
        QCOMPARE(opened, expected);
        QCOMPARE(fx.dialogs.messages().texts(), QStringList());
    }
};

QTEST_MAIN(TestAccountCommands)
#include "test_account_commands.moc"
