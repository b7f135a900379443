/*
 * Reads an identity card through one of three reader libraries and hands the field texts on as the
 * message object. open() takes the reader type from the client settings, and the later choice of
 * library, read method and closing step follows from it. cb_read_clicked dispatches to one fu_read
 * method, which fills the edits directly and loads the photo from a file in the gs_path folder.
 * showEvent sets that folder and empties the fields, so it has to come before a read. close()
 * builds the record from the edits, which carry the texts from the read until then.
 */
#include "business/devices/w_readcard.h"

#include "client/globals.h"
#include "common/client_settings.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/textfile.h"
#include "runtime/platform/idcard/idcard.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>

using namespace rt::idcard;

// Makes cb_open_clicked reachable by name: open() posts that string, so the key here and the text
// there must stay the same.
const rt::EventTable<w_readcard>& w_readcard::userEvents()
{
    static const rt::EventTable<w_readcard> table{
        {"cb_open_clicked", &w_readcard::cb_open_clicked},
    };
    return table;
}

namespace {

const QString kRdCard = QStringLiteral("神思");
const QString kTermb = QStringLiteral("华视");
const QString kSdtapi = QStringLiteral("精伦");
// The answer that means success for ucommand1i and ucommand1s; the calls of the other two
// libraries are compared with 1 instead.
constexpr qint32 kRdCardSuccess = 62171;

QString trimmed(const QString& s) { return s.trimmed(); }

} // namespace

