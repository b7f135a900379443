/*
 * Checks the conversion between 64-bit integer colour codes and QColor in both directions. Codes
 * that stand for a palette entry are resolved against a palette built here, in which a colour
 * gives away its role, while plain RGB codes must come out the same whatever the palette holds.
 * The slots with a matching _data function run once per table row. The last test calls the
 * one-argument lookup and depends on there being no application object, which the main macro at
 * the end provides for.
 */
#include "runtime/core/colour.h"

#include <QtTest>

namespace {

// Every role a distinct colour, so that a test sees which role a code took.
QPalette markedPalette()
{
    // The running number i becomes the red component, so WindowText is (1, 100, 200) and Button
    // (2, 100, 200). Active and Inactive share a colour; Disabled keeps the red but changes green
    // and blue, so a lookup in the wrong group fails as well as one of the wrong role.
    QPalette p;
    const QList<QPalette::ColorRole> roles = {QPalette::WindowText,    QPalette::Button,
                                              QPalette::Light,         QPalette::Midlight,
                                              QPalette::Dark,          QPalette::Mid,
                                              QPalette::Text,          QPalette::BrightText,
                                              QPalette::ButtonText,    QPalette::Base,
                                              QPalette::Window,        QPalette::Shadow,
                                              QPalette::Highlight,     QPalette::HighlightedText,
                                              QPalette::Link,          QPalette::LinkVisited,
                                              QPalette::AlternateBase, QPalette::ToolTipBase,
                                              QPalette::ToolTipText,   QPalette::PlaceholderText};
    int i = 1;
    for (QPalette::ColorRole r : roles) {
        p.setColor(QPalette::Active, r, QColor(i, 100, 200));
        p.setColor(QPalette::Inactive, r, QColor(i, 100, 200));
        p.setColor(QPalette::Disabled, r, QColor(i, 150, 250));
        ++i;
    }
    return p;
}

} // namespace

// Lets a role travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(QPalette::ColorRole)

class TestColour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rgbCodes_data();
    void rgbCodes();
    void paletteCodes_data();
    void paletteCodes();
    void transparentCodes_data();
    void transparentCodes();
    void greyTextIsTheDisabledText();
    void codeFromColor_data();
    void codeFromColor();
    void bandBarColourOnSave();
    void withoutGuiApplicationSystemColoursStayLight();
};

void TestColour::rgbCodes_data()
{
    // Red sits in the lowest byte, then green, then blue: 12632255 is 0xC0C0BF and gives (191,
    // 192, 192). Some high bytes do not change the colour, so 33354732, which is 0x01FCF3EC, still
    // reads as (236, 243, 252). The column is 64 bits wide to hold both the unsigned and the
    // sign-extended form of the same 32-bit code.
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("black") << qint64(0) << QColor(0, 0, 0);
    QTest::newRow("red in the low byte") << qint64(255) << QColor(255, 0, 0);
    QTest::newRow("green") << qint64(65280) << QColor(0, 255, 0);
    QTest::newRow("blue") << qint64(16711680) << QColor(0, 0, 255);
    QTest::newRow("white") << qint64(16777215) << QColor(255, 255, 255);
    QTest::newRow("grey") << qint64(12632256) << QColor(192, 192, 192);
    QTest::newRow("band bar grey is drawn as RGB") << qint64(12632255) << QColor(191, 192, 192);
    QTest::newRow("high byte 1 light blue") << qint64(33354732) << QColor(236, 243, 252);
    QTest::newRow("high byte 1 blue") << qint64(32890309) << QColor(197, 221, 245);
    QTest::newRow("odd high byte 0xC1") << qint64(3248341240LL) << QColor(0xF8, 0xC0, 0x9D);
    QTest::newRow("odd high byte 7") << qint64(126322561) << QColor(0x81, 0x87, 0x87);
    QTest::newRow("negative 32-bit form of 0xC1") << qint64(int32_t(3248341240LL)) << QColor(0xF8, 0xC0, 0x9D);
}

void TestColour::rgbCodes()
{
    QFETCH(qint64, code);
    QFETCH(QColor, expected);
    QCOMPARE(rt::colorFromCode(code, markedPalette()), expected);
    QVERIFY(!rt::isTransparentCode(code));
}

