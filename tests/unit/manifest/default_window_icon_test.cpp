#include "manifest/default_window_icon.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace quilmare::manifest;

namespace {

struct Bounds {
    int left = -1, right = -1, top = -1, bottom = -1;
    bool operator==(const Bounds&) const = default;
};

// The box around the visible pixels when the data is read as rows of `width`
// pixels.
Bounds visible_bounds(std::span<const std::uint8_t> rgba, int width, int height) {
    Bounds bounds;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rgba[(std::size_t(y) * width + x) * 4 + 3] == 0)
                continue;
            if (bounds.left < 0 || x < bounds.left)
                bounds.left = x;
            if (x > bounds.right)
                bounds.right = x;
            if (bounds.top < 0)
                bounds.top = y;
            bounds.bottom = y;
        }
    }
    return bounds;
}

} // namespace

TEST(DefaultWindowIcon, IsThirtyTwoPixelsWideAndTwentySevenHigh) {
    const DefaultWindowIcon& icon = default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 27u);
    EXPECT_EQ(icon.rgba.size(), 3456u);
    EXPECT_EQ(icon.rgba.size(), std::size_t(icon.width) * icon.height * 4);
    // The same object every time: the host keeps a reference to it.
    EXPECT_EQ(&default_window_icon(), &icon);
}

TEST(DefaultWindowIcon, IsADarkGreenMarkThatNoPixelMakesOpaque) {
    const DefaultWindowIcon& icon = default_window_icon();
    int visible = 0, partial = 0, strongest = 0;
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        std::uint8_t alpha = icon.rgba[i + 3];
        if (alpha == 0)
            continue;
        ++visible;
        EXPECT_EQ(icon.rgba[i], 35) << "pixel " << i / 4;
        EXPECT_EQ(icon.rgba[i + 1], 91) << "pixel " << i / 4;
        EXPECT_EQ(icon.rgba[i + 2], 52) << "pixel " << i / 4;
        EXPECT_LE(alpha, 228) << "pixel " << i / 4;
        strongest = std::max<int>(strongest, alpha);
        partial += alpha < 228 ? 1 : 0;
    }
    EXPECT_GT(visible, 100);
    EXPECT_EQ(strongest, 228);
    // Soft edges: a fair share of the mark is partly transparent.
    EXPECT_GT(partial, 20);
}

TEST(DefaultWindowIcon, MarkLiesInColumnsSevenToTwentyTwoAndRowsSixToEighteen) {
    const DefaultWindowIcon& icon = default_window_icon();
    EXPECT_EQ(visible_bounds(icon.rgba, 32, 27), (Bounds{7, 22, 6, 18}));
    // Read as 27 pixels a row, the same bytes give a sheared mark in another
    // place: this is what swapping width and height would show.
    EXPECT_NE(visible_bounds(icon.rgba, 27, 32), (Bounds{7, 22, 6, 18}));
    EXPECT_EQ(
        visible_bounds(icon.rgba, static_cast<int>(icon.width), static_cast<int>(icon.height)),
        (Bounds{7, 22, 6, 18}));
}
