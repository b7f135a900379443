// Draws the blank consignment forms the waybill layouts stand on, into
// "KdImg/" of the program folder: one picture per form of boxes.txt (which
// make_waybill_layouts.py writes), a titled sheet with a labelled box under
// each field. Our own drawings; rebuild them with
//   g++ -std=c++20 -fPIC draw_waybill_forms.cxx $(pkg-config --cflags --libs Qt6Gui) -o /tmp/drawexp && \
//   QT_QPA_PLATFORM=offscreen /tmp/drawexp boxes.txt <program folder>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

// 7/16 of a pixel per layout unit across, 1/2 down, as the cheque picture.
int px(int units) { return units * 7 / 16; }
int py(int units) { return units / 2; }

QFont font(int size, bool bold = false)
{
    QFont f(QStringLiteral("Noto Serif CJK SC"));
    f.setPixelSize(size);
    f.setBold(bold);
    return f;
}

struct Form {
    QString file, title;
    int width = 0, height = 0;
    QList<QStringList> boxes;
};

void draw(const Form& f, const QString& dir)
{
    QImage img(px(f.width), py(f.height), QImage::Format_RGB32);
    img.fill(QColor(252, 250, 244));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(150, 40, 40);
    p.setPen(QPen(ink, 3));
    p.drawRect(3, 3, img.width() - 7, img.height() - 7);
    p.setFont(font(40, true));
    p.drawText(QRect(20, 10, px(f.width) / 2, py(220)), Qt::AlignLeft | Qt::AlignVCenter,
               f.title + QStringLiteral("  托运单"));
    p.setPen(QPen(ink, 2));
    p.drawLine(10, py(230), img.width() - 10, py(230));
    for (const QStringList& b : f.boxes) {
        const QString field = b.at(0);
        const QRect r(px(b.at(1).toInt()), py(b.at(2).toInt()), px(b.at(3).toInt()), py(b.at(4).toInt()));
        const QString label = b.value(5);
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        if (field.startsWith(QLatin1String("check"))) {
            const int s = 22;
            p.drawRect(r.x() + 10, r.y() + (r.height() - s) / 2, s, s);
            p.setFont(font(20));
            p.drawText(r.adjusted(10 + s + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
            continue;
        }
        p.drawRect(r.adjusted(2, 2, -2, -2));
        p.setFont(font(18));
        p.drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    p.end();
    img.save(dir + QStringLiteral("/KdImg/") + f.file, "JPG", 90);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QString dir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir + QStringLiteral("/KdImg"));
    QList<Form> forms;
    QTextStream s(&in);
    while (!s.atEnd()) {
        const QStringList f = s.readLine().split(u'|');
        if (f.value(0) == QLatin1String("form"))
            forms.append({f.value(1), f.value(4), f.value(2).toInt(), f.value(3).toInt(), {}});
        else if (f.value(0) == QLatin1String("box") && !forms.isEmpty())
            forms.last().boxes.append(f.mid(1));
    }
    for (const Form& f : forms)
        draw(f, dir);
    return 0;
}