void TestColour::paletteCodes_data()
{
    // Here the high byte selects the palette. With 0x08 the low part is an index: 134217728 + 13
    // asks for the highlight. With 0x04 the low bytes are ignored, as 67108864 and 79741120
    // (0x04C0C0C0) both give the button face. An index without a mapping, such as 99, falls back
    // to the button face too.
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::newRow("window text") << qint64(33554432) << QPalette::WindowText;
    QTest::newRow("button face") << qint64(67108864) << QPalette::Button;
    QTest::newRow("button face, second code") << qint64(79741120) << QPalette::Button;
    QTest::newRow("window background") << qint64(1073741824) << QPalette::Base;
    QTest::newRow("application workspace") << qint64(268435456) << QPalette::Dark;
    QTest::newRow("system 2 active caption") << qint64(134217730) << QPalette::Highlight;
    QTest::newRow("system 4 menu") << qint64(134217732) << QPalette::Window;
    QTest::newRow("system 5 window") << qint64(134217733) << QPalette::Base;
    QTest::newRow("system 7 menu text") << qint64(134217735) << QPalette::WindowText;
    QTest::newRow("system 8 window text") << qint64(134217736) << QPalette::Text;
    QTest::newRow("system 11 inactive border") << qint64(134217739) << QPalette::Button;
    QTest::newRow("system 12 app workspace") << qint64(134217740) << QPalette::Dark;
    QTest::newRow("system 13 highlight") << qint64(134217741) << QPalette::Highlight;
    QTest::newRow("system 14 highlight text") << qint64(134217742) << QPalette::HighlightedText;
    QTest::newRow("system 15 button face") << qint64(134217743) << QPalette::Button;
    QTest::newRow("system 18 button text") << qint64(134217746) << QPalette::ButtonText;
    QTest::newRow("system 24 tooltip") << qint64(134217752) << QPalette::ToolTipBase;
    QTest::newRow("system 128 separator") << qint64(134217856) << QPalette::Mid;
    QTest::newRow("unknown system colour") << qint64(134217728 + 99) << QPalette::Button;
}

void TestColour::paletteCodes()
{
    QFETCH(qint64, code);
    QFETCH(QPalette::ColorRole, role);
    const QPalette p = markedPalette();
    QCOMPARE(rt::colorFromCode(code, p), p.color(role));
    QVERIFY(!rt::isTransparentCode(code));
}

void TestColour::transparentCodes_data()
{
    // Both codes have the high byte 0x20; the low bytes, zero or 0xFFFFFF, make no difference.
    QTest::addColumn<qint64>("code");
    QTest::newRow("transparent") << qint64(536870912);
    QTest::newRow("transparent background") << qint64(553648127);
}

void TestColour::transparentCodes()
{
    QFETCH(qint64, code);
    QVERIFY(rt::isTransparentCode(code));
    const QColor c = rt::colorFromCode(code, markedPalette());
    QCOMPARE(c.alpha(), 0);
}

void TestColour::greyTextIsTheDisabledText()
{
    // Index 17 is the one system colour here taken from the Disabled group: (1, 150, 250) in the
    // marked palette instead of (1, 100, 200).
    const QPalette p = markedPalette();
    QCOMPARE(rt::colorFromCode(134217728 + 17, p), p.color(QPalette::Disabled, QPalette::WindowText));
}

void TestColour::codeFromColor_data()
{
    // The result is red + green * 256 + blue * 65536, so (236, 243, 252) gives 16577516 with a
    // zero high byte. A code read with high byte 1 is therefore not reproduced on the way back.
    // Fully transparent and invalid colours share one code.
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qint64>("code");
    QTest::newRow("red") << QColor(255, 0, 0) << qint64(255);
    QTest::newRow("blue") << QColor(0, 0, 255) << qint64(16711680);
    QTest::newRow("mixed") << QColor(236, 243, 252) << qint64(16577516);
    QTest::newRow("alpha of a visible colour dropped") << QColor(1, 2, 3, 128) << qint64(1 + 2 * 256 + 3 * 65536);
    QTest::newRow("transparent") << QColor(Qt::transparent) << qint64(536870912);
    QTest::newRow("invalid") << QColor() << qint64(536870912);
}

void TestColour::codeFromColor()
{
    QFETCH(QColor, color);
    QFETCH(qint64, code);
    QCOMPARE(rt::codeFromColor(color), code);
    // An opaque colour survives the round trip.
    if (color.isValid() && color.alpha() == 255)
        QCOMPARE(rt::colorFromCode(code, markedPalette()), color);
}

void TestColour::bandBarColourOnSave()
{
    // Only the exact value 12632255 becomes transparent on saving. Its neighbour 12632256 stays as
    // it is, and so does a palette code.
    QCOMPARE(rt::bandColorFromBarColor(12632255), qint64(536870912));
    QCOMPARE(rt::bandColorFromBarColor(16777215), qint64(16777215));
    QCOMPARE(rt::bandColorFromBarColor(67108864), qint64(67108864));
    QCOMPARE(rt::bandColorFromBarColor(12632256), qint64(12632256));
}

// Headless rendering has no application palette; a default QPalette would
// make button faces black.
void TestColour::withoutGuiApplicationSystemColoursStayLight()
{
    // The checks below mean something only without an application object, so this precondition
    // comes first.
    QVERIFY(!QCoreApplication::instance());
    QVERIFY(rt::colorFromCode(67108864).lightness() > 200);
    QVERIFY(rt::colorFromCode(1073741824).lightness() > 200);
    QVERIFY(rt::colorFromCode(33554432).lightness() < 50);
    QCOMPARE(rt::colorFromCode(255), QColor(255, 0, 0));
}

QTEST_APPLESS_MAIN(TestColour)
#include "test_colour.moc"
