// Draws the pictures the built-in layouts show: "Logo.png", "Logo.jpg" and
// the blank cheque "ZpImg/工商银行支票.png" (22.5 x 8 cm, stub at the left).
// Our own drawings; rebuild them with
//   g++ -std=c++20 -fPIC draw_pictures.cxx $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw && \
//   QT_QPA_PLATFORM=offscreen /tmp/draw <program folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

// The size is in pixels, so that the text keeps its proportion to the boxes whatever resolution
// the platform reports.
static QFont font(int px, bool bold = false)
{
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// One drawing serves both file types: format only chooses how the finished picture is encoded.
static void logo(const QString& path, const char* format)
{
    QImage img(360, 200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground has to be painted first.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 140), 10));
    p.setBrush(QColor(230, 240, 252));
    p.drawEllipse(QRect(20, 20, 160, 160));
    // Without this the arrow would get the circle's 10 pixel outline too.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 70, 140));
    QPainterPath arrow;
    arrow.moveTo(60, 120);
    arrow.lineTo(100, 60);
    arrow.lineTo(140, 120);
    arrow.lineTo(115, 120);
    arrow.lineTo(115, 150);
    arrow.lineTo(85, 150);
    arrow.lineTo(85, 120);
    arrow.closeSubpath();
    p.drawPath(arrow);
    p.setPen(QColor(20, 70, 140));
    p.setFont(font(56, true));
    p.drawText(QRect(190, 40, 170, 120), Qt::AlignCenter, QStringLiteral("LOGO"));
    p.end();
    img.save(path, format);
}

static void cheque(const QString& path)
{
    // 2 pixels per 96-dpi pixel of the layout: 3895 x 1216 layout units.
    const int W = 1704, H = 608;
    // Across, 3895 units x 7/16 give 1704 pixels; down, 1216 units / 2 give 608, as a unit has a
    // different length each way.
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(QColor(232, 244, 238));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 110, 90);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    // The frame keeps 2 pixels from the edge so that its 2 pixel pen is not cut off: the right
    // side lies at 2 + 1699 = 1701 of 1704.
    p.drawRect(2, 2, W - 5, H - 5);
    const int stub = 420;
    p.setPen(QPen(ink, 2, Qt::DashLine));
    p.drawLine(stub, 4, stub, H - 4);
    // Back to a solid pen of one pixel, which the texts, rules and boxes below all use.
    p.setPen(ink);
    auto text = [&](int x, int y, int w, int h, const QString& s, int px,
                    int align = Qt::AlignLeft | Qt::AlignVCenter) {
        p.setFont(font(px));
        p.drawText(QRect(x, y, w, h), align, s);
    };
    auto rule = [&](int x1, int y, int x2) { p.drawLine(x1, y, x2, y); };
    // stub
    text(0, 14, stub, 50, QStringLiteral("支票存根"), 30, Qt::AlignCenter);
    text(20, 90, 120, 36, QStringLiteral("附加信息"), 20);
    rule(20, 200, stub - 20);
    text(20, 230, 130, 36, QStringLiteral("出票日期"), 20);
    text(250, 230, 40, 36, QStringLiteral("年"), 20);
    text(320, 230, 40, 36, QStringLiteral("月"), 20);
    text(385, 230, 30, 36, QStringLiteral("日"), 20);
    text(20, 300, 100, 36, QStringLiteral("收款人："), 20);
    // A rule lies at the foot of its caption's box: top 300 + height 36 = 336.
    rule(110, 336, stub - 20);
    text(20, 370, 100, 36, QStringLiteral("金  额："), 20);
    rule(110, 406, stub - 20);
    text(20, 440, 100, 36, QStringLiteral("用  途："), 20);
    rule(110, 476, stub - 20);
    text(20, 530, 200, 36, QStringLiteral("单位主管      会计"), 18);
    // body
    const int bx = stub + 20;
    // The body is placed from bx, 440 here, so that it moves along with the stub. The digit boxes
    // do not: their place comes from the layout.
    text(bx, 14, W - bx, 56, QStringLiteral("支    票"), 40, Qt::AlignCenter);
    text(bx, 90, 220, 36, QStringLiteral("出票日期（大写）"), 20);
    text(bx + 420, 90, 40, 36, QStringLiteral("年"), 20);
    text(bx + 590, 90, 40, 36, QStringLiteral("月"), 20);
    text(bx + 760, 90, 40, 36, QStringLiteral("日"), 20);
    text(bx + 830, 90, 160, 36, QStringLiteral("付款行名称："), 20);
    rule(bx + 990, 126, W - 30);
    text(bx, 150, 120, 36, QStringLiteral("收款人："), 20);
    rule(bx + 110, 186, bx + 800);
    text(bx + 830, 150, 160, 36, QStringLiteral("出票人账号："), 20);
    rule(bx + 990, 186, W - 30);
    // amount in words and the digit boxes
    p.drawRect(bx, 210, W - bx - 30, 110);
    text(bx + 6, 214, 70, 100, QStringLiteral("人民币\n（大写）"), 18, Qt::AlignCenter);
    const QStringList units = {"亿", "千", "百", "十", "万", "千", "百", "十", "元", "角", "分"};
    // The boxes sit under the layout's digit fields: fen at x 3607, one box
    // every 67 units to the left (7/16 pixel of this picture per unit).
    for (int i = 0; i < units.size(); ++i) {
        // Counts from the right: i = 10 gives 1 and i = 0 gives 11.
        const int k = int(units.size()) - i; // 1 = fen
        // Multiplied by 7 before dividing by 16, as 7 / 16 alone is 0 in whole numbers. For k = 1
        // this is 3607 * 7 / 16 - 4 = 1574, for k = 11 it is 2937 * 7 / 16 - 4 = 1280.
        const int x = (3607 - (k - 1) * 67) * 7 / 16 - 4;
        // 469 / 16 is cut to 29 while the step is a little over 29, so neighbouring boxes may
        // stand a pixel apart.
        const int w = 67 * 7 / 16;
        p.drawRect(x, 210, w, 110);
        text(x, 212, w, 36, units.at(i), 18, Qt::AlignCenter);
        // Parts the unit's name from the room for the digit below it, y 250 to 320.
        p.drawLine(x, 250, x + w, 250);
    }
    text(bx, 340, 140, 36, QStringLiteral("用途"), 20);
    rule(bx + 80, 376, bx + 700);
    text(bx + 830, 340, 100, 36, QStringLiteral("密码"), 20);
    rule(bx + 900, 376, W - 30);
    text(bx, 400, 300, 36, QStringLiteral("上列款项请从"), 20);
    text(bx + 830, 400, 100, 36, QStringLiteral("行号"), 20);
    rule(bx + 900, 436, W - 30);
    text(bx, 440, 300, 36, QStringLiteral("我账户内支付"), 20);
    text(bx, 500, 300, 36, QStringLiteral("出票人签章"), 20);
    text(bx + 830, 500, 300, 36, QStringLiteral("复核        记账"), 20);
    p.end();
    img.save(path, "PNG");
}

int main(int argc, char** argv)
{
    // Fonts need a QGuiApplication, so it has to exist before the first text is drawn.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Saving a picture does not create folders. mkpath makes the parents as well and accepts a
    // folder that is there already.
    QDir().mkpath(dir + QStringLiteral("/ZpImg"));
    logo(dir + QStringLiteral("/Logo.png"), "PNG");
    logo(dir + QStringLiteral("/Logo.jpg"), "JPG");
    cheque(dir + QStringLiteral("/ZpImg/工商银行支票.png"));
    return 0;
}
