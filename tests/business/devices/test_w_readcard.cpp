/*
 * Drives the w_readcard dialog against a scripted card reader and checks what the operator sees,
 * what the reader was asked and which record comes back. A test writes an installation whose ini
 * names a reader family, loads the fake with answers, texts and files, then runs the dialog with a
 * lambda that clicks its buttons. The lambda copies the widgets into a Shown, which is compared
 * after the dialog has ended, together with the fake's call log and the record in rt::message().
 * The installation and the fake must both exist before the dialog opens, since some families call
 * the reader while opening.
 */
#include "business/devices/w_readcard.h"
#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/core/textfile.h"
#include "runtime/platform/idcard/idcard.h"
#include "runtime/ui/controls.h"
#include "tests/business/devices/devices_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>

using clienttest::Installation;
using rt::idcard::FakeCardReader;

namespace {

// Builds the ini text for one reader family. A null readType adds no ReadType line at all, while
// an empty one adds "ReadType=" with nothing after it. The tests rely on the difference:
// rdCardRead passes null and expects the UCommand1 calls, whereas the "empty family name" row
// expects the CVR_ ones.
QString ini(const QString& readType)
{
    QString s = QString::fromLatin1(clienttest::kLocalIni);
    if (!readType.isNull())
        s += QStringLiteral("ReadType=") + readType + QStringLiteral("\r\n");
    return s;
}

// A photo file: a head and shoulders on a plain ground of that colour.
QByteArray picture(QColor colour)
{
    QImage img(102, 126, QImage::Format_RGB32);
    img.fill(colour.lighter(180));
    {
        // The inner block ends the painter before the image is saved, so the drawing is complete
        // and the image is no longer being painted on.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour.darker(120));
        p.drawEllipse(QRectF(31, 18, 40, 48));
        // This ellipse reaches down to y = 156 in an image 126 high, so the lower edge cuts it off
        // and only the shoulders remain.
        p.drawEllipse(QRectF(11, 76, 80, 80));
    }
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return bytes;
}

// The nine lines of "id1.txt" as the reader writes them (GB18030).
QByteArray idFile()
{
    // The address comes before the number here, while Shown::fields has the number first, so the
    // expected lists swap the two. The last line is a word and not a date, which checks that an
    // end of term without digits passes through unchanged.
    return rt::toGb18030(QStringLiteral("示例持卡人\r\n女\r\n汉\r\n19800101\r\n示例市示例路1号\r\n"
                                        "000000198001010000\r\n示例公安局\r\n20200101\r\n长期\r\n"));
}

// A copy of the dialog's visible state, taken by value so that it can be compared after the dialog
// has closed. The defaults are what a test sees if its lambda leaves before calling shown().
struct Shown {
    QStringList fields; // the ten data fields
    QString msg;
    bool readEnabled = false;
    QString photo;
};

// Must be called while the dialog is open. The order of the list below is the order of every
// expected field list: first() is the name and last() is the newest address, and several tests
// check only those two.
Shown shown(w_readcard* w)
{
    Shown s;
    for (rt::SingleLineEdit* e : {w->sle_name, w->sle_sex, w->sle_nation, w->sle_birth, w->sle_idno, w->sle_addr,
                                  w->sle_issue, w->sle_beginterm, w->sle_endterm, w->sle_newaddr})
        s.fields << e->text();
    s.msg = w->sle_msg->text();
    s.readEnabled = w->cb_read->isEnabled();
    s.photo = w->photoName();
    return s;
}

// Looks the record up again at each call, so it gives the one left by the latest dialog;
// eachOpening reads two different records through it. Dereferencing needs a record to be there,
// hence the QVERIFY(result()) in several tests.
const st_readcard* result() { return rt::message().object<st_readcard>(); }

} // namespace

