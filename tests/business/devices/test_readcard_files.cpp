// The reader dialog on the makers' library files themselves: each family
// opens its file by name from the program folder and reads through it, or
// names it when it is not there. The files are the tests' own stubs, which
// answer as a reader does: a card read, no reader on the port, no card
// placed (TARVO_READER_STUB).

#include "business/devices/w_readcard.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "tests/business/devices/devices_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>

using clienttest::Installation;

namespace {

QString ini(const QString& readType)
{
    return QString::fromLatin1(clienttest::kLocalIni) + QStringLiteral("ReadType=") + readType + QStringLiteral("\r\n");
}

struct Shown {
    QStringList fields;
    QString msg;
    bool readEnabled = false;
    QString photo;
};

// Opens the dialog, reads once when "读卡" is enabled, and closes it.
Shown readOnce()
{
    Shown s;
    devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
        s.readEnabled = w->cb_read->isEnabled();
        if (s.readEnabled)
            w->cb_read->triggerClicked();
        for (rt::SingleLineEdit* e : {w->sle_name, w->sle_sex, w->sle_nation, w->sle_birth, w->sle_idno, w->sle_addr,
                                      w->sle_issue, w->sle_beginterm, w->sle_endterm, w->sle_newaddr})
            s.fields << e->text();
        s.msg = w->sle_msg->text();
        s.photo = w->photoName();
    });
    return s;
}

} // namespace

class TestReadcardFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(devtest::loadLibraries()); }
    void cleanup()
    {
        qunsetenv("TARVO_READER_STUB");
        devtest::cancelPending();
        clienttest::resetSession(nullptr);
    }

    // Before any file is there: the family's file is named and nothing reads.
    void withoutTheFile_data()
    {
        QTest::addColumn<QString>("readType");
        QTest::addColumn<QString>("file");
        QTest::newRow("神思") << "神思"
                              << "libRdCard.so";
        QTest::newRow("华视") << "华视"
                              << "libtermb.so";
        QTest::newRow("精伦") << "精伦"
                              << "libsdtapi.so";
    }
    void withoutTheFile()
    {
        QFETCH(QString, readType);
        QFETCH(QString, file);
        Installation db(ini(readType));
        QVERIFY(db.ok);
        // Another family's file does not stand in for this one.
        for (const char* other : {"libRdCard.so", "libtermb.so", "libsdtapi.so"})
            if (file != QLatin1String(other))
                QVERIFY(QFile::copy(QStringLiteral(TARVO_READER_STUBS "/") + other, db.folder.filePath(other)));
        tarvo::test::ScriptedDialogs dialogs;
        const Shown s = readOnce();
        QCOMPARE(s.msg, QStringLiteral("读卡器不可用：") + file);
        QVERIFY(!s.readEnabled);
        QCOMPARE(dialogs.messages().texts(), QStringList{});
    }

    // With the file in the program folder: a read, no reader, no card.
    void throughTheFile_data()
    {
        QTest::addColumn<QString>("readType");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("photo");
        const QStringList none(10);
        QTest::newRow("神思 read")
            << "神思"
            << "" << QStringList{"示例持卡人",      "女",         "汉",       "1980年01月01日", "000000198001010000",
                                 "示例市示例路1号", "示例公安局", "20200101", "长期",           "示例市新路2号"}
            << "寻卡成功!"
            << "id.bmp";
        QTest::newRow("神思 no reader") << "神思"
                                        << "no reader" << none << "打开机具失败!-1"
                                        << "";
        QTest::newRow("神思 no card") << "神思"
                                      << "no card" << none << "验证卡失败!-2"
                                      << "";
        QTest::newRow("华视 read")
            << "华视"
            << "" << QStringList{"示例持卡人",      "女",         "汉",       "19800101", "000000198001010000",
                                 "示例市示例路1号", "示例公安局", "20200101", "长期",     ""}
            << "读卡成功！"
            << "zp.bmp";
        QTest::newRow("华视 no reader") << "华视"
                                        << "no reader" << none << "打开机具失败!0"
                                        << "";
        QTest::newRow("华视 no card") << "华视"
                                      << "no card" << none << "请放卡......"
                                      << "";
        QTest::newRow("精伦 read")
            << "精伦"
            << "" << QStringList{"示例持卡人",      "女",         "汉",         "1980年01月01日", "000000198001010000",
                                 "示例市示例路1号", "示例公安局", "2020.01.01", "长期",           ""}
            << "读卡成功！"
            << "photo.bmp";
        QTest::newRow("精伦 no card") << "精伦"
                                      << "no card" << none << "请放卡......"
                                      << "";
    }
    void throughTheFile()
    {
        QFETCH(QString, readType);
        QFETCH(QString, state);
        QFETCH(QStringList, fields);
        QFETCH(QString, msg);
        QFETCH(QString, photo);
        Installation db(ini(readType));
        QVERIFY(db.ok);
        for (const char* file : {"libRdCard.so", "libtermb.so", "libsdtapi.so"})
            QVERIFY(QFile::copy(QStringLiteral(TARVO_READER_STUBS "/") + file, db.folder.filePath(file)));
        qputenv("TARVO_READER_STUB", state.toUtf8());
        tarvo::test::ScriptedDialogs dialogs;
        const Shown s = readOnce();
        QCOMPARE(s.fields, fields);
        QCOMPARE(s.msg, msg);
        QCOMPARE(s.photo, photo);
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rt::message().object<st_readcard>()->name, fields.first());
    }

    // "精伦" with no reader on any port: the port message, and the dialog
    // closes in its open event.
    void sdtapiWithoutAReader()
    {
        Installation db(ini(QStringLiteral("精伦")));
        QVERIFY(db.ok);
        QVERIFY(QFile::copy(QStringLiteral(TARVO_READER_STUBS "/libsdtapi.so"), db.folder.filePath("libsdtapi.so")));
        qputenv("TARVO_READER_STUB", "no reader");
        tarvo::test::ScriptedDialogs dialogs;
        QVERIFY(!rt::open(QStringLiteral("w_readcard")).isValid());
        QCOMPARE(dialogs.messages().texts(), QStringList{QStringLiteral("打开端口错误!")});
    }
};

QTEST_MAIN(TestReadcardFiles)
#include "test_readcard_files.moc"