w_readcard::w_readcard()
{
    setTitle(QStringLiteral("读身份证"));
    setFixedSizeUnits(2514, 1512);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Text, "st_1", "姓名：", 50, 48, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_name", "", 439, 40, 1399, 92, 10},
        {Text, "st_2", "性别：", 50, 176, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_sex", "", 439, 168, 402, 92, 20},
        {Text, "st_3", "民族：", 928, 180, 274, 76},
        {Edit, "sle_nation", "", 1193, 168, 645, 92, 30},
        {Text, "st_4", "出生：", 50, 304, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_birth", "", 439, 296, 1399, 92, 40},
        {Text, "st_6", "身份号码：", 50, 432, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_idno", "", 439, 424, 1399, 92, 50},
        {Text, "st_5", "住址：", 50, 560, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_addr", "", 439, 552, 2030, 92, 60},
        {Text, "st_7", "签发机关：", 50, 688, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_issue", "", 439, 680, 2030, 92, 70},
        {Text, "st_8", "有效期限：", 50, 816, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_beginterm", "", 439, 808, 558, 92, 80},
        {Text, "st_11", "－", 997, 816, 110, 76, 0, AlignCenter},
        {Edit, "sle_endterm", "", 1097, 808, 558, 92, 90},
        {Text, "st_10", "最新住址：", 50, 944, 402, 76, 0, 0, 0, "Arial"},
        {Edit, "sle_newaddr", "", 439, 936, 2030, 92, 100},
        {Text, "st_9", "提示信息：", 50, 1072, 402, 76, 0, 0, 0, "Arial"},
        // Red: the reader's answer, not card data.
        {Edit, "sle_msg", "", 439, 1064, 2030, 92, 110, 0, 0, nullptr, 400, 255},
        {Picture, "p_photo", "", 1920, 20, 539, 508},
        {Button, "cb_read", "读卡", 823, 1212, 402, 120, 120, 0, 0, "Arial"},
        {Button, "cb_ok", "确定", 1285, 1212, 457, 120, 130, 0, 0, "Arial"},
        {Button, "cb_open", "打开设备", 2670, 820, 293, 120, 0, Hidden, 0, "Arial"},
        {Button, "cb_close", "关闭设备", 2670, 1008, 293, 120, 0, Hidden, 0, "Arial"},
        {Grid, "dw_card", "dw_card", 2034, 1180, 366, 184, 0, Hidden},
    };
    // Each name must match a row of the table above. The member pointers start as null and are
    // filled here, so the photo setting and the click handlers have to come after this chain.
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("sle_name", sle_name)
        .bind("st_2", st_2)
        .bind("sle_sex", sle_sex)
        .bind("st_3", st_3)
        .bind("sle_nation", sle_nation)
        .bind("st_4", st_4)
        .bind("sle_birth", sle_birth)
        .bind("st_6", st_6)
        .bind("sle_idno", sle_idno)
        .bind("st_5", st_5)
        .bind("sle_addr", sle_addr)
        .bind("st_7", st_7)
        .bind("sle_issue", sle_issue)
        .bind("st_8", st_8)
        .bind("sle_beginterm", sle_beginterm)
        .bind("st_11", st_11)
        .bind("sle_endterm", sle_endterm)
        .bind("st_10", st_10)
        .bind("sle_newaddr", sle_newaddr)
        .bind("st_9", st_9)
        .bind("sle_msg", sle_msg)
        .bind("p_photo", p_photo)
        .bind("cb_read", cb_read)
        .bind("cb_ok", cb_ok)
        .bind("cb_open", cb_open)
        .bind("cb_close", cb_close)
        .bind("dw_card", dw_card);
    p_photo->setScaledContents(true); // the card's photo, whatever its size
    cb_read->onClicked = [this] { cb_read_clicked(); };
    cb_ok->onClicked = [this] { rt::close(this); };
    cb_open->onClicked = [this] { cb_open_clicked(); };
    cb_close->onClicked = [this] { cb_close_clicked(); };
}

// Holds the files of all three reader types together, so close() can delete them without asking
// which type was in use. A new file read by a fu_read method belongs here too, or it outlives the
// dialog.
const QStringList& w_readcard::outputFiles()
{
    static const QStringList files = {
        QStringLiteral("id.txt"), QStringLiteral("id1.txt"),     QStringLiteral("id1.wlt"),
        QStringLiteral("id.bmp"), QStringLiteral("newaddr.txt"), QStringLiteral("newaddr1.txt"),
        QStringLiteral("zp.bmp"), QStringLiteral("photo.bmp"),
    };
    return files;
}

// sle_msg is left out on purpose of the list's use: clearing the card's data must not wipe the
// message about the reader.
QList<rt::SingleLineEdit*> w_readcard::dataFields() const
{
    return {sle_name, sle_sex,   sle_nation,    sle_birth,   sle_addr,
            sle_idno, sle_issue, sle_beginterm, sle_endterm, sle_newaddr};
}

// Until gs_path is filled, the current directory stands in, which is also the value showEvent
// gives it.
QString w_readcard::folderFile(const QString& file) const
{
    return QDir(gs_path.isEmpty() ? QDir::currentPath() : gs_path).filePath(file);
}

// The result of the removal is ignored, so a file that was never written is no error; the reads
// and close() delete by name without checking first.
void w_readcard::deleteFile(const QString& file) const { QFile::remove(folderFile(file)); }

bool w_readcard::showPhoto(const QString& file)
{
    // QPixmap is null both for a missing file and for one it cannot decode. Either way the label
    // and m_photo are emptied together, so photoName() never names a picture that is not shown.
    const QPixmap picture(folderFile(file));
    if (picture.isNull()) {
        p_photo->clear();
        m_photo.clear();
        return false;
    }
    // Held in memory: the file goes when the dialog closes.
    p_photo->setPixmap(picture);
    p_photo->setVisible(true);
    m_photo = file;
    return true;
}

// Any type other than the two tested falls through to termb. libraryAvailable and cb_read_clicked
// make the same choice, and the three must change together, or the check would cover a different
// library from the one called.
QString w_readcard::libraryName() const
{
    if (is_readtype == kRdCard)
        return kRdCardLibrary;
    if (is_readtype == kSdtapi)
        return kSdtapiLibrary;
    return kTermbLibrary;
}

bool w_readcard::libraryAvailable() const
{
    if (is_readtype == kRdCard)
        return rdCard().available();
    if (is_readtype == kSdtapi)
        return sdtapi().available();
    return termb().available();
}

void w_readcard::open()
{
    is_readtype = brix::clientSetting(QStringLiteral("Server"), QStringLiteral("ReadType"), kRdCard,
                                      brix::SettingSource::FileOnly);
    if (is_readtype == kRdCard) {
        // Posted instead of called, because showEvent clears sle_msg and disables cb_read for this
        // type; a result set before the window shows would be lost.
        postEvent(QStringLiteral("cb_open_clicked"));
    } else if (is_readtype == kSdtapi && sdtapi().available()) {
        bool opened = false;
        // Tries the sixteen ports 1001 to 1016 in turn and stops at the first that answers 1. If
        // 1003 answers, the loop ends with opened true and 1004 is not tried. Termb has no branch
        // here, since fu_read_hs opens its reader for each read.
        for (qint16 port = 1001; port <= 1016 && !opened; ++port)
            opened = sdtapi().InitComm(port) == 1;
        if (!opened) {
            rt::messageBox(QStringLiteral("错误"), QStringLiteral("打开端口错误!"), rt::Icon::Exclamation,
                           rt::Buttons::OkCancel, 1);
            rt::close(this);
        }
    }
}

void w_readcard::showEvent(QShowEvent* event)
{
    rt::ResponseWindow::showEvent(event);
    for (rt::SingleLineEdit* e : dataFields())
        e->clear();
    p_photo->clear();
    m_photo.clear();
    sle_msg->clear();
    // The kRdCard reader has to be opened first, so its button stays off until cb_open_clicked
    // gets the success code. The other types can read at once.
    cb_read->setEnabled(is_readtype != kRdCard);
    gs_path = QDir::currentPath();
    // A reader that cannot be called is named; the dialog still returns
    // what its fields hold.
    if (!libraryAvailable()) {
        // Has to follow the line that sets the button by type, which would otherwise enable it
        // again for a library that cannot be called.
        cb_read->setEnabled(false);
        sle_msg->setText(QStringLiteral("读卡器不可用：") + libraryName());
    }
}

void w_readcard::close()
{
    // The device is closed according to its type. Termb needs nothing here because fu_read_hs
    // closes the reader at the end of each read.
    if (is_readtype == kRdCard) {
        cb_close_clicked();
    } else if (is_readtype == kSdtapi && sdtapi().available()) {
        if (sdtapi().CloseComm() != 1)
            rt::messageBox(QStringLiteral("错误"), QStringLiteral("关闭端口错误!"), rt::Icon::Exclamation);
    }
    // Copies whatever the edits hold, so closing without a read hands back a record of empty texts
    // instead of none.
    st_card.name = sle_name->text();
    st_card.sex = sle_sex->text();
    st_card.nation = sle_nation->text();
    st_card.birth = sle_birth->text();
    st_card.idno = sle_idno->text();
    st_card.addr = sle_addr->text();
    st_card.issue = sle_issue->text();
    st_card.beginterm = sle_beginterm->text();
    st_card.endterm = sle_endterm->text();
    st_card.newaddr = sle_newaddr->text();
    // The card's files stay no longer than the dialog that read them.
    for (const QString& f : outputFiles())
        deleteFile(f);
    // The grid still holds the lines of the last imported file, which are card data as well.
    dw_card->reset();
    // Clearing comes before setObject, so that nothing from an earlier message travels with the
    // record.
    rt::message().clear();
    rt::message().setObject(st_card);
}

// ---- device control and dispatch ----

void w_readcard::cb_open_clicked()
{
    if (!rdCard().available())
        return;
    qint16 cmd = 65, arg0 = 0, arg1 = 8811, arg2 = 9986;
    const qint32 rc = rdCard().ucommand1i(cmd, arg0, arg1, arg2);
    if (rc == kRdCardSuccess) {
        cb_read->setEnabled(true);
        sle_msg->setText(QStringLiteral("打开机具成功!"));
    } else {
        // The library's code is appended to the text, so an answer of 5 would show as 打开机具失败!5.
        sle_msg->setText(QStringLiteral("打开机具失败!") + QString::number(rc));
    }
}

void w_readcard::cb_close_clicked()
{
    if (rdCard().available()) {
        qint16 cmd = 66, arg0 = 0, arg1 = 8811, arg2 = 9986;
        const qint32 rc = rdCard().ucommand1i(cmd, arg0, arg1, arg2);
        sle_msg->setText(rc == kRdCardSuccess ? QStringLiteral("关闭机具成功!") : QStringLiteral("关闭机具失败!"));
    }
    // Stands outside the test, so reading is switched off even when the library could not be
    // called.
    cb_read->setEnabled(false);
}

void w_readcard::cb_read_clicked()
{
    // The fu_read methods call their library without checking it, so this test has to come before
    // the dispatch.
    if (!libraryAvailable())
        return;
    if (is_readtype == kRdCard)
        fu_read_ss();
    else if (is_readtype == kTermb)
        fu_read_hs();
    else if (is_readtype == kSdtapi)
        fu_read_jl();
    else
        fu_read_hs();
}

// ---- the reads ----

QString w_readcard::birthForm(const QString& d)
{
    // mid() past the end gives an empty text, so a short date is not refused: "1980" becomes
    // 1980年月日, and an empty one leaves just 年月日.
    return d.mid(0, 4) + QStringLiteral("年") + d.mid(4, 2) + QStringLiteral("月") + d.mid(6, 2) + QStringLiteral("日");
}

// The last part takes up to four characters, but with the eight digits of "20200101" only "01"
// remains from position 6. An empty date gives "..", so callers keep texts that are not dates away
// from here.
QString w_readcard::dottedForm(const QString& d) { return d.mid(0, 4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 4); }

// sle_newaddr is skipped; fu_read_ss, the one read that fills it, clears it itself. sle_msg is not
// touched either.
void w_readcard::clearCard()
{
    for (rt::SingleLineEdit* e : dataFields())
        if (e != sle_newaddr)
            e->clear();
    p_photo->clear();
    m_photo.clear();
}

int w_readcard::importLines(const QString& file)
{
    // Emptied before the file is read, so a failed read returns 0 with no rows of an earlier file
    // left behind.
    dw_card->reset();
    bool ok = false;
    const QString text = rt::readTextFile(folderFile(file), &ok);
    if (!ok)
        return 0;
    QStringList lines = text.split(u'\n');
    // A closing line break leaves one empty piece: "a\nb\n" splits into "a", "b" and "", and must
    // count as two lines. An empty file also splits into one empty piece and so gives 0 rows.
    // Empty lines in the middle stay, because callers find a field by its line number.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        // Splitting at the line feed leaves the carriage return of a CRLF file at the end of each
        // line.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int row = dw_card->insertRow(0);
        dw_card->setItem(row, QStringLiteral("key"), rt::Value(line));
    }
    return dw_card->rowCount();
}

// Success is told through sle_msg, not the return value: 0 comes back just for a photo that cannot
// be shown, 1 on the other paths, and cb_read_clicked ignores it.
int w_readcard::fu_read_ss()
{
    qint16 cmd = 67, arg0 = 1, arg1 = 8811, arg2 = 9986;
    // These are name prefixes, not files: the reader's results are looked for below as id1.txt,
    // id.bmp and newaddr1.txt.
    const QString base = gs_path + QStringLiteral("/id");
    const QString newest = gs_path + QStringLiteral("/newaddr");
    // Old files go before the first command, so a read that fails or writes nothing cannot bring
    // in the previous card's data.
    for (const char* f : {"id.txt", "id1.txt", "id1.wlt", "id.bmp", "newaddr.txt", "newaddr1.txt"})
        deleteFile(QString::fromLatin1(f));
    clearCard();
    sle_newaddr->clear();
    sle_msg->clear();

    qint32 rc = rdCard().ucommand1i(cmd, arg0, arg1, arg2);
    if (rc != kRdCardSuccess) {
        sle_msg->setText(QStringLiteral("验证卡失败!") + QString::number(rc));
        return 1;
    }
    sle_msg->setText(QStringLiteral("寻卡成功!"));
    cmd = 68;
    TextBuffer basePrefix(base);
    rc = rdCard().ucommand1s(cmd, arg0, arg1, basePrefix);
    if (rc != kRdCardSuccess) {
        sle_msg->setText(QStringLiteral("读基本信息失败!") + QString::number(rc));
        return 1;
    }
    const int lines = importLines(QStringLiteral("id1.txt"));
    // The order is that of the lines in id1.txt; moving an entry would put a text into the wrong
    // field.
    rt::SingleLineEdit* byLine[] = {sle_name, sle_sex,   sle_nation,    sle_birth,  sle_addr,
                                    sle_idno, sle_issue, sle_beginterm, sle_endterm};
    for (int n = 1; n <= 9 && n <= lines; ++n) {
        const QString v = trimmed(dw_card->getItemString(n, QStringLiteral("key")));
        // The birth date as the card holds it: its last two characters are the day.
        byLine[n - 1]->setText(n == 4 ? v.left(4) + QStringLiteral("年") + v.mid(4, 2) + QStringLiteral("月")
                                       + v.right(2) + QStringLiteral("日")
                                      : v);
    }
    // Leaves before the newest address is asked for; the nine texts already set stay in their
    // fields.
    if (!showPhoto(QStringLiteral("id.bmp"))) {
        sle_msg->setText(QStringLiteral("打照片文件失败!"));
        return 0;
    }
    cmd = 69;
    TextBuffer newestPrefix(newest);
    rc = rdCard().ucommand1s(cmd, arg0, arg1, newestPrefix);
    // A failed command here leaves sle_newaddr empty and the earlier message standing; the basic
    // data and the photo are kept.
    if (rc != kRdCardSuccess)
        return 1;
    // The import replaces the basic lines in dw_card, which is possible because they have already
    // been copied to the edits. Only the first line is used.
    if (importLines(QStringLiteral("newaddr1.txt")) >= 1)
        sle_newaddr->setText(trimmed(dw_card->getItemString(1, QStringLiteral("key"))));
    return 1;
}

int w_readcard::fu_read_hs()
{
    TermbLibrary& lib = termb();
    clearCard();
    // Without this, showPhoto could load the picture of the card read before.
    deleteFile(QStringLiteral("zp.bmp"));
    // Every answer is looked at; the reader is closed whatever happened.
    const qint16 opened = lib.CVR_InitComm(1001);
    // Each step runs only if the one before answered 1, so the message names the first step that
    // failed.
    if (opened != 1) {
        sle_msg->setText(QStringLiteral("打开机具失败!") + QString::number(opened));
    } else if (lib.CVR_Authenticate() != 1) {
        sle_msg->setText(QStringLiteral("请放卡......"));
    } else if (lib.CVR_Read_Content(4) != 1) {
        sle_msg->setText(QStringLiteral("读卡不成功！请将卡远离后再置于机具上或重新放卡。"));
    } else {
        // Paired by index with kTermbTexts, so both must keep the same order and nine entries.
        rt::SingleLineEdit* target[] = {sle_name, sle_sex,   sle_nation,    sle_birth,  sle_addr,
                                        sle_idno, sle_issue, sle_beginterm, sle_endterm};
        QList<TextBuffer> texts;
        for (int i = 0; i < 9; ++i)
            texts.append(TextBuffer(255));
        qint16 len = 0;
        bool read = true;
        for (int i = 0; i < 9 && read; ++i) {
            // The answer is tested only at the next turn of the loop, so the text of a failed call
            // still reaches its field. That is why the failure branch below clears the whole card,
            // including the fields that were read well.
            read = lib.getText(kTermbTexts[i], texts[i], len) == 1;
            const QString v = trimmed(texts[i].text());
            // Sex is cut to its first two characters; a shorter value such as 男 passes unchanged.
            target[i]->setText(kTermbTexts[i] == TermbText::Sex ? v.left(2) : v);
        }
        if (!read) {
            clearCard();
            sle_msg->setText(QStringLiteral("读卡不成功！请将卡远离后再置于机具上或重新放卡。"));
        } else if (!showPhoto(QStringLiteral("zp.bmp"))) {
            sle_msg->setText(QStringLiteral("打照片文件失败!"));
        } else {
            sle_msg->setText(QStringLiteral("读卡成功！"));
        }
    }
    // No branch above returns early, so this is reached on every path; a return added there would
    // leave the reader open when the next read calls CVR_InitComm.
    lib.CVR_CloseComm();
    return 1;
}

int w_readcard::fu_read_jl()
{
    // Relies on the port that open() opened and close() will close; nothing is opened here.
    SdtapiLibrary& lib = sdtapi();
    clearCard();
    deleteFile(QStringLiteral("photo.bmp"));
    SdtapiBaseInfos infos;
    qint16 len = 0;
    if (lib.Authenticate() != 1) {
        sle_msg->setText(QStringLiteral("请放卡......"));
        return 1;
    }
    sle_msg->setText(QStringLiteral("找到卡，正在读卡..."));
    TextBuffer msg1(300), msg2(300), msg3(300);
    lib.ReadBaseMsg(msg1, len);
    // Its answer alone decides whether the read succeeded, and it is kept because two more calls
    // run before it is tested.
    const qint16 rc = lib.ReadBaseInfos(infos);
    lib.ReadBaseMsgW(msg2, len);
    lib.GetSAMIDToStr(msg3);
    if (rc != 1) {
        sle_msg->setText(QStringLiteral("读卡不成功！请将卡远离后再置于机具上或重新放卡。"));
        return 1;
    }
    sle_name->setText(trimmed(infos.name.text()));
    sle_sex->setText(trimmed(infos.gender.text()));
    sle_nation->setText(trimmed(infos.folk.text()));
    sle_birth->setText(birthForm(trimmed(infos.birthday.text())));
    sle_addr->setText(trimmed(infos.address.text()));
    sle_idno->setText(trimmed(infos.code.text()));
    sle_issue->setText(trimmed(infos.agency.text()));
    sle_beginterm->setText(dottedForm(trimmed(infos.startdate.text())));
    const QString end = trimmed(infos.enddate.text());
    // 长期 is a term without an end date and has to bypass dottedForm, which would turn it into
    // "长期..".
    sle_endterm->setText(end == QStringLiteral("长期") ? end : dottedForm(end));
    // A missing photo changes the message but leaves the texts, so closing still hands them back.
    if (!showPhoto(QStringLiteral("photo.bmp"))) {
        sle_msg->setText(QStringLiteral("打照片文件失败!"));
        return 1;
    }
    sle_msg->setText(QStringLiteral("读卡成功！"));
    return 1;
}
