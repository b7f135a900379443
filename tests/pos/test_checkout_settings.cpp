// The networked till's receipt settings and logo: the ten settings in one
// write of "PosSet.txt", prompts never stored, a failed write changing
// nothing; the stores' link by the shop's right; the logo replaced whole.

#include "business/templates/open_designer.h"
#include "business/till/till_settings.h"
#include "pos/checkout/w_pos_logo.h"
#include "pos/checkout/w_print_set.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/core/textfile.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "tests/pos/checkout_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QtTest>

using namespace postest;
using tarvo::test::inModal;

namespace {

// The designer's stand-in: keeps the name it is opened with (with the kind
// and base layout of a template it would make) and closes.
class DesignerStandIn : public rt::ResponseWindow {
public:
    // One list for all windows of the class, because a window is gone by the time the test looks.
    // It lasts for the whole run, so a test clears it before use.
    static QStringList& opened()
    {
        static QStringList names;
        return names;
    }
    void open() override
    {
        // Null when the message carries no such request; the plain string parameter is then
        // recorded instead.
        const auto* request = rt::message().object<bizcore::DesignRequest>();
        opened() << (request ? request->name + u'|' + request->kind + u'|' + request->base
                             : rt::message().stringParm.toString());
        // Closing waits for the event loop, so open() has returned first. With this as context the
        // call is dropped if the window is destroyed earlier.
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }
};

} // namespace

// Each test puts a known PosSet.txt in place, works the real window through its controls, then
// compares the file and the settings held in memory. Both are checked because a save has to change
// them together or not at all. Windows are opened by registered class name, as the till does it.
class TestCheckoutSettings : public QObject {
    Q_OBJECT

private slots:
    // Once for the whole run: the windows are found by name in the class registry, which these
    // libraries fill.
    void initTestCase() { QVERIFY(loadCheckoutLibraries()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        // The store is shared by the whole process; without this the settings of one row would
        // still be there in the next.
        bizcore::TillSettings::store().reset();
        fx.tearDown();
    }

    void tenSettingsInOneWrite_data();
    void tenSettingsInOneWrite();
    void failedWriteChangesNothing();
    void templateNamesAreTyped();
    void storesLinkByTheShopsRight_data();
    void storesLinkByTheShopsRight();
    void logo_data();
    void logo();

private:
    QString file() const { return QDir(gs_path).filePath(QStringLiteral("PosSet.txt")); }
    QString fileText() const
    {
        bool ok = false;
        return rt::readTextFile(file(), &ok);
    }
    // Sets the file and then loads it into the shared store, so that window, receipts and disk
    // start from the same values.
    void settings(const QByteArray& text)
    {
        QVERIFY(fx.folder->writeFile("PosSet.txt", text));
        QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    }
    // Opens the settings, runs keys in them.
    void inSettings(std::function<void(pos::w_print_set*)> keys)
    {
        // Handed over before the window opens, since openWithParm returns only after it has
        // closed. The keys must therefore end with an OK that succeeds or with cancel. They are
        // captured by value because they run later.
        inModal([keys](QWidget* m) {
            auto* w = qobject_cast<pos::w_print_set*>(m);
            QVERIFY(w);
            keys(w);
        });
        rt::openWithParm(QStringLiteral("pos::w_print_set"), rt::Value());
    }

    Fixture fx;
};

void TestCheckoutSettings::tenSettingsInOneWrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed"); // into the shop name, "" for none
    QTest::addColumn<QString>("after");
    // All ten names are written even when nothing was stored. Only title2, billwidth and printnum
    // have a default; the three prompts must leave title, rem1 and rem2 empty.
    QTest::newRow("nothing stored: the defaults, prompts left out")
        << QByteArray() << ""
        << "printer\t\r\nprinter2\t\r\ntitle\t\r\ntitle2\t感谢惠顾\r\nrem1\t\r\nrem2\t\r\nbillwidth\t58\r\n"
           "printnum\t1\r\nmodelname\t\r\nmodelname2\t\r\n";
    // Four rows stay where they are, with "Printer" and "Title" in their own case, and the seven
    // settings not yet there follow in the fixed order. The unrelated Sk row survives, and the
    // stored printer "gone" comes out empty.
    QTest::newRow("rows kept in place, their names as stored, others kept")
        << QByteArray("Sk\t工商银行\r\nPrinter\tgone\r\nTitle\t旧名\r\nModelName2\tB\r\n") << "新名"
        << "Sk\t工商银行\r\nPrinter\t\r\nTitle\t新名\r\nModelName2\tB\r\nprinter2\t\r\ntitle2\t感谢惠顾\r\n"
           "rem1\t\r\nrem2\t\r\nbillwidth\t58\r\nprintnum\t1\r\nmodelname\t\r\n";
}

