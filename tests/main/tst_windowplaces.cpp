/** @file tst_windowplaces.cpp
 *  Sizes and places of cascaded document windows for areas large, small and not yet laid out, and
 *  the grid of tiled ones. */
#include "main/CascadePlacement.h"
#include "main/TilePlacement.h"

#include <QtTest>

class tst_WindowPlaces : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an area, the window size expected for it and how many cascade places fit. The
    // expected sizes are three quarters of the area when that is at least the default size:
    // 540x440 gives 405x330. Place i sits at (20i, 20i), so 330 + 20*5 = 430 fits in 440 but 330 +
    // 20*6 = 450 does not, which leaves 6 places. For 400x280 the default 312x213 is kept, and 213
    // + 20*3 = 273 ≤ 280 gives 4 places.
    void placesStayInsideTheArea_data()
    {
        // clang-format off
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("positions");
        QTest::newRow("first window size") << QSize(540, 440) << QSize(405, 330) << 6;
        QTest::newRow("wide and low") << QSize(1200, 400) << QSize(900, 300) << 6;
        QTest::newRow("smaller than a window at its default size") << QSize(300, 200) << QSize(300, 200) << 1;
        QTest::newRow("three quarters below the default size") << QSize(400, 280) << QSize(312, 213) << 4;
        QTest::newRow("not laid out yet") << QSize() << QSize(312, 213) << 1;
        // clang-format on
    }

    void placesStayInsideTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, size);
        QFETCH(int, positions);
        // The step of 20 matches the 20*i offsets checked below, and 312x213 is the default size
        // the rows refer to.
        const CascadePlacement placement(area, 20, QSize(312, 213));
        QCOMPARE(placement.windowSize(), size);
        QCOMPARE(placement.positions(), positions);
        for (int i = 0; i < positions; ++i) {
            QCOMPARE(placement.geometry(i), QRect(QPoint(20 * i, 20 * i), size));
            // An area not laid out yet is empty and has no bounds to check against, so only the
            // offsets and size are compared.
            if (!area.isEmpty())
                QVERIFY(QRect(QPoint(0, 0), area).contains(placement.geometry(i)));
        }
        // The next window after the last place starts again at the top-left.
        QCOMPARE(placement.geometry(positions), placement.geometry(0));
    }

    // The area is 601x400 in every row, so the leftover pixels show: 601 / 2 leaves the last
    // column 301 wide, and 400 / 3 leaves the last row 134 high.
    void tilesFillTheArea_data()
    {
        // clang-format off
        QTest::addColumn<int>("count");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QList<QRect>>("places");
        QTest::newRow("one") << 1 << Qt::Vertical << QList<QRect>{{0, 0, 601, 400}};
        // Horizontal stacks the windows one above the other; Vertical puts them side by side.
        QTest::newRow("three one above the other") << 3 << Qt::Horizontal
                                                   << QList<QRect>{{0, 0, 601, 133}, {0, 133, 601, 133}, {0, 266, 601, 134}};
        QTest::newRow("three side by side") << 3 << Qt::Vertical
                                            << QList<QRect>{{0, 0, 200, 400}, {200, 0, 200, 400}, {400, 0, 201, 400}};
        QTest::newRow("four in a square") << 4 << Qt::Vertical
                                          << QList<QRect>{{0, 0, 300, 200}, {0, 200, 300, 200}, {300, 0, 301, 200}, {300, 200, 301, 200}};
        // Five windows make two columns, and the extra window goes to the last column, which holds
        // three.
        QTest::newRow("five: the last column takes three") << 5 << Qt::Vertical
                                                           << QList<QRect>{{0, 0, 300, 200}, {0, 200, 300, 200}, {300, 0, 301, 133},
                                                                           {300, 133, 301, 133}, {300, 266, 301, 134}};
        QTest::newRow("six one above the other: two columns of three")
            << 6 << Qt::Horizontal
            << QList<QRect>{{0, 0, 300, 133},   {0, 133, 300, 133},   {0, 266, 300, 134},
                            {300, 0, 301, 133}, {300, 133, 301, 133}, {300, 266, 301, 134}};
        // clang-format on
    }

    void tilesFillTheArea()
    {
        QFETCH(int, count);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QList<QRect>, places);
        // The whole list is compared, so order matters: column by column, top to bottom within
        // each column.
        QCOMPARE(TilePlaces(QSize(601, 400), count, orientation), places);
    }
};

QTEST_MAIN(tst_WindowPlaces)
#include "tst_windowplaces.moc"
