// Draws the demo products' pictures "ProductImg/0031.png" (a folded towel)
// and "ProductImg/0001.png" (a water bottle). Our own drawings; rebuild them with
//   g++ -std=c++20 -fPIC draw_product_pictures.cxx $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw && \
//   QT_QPA_PLATFORM=offscreen /tmp/draw <program folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

static void towel(const QString& path)
{
    QImage img(320, 280, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(250, 250, 246), QColor(70, 120, 200), QColor(150, 150, 150)};
    for (int i = 0; i < 3; ++i) {
        const QRectF r(40 + i * 12, 190 - i * 60, 240, 56);
        p.setPen(QPen(QColor(90, 90, 90), 2));
        p.setBrush(colours[2 - i]);
        p.drawRoundedRect(r, 14, 14);
        p.setPen(QPen(colours[2 - i].darker(130), 2, Qt::DashLine));
        p.drawLine(r.left() + 14, r.bottom() - 10, r.right() - 14, r.bottom() - 10);
    }
    p.end();
    img.save(path, "PNG");
}

static void bottle(const QString& path)
{
    QImage img(320, 280, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath b;
    b.moveTo(140, 30);
    b.lineTo(180, 30);
    b.lineTo(180, 60);
    b.cubicTo(215, 80, 215, 100, 215, 120);
    b.lineTo(215, 250);
    b.lineTo(105, 250);
    b.lineTo(105, 120);
    b.cubicTo(105, 100, 105, 80, 140, 60);
    b.closeSubpath();
    p.setPen(QPen(QColor(40, 100, 170), 3));
    p.setBrush(QColor(215, 235, 250));
    p.drawPath(b);
    p.setBrush(QColor(40, 100, 170));
    p.drawRect(QRectF(136, 18, 48, 16));
    p.setBrush(QColor(120, 190, 120));
    p.drawRect(QRectF(105, 150, 110, 50));
    p.end();
    img.save(path, "PNG");
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    folder.mkpath(QStringLiteral("ProductImg"));
    towel(folder.filePath(QStringLiteral("ProductImg/0031.png")));
    bottle(folder.filePath(QStringLiteral("ProductImg/0001.png")));
    return 0;
}
