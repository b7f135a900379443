/*
 * Shows the current logo, lets the user pick another picture or clear it, and applies the choice
 * when the OK button is pressed. The links only change is_picture and is_changeimg and refresh the
 * preview through show(). cb_1_clicked then compares these two fields with the logo file and
 * deletes, replaces or leaves it.
 */
#include "pos/checkout/w_pos_logo.h"

#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <cstdio>

namespace pos {

namespace {

using namespace rt::ctl;

// The blue part sits in the third byte: 128 * 65536 = 8388608.
constexpr qint64 kDarkBlue = 128 * 65536;

const rt::ControlRow kControls[] = {
    {Picture, "p_img", "", 64, 28, 1275, 940},
    {Text, "st_1", "选择图片", 14, 1036, 517, 64, 0, LinkLook | AlignCenter, 0, nullptr, 400, kDarkBlue},
    {Text, "st_2", "清除图片", 846, 1036, 517, 64, 0, LinkLook | AlignCenter, 0, nullptr, 400, kDarkBlue},
    {Button, "cb_1", "确定", 297, 1132, 457, 108, 10},
    {Button, "cb_cancel", "取消", 768, 1132, 457, 108, 20},
};

} // namespace

QString w_pos_logo::logoPath() { return QDir(gs_path).filePath(QStringLiteral("poslogo.png")); }

w_pos_logo::w_pos_logo()
{
    setTitle(QStringLiteral("LOGO设置"));
    setFixedSizeUnits(1449, 1384);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(palette().color(QPalette::Button));
    rt::ControlSet(this, client(), kControls, {"宋体", 10})
        .bind("p_img", p_img)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("cb_1", cb_1)
        .bind("cb_cancel", cb_cancel);
    st_1->onClicked = [this] { st_1_clicked(); };
    st_2->onClicked = [this] { st_2_clicked(); };
    cb_1->onClicked = [this] { cb_1_clicked(); };
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_pos_logo::open()
{
    // Emptied on opening, so pressing OK without picking anything copies nothing.
    is_changeimg.clear();
    show(logoPath());
}

void w_pos_logo::show(const QString& picture)
{
    // Recorded even if the file cannot be loaded, for instance when there is no logo yet. The
    // preview is then blank, but is_picture is not empty, so OK does not take it for a cleared
    // logo.
    is_picture = picture;
    QPixmap pm;
    if (!picture.isEmpty() && pm.load(picture)) {
        p_img->setPixmap(pm);
        p_img->setScaledContents(true);
    } else {
        p_img->setPixmap(QPixmap());
    }
}

void w_pos_logo::st_1_clicked()
{
    QString path, name;
    // Any result other than 1 keeps the picture shown so far.
    if (rt::getFileOpenName(QStringLiteral("图片选择"), path, name, QStringLiteral("图片文件"),
                            QStringLiteral("图片文件 Files (*.png),*.png"), QStringLiteral("c:\\"))
        != 1)
        return;
    show(path);
    is_changeimg = QStringLiteral("1");
}

void w_pos_logo::st_2_clicked() { show(QString()); }

void w_pos_logo::cb_1_clicked()
{
    const QString logo = logoPath();
    auto failed = [&](const QString& why) {
        rt::messageBox(gs_msgtitle, QStringLiteral("图片保存没有成功！") + why, rt::Icon::Exclamation);
    };
    if (is_picture.isEmpty()) {
        // A logo that does not exist is already removed and counts as success.
        if (QFileInfo::exists(logo) && !QFile::remove(logo))
            return failed(logo);
    } else if (is_changeimg == QLatin1String("1")
               && QFileInfo(is_picture).canonicalFilePath() != QFileInfo(logo).canonicalFilePath()) {
        // The new picture is copied beside the logo and put in its place in
        // one step: the old logo stays until the new one is whole.
        const QString beside = logo + QStringLiteral(".new");
        // QFile::copy does not overwrite, so a leftover from an earlier attempt must go first.
        QFile::remove(beside);
        if (!QFile::copy(is_picture, beside)) {
            QFile::remove(beside);
            return failed(is_picture);
        }
        // std::rename, as QFile::rename refuses a target that already exists.
        if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(logo).constData()) != 0) {
            QFile::remove(beside);
            return failed(logo);
        }
    }
    rt::close(this);
}

} // namespace pos
