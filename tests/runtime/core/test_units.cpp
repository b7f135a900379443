/*
 * Checks the conversions between layout units, pixels, centimetres and font sizes against worked
 * numbers. At 96 dpi, 32 units across make 7 pixels and 4 units down make 1, so the axis matters
 * in each unit conversion, and other resolutions scale the pixels in proportion. The whole-number
 * forms round, while those ending in F keep the fraction.
 */
#include "runtime/core/units.h"

#include <QtTest>

using rt::Axis;

// Needed so that the test rows can hold an Axis.
Q_DECLARE_METATYPE(rt::Axis)

class TestUnits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unitsToPixels_data();
    void unitsToPixels();
    void pixelsToUnits_data();
    void pixelsToUnits();
    void fractionalForms();
    void centimetres();
    void fontHeights_data();
    void fontHeights();
};

void TestUnits::unitsToPixels_data()
{
    QTest::addColumn<qreal>("units");
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("32 across") << 32.0 << Axis::X << 96.0 << 7;
    QTest::newRow("4 down") << 4.0 << Axis::Y << 96.0 << 1;
    // 4110 * 7 / 32 is 899.06, which rounds to 899.
    QTest::newRow("main window width") << 4110.0 << Axis::X << 96.0 << 899;
    QTest::newRow("report window height") << 2088.0 << Axis::Y << 96.0 << 522;
    QTest::newRow("half pixel across rounds away") << 16.0 << Axis::X << 96.0 << 4;
    // -3.5 goes to -4, mirroring the row above; adding a half and cutting down would give -3.
    QTest::newRow("negative half rounds away") << -16.0 << Axis::X << 96.0 << -4;
    QTest::newRow("half pixel down") << 2.0 << Axis::Y << 96.0 << 1;
    QTest::newRow("zero") << 0.0 << Axis::X << 96.0 << 0;
    QTest::newRow("double dpi across") << 32.0 << Axis::X << 192.0 << 14;
    QTest::newRow("printer dpi down") << 4.0 << Axis::Y << 600.0 << 6;
    // 32562 * 7 / 32 is 7122.9375 pixels at 96 dpi, and times 600 / 96 it is 44518.36. Rounding
    // before the scaling would start from 7123 and end at 44519.
    QTest::newRow("printer dpi band width") << 32562.0 << Axis::X << 600.0 << 44518;
}

void TestUnits::unitsToPixels()
{
    QFETCH(qreal, units);
    QFETCH(Axis, axis);
    QFETCH(qreal, dpi);
    QFETCH(int, pixels);
    QCOMPARE(rt::unitsToPixels(units, axis, dpi), pixels);
}

void TestUnits::pixelsToUnits_data()
{
    QTest::addColumn<qreal>("pixels");
    QTest::addColumn<Axis>("axis");
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<int>("units");
    QTest::newRow("7 across") << 7.0 << Axis::X << 96.0 << 32;
    QTest::newRow("1 down") << 1.0 << Axis::Y << 96.0 << 4;
    // 57 * 32 / 7 is 260.57, so the result is rounded up and not cut off.
    QTest::newRow("57 across rounds") << 57.0 << Axis::X << 96.0 << 261;
    QTest::newRow("38 down") << 38.0 << Axis::Y << 96.0 << 152;
    QTest::newRow("double dpi across") << 14.0 << Axis::X << 192.0 << 32;
    // A resolution of zero gives 0 instead of a division by zero.
    QTest::newRow("no dpi") << 10.0 << Axis::X << 0.0 << 0;
}

void TestUnits::pixelsToUnits()
{
    QFETCH(qreal, pixels);
    QFETCH(Axis, axis);
    QFETCH(qreal, dpi);
    QFETCH(int, units);
    QCOMPARE(rt::pixelsToUnits(pixels, axis, dpi), units);
}

void TestUnits::fractionalForms()
{
    // Without a third argument the resolution is 96 dpi: 100 * 7 / 32 is 21.875.
    QCOMPARE(rt::unitsToPixelsF(100, Axis::X), 21.875);
    QCOMPARE(rt::unitsToPixelsF(100, Axis::Y, 600), 156.25);
    QCOMPARE(rt::pixelsToUnitsF(1, Axis::X), 32.0 / 7.0);
    // Pixel counts at a printer's resolution map back to the same units.
    QCOMPARE(rt::pixelsToUnitsF(rt::unitsToPixelsF(4110, Axis::X, 600), Axis::X, 600), 4110.0);
}

void TestUnits::centimetres()
{
    // One centimetre counts as 38 whole pixels, not the 37.8 that 96 dpi would give, so 2.5 cm are
    // 95.
    QCOMPARE(rt::cmToPixels(2.5), 95.0);
    QCOMPARE(rt::pixelsToCm(95), 2.5);
    QCOMPARE(rt::cmToUnits(1, Axis::Y), 152);   // 38 px
    QCOMPARE(rt::cmToUnits(1.5, Axis::X), 261); // 57 px
    // The centimetres become whole pixels first and units after that. Done in one step, 0.38 * 4
    // is 1.52 and would round to 2.
    QCOMPARE(rt::cmToUnits(0.01, Axis::Y), 0);  // 0.38 px is no whole pixel
    QCOMPARE(rt::cmToMillimetres(21), 210);
    QCOMPARE(rt::cmToMillimetres(29.7), 297);
    QCOMPARE(rt::cmToMillimetres(0), 0);
}

void TestUnits::fontHeights_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<qreal>("points");
    QTest::newRow("9 points") << -9 << 9.0;
    QTest::newRow("12 points") << -12 << 12.0;
    // A positive height is in vertical units: 48 are 12 pixels, and at 96 dpi that is 9 points.
    // The negative heights above give the points directly.
    QTest::newRow("48 units down") << 48 << 9.0;
    QTest::newRow("zero") << 0 << 0.0;
}

void TestUnits::fontHeights()
{
    QFETCH(int, height);
    QFETCH(qreal, points);
    QCOMPARE(rt::fontPointsFromHeight(height), points);
    // The way back gives the negative form only. Both -9 and 48 mean 9 points, so a positive
    // height could not be recovered.
    if (height < 0)
        QCOMPARE(rt::fontHeightFromPoints(points), height);
}

QTEST_APPLESS_MAIN(TestUnits)
#include "test_units.moc"