// Each slot whose name ends in _data supplies the rows for the slot with the same name without
// that ending, and the columns are fetched by name and exact type. The installation, fake and
// dialogs are locals of the test slot, so they are already gone when cleanup() runs.
class TestWReadcard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so none of them runs without the
    // libraries.
    void initTestCase() { QVERIFY(devtest::loadLibraries()); }
    // Qt Test calls this after each data row as well as after each plain test, also when a check
    // has failed, so one row's session does not reach the next.
    void cleanup()
    {
        devtest::cancelPending();
        clienttest::resetSession(nullptr);
    }

    // "神思": open, find card, base data, newest address, close: the
    // commands, their arguments (what the library left in the first two
    // carried over), the date form, the photo and the newest address.
    void rdCardRead()
    {
        Installation db(ini(QString()));
        QVERIFY(db.ok);
        FakeCardReader fake;
        // Changes the two arguments during command 67 only. The log must then show 3 and 4 in
        // commands 68 and 69, but 8811 and 9986 again in the closing 66, so the close does not use
        // the carried values.
        fake.touch = [](qint16& cmd, qint16& a0, qint16& a1) {
            if (cmd == 67) {
                a0 = 3;
                a1 = 4;
            }
        };
        // The key is the entry name with the command number after a colon, because the commands
        // share one entry. These are the files that command 68 leaves in the folder.
        fake.files[QStringLiteral("UCommand1:68")] = {{QStringLiteral("id1.txt"), idFile()},
                                                      {QStringLiteral("id.bmp"), picture(Qt::blue)}};
        // The blanks and the line end around the address are deliberate: the field and the record
        // must both hold it trimmed.
        fake.files[QStringLiteral("UCommand1:69")] = {
            {QStringLiteral("newaddr1.txt"), rt::toGb18030(QStringLiteral(" 示例市新路2号 \r\n"))}};
        Shown before, after;
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            before = shown(w);
            w->cb_read->triggerClicked();
            after = shown(w);
            // The text file must still be there while the dialog is open; the loop at the end
            // checks that it has gone afterwards. A failing QVERIFY in this lambda returns from
            // the lambda only, and the test goes on with the statements after runDialog.
            QVERIFY(db.folder.readFile(QStringLiteral("id1.txt")).size() > 0);
            // Optional screenshot, taken only when the variable names a folder. That folder must
            // exist already, because saving does not create it.
            if (!qEnvironmentVariableIsEmpty("TARVO_SCREENS"))
                w->grab().save(qEnvironmentVariable("TARVO_SCREENS") + QStringLiteral("/w_readcard.png"));
        });
        QCOMPARE(before.readEnabled, true);
        QCOMPARE(before.msg, QStringLiteral("打开机具成功!"));
        const QString folder = QDir::currentPath();
        QCOMPARE(fake.calls,
                 QStringList({"UCommand1(65,0,8811,9986)", "UCommand1(67,1,8811,9986)",
                              "UCommand1(68,3,4," + folder + "/id)", "UCommand1(69,3,4," + folder + "/newaddr)",
                              "UCommand1(66,0,8811,9986)"}));
        // Only the birth date is rewritten in this family: 19800101 becomes 1980年01月01日, while the
        // start of term stays 20200101. The Sdtapi test expects 2020.01.01 for the same input.
        QCOMPARE(after.fields,
                 QStringList({"示例持卡人", "女", "汉", "1980年01月01日", "000000198001010000", "示例市示例路1号",
                              "示例公安局", "20200101", "长期", "示例市新路2号"}));
        QCOMPARE(after.msg, QStringLiteral("寻卡成功!"));
        QCOMPARE(after.photo, QStringLiteral("id.bmp"));
        QVERIFY(result());
        QCOMPARE(result()->name, QStringLiteral("示例持卡人"));
        QCOMPARE(result()->newaddr, QStringLiteral("示例市新路2号"));
        // The card's files go with the dialog.
        for (const QString& f : w_readcard::outputFiles())
            QVERIFY2(!QFile::exists(db.folder.filePath(f)), qPrintable(f));
    }

    // "神思" failures: each answer is stated with its code; a failed open
    // leaves "读卡" disabled and still sends the close command.
    void rdCardFailures_data()
    {
        QTest::addColumn<QString>("failing"); // the entry that answers 5
        QTest::addColumn<QString>("msg");
        QTest::addColumn<bool>("readEnabled");
        // Counts the closing command too. A failure at 67 gives 65, 67, 66, which is 3; a failure
        // at 69 comes after the card's data has been read and gives the full 5.
        QTest::addColumn<int>("commands");
        QTest::newRow("open") << "UCommand1:65"
                              << "打开机具失败!5" << false << 2;
        QTest::newRow("no card") << "UCommand1:67"
                                 << "验证卡失败!5" << true << 3;
        QTest::newRow("base data") << "UCommand1:68"
                                   << "读基本信息失败!5" << true << 4;
        QTest::newRow("newest address, silent") << "UCommand1:69"
                                                << "寻卡成功!" << true << 5;
    }
    void rdCardFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, msg);
        QFETCH(bool, readEnabled);
        QFETCH(int, commands);
        Installation db(ini(QStringLiteral("神思")));
        QVERIFY(db.ok);
        // An earlier card's files are there: none of them may show.
        QVERIFY(db.folder.writeFile(QStringLiteral("id1.txt"), idFile()));
        QVERIFY(db.folder.writeFile(QStringLiteral("id.bmp"), picture(Qt::red)));
        FakeCardReader fake;
        // The answers of an entry are used up one per call. One element is enough here, because
        // each command is sent once in a row.
        fake.answers[failing] = {5};
        fake.files[QStringLiteral("UCommand1:68")] = {{QStringLiteral("id1.txt"), idFile()},
                                                      {QStringLiteral("id.bmp"), picture(Qt::blue)}};
        Shown after;
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            // In the "open" row the button is disabled and the failure is already on show, so
            // there is nothing to click.
            if (w->cb_read->isEnabled())
                w->cb_read->triggerClicked();
            after = shown(w);
        });
        QCOMPARE(after.msg, msg);
        QCOMPARE(after.readEnabled, readEnabled);
        QCOMPARE(fake.calls.size(), commands);
        QCOMPARE(fake.calls.last(), QStringLiteral("UCommand1(66,0,8811,9986)"));
        // Only a failure at 69 comes after the base data, so only that row shows the card's name
        // and photo. The newest address stays empty in every row, as nothing supplies one.
        const bool data = failing == u"UCommand1:69";
        QCOMPARE(after.fields.first(), data ? QStringLiteral("示例持卡人") : QString());
        QCOMPARE(after.photo, data ? QStringLiteral("id.bmp") : QString());
        QCOMPARE(after.fields.last(), QString());
    }

    // "华视": the thirteen calls in order with their arguments, the texts
    // from GB18030 buffers trimmed (sex cut to two characters), no date
    // reformatted; each failure stated, no photo, the reader always closed.
    void termbRead_data()
    {
        QTest::addColumn<QString>("readType");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("msg");
        // A full read is 3 calls, 9 texts and the close, 13 in all. A failure at the second text,
        // GetPeopleSex, gives 3 + 2 + 1 = 6.
        QTest::addColumn<int>("calls");
        QTest::newRow("read") << "华视"
                              << ""
                              << "读卡成功！" << 13;
        QTest::newRow("another family name reads as termb") << "其他"
                                                            << ""
                                                            << "读卡成功！" << 13;
        QTest::newRow("empty family name") << ""
                                           << ""
                                           << "读卡成功！" << 13;
        QTest::newRow("port") << "华视"
                              << "CVR_InitComm"
                              << "打开机具失败!0" << 2;
        QTest::newRow("no card") << "华视"
                                 << "CVR_Authenticate"
                                 << "请放卡......" << 3;
        QTest::newRow("content") << "华视"
                                 << "CVR_Read_Content"
                                 << "读卡不成功！请将卡远离后再置于机具上或重新放卡。" << 4;
        QTest::newRow("a text") << "华视"
                                << "GetPeopleSex"
                                << "读卡不成功！请将卡远离后再置于机具上或重新放卡。" << 6;
    }
    void termbRead()
    {
        QFETCH(QString, readType);
        QFETCH(QString, failing);
        QFETCH(QString, msg);
        QFETCH(int, calls);
        Installation db(ini(readType));
        QVERIFY(db.ok);
        QVERIFY(db.folder.writeFile(QStringLiteral("zp.bmp"), picture(Qt::red))); // an earlier card's
        FakeCardReader fake;
        if (!failing.isEmpty())
            fake.answers[failing] = {0};
        // Paired by index with kTermbTexts, so the order must follow that table: the address is
        // fifth and the number sixth, the reverse of Shown::fields. The blanks around the name and
        // the separators in the dates show what is trimmed and what is left alone.
        const QStringList texts = {QStringLiteral("  示例持卡人 "),
                                   QStringLiteral("女性"),
                                   QStringLiteral("汉"),
                                   QStringLiteral("1980-01-01"),
                                   QStringLiteral("示例市示例路1号"),
                                   QStringLiteral("000000198001010000"),
                                   QStringLiteral("示例公安局"),
                                   QStringLiteral("2020.01.01"),
                                   QStringLiteral("长期")};
        for (int i = 0; i < 9; ++i)
            fake.texts[rt::idcard::termbEntry(rt::idcard::kTermbTexts[i])] = {texts.at(i)};
        fake.files[QStringLiteral("CVR_Read_Content")] = {{QStringLiteral("zp.bmp"), picture(Qt::blue)}};
        Shown after;
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            // Typed before the read, because this family supplies no newest address: the
            // operator's text must survive both a good and a failed read and reach the record.
            w->sle_newaddr->setText(QStringLiteral("手填"));
            // Holds for the "port" row too: here a port failure is reported with the button still
            // enabled, unlike a failed open in the "神思" family.
            QVERIFY(w->cb_read->isEnabled());
            w->cb_read->triggerClicked();
            after = shown(w);
        });
        QCOMPARE(after.msg, msg);
        QCOMPARE(fake.calls.size(), calls);
        QCOMPARE(fake.calls.last(), QStringLiteral("CVR_CloseComm()"));
        if (failing.isEmpty()) {
            QCOMPARE(fake.calls.mid(0, 4),
                     QStringList(
                         {"CVR_InitComm(1001)", "CVR_Authenticate()", "CVR_Read_Content(4)", "GetPeopleName(255,0)"}));
            // Index 11 is the ninth text: three calls come first, at 0 to 2, and the texts take 3
            // to 11, leaving 12 for the close.
            QCOMPARE(fake.calls.at(11), QStringLiteral("GetEndDate(255,0)"));
            QCOMPARE(after.fields,
                     QStringList({"示例持卡人", "女性", "汉", "1980-01-01", "000000198001010000", "示例市示例路1号",
                                  "示例公安局", "2020.01.01", "长期", "手填"}));
            QCOMPARE(after.photo, QStringLiteral("zp.bmp"));
        } else {
            // In the "a text" row the name had been read before the sex failed, yet it must not
            // appear: the fields are filled only once the whole set has been read. The photo stays
            // blank as well, although the content call had succeeded.
            QCOMPARE(after.fields.first(), QString());
            QCOMPARE(after.photo, QString());
            QCOMPARE(after.fields.last(), QStringLiteral("手填"));
        }
        QCOMPARE(result()->newaddr, QStringLiteral("手填"));
    }

    // "精伦": the port is the first of 1001…1016 that answers, silently; the
    // read's calls with their buffers; dates in their display forms.
    void sdtapiRead_data()
    {
        QTest::addColumn<int>("failingPorts");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("endShown");
        QTest::newRow("first port, long-term") << 0 << "长期"
                                               << "长期";
        QTest::newRow("port 1016 after 15 failures, dated") << 15 << "20400101"
                                                            << "2040.01.01";
    }
    void sdtapiRead()
    {
        QFETCH(int, failingPorts);
        QFETCH(QString, end);
        QFETCH(QString, endShown);
        Installation db(ini(QStringLiteral("精伦")));
        QVERIFY(db.ok);
        FakeCardReader fake;
        // Parentheses matter: QList<int>(15, 0) is fifteen zeros, while braces would give the two
        // answers 15 and 0. Once the zeros are used up the next call succeeds, so 15 failures end
        // at port 1016 and an empty list succeeds at 1001.
        fake.answers[QStringLiteral("InitComm")] = QList<int>(failingPorts, 0);
        // One call returns all nine texts, in its own order: the number comes before the address
        // here, unlike in the termb list.
        fake.texts[QStringLiteral("ReadBaseInfos")] = {QStringLiteral("示例持卡人"),
                                                       QStringLiteral("男"),
                                                       QStringLiteral("汉"),
                                                       QStringLiteral("19800101"),
                                                       QStringLiteral("000000198001010000"),
                                                       QStringLiteral("示例市示例路1号"),
                                                       QStringLiteral("示例公安局"),
                                                       QStringLiteral("20200101"),
                                                       end};
        fake.files[QStringLiteral("ReadBaseInfos")] = {{QStringLiteral("photo.bmp"), picture(Qt::blue)}};
        tarvo::test::ScriptedDialogs dialogs;
        Shown after;
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            w->cb_read->triggerClicked();
            after = shown(w);
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QStringList ports;
        // The upper bound is included because the port that answers is logged as well: with 15
        // failures the list runs from 1001 to 1016, 16 entries.
        for (int p = 1001; p <= 1001 + failingPorts; ++p)
            ports << QStringLiteral("InitComm(%1)").arg(p);
        QCOMPARE(fake.calls.mid(0, ports.size()), ports);
        QCOMPARE(fake.calls.mid(ports.size()),
                 QStringList({"Authenticate()", "ReadBaseMsg(300,0)", "ReadBaseInfos(31,3,10,9,19,71,31,9,9)",
                              "ReadBaseMsgW(300,0)", "GetSAMIDToStr(300)", "CloseComm()"}));
        // The two kinds of date take different forms: the birth date gets 年月日, the term dates get
        // dots, and a term that is not a date is shown as it came. The newest address stays empty.
        QCOMPARE(after.fields,
                 QStringList({"示例持卡人", "男", "汉", "1980年01月01日", "000000198001010000", "示例市示例路1号",
                              "示例公安局", "2020.01.01", endShown, ""}));
        QCOMPARE(after.msg, QStringLiteral("读卡成功！"));
        QCOMPARE(after.photo, QStringLiteral("photo.bmp"));
    }

    // "精伦" outcomes: no port (the message, the dialog never shown, an empty
    // record), no card, a failed read, and a stale photo that never shows.
    void sdtapiOutcomes_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("msg");
        QTest::newRow("no port") << "InitComm" << QStringList{"错误: 打开端口错误!"} << "";
        QTest::newRow("no card") << "Authenticate" << QStringList{} << "请放卡......";
        QTest::newRow("read failed") << "ReadBaseInfos" << QStringList{}
                                     << "读卡不成功！请将卡远离后再置于机具上或重新放卡。";
        QTest::newRow("stale photo") << "" << QStringList{} << "打照片文件失败!";
        QTest::newRow("port not closed") << "CloseComm" << QStringList{"错误: 关闭端口错误!"} << "读卡成功！";
    }
    void sdtapiOutcomes()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, boxes);
        QFETCH(QString, msg);
        Installation db(ini(QStringLiteral("精伦")));
        QVERIFY(db.ok);
        QVERIFY(db.folder.writeFile(QStringLiteral("photo.bmp"), picture(Qt::red)));
        FakeCardReader fake;
        // Sixteen zeros refuse every port from 1001 to 1016. A single zero would fail only the
        // first, and the dialog would open on 1002.
        if (failing == u"InitComm")
            fake.answers[failing] = QList<int>(16, 0);
        else if (!failing.isEmpty())
            fake.answers[failing] = {0};
        fake.texts[QStringLiteral("ReadBaseInfos")] = {QStringLiteral("示例持卡人")};
        // The "stale photo" row leaves the new photo out, so the only photo.bmp is the earlier
        // card's red one. The dialog must report the missing photo and still show the texts that
        // were read.
        if (failing != u"")
            fake.files[QStringLiteral("ReadBaseInfos")] = {{QStringLiteral("photo.bmp"), picture(Qt::blue)}};
        tarvo::test::ScriptedDialogs dialogs;
        Shown after;
        // The window is opened directly, since no dialog stays open for a lambda to work on. The
        // log then holds 16 port attempts and one CloseComm, 17 calls.
        if (failing == u"InitComm") {
            // Closed in its open event: never shown, and the closing still
            // closes the port.
            const rt::WindowRef w = rt::open(QStringLiteral("w_readcard"));
            QVERIFY(!w.isValid());
            QCOMPARE(fake.calls.size(), 17);
            QCOMPARE(fake.calls.last(), QStringLiteral("CloseComm()"));
        } else {
            devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
                w->cb_read->triggerClicked();
                after = shown(w);
            });
            QCOMPARE(after.msg, msg);
            // Only the "port not closed" row has both a good read and a new photo; a failing close
            // adds a message box but takes nothing off the screen.
            QCOMPARE(after.photo, failing == u"CloseComm" ? QStringLiteral("photo.bmp") : QString());
            QCOMPARE(after.fields.first(),
                     failing == u"ReadBaseInfos" || failing == u"Authenticate" ? QString()
                                                                               : QStringLiteral("示例持卡人"));
        }
        // Title and text are joined to match the "boxes" column. Rows with an empty list thereby
        // also check that the outcome is told in sle_msg alone, without a box.
        QStringList shownBoxes;
        for (const auto& m : dialogs.messages().shown())
            shownBoxes << m.title + QStringLiteral(": ") + m.text;
        QCOMPARE(shownBoxes, boxes);
        QVERIFY(result());
        // Checked for each row, so the file written at the start must go even when the dialog was
        // closed in its open event.
        QVERIFY(!QFile::exists(db.folder.filePath(QStringLiteral("photo.bmp"))));
    }

    // A library that cannot be called: named in sle_msg, "读卡" disabled, no
    // call made, and what the operator typed still comes back.
    void missingLibrary_data()
    {
        QTest::addColumn<QString>("readType");
        QTest::addColumn<QString>("library");
        QTest::newRow("RdCard") << "神思"
                                << "libRdCard.so";
        QTest::newRow("termb") << "华视"
                               << "libtermb.so";
        QTest::newRow("Sdtapi") << "精伦"
                                << "libsdtapi.so";
    }
    void missingLibrary()
    {
        QFETCH(QString, readType);
        QFETCH(QString, library);
        Installation db(ini(readType));
        QVERIFY(db.ok);
        FakeCardReader fake;
        fake.present = false;
        tarvo::test::ScriptedDialogs dialogs;
        Shown after;
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            // The blanks around the typed name must come back in the record: trimming applies to
            // what a reader supplies, not to the operator's own entry.
            w->sle_name->setText(QStringLiteral(" 手填 "));
            after = shown(w);
        });
        QCOMPARE(after.msg, QStringLiteral("读卡器不可用：") + library);
        QVERIFY(!after.readEnabled);
        QCOMPARE(fake.calls, QStringList{});
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QVERIFY(result());
        QCOMPARE(result()->name, QStringLiteral(" 手填 "));
    }

    // The setting is read at each opening; the record comes back the same
    // by "确定" and by the close box; a new opening starts empty.
    void eachOpening()
    {
        Installation db(ini(QStringLiteral("华视")));
        QVERIFY(db.ok);
        FakeCardReader fake;
        fake.texts[QStringLiteral("GetPeopleName")] = {QStringLiteral("示例持卡人")};
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            w->cb_read->triggerClicked();
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(result()->name, QStringLiteral("示例持卡人"));
        // Rewrites the ini inside the same installation, so only a fresh read of the file can give
        // the second dialog the new family.
        QVERIFY(db.folder.writeFile(QStringLiteral("System.ini"), ini(QStringLiteral("神思")).toUtf8()));
        // Without this, first() below would be the first dialog's CVR_ call. Nothing is clicked in
        // the second dialog, so the UCommand1 call found there was sent by the opening itself.
        fake.calls.clear();
        QString name;
        bool enabled = true;
        devtest::runDialog<w_readcard>(QStringLiteral("w_readcard"), [&](w_readcard* w) {
            name = w->sle_name->text();
            enabled = w->is_readtype == u"神思";
        });
        QCOMPARE(name, QString());
        QVERIFY(enabled);
        QCOMPARE(fake.calls.first(), QStringLiteral("UCommand1(65,0,8811,9986)"));
        QCOMPARE(gs_path, QDir::currentPath());
        QCOMPARE(result()->name, QString());
    }
};

// QTEST_MAIN creates the application object that the dialog's widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWReadcard)
#include "test_w_readcard.moc"