void TestCheckoutSettings::tenSettingsInOneWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    settings(before);
    // Collected inside the window and compared afterwards, when its controls can no longer be
    // read.
    QStringList placeholders;
    inSettings([&](pos::w_print_set* w) {
        placeholders << w->sle_title1->placeholderText() << w->mle_rem1->placeholderText()
                     << w->mle_rem2->placeholderText();
        if (!typed.isEmpty())
            w->sle_title1->setText(typed);
        w->cb_ok->triggerClicked();
    });
    QCOMPARE(placeholders, (QStringList{"请输入您的店名", "请输入您的店址", "请输入您的联系方式"}));
    QCOMPARE(fileText(), after);
    // The store the receipts read holds the same.
    QCOMPARE(bizcore::f_poskey(QStringLiteral("Title2")), QStringLiteral("感谢惠顾"));
}

// First OK against a target that cannot be replaced: one message, the window still open, old
// values in memory. Then the file is put back and the same address is saved properly, to show that
// escaped text survives a full round trip.
void TestCheckoutSettings::failedWriteChangesNothing()
{
    // As the settings are written once a value holds a line break.
    settings("#escaped\r\nTitle\t旧名\r\nRem1\t第一行\\n第二行\r\n");
    const QString before = fileText();
    // A folder where the file should be: the write cannot replace it.
    const QString moved = QDir(gs_path).filePath(QStringLiteral("settings.txt"));
    // Moved aside rather than deleted, so the same content can be put back and compared with what
    // was read before.
    QVERIFY(QFile::rename(file(), moved));
    QVERIFY(QDir(gs_path).mkdir(QStringLiteral("PosSet.txt")));
    QStringList address;
    bool open = false;
    inSettings([&](pos::w_print_set* w) {
        address << w->mle_rem1->text();
        w->sle_title1->setText(QStringLiteral("新名"));
        w->mle_rem1->setText(QStringLiteral("一\t二\n三"));
        w->cb_ok->triggerClicked();
        // Read straight after OK and before cancel: a failed save must leave the window open with
        // the typed values.
        open = w->isVisible();
        w->cb_cancel->triggerClicked();
    });
    QVERIFY(open);
    // The file holds a backslash and an n; the window must show a real line break.
    QCOMPARE(address, QStringList{"第一行\n第二行"});
    QCOMPARE(fx.dialogs->messages().texts().size(), 1);
    QVERIFY(fx.dialogs->messages().texts().first().startsWith(QStringLiteral("设置保存没有成功！")));
    // The new name was typed and OK pressed, yet the store still gives the old one, so memory is
    // not ahead of the disk.
    QCOMPARE(bizcore::f_poskey(QStringLiteral("Title")), QStringLiteral("旧名"));
    // Once it can be written: one write, a tab and a line break kept within the value.
    QVERIFY(QDir(gs_path).rmdir(QStringLiteral("PosSet.txt")));
    QVERIFY(QFile::rename(moved, file()));
    QCOMPARE(fileText(), before);
    inSettings([&](pos::w_print_set* w) {
        w->mle_rem1->setText(QStringLiteral("一\t二\n三"));
        w->cb_ok->triggerClicked();
    });
    // Loaded again from disk; otherwise the next check would only see what the window left in
    // memory.
    QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    QCOMPARE(bizcore::f_poskey(QStringLiteral("Rem1")), QStringLiteral("一\t二\n三"));
    // Ten settings and the line that marks escaped texts.
    QCOMPARE(fileText().count(QStringLiteral("\r\n")), 11);
}

