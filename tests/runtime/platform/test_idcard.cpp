#include "runtime/core/textfile.h"
#include "runtime/platform/idcard/idcard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using rt::idcard::TextBuffer;

class TestIdCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A buffer hands the library its blanks and a NUL, and takes back what
    // the library wrote, in GB18030, up to the first NUL.
    void buffers_data()
    {
        QTest::addColumn<int>("blanks");
        QTest::addColumn<QByteArray>("library"); // bytes the library leaves (nullptr: none)
        QTest::addColumn<QString>("text");
        QTest::newRow("untouched: the blanks") << 5 << QByteArray() << "     ";
        QTest::newRow("GB18030 name") << 31 << rt::toGb18030(QStringLiteral("示例")) << "示例";
        QTest::newRow("read to the NUL") << 9
                                         << QByteArray("1980\0"
                                                       "0101",
                                                       9)
                                         << "1980";
        QTest::newRow("blanks the library left stay") << 10 << rt::toGb18030(QStringLiteral(" 汉 ")) << " 汉 ";
    }
    void buffers()
    {
        QFETCH(int, blanks);
        QFETCH(QByteArray, library);
        QFETCH(QString, text);
        TextBuffer b(blanks);
        QCOMPARE(b.capacity(), blanks);
        QCOMPARE(b.data()[blanks], '\0');
        if (!library.isEmpty()) {
            std::copy(library.cbegin(), library.cend(), b.data());
            if (library.size() < blanks)
                b.data()[library.size()] = '\0';
        }
        QCOMPARE(b.text(), text);
    }

    // A library's write is cut to the buffer; a prefix goes as its text.
    void writes()
    {
        TextBuffer b(3);
        b.write(QStringLiteral("男性别"));
        QCOMPARE(b.text(), QStringLiteral("男"));
        TextBuffer path(QStringLiteral("/srv/店\\id"));
        QCOMPARE(path.text(), QStringLiteral("/srv/店\\id"));
    }

    // Without a reader library nothing can be called; a simulator is the
    // library of every family while it lives.
    void libraries()
    {
        QVERIFY(!rt::idcard::rdCard().available());
        QVERIFY(!rt::idcard::termb().available());
        QVERIFY(!rt::idcard::sdtapi().available());
        {
            rt::idcard::FakeCardReader fake;
            QVERIFY(rt::idcard::rdCard().available() && rt::idcard::termb().available()
                    && rt::idcard::sdtapi().available());
            fake.answers[QStringLiteral("UCommand1:65")] = {0};
            fake.touch = [](qint16&, qint16& a0, qint16&) { a0 = 7; };
            qint16 cmd = 65, a0 = 0, a1 = 8811, a2 = 9986;
            QCOMPARE(rt::idcard::rdCard().ucommand1i(cmd, a0, a1, a2), 0);
            QCOMPARE(a0, qint16(7));
            QCOMPARE(rt::idcard::rdCard().ucommand1i(cmd, a0, a1, a2), 62171);
            QCOMPARE(fake.calls, QStringList({"UCommand1(65,0,8811,9986)", "UCommand1(65,7,8811,9986)"}));
            fake.present = false;
            QVERIFY(!rt::idcard::termb().available());
        }
        QVERIFY(!rt::idcard::termb().available());
    }

    // In use, a family is its file once the current folder (the program
    // folder) holds it, and the no-reader library before. (Before any file
    // is open: one open by its path answers later loads of its name.)
    void theProgramFolderFirst()
    {
        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        QVERIFY(!rt::idcard::termb().available());
        QVERIFY(QFile::copy(QStringLiteral(TARVO_READER_STUBS "/libtermb.so"), folder.filePath("libtermb.so")));
        QVERIFY(rt::idcard::termb().available());
        QCOMPARE(rt::idcard::termb().CVR_Authenticate(), qint16(1));
        QVERIFY(!rt::idcard::sdtapi().available());
        QVERIFY(QDir::setCurrent(before));
    }

    // Each family opens its own file by name from the folder, answers
    // through it, and is no reader without it or with another family's.
    void filesByName()
    {
        const QString stubs = QStringLiteral(TARVO_READER_STUBS);
        QTemporaryDir empty;
        // (libtermb.so is open already, by the test above.)
        QVERIFY(!rt::idcard::openRdCard(empty.path()));
        QVERIFY(!rt::idcard::openSdtapi(empty.path()));
        // libtermb.so under the RdCard family's name has no UCommand1.
        QVERIFY(QFile::copy(stubs + QStringLiteral("/libtermb.so"), empty.filePath("libRdCard.so")));
        QVERIFY(!rt::idcard::openRdCard(empty.path()));

        const auto rd = rt::idcard::openRdCard(stubs);
        QVERIFY(rd && rd->available());
        qint16 cmd = 65, a0 = 0, a1 = 8811, a2 = 9986;
        QCOMPARE(rd->ucommand1i(cmd, a0, a1, a2), 62171);
        QCOMPARE(cmd, qint16(65));
        const auto termb = rt::idcard::openTermb(stubs);
        QVERIFY(termb);
        QCOMPARE(termb->CVR_InitComm(1001), qint16(1));
        QCOMPARE(termb->CVR_InitComm(1002), qint16(0));
        TextBuffer name(255);
        qint16 len = 0;
        QCOMPARE(termb->getText(rt::idcard::TermbText::Name, name, len), qint16(1));
        QCOMPARE(name.text(), QStringLiteral("示例持卡人"));
        QCOMPARE(len, qint16(10)); // its GB18030 bytes, written back by reference
        const auto sdtapi = rt::idcard::openSdtapi(stubs);
        QVERIFY(sdtapi);
        rt::idcard::SdtapiBaseInfos infos;
        QCOMPARE(sdtapi->ReadBaseInfos(infos), qint16(1));
        QCOMPARE(infos.code.text(), QStringLiteral("000000198001010000"));
        QCOMPARE(infos.enddate.text(), QStringLiteral("长期"));
        QFile::remove(QStringLiteral("photo.bmp"));
    }
};

QTEST_GUILESS_MAIN(TestIdCard)
#include "test_idcard.moc"
