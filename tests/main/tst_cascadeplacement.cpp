/** @file tst_cascadeplacement.cpp
 *  Sizes and places of cascaded document windows for areas large, small and not yet laid out. */
#include "CascadePlacement.h"

#include <QtTest>

class tst_CascadePlacement : public QObject
{
    Q_OBJECT

private slots:
    void placesStayInsideTheArea_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("positions");
        QTest::newRow("first window size") << QSize(540, 440) << QSize(405, 330) << 6;
        QTest::newRow("wide and low") << QSize(1200, 400) << QSize(900, 300) << 6;
        QTest::newRow("smaller than a window at design") << QSize(300, 200) << QSize(300, 200) << 1;
        QTest::newRow("three quarters below the design size") << QSize(400, 280) << QSize(312, 213) << 4;
        QTest::newRow("not laid out yet") << QSize() << QSize(312, 213) << 1;
    }

    void placesStayInsideTheArea()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, size);
        QFETCH(int, positions);
        const CascadePlacement placement(area, 20, QSize(312, 213));
        QCOMPARE(placement.windowSize(), size);
        QCOMPARE(placement.positions(), positions);
        for (int i = 0; i < positions; ++i) {
            QCOMPARE(placement.geometry(i), QRect(QPoint(20 * i, 20 * i), size));
            if (!area.isEmpty())
                QVERIFY(QRect(QPoint(0, 0), area).contains(placement.geometry(i)));
        }
        // The next window after the last place starts again at the top-left.
        QCOMPARE(placement.geometry(positions), placement.geometry(0));
    }
};

QTEST_MAIN(tst_CascadePlacement)
#include "tst_cascadeplacement.moc"
