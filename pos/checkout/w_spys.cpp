/*
 * Lays out a window of clickable topic labels joined by lines and sends the video of the clicked
 * topic to the player window. Two tables drive it: kTopics pairs label names with file names, and
 * kControls places the same labels on the window by those names. The constructor walks kTopics to
 * underline the labels and bind their clicks to topicClicked, which looks the name up with
 * videoOf, checks for the file under videoFolder and opens pos::w_wav. Nothing is kept between
 * clicks.
 */
#include "pos/checkout/w_spys.h"

#include "client/globals.h"
#include "common/open_by_name.h"
#include "runtime/app/dialogs.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

#include <QDir>
#include <QFileInfo>

namespace pos {

namespace {

using namespace rt::ctl;

// Colour numbers carry red in the lowest byte and blue in the third: 16711680 is 255 * 65536, so
// pure blue, while 255 alone is pure red.
constexpr qint64 kBlue = 16711680;
constexpr qint64 kRed = 255;
constexpr unsigned kTopic = LinkLook;

// The name is a key into kControls as well as the argument of topicClicked, so a topic needs a row
// of the same name there.
struct Topic {
    const char* name;
    const char* video;
};

// st_19 is absent because kControls uses it for the red hint line, which takes no click. st_20 is
// listed with an empty video so that it still gets the underline and a click, which topicClicked
// answers with a message.
const Topic kTopics[] = {
    {"st_1", "mdsz.wmv"},   {"st_2", "spgl.wmv"},    {"st_3", "gysgl.wmv"},   {"st_4", "yggl.wmv"},
    {"st_5", "sprk.wmv"},   {"st_6", "kccx.wmv"},    {"st_7", "spxs.wmv"},    {"st_8", "spdb.wmv"},
    {"st_9", "thgl.wmv"},   {"st_10", "hhgl.wmv"},   {"st_11", "wxgl.wmv"},   {"st_12", "gzgl.wmv"},
    {"st_13", "syjb.wmv"},  {"st_14", "xsdjcx.wmv"}, {"st_15", "chzz.wmv"},   {"st_16", "bjfl.wmv"},
    {"st_17", "xslrcx.wmv"}, {"st_18", "xsmxcx.wmv"}, {"st_20", ""},
};

// Frames and connectors first, so that the topics lie over them.
const rt::ControlRow kControls[] = {
    {Plain, "st_32", "", 2592, 336, 1431, 256},
    {Plain, "st_31", "", 2592, 680, 1431, 464},
    {Plain, "st_21", "", 233, 1508, 3488, 308},
    {Plain, "ln_1", "", 348, 288, 8, 308},
    {Plain, "ln_7", "", 645, 186, 228, 8},
    {Plain, "ln_9", "", 1486, 186, 228, 8},
    {Plain, "ln_10", "", 1486, 466, 228, 8},
    {Plain, "ln_11", "", 2313, 186, 229, 8},
    {Plain, "ln_3", "", 2003, 264, 8, 128},
    {Plain, "ln_4", "", 2003, 552, 8, 128},
    {Plain, "ln_5", "", 2003, 860, 8, 268},
    {Plain, "ln_6", "", 2003, 1292, 8, 216},
    {Plain, "ln_13", "", 2313, 474, 229, 8},
    {Plain, "ln_14", "", 2313, 758, 229, 8},
    {Text, "st_1", "门店设置", 133, 136, 503, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_2", "商品信息", 1783, 136, 498, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_3", "供货商管理", 2661, 136, 640, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_4", "员工管理", 933, 136, 489, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_5", "商品入库", 1783, 412, 498, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_6", "库存查询", 2661, 408, 686, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_7", "商品销售", 1783, 696, 498, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_8", "商品调拔", 3488, 408, 503, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_9", "退货管理", 2661, 728, 686, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_10", "换货管理", 3488, 728, 503, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_11", "维修管理", 2661, 976, 686, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_12", "工资管理", 3150, 1628, 503, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_13", "收银交班", 1783, 1156, 498, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_14", "销售单据查询", 366, 1628, 741, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_15", "串号追踪", 3488, 976, 503, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_16", "保价返利", 933, 412, 489, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_17", "销售利润查询", 1335, 1628, 750, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_18", "销售明细查询", 2322, 1628, 750, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_20", "系统安装", 119, 624, 503, 124, 0, kTopic, 18, nullptr, 400, kBlue},
    {Text, "st_19", "请按顺序点击相应功能进行学习！", 69, 948, 1728, 96, 0, Underline, 18, nullptr, 400, kRed},
    {Text, "st_22", "1", 229, 408, 82, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_24", "2", 727, 68, 87, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_25", "3", 1573, 68, 87, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_26", "4", 2395, 68, 87, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_27", "5", 2057, 280, 87, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_28", "6", 2057, 564, 87, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_29", "7", 2057, 960, 87, 108, 0, 0, 18, nullptr, 700},
    {Text, "st_30", "8", 2057, 1340, 87, 108, 0, 0, 18, nullptr, 700},
};

} // namespace

// The closing slash is part of the result: topicClicked and w_wav::open append a bare file name to
// it without adding a separator.
QString w_spys::videoFolder() { return QDir(gs_path).filePath(QStringLiteral("wmv")) + u'/'; }

QString w_spys::videoOf(const QString& topic)
{
    for (const Topic& t : kTopics)
        if (topic == QLatin1String(t.name))
            return QString::fromLatin1(t.video);
    // An unknown name gets the same empty answer as st_20, so a caller cannot tell the two apart.
    return {};
}

w_spys::w_spys()
{
    setTitle(QStringLiteral("视频演示"));
    setFixedSizeUnits(4265, 1940);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(236, 243, 252));
    // The controls have to exist before the loops below, which fetch them by name.
    const rt::ControlSet set(this, client(), kControls, {"宋体", 18});
    for (const char* frame : {"st_32", "st_31", "st_21"}) {
        QWidget* w = set.control(frame);
        // The style sheet's selector matches on this object name. Selecting by name keeps the
        // border on the frame itself instead of passing it on to child widgets.
        w->setObjectName(QString::fromLatin1(frame));
        w->setStyleSheet(QStringLiteral("#%1 { border: 1px solid blue; }").arg(QString::fromLatin1(frame)));
        w->setAttribute(Qt::WA_StyledBackground);
    }
    for (const char* line :
         {"ln_1", "ln_7", "ln_9", "ln_10", "ln_11", "ln_3", "ln_4", "ln_5", "ln_6", "ln_13", "ln_14"}) {
        QWidget* w = set.control(line);
        // A connector is just a thin widget showing its background, 8 units across. Without
        // auto-fill Qt would not paint the blue set in the palette.
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, Qt::blue);
        w->setPalette(p);
    }
    for (const Topic& t : kTopics) {
        // The cast is unchecked, so every name in kTopics must stay a Text row in kControls.
        auto* s = static_cast<rt::StaticText*>(set.control(t.name));
        QFont f = s->font();
        f.setUnderline(true);
        s->setFont(f);
        const QString name = QString::fromLatin1(t.name);
        s->onClicked = [this, name] { topicClicked(name); };
    }
}

void w_spys::topicClicked(const QString& topic)
{
    const QString video = videoOf(topic);
    if (video.isEmpty()) {
        rt::messageBox(gs_msgtitle,
                       QStringLiteral("系统安设置装不需要演示，请直接点击【门店设置】进行演示！"));
        return;
    }
    // Checked here so that the user gets a message: w_wav makes the same test but closes without a
    // word when the file is missing.
    if (!QFileInfo(videoFolder() + video).isFile()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("系统找不到相关视频，请联系管理员！"));
        return;
    }
    // Only the bare name is passed, such as "spgl.wmv" for st_2; w_wav::open puts videoFolder in
    // front, so a full path here would carry the folder twice.
    brix::openByNameOrSay(QStringLiteral("pos::w_wav"), rt::Value(video), this);
}

} // namespace pos