// The two template names are one-line edits: shown as stored, stored as
// typed, blanks and all; the designer opens on template one's, trimmed,
// as the receipt prints it.
void TestCheckoutSettings::templateNamesAreTyped()
{
    // The registry lasts for the whole process, so the class is added only if the name is still
    // free.
    if (!rt::ClassRegistry::global().findClass(QStringLiteral("w_edit"))) {
        rt::ClassEntry e;
        e.name = QStringLiteral("w_edit");
        e.library = QStringLiteral("tests");
        e.openMode = rt::OpenMode::NewInstance;
        // The cast gives the lambda the return type QObject*, which a factory has to deliver.
        e.factory = [] { return static_cast<QObject*>(new DesignerStandIn); };
        rt::ClassRegistry::global().addClass(e);
    }
    DesignerStandIn::opened().clear();
    settings("ModelName\t小票一\r\nModelName2\t小票二\r\n");
    QStringList shown, lists;
    inSettings([&](pos::w_print_set* w) {
        shown << w->sle_model->text() << w->sle_model2->text();
        // The only lists to choose from are the printers'.
        for (rt::DropDownListBox* d : w->findChildren<rt::DropDownListBox*>())
            if (d->isVisibleTo(w))
                lists << d->objectName();
        w->sle_model->setFocus(Qt::TabFocusReason);
        // Selected first, so the typing replaces the stored name instead of adding to it. Real key
        // events are used so that the blanks go through the field's own input handling.
        w->sle_model->selectAll();
        QTest::keyClicks(w->sle_model, QStringLiteral(" POS58 "));
        w->sle_model2->setFocus(Qt::TabFocusReason);
        w->sle_model2->selectAll();
        QTest::keyClick(w->sle_model2, Qt::Key_Delete);
        // Clicked before OK, so the designer has to work from the typed name, not from the stored
        // one.
        w->st_7->onClicked();
        w->cb_ok->triggerClicked();
    });
    // The order of findChildren is not what is being tested.
    lists.sort();
    QCOMPARE(shown, (QStringList{"小票一", "小票二"}));
    QCOMPARE(lists, (QStringList{"ddplb_printer", "ddplb_printer2"}));
    // A name without template gets one over the receipt's own layout.
    QCOMPARE(DesignerStandIn::opened(), QStringList{"POS58|1|dw_pos_bill"});
    // The same typed text in both forms: the designer got "POS58", the setting keeps " POS58 ".
    QCOMPARE(bizcore::f_poskey(QStringLiteral("ModelName")), QStringLiteral(" POS58 "));
    QCOMPARE(bizcore::f_poskey(QStringLiteral("ModelName2")), QString());
    QVERIFY(fileText().contains(QStringLiteral("ModelName\t POS58 \r\n")));
}

void TestCheckoutSettings::storesLinkByTheShopsRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rightIn"); // the shop whose row gives the user 990401, "" for none
    QTest::addColumn<bool>("opens");
    // Passes without any row in the rights table.
    QTest::newRow("admin") << "admin"
                           << "" << true;
    QTest::newRow("no right") << "c1"
                              << "" << false;
    QTest::newRow("right in the shop") << "c1"
                                       << "1" << true;
    // The row exists but belongs to shop 2 while the till runs in shop 1, so a lookup without the
    // shop would wrongly open the link.
    QTest::newRow("right in another shop only") << "c1"
                                                << "2" << false;
}

void TestCheckoutSettings::storesLinkByTheShopsRight()
{
    QFETCH(QString, user);
    QFETCH(QString, rightIn);
    QFETCH(bool, opens);
    gs_userid = user;
    if (!rightIn.isEmpty()) {
        // Written and committed before the window opens, so the right is in place when the link is
        // clicked.
        QVERIFY(run(db(), "INSERT INTO T_Sys_User_Right (IID, RegID, LoginID, RightID) VALUES (?, ?, ?, '990401')",
                    {QStringLiteral("c1990401"), rightIn, user}));
        QCOMPARE(db().commit(), 0);
    }
    QStringList opened;
    inSettings([&](pos::w_print_set* w) {
        if (user == QLatin1String("admin"))
            w->grab().save(tarvo::test::screenPath(QStringLiteral("pos_w_print_set.png")));
        w->ck_t->onClicked();
        // The link's window is separate from the settings, so it is looked for among the visible
        // top-level windows, leaving out the settings window itself.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<rt::Window*>(t); win && win->isVisible() && win != w)
                opened << win->className();
        // Closed here so it does not stay open into the next row, where it would be counted as
        // opened again.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<rt::Window*>(t); win && win->className() == QLatin1String("w_dict"))
                win->QWidget::close();
        w->cb_cancel->triggerClicked();
    });
    QCOMPARE(opened.contains(QStringLiteral("w_dict")), opens);
    // Refusal means exactly one message and no window; permission means a window and no message.
    QCOMPARE(fx.dialogs->messages().texts(),
             opens ? QStringList{} : QStringList{"您没有运行本模块的权限，请联系管理员授权！"});
}

