#include "platform/ImageCache.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// An enlarged interface reads the drawing with enough pixels a point: the same
// size in points, never a 1× picture stretched.
TEST(ImageCacheTest, EachDevicePixelRatioGetsArtworkWithEnoughPixels)
{
    const struct {
        qreal ratio;
        int pixels; // of the 38-point back arrow, each way
    } cases[] = {{1, 38}, {0.5, 38}, {1.25, 76}, {2, 76}, {2.25, 114}, {3, 114}, {4, 114}};
    for (const auto& c : cases) {
        const QPixmap back = ImageCache::named(QStringLiteral("back.png"), c.ratio);
        ASSERT_FALSE(back.isNull()) << c.ratio;
        EXPECT_EQ(back.width(), c.pixels) << c.ratio;
        EXPECT_EQ(back.deviceIndependentSize(), QSizeF(38, 38)) << c.ratio;
        EXPECT_EQ(ImageCache::named(QStringLiteral("back.png"), c.ratio).cacheKey(),
                  back.cacheKey())
            << "read once at " << c.ratio;
    }
    EXPECT_TRUE(ImageCache::named(QStringLiteral("no-such.png"), 2).isNull());
}

// Every image of the application comes at 2× and 3×.
TEST(ImageCacheTest, EveryImageHasItsLargerDrawings)
{
    const QStringList names = QDir(QStringLiteral(":/images")).entryList(QDir::Files);
    int plain = 0;
    for (const QString& name : names) {
        if (name.contains(u'@'))
            continue;
        ++plain;
        const QSize size = ImageCache::named(name, 1).size();
        for (int scale : {2, 3}) {
            const QPixmap larger = ImageCache::named(name, scale);
            EXPECT_EQ(larger.size(), size * scale) << name.toStdString() << " at " << scale;
        }
    }
    EXPECT_GE(plain, 40);
}

} // namespace
