/*
 * Checks that stock names, written with a trailing "!", give icons that can be drawn, and that
 * file names give pictures from the program's folder. The list of stock names feeds the first
 * test, with further rows for mixed case, surrounding spaces and an unknown name. Whether two
 * pictures differ is judged by their rendered pixels.
 */
#include "runtime/ui/application.h"
#include "runtime/ui/stockpictures.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QtTest>

class TestStockPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyStockNameHasAPicture_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& n : rt::stockPictureNames())
            QTest::newRow(qPrintable(n)) << n;
        // As the menus and windows spell them.
        for (const char* n : {"AppIcon!", "Print!", "VCRFirst!", "Custom039!", "DosEdit5!", "FormatDollar!",
                              "RizaZarori5!", "PlaceColumn5!", "HProgressBar!", "CreateTable5!", " Save! "})
            QTest::newRow(n) << QString::fromLatin1(n);
        // An unknown stock name still gets a picture rather than a null icon.
        QTest::newRow("unknown stock name") << "Custom999!";
    }
    void everyStockNameHasAPicture()
    {
        QFETCH(QString, name);
        const QIcon icon = rt::stockPicture(name);
        QVERIFY(!icon.isNull());
        // An icon can be non-null and still render nothing, so a pixmap is asked for as well.
        QVERIFY(!icon.pixmap(24, 24).isNull());
        // pictureIcon() takes stock names as well as file names.
        QVERIFY(!rt::pictureIcon(name).isNull());
    }

    void theListCoversTheNamesInUse()
    {
        // contains() minds the case, so the list has to hold its names in lower case.
        const QStringList names = rt::stockPictureNames();
        for (const char* n : {"print!", "preview!", "save!", "exit!", "vcrfirst!", "vcrprior!", "vcrnext!", "vcrlast!",
                              "custom008!", "custom009!", "custom032!", "custom043!", "custom072!", "custom080!",
                              "custom096!", "update5!", "notfound!", "open!", "center!"})
            QVERIFY2(names.contains(QString::fromLatin1(n)), n);
    }

    // Distinct commands get distinct pictures; a tree's closed and open folders differ.
    void picturesTellCommandsApart_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("print / save") << "Print!"
                                      << "save!";
        QTest::newRow("first / last") << "vcrfirst!"
                                      << "vcrlast!";
        QTest::newRow("prior / next") << "vcrprior!"
                                      << "vcrnext!";
        QTest::newRow("tree folders") << "Custom039!"
                                      << "Open!";
        QTest::newRow("drawn shapes") << "oval!"
                                      << "rectangle!";
        QTest::newRow("lettered") << "compute5!"
                                  << "bold!";
    }
    void picturesTellCommandsApart()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Compared as images, which compare by content; a pixmap offers no such comparison.
        QVERIFY(rt::stockPicture(a).pixmap(24).toImage() != rt::stockPicture(b).pixmap(24).toImage());
    }

    void fromTheIconThemeWhenInstalled()
    {
        if (!QDir("/usr/share/icons/Adwaita").exists())
            QSKIP("no Adwaita icon theme installed");
        // An icon taken from a theme carries its theme name; one built from pixels has an empty
        // name.
        for (const char* n : {"print!", "save!", "vcrnext!", "exit!", "open!"})
            QVERIFY2(!rt::stockPicture(n).name().isEmpty(), n);
    }

    void filesAndMissingPictures()
    {
        // Set up before the lookups: the picture is saved as Icons/Candle.png and asked for below
        // in another spelling.
        tarvo::test::ProgramFolder folder;
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QDir(folder.path()).mkpath("Icons");
        QVERIFY(img.save(folder.path() + "/Icons/Candle.png"));
        QVERIFY(!rt::pictureIcon("icons\\candle.png").isNull()); // Windows path, any case
        // A missing file and an empty name give a null icon, unlike the unknown stock name above.
        QVERIFY(rt::pictureIcon("icons\\nothing.gif").isNull());
        QVERIFY(rt::pictureIcon("").isNull());
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestStockPictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stockpictures.moc"