// Choosing and clearing only note a wish that OK carries out. The rows check that the last click
// wins, that a cancelled choice keeps the earlier one, and that cancel drops everything.
void TestCheckoutSettings::logo_data()
{
    QTest::addColumn<bool>("stored");    // a logo is there before
    QTest::addColumn<QString>("clicks"); // c choose, x clear, n choose cancelled; then O for OK, C for cancel
    QTest::addColumn<QString>("after");  // "new", "old" or "none"
    QTest::newRow("OK alone") << true << "O"
                              << "old";
    QTest::newRow("OK alone, none") << false << "O"
                                    << "none";
    QTest::newRow("choose, OK") << true << "cO"
                                << "new";
    QTest::newRow("clear, OK") << true << "xO"
                               << "none";
    QTest::newRow("choose, clear, OK") << true << "cxO"
                                       << "none";
    QTest::newRow("clear, choose, OK") << false << "xcO"
                                       << "new";
    QTest::newRow("choose, choose cancelled, OK") << true << "cnO"
                                                  << "new";
    QTest::newRow("choose, cancel") << true << "cC"
                                    << "old";
}

void TestCheckoutSettings::logo()
{
    QFETCH(bool, stored);
    QFETCH(QString, clicks);
    QFETCH(QString, after);
    // A plain 8 x 8 square saved as PNG, which is lossless, so one pixel tells the files apart:
    // red is the old logo, blue the chosen one.
    auto picture = [](const QString& path, Qt::GlobalColor colour) {
        QImage i(8, 8, QImage::Format_RGB32);
        i.fill(colour);
        return i.save(path, "PNG");
    };
    const QString logo = pos::w_pos_logo::logoPath();
    QCOMPARE(logo, QDir(gs_path).filePath(QStringLiteral("poslogo.png")));
    if (stored)
        QVERIFY(picture(logo, Qt::red));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("新标志.png"));
    QVERIFY(picture(chosen, Qt::blue));
    // Choosing a file must not move the process to another working folder; this is compared after
    // the window closes.
    const QString folder = QDir::currentPath();
    inModal([&](QWidget* m) {
        auto* w = qobject_cast<pos::w_pos_logo*>(m);
        QVERIFY(w);
        for (const QChar k : clicks) {
            if (k == u'c') {
                // The answer is queued before the click, because the file question is asked and
                // answered within onClicked.
                fx.dialogs->answerFileOpen(chosen);
                w->st_1->onClicked();
            } else if (k == u'n') {
                w->st_1->onClicked(); // nothing queued: cancelled
            } else if (k == u'x') {
                w->st_2->onClicked();
            } else if (k == u'O') {
                w->cb_1->triggerClicked();
            } else {
                w->cb_cancel->triggerClicked();
            }
        }
    });
    rt::openWithParm(QStringLiteral("pos::w_pos_logo"), rt::Value());
    QCOMPARE(QDir::currentPath(), folder);
    // The trailing star also finds names that begin with the logo's, so a leftover beside it would
    // raise the count above 1, or above 0 after clearing.
    QCOMPARE(QDir(gs_path).entryList({QStringLiteral("poslogo.png*")}, QDir::Files).size(), after == "none" ? 0 : 1);
    if (after != QLatin1String("none"))
        QCOMPARE(QImage(logo).pixelColor(0, 0), after == "new" ? QColor(Qt::blue) : QColor(Qt::red));
    // The logo is a copy: the user's own picture stays where it was.
    QVERIFY(QFileInfo::exists(chosen));
}

QTEST_MAIN(TestCheckoutSettings)
#include "test_checkout_settings.moc"
