#include "client/w_login.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "client/relogin.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/session.h"
#include "runtime/core/builtins.h"
#include "runtime/core/clock.h"
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"
#include "runtime/core/registry.h"
#include "runtime/core/startuptrace.h"
#include "runtime/core/units.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/fontpreload.h"
#include "runtime/ui/keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QTimer>

namespace {

const QString kIni = QStringLiteral("System.ini");
const QString kUser = QStringLiteral("User");
const QColor kBandBlue(60, 141, 197);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);

void place(QWidget* w, int x, int y, int width, int height)
{
    using rt::Axis;
    w->setGeometry(rt::unitsToPixels(x, Axis::X), rt::unitsToPixels(y, Axis::Y), rt::unitsToPixels(width, Axis::X),
                   rt::unitsToPixels(height, Axis::Y));
}

// The faces of the login's texts, resolved ahead while the client starts.
const QStringList& loginFaces()
{
    static const QStringList faces = {QStringLiteral("Arial"), QStringLiteral("华文彩云"), QStringLiteral("宋体"),
                                      QStringLiteral("Tahoma")};
    return faces;
}

QFont faceFont(const QString& face, int points, bool bold = false)
{
    // The family Qt would end with for the face, without its search for it.
    QFont f(rt::installedFace(face));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& f, const QColor& colour,
              const QColor& background = QColor())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    if (background.isValid()) {
        p.setColor(QPalette::Window, background);
        l->setAutoFillBackground(true);
    }
    l->setPalette(p);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QString trimmed(const QString& s) { return rt::trim(rt::Value(s)).toString(); }

// A picture Qt would read only after loading every image plugin to ask
// whether one claims its format (and the libraries those plugins need):
// about a millisecond before the first window, for a PNG the built-in reader
// reads the same way. Null when the file is no PNG.
QImage readPng(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The logo: a file of another kind under the PNG's name is read as before.
QPixmap readLogo(const QString& file)
{
    QImage image = readPng(file);
    return image.isNull() ? QPixmap(file) : QPixmap::fromImage(std::move(image));
}

// The style draws a group box's frame from a PNG of Qt's own: read it by the
// built-in reader and leave it where the style looks first, under the key Qt
// files a loaded image by; a key that misses costs only this read.
void primeGroupBoxFrame()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    const QFileInfo info(file);
    if (!info.exists())
        return;
    const QImage image = readPng(file);
    if (image.isNull())
        return;
    auto hex = [](auto value) {
        // Each byte low digit first, as Qt writes its cache keys.
        static const char digits[] = "0123456789abcdef";
        QString out;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(value); ++i) {
            out += QLatin1Char(digits[bytes[i] & 0xf]);
            out += QLatin1Char(digits[bytes[i] >> 4]);
        }
        return out;
    };
    const QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath()
        + hex(uint(info.lastModified().toSecsSinceEpoch())) + hex(quint64(info.size())) + hex(uint(0));
    QPixmapCache::insert(key, QPixmap::fromImage(image));
}

} // namespace

void w_login::nameFacesAhead() { rt::resolveFacesAhead(loginFaces()); }

w_login::w_login()
{
    rt::startupMark("login: construct");
    setTitle(QStringLiteral("用户登录"));
    setFixedSizeUnits(1733, 1044);
    setCentered(true);

    QWidget* c = client();
    QPalette white = c->palette();
    white.setColor(QPalette::Window, Qt::white);
    c->setPalette(white);
    c->setAutoFillBackground(true);

    // The title band, wider than the window as the main window shares it.
    dw_top = new QWidget(c);
    dw_top->setObjectName(QStringLiteral("dw_top"));
    QPalette band = dw_top->palette();
    band.setColor(QPalette::Window, kBandBlue);
    dw_top->setPalette(band);
    dw_top->setAutoFillBackground(true);
    dw_top->setFocusPolicy(Qt::NoFocus);
    place(dw_top, 0, 0, 4082, 300);
    p_logo = new QLabel(dw_top);
    p_logo->setObjectName(QStringLiteral("p_logo"));
    const QString logo = rt::resolvePath(QStringLiteral("Image\\brixapp.png"));
    if (QFileInfo::exists(logo)) {
        const QPixmap pm = readLogo(logo);
        p_logo->setPixmap(pm.scaledToHeight(rt::unitsToPixels(220, rt::Axis::Y), Qt::SmoothTransformation));
    }
    place(p_logo, 37, 40, 343, 220);

    st_title = label(c, "st_title", QStringLiteral("Kelmora送货单管理系统"),
                     faceFont(QStringLiteral("Arial"), 16, true), Qt::white, kBandBlue);
    place(st_title, 389, 80, 1061, 116);
    st_3 = label(c, "st_3", QStringLiteral("brixsoft"), faceFont(QStringLiteral("华文彩云"), 18), Qt::white, kBandBlue);
    place(st_3, 1207, 196, 466, 92);

    primeGroupBoxFrame();
    gb_1 = new QGroupBox(c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    gb_1->setFocusPolicy(Qt::NoFocus);
    place(gb_1, 37, 296, 1650, 468);

    st_user = label(c, "st_user", QStringLiteral("用户账号"), faceFont(QStringLiteral("宋体"), 12), kNavy);
    place(st_user, 105, 496, 370, 76);
    ddlb_user = new QComboBox(c);
    ddlb_user->setObjectName(QStringLiteral("ddlb_user"));
    ddlb_user->setEditable(false);
    ddlb_user->setInsertPolicy(QComboBox::NoInsert);
    ddlb_user->setFont(faceFont(QStringLiteral("Tahoma"), 12));
    ddlb_user->setMaxVisibleItems(std::max(1, rt::unitsToPixels(476 - 92, rt::Axis::Y) / 20));
    // 476 units is the height with the list open; closed it is one edit line.
    place(ddlb_user, 421, 480, 507, 92);
    ddlb_user->installEventFilter(this);
    c->installEventFilter(this);

    st_2 = label(c, "st_2", QStringLiteral("密码"), faceFont(QStringLiteral("宋体"), 12), kNavy);
    place(st_2, 946, 496, 206, 76);
    sle_pwd = new rt::SingleLineEdit(c);
    sle_pwd->setObjectName(QStringLiteral("sle_pwd"));
    sle_pwd->setEchoMode(QLineEdit::Password);
    sle_pwd->setMaxLength(32767);
    sle_pwd->setFont(faceFont(QStringLiteral("宋体"), 12));
    sle_pwd->setSelectOnFocus(true);
    place(sle_pwd, 1166, 480, 462, 92);

    cbx_reg = new QCheckBox(QStringLiteral("记住密码"), c);
    cbx_reg->setObjectName(QStringLiteral("cbx_reg"));
    cbx_reg->setFont(faceFont(QStringLiteral("Tahoma"), 12));
    cbx_reg->setFocusPolicy(Qt::ClickFocus);
    place(cbx_reg, 1125, 624, 457, 96);

    cb_ok = new rt::CommandButton(QStringLiteral("确定 "), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setFont(faceFont(QStringLiteral("Arial"), 12));
    place(cb_ok, 759, 804, 457, 116);
    cb_cancel = new rt::CommandButton(QStringLiteral("取消"), c);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setFont(faceFont(QStringLiteral("Arial"), 12));
    place(cb_cancel, 1225, 804, 457, 116);

    st_msg = label(c, "st_msg", QString(), faceFont(QStringLiteral("宋体"), 10), kBlue);
    place(st_msg, 41, 832, 713, 76);

    // Tab values: the password box 10, the list and the buttons 20.
    setTabOrder(sle_pwd, ddlb_user);
    setTabOrder(ddlb_user, cb_ok);
    setTabOrder(cb_ok, cb_cancel);

    rt::enterMovesFocus(sle_pwd, cb_ok);
    cb_ok->onKey = [this](int key, int keyflags) { cb_ok_ue_key(key, keyflags); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
}

void w_login::open()
{
    rt::startupMark("login: built");
    // A dialog with a close box only, of fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    st_title->setText(gs_msgtitle);
    ii_ok = 0;

    QString userId;
    QString userPwd;
    if (gs_keytype == QLatin1String("1")) {
        userId = rt::profileString(kIni, kUser, QStringLiteral("UserID"), QString());
        userPwd = rt::profileString(kIni, kUser, QStringLiteral("UserPwd"), QString());
    } else {
        rt::Registry::user().getString(gs_key, QStringLiteral("UserID"), userId);
        rt::Registry::user().getString(gs_key, QStringLiteral("UserPwd"), userPwd);
    }
    const QString password = rt::unprotectText(userPwd);
    sle_pwd->setText(password);
    cbx_reg->setChecked(!password.isEmpty());

    rt::startupMark("login: settings read");
    readUsers(userId);
    rt::startupMark("login: users read");
    ddlb_user->setFocus(Qt::OtherFocusReason);

    setTitle(f_lang(gs_msgtitle));
    st_title->setText(f_lang(gs_msgtitle));
    st_user->setText(f_lang(st_user->text()));
    st_2->setText(f_lang(st_2->text()));
    showHint(f_lang(st_msg->text()));
    cbx_reg->setText(f_lang(cbx_reg->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    rt::startupMark("login: opened");
}

QString w_login::initialPassword()
{
    return rt::unprotectText(rt::profileString(QStringLiteral("System.ini"), QStringLiteral("Server"),
                                               QStringLiteral("InitPwd"), QStringLiteral("888888")));
}

void w_login::openingReads(rt::ReadAhead& ahead)
{
    dw_user.setDataObject(QStringLiteral("dw_user_login"));
    dw_user.setTransObject(rt::sqlca());
    dw_user.readAhead(ahead);
}

void w_login::readUsers(const QString& rememberedId)
{
    dw_user.setDataObject(QStringLiteral("dw_user_login"));
    dw_user.setTransObject(rt::sqlca());
    dw_user.retrieve();

    // The hint names the account delivered with the database (row "0"), and
    // its password only while that account still has the installation's
    // initial one: once changed, the account alone.
    QString hint;
    m_hintPending = false;
    for (int row = dw_user.rowCount(); row >= 1; --row) {
        if (dw_user.getItemString(row, QStringLiteral("iid")) == QLatin1String("0")) {
            hint = QStringLiteral("初始账号") + dw_user.getItemString(row, QStringLiteral("loginid"));
            const rt::Value stored = dw_user.getItem(row, QStringLiteral("pwd"));
            m_hintAccount = hint;
            m_hintStored = stored.isNull() ? QString() : stored.toString();
            m_hintPending = !initialPassword().isEmpty();
        }
        const rt::Value cancelled = dw_user.getItem(row, QStringLiteral("iscancel"));
        if (!cancelled.isNull() && cancelled.toLong() == 1)
            dw_user.rowsDiscard(row, row, rt::Buffer::Primary);
    }
    // A password hash is slow on purpose: it is checked once the window has
    // painted, not on the way to it. A clear value of older data is
    // compared at once.
    if (m_hintPending && !rt::isPasswordHash(m_hintStored)) {
        m_hintPending = false;
        if (const QString initial = initialPassword(); rt::checkPassword(m_hintStored, initial))
            hint += QStringLiteral(" 密码") + initial;
    }
    showHint(hint);

    ddlb_user->clear();
    int current = -1;
    for (int row = 1; row <= dw_user.rowCount(); ++row) {
        ddlb_user->addItem(dw_user.getItemString(row, QStringLiteral("username")));
        const rt::Value id = dw_user.getItem(row, QStringLiteral("loginid"));
        if (!id.isNull() && id.toString() == rememberedId)
            current = row - 1;
    }
    ddlb_user->setCurrentIndex(current);
}

void w_login::decideHint()
{
    if (!m_hintPending)
        return;
    m_hintPending = false;
    const QString initial = initialPassword();
    if (rt::checkPassword(m_hintStored, initial))
        showHint(f_lang(m_hintAccount + QStringLiteral(" 密码") + initial));
}

// One line in its box left of 确定: the faces installed here run wider than
// the ones the box was drawn for, so a hint that would run under the button
// takes a smaller size instead, and its password shows whole.
void w_login::showHint(const QString& text)
{
    QFont f = faceFont(QStringLiteral("宋体"), 10);
    const int room = st_msg->contentsRect().width();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    st_msg->setFont(f);
    st_msg->setText(text);
}

bool w_login::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client() && event->type() == QEvent::Paint && m_hintPending && !m_hintQueued) {
        m_hintQueued = true;
        // After this paint; a program that ended meanwhile (a start-up
        // timed to its first window) checks nothing.
        QTimer::singleShot(0, this, [this] {
            if (!rt::Session::instance().ended())
                decideHint();
        });
    }
    if (watched == ddlb_user && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = rt::virtualKeyCode(key);
        const int flags = rt::keyFlags(key->modifiers());
        rt::runEventBoundary(className(), QStringLiteral("ddlb_user.ue_key"), [&] { ddlb_user_ue_key(code, flags); });
    }
    return rt::ResponseWindow::eventFilter(watched, event);
}

void w_login::ddlb_user_ue_key(int key, int)
{
    if (key == 13)
        sle_pwd->setFocus(Qt::TabFocusReason);
}

void w_login::cb_ok_ue_key(int key, int)
{
    if (key == 13)
        cb_ok->triggerClicked();
}

void w_login::cb_ok_clicked()
{
    const QDate today = rt::today();
    gv_year = qint16(today.year());
    gv_month = qint16(today.month());

    const QString name = trimmed(ddlb_user->currentText());
    const QString password = trimmed(sle_pwd->text());

    int found = 0;
    for (int row = 1; row <= dw_user.rowCount() && found == 0; ++row) {
        const rt::Value user = dw_user.getItem(row, QStringLiteral("username"));
        if (!user.isNull() && user.toString() == name)
            found = row;
    }
    if (found == 0)
        return;

    const QString loginId = dw_user.getItemString(found, QStringLiteral("loginid"));
    const rt::Value storedValue = dw_user.getItem(found, QStringLiteral("pwd"));
    const QString stored = storedValue.isNull() ? QString() : storedValue.toString();
    const bool hashed = rt::isPasswordHash(stored);
    if (!rt::checkPassword(stored, password)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("您输入的密码有误！"), rt::Icon::Information, rt::Buttons::Ok);
        sle_pwd->setFocus(Qt::OtherFocusReason);
        sle_pwd->selectText(1, 100);
        return;
    }
    if (!hashed && !stored.isEmpty())
        upgradePassword(found, password);

    gs_userid = loginId;
    gs_username = name;

    rt::Registry::user().setString(gs_key, QStringLiteral("UserID"), loginId);
    rt::setProfileString(kIni, kUser, QStringLiteral("UserID"), loginId);
    const QString remembered = cbx_reg->isChecked() ? rt::protectText(password) : QString();
    rt::setProfileString(kIni, kUser, QStringLiteral("UserPwd"), remembered);
    rt::Registry::user().setString(gs_key, QStringLiteral("UserPwd"), remembered);

    ii_ok = 1;
    rt::close(this);
}

void w_login::upgradePassword(int row, const QString& password)
{
    const QString hash = rt::hashPassword(password);
    if (hash.isEmpty())
        return;
    rt::Transaction& t = rt::sqlca();
    // Bound to the row's key and its clear value, so that a password the user
    // administration changed meanwhile is left alone.
    const int rc = t.execute(QStringLiteral("UPDATE T_User SET Pwd = ? WHERE IID = ? AND Pwd = ?"),
                             {rt::Value(hash), dw_user.getItem(row, QStringLiteral("iid")), rt::Value(password)});
    if (rc == 0) {
        t.commit();
        dw_user.setItem(row, QStringLiteral("pwd"), rt::Value(hash));
        dw_user.resetUpdate();
    } else if (rc < 0) {
        t.rollback();
    }
}

void w_login::cb_cancel_clicked()
{
    ii_ok = 0;
    gs_userid = QString();
    rt::close(this);
}

void w_login::close()
{
    if (ii_ok != 0)
        return;
    // At start-up nothing is open yet that needs closing. Later (after idle
    // time, at a change of cashier) the program still ends, but through the
    // close event, so that the backup on exit is made, and a till's sale is
    // held first, as the launcher holds it: ending loses no sale.
    if (rt::Session::instance().state() == rt::Session::State::Starting)
        rt::halt();
    relogin::holdSales();
    rt::haltClose();
}
