#include "graphics/region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/region_bands.h"
#include "test_bitmaps.h"

namespace {

// Every pixel of the window, checked by membership against a predicate.
template <class Pred>
void ExpectPixels(const Region& r, const TRect& window, Pred inside, const std::string& what)
{
    for (int32_t y = window.Top; y < window.Bottom; ++y)
        for (int32_t x = window.Left; x < window.Right; ++x)
            if (r.Contains(x, y) != inside(x, y)) {
                ADD_FAILURE() << what << ": pixel " << x << "," << y;
                return;
            }
}

TEST(Region, RectanglesAreNormalisedNotDropped)
{
    const Region expected = Region::FromRect(TRect{1, 2, 5, 7});
    for (const TRect r : {TRect{5, 7, 1, 2}, TRect{1, 7, 5, 2}, TRect{5, 2, 1, 7}}) {
        EXPECT_EQ(Region::FromRect(r), expected);
        EXPECT_EQ(Region::FromRects(std::vector<TRect>{r}), expected);
    }
    EXPECT_EQ(expected.Boxes(), (std::vector<TRect>{{1, 2, 5, 7}}));
    EXPECT_TRUE(Region::FromRect(TRect{3, 1, 3, 9}).IsEmpty());
    EXPECT_TRUE(Region::FromRect(TRect{1, 4, 9, 4}).IsEmpty());
}

TEST(Region, BuiltFromHundredsOfRectanglesEqualsTheirUnion)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<TRect> rects;
        for (int k = 0; k < 300; ++k) {
            const int32_t x = Uniform(rng, -10, 90), y = Uniform(rng, -10, 70);
            // Thin bars, small squares and a few inverted ones, as the effects make them.
            const int32_t w = Uniform(rng, -3, 25), h = Uniform(rng, -3, round % 2 ? 5 : 25);
            rects.push_back(TRect{x, y, x + w, y + h});
        }
        const Region r = Region::FromRects(rects);
        ASSERT_TRUE(r.SelfCheck());
        auto inside = [&](int32_t x, int32_t y) {
            for (const TRect& q : rects)
                if (x >= std::min(q.Left, q.Right) && x < std::max(q.Left, q.Right) &&
                    y >= std::min(q.Top, q.Bottom) && y < std::max(q.Top, q.Bottom))
                    return true;
            return false;
        };
        ExpectPixels(r, TRect{-15, -15, 120, 100}, inside, "union of rectangles");
        Region folded;
        for (const TRect& q : rects)
            folded = folded.Union(Region::FromRect(q));
        EXPECT_EQ(folded, r);
        // Two such sets intersected in the same sweep, an empty set included.
        const std::span<const TRect> half(rects.data(), round % 5 == 4 ? 0 : rects.size() / 2);
        const std::span<const TRect> rest(rects.data() + rects.size() / 2, rects.size() - rects.size() / 2);
        const Region both = Region::IntersectionOfUnions(half, rest);
        ASSERT_TRUE(both.SelfCheck());
        EXPECT_EQ(both, Region::FromRects(half).Intersect(Region::FromRects(rest)));
    }
}

// Rows crossing hundreds of thin columns, as criss-cross bars and shreds make them: the
// sweep counts a wide rectangle by whole blocks of columns and a narrow one column by
// column, and both must give the union.
TEST(Region, WideRowsAcrossManyColumnsEqualTheirUnion)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 10; ++round) {
        std::vector<TRect> rects;
        for (int32_t x = 0; x < 600; x += Uniform(rng, 1, 4))
            rects.push_back(TRect{x, Uniform(rng, 0, 40), x + Uniform(rng, 1, 3), Uniform(rng, 30, 80)});
        for (int k = 0; k < 40; ++k) {
            const int32_t y = Uniform(rng, -5, 80);
            rects.push_back(TRect{Uniform(rng, -10, 300), y, Uniform(rng, 200, 620), y + Uniform(rng, 1, 9)});
        }
        std::shuffle(rects.begin(), rects.end(), rng);
        const Region r = Region::FromRects(rects);
        ASSERT_TRUE(r.SelfCheck());
        Region folded;
        for (const TRect& q : rects)
            folded = folded.Union(Region::FromRect(q));
        EXPECT_EQ(folded, r) << "round " << round;
        const std::span<const TRect> rows(rects.data(), 100), rest(rects.data() + 100, rects.size() - 100);
        EXPECT_EQ(Region::IntersectionOfUnions(rows, rest),
                  Region::FromRects(rows).Intersect(Region::FromRects(rest)));
    }
}

std::vector<TRect> RandomRects(std::mt19937& rng, int n)
{
    std::vector<TRect> rects;
    for (int k = 0; k < n; ++k)
        rects.push_back(RandomRect(rng, -5, 40));
    return rects;
}

TEST(Region, SetOperationsAreExact)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        Region a = Region::FromRects(RandomRects(rng, Uniform(rng, 0, 12)));
        Region b = Region::FromRects(RandomRects(rng, Uniform(rng, 0, 12)));
        if (round % 5 == 0)
            b = Region::Polygon(std::vector<TPoint>{{Uniform(rng, -5, 40), -3}, {44, Uniform(rng, 0, 40)}, {0, 41}});
        if (round % 4 == 1 && !a.IsEmpty() && !b.IsEmpty()) {  // b wholly below a, maybe touching
            b.Offset(0, a.Bounds().Bottom - b.Bounds().Top + Uniform(rng, 0, 1));
            if (round % 8 == 1)
                std::swap(a, b);
        }
        const Region u = a.Union(b), i = a.Intersect(b), x = a.Xor(b), d = a.Subtract(b);
        for (const Region* r : {static_cast<const Region*>(&a), static_cast<const Region*>(&b), &u, &i, &x, &d})
            ASSERT_TRUE(r->SelfCheck()) << "round " << round;
        const TRect window{-8, -8, 48, 100};
        ExpectPixels(u, window, [&](int x_, int y_) { return a.Contains(x_, y_) || b.Contains(x_, y_); }, "or");
        ExpectPixels(i, window, [&](int x_, int y_) { return a.Contains(x_, y_) && b.Contains(x_, y_); }, "and");
        ExpectPixels(x, window, [&](int x_, int y_) { return a.Contains(x_, y_) != b.Contains(x_, y_); }, "xor");
        ExpectPixels(d, window, [&](int x_, int y_) { return a.Contains(x_, y_) && !b.Contains(x_, y_); }, "diff");
        EXPECT_EQ(x, u.Subtract(i));
        EXPECT_EQ(u, b.Union(a));
        EXPECT_EQ(x.Xor(b), a);
        EXPECT_EQ(u.Area(), a.Area() + b.Area() - i.Area());
    }
}

// Membership against the rectangles themselves, looked up in every order a caller may
// visit pixels: rows, rows backward, a line's diagonal steps, jumps at random, each through
// one probe that starts from its last lookup. BoxesInRows counts the boxes of the bands
// reaching into the rows.
TEST(Region, LookupsAgreeWithTheRectanglesInAnyOrder)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 100; ++round) {
        const std::vector<TRect> rects = RandomRects(rng, Uniform(rng, 0, 30));
        const Region r = Region::FromRects(rects);
        auto inside = [&](int32_t x, int32_t y) {
            for (const TRect& q : rects) {
                const TRect n{std::min(q.Left, q.Right), std::min(q.Top, q.Bottom), std::max(q.Left, q.Right),
                              std::max(q.Top, q.Bottom)};
                if (x >= n.Left && x < n.Right && y >= n.Top && y < n.Bottom)
                    return true;
            }
            return false;
        };
        std::vector<TPoint> forward, diagonal, jumps;
        for (int32_t y = -8; y < 48; ++y)
            for (int32_t x = -8; x < 48; ++x)
                forward.push_back({x, y});
        for (int32_t k = -8; k < 48; ++k)
            diagonal.push_back({k, k}), diagonal.push_back({47 - k, k}), diagonal.push_back({k, 47 - k});
        for (int k = 0; k < 2000; ++k)
            jumps.push_back({Uniform(rng, -8, 48), Uniform(rng, -8, 48)});
        std::vector<TPoint> backward(forward.rbegin(), forward.rend());
        for (const std::vector<TPoint>* order : {&forward, &backward, &diagonal, &jumps}) {
            RegionProbe probe(r);
            for (const TPoint& p : *order)
                ASSERT_EQ(probe.Contains(p.X, p.Y), inside(p.X, p.Y)) << "round " << round << " at " << p.X << "," << p.Y;
        }
        for (int32_t top = -6; top < 46; top += 5)
            for (int32_t bottom = top + 1; bottom < 48; bottom += 7) {
                size_t count = 0;
                for (const TRect& b : r.Boxes())
                    count += b.Bottom > top && b.Top < bottom;
                ASSERT_EQ(r.BoxesInRows(top, bottom), count) << "rows " << top << " to " << bottom;
            }
    }
}

TEST(Region, ShapesStackedBelowEachOtherMergeTouchingBands)
{
    const Region top = Region::FromRect(TRect{0, 0, 10, 5});
    const Region bottom = Region::FromRect(TRect{0, 5, 10, 9});
    EXPECT_EQ(top.Union(bottom), Region::FromRect(TRect{0, 0, 10, 9}));
    EXPECT_EQ(bottom.Xor(top), Region::FromRect(TRect{0, 0, 10, 9}));
    Region bars;
    std::vector<TRect> rects;
    for (int32_t y = 0; y < 60; y += 3) {
        rects.push_back(TRect{y % 7, y, 30 - y % 5, y + 3});
        bars = bars.Union(Region::FromRect(rects.back()));
        ASSERT_TRUE(bars.SelfCheck());
    }
    EXPECT_EQ(bars, Region::FromRects(rects));
}

TEST(Region, OffsetMovesEveryPixel)
{
    Region r = Region::RoundRect(0, 0, 20, 14, 9, 7);
    const Region before = r;
    r.Offset(-7, 5);
    ASSERT_TRUE(r.SelfCheck());
    ExpectPixels(r, TRect{-10, 0, 20, 25}, [&](int x, int y) { return before.Contains(x + 7, y - 5); }, "offset");
    EXPECT_EQ(r.Bounds(), (TRect{-7, 5, 12, 18}));
}

// The self-check guards every operation in debug builds: each way a box list can break the
// band rules must fail it, and the lists the builders make must pass.
TEST(Region, SelfCheckRejectsEveryBrokenBandForm)
{
    struct Case {
        const char* what;
        std::vector<TRect> boxes;
        bool valid;
    };
    const Case cases[] = {
        {"empty region", {}, true},
        {"two bands with a gap, two boxes a band", {{0, 0, 2, 1}, {4, 0, 6, 1}, {0, 3, 6, 5}}, true},
        {"touching bands with different spans", {{0, 0, 2, 1}, {0, 1, 3, 2}}, true},
        {"empty box", {{0, 0, 0, 1}}, false},
        {"inverted box", {{0, 2, 4, 1}}, false},
        {"boxes of one band touching", {{0, 0, 2, 1}, {2, 0, 4, 1}}, false},
        {"boxes of one band overlapping", {{0, 0, 3, 1}, {2, 0, 4, 1}}, false},
        {"boxes of one band out of order", {{4, 0, 6, 1}, {0, 0, 2, 1}}, false},
        {"same top, different bottom", {{0, 0, 2, 1}, {4, 0, 6, 2}}, false},
        {"overlapping bands", {{0, 0, 2, 2}, {0, 1, 2, 3}}, false},
        {"bands out of order", {{0, 4, 2, 5}, {0, 0, 2, 1}}, false},
        {"touching bands with equal spans, not merged", {{0, 0, 2, 1}, {5, 0, 6, 1}, {0, 1, 2, 2}, {5, 1, 6, 2}},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(region_bands::BandsAreValid(c.boxes), c.valid) << c.what;
}

// --- polygons -------------------------------------------------------------------------

TEST(Region, PolygonRowsFollowTheTopLeftCornerRule)
{
    const std::vector<TPoint> triangle{{0, 0}, {800, 0}, {0, 600}};
    const Region r = Region::Polygon(triangle);
    ASSERT_TRUE(r.SelfCheck());
    EXPECT_EQ(r.Area(), 240600);
    EXPECT_EQ(r.Bounds(), (TRect{0, 0, 800, 600}));
    for (int32_t y = 0; y < 600; ++y) {
        const int32_t width = static_cast<int32_t>(std::ceil(800.0 - 4.0 * y / 3.0));
        EXPECT_EQ(Region::FromRect(TRect{0, y, 800, y + 1}).Intersect(r), Region::FromRect(TRect{0, y, width, y + 1}))
            << "row " << y;
    }
    // The drawing order does not matter.
    EXPECT_EQ(Region::Polygon(std::vector<TPoint>{{0, 600}, {800, 0}, {0, 0}}), r);
}

TEST(Region, PolygonShapes)
{
    struct Case {
        const char* what;
        std::vector<TPoint> points;
        std::vector<TRect> expected;  // as rectangles
    } const cases[] = {
        {"axis-aligned square is its rectangle", {{2, 3}, {12, 3}, {12, 9}, {2, 9}}, {{2, 3, 12, 9}}},
        {"fewer than three corners is empty", {{0, 0}, {5, 5}}, {}},
        {"a flat polygon is empty", {{0, 4}, {9, 4}, {3, 4}}, {}},
        // Diamond: on row y the crossings are exact, spans ceil(xl) <= x < ceil(xr).
        {"diamond", {{4, 0}, {8, 4}, {4, 8}, {0, 4}},
         {{4, 0, 4, 1}, {3, 1, 5, 2}, {2, 2, 6, 3}, {1, 3, 7, 4}, {0, 4, 8, 5}, {1, 5, 7, 6}, {2, 6, 6, 7}, {3, 7, 5, 8}}},
        // Winding fill: the square wound twice stays filled, a figure eight of two opposite
        // loops fills both, the pentagram's centre is filled too.
        {"square wound twice", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0, 4, 4}}},
        {"bow tie", {{0, 0}, {6, 6}, {6, 0}, {0, 6}},
         {{0, 1, 1, 2}, {5, 1, 6, 2}, {0, 2, 2, 3}, {4, 2, 6, 3}, {0, 3, 6, 4}, {0, 4, 2, 5}, {4, 4, 6, 5},
          {0, 5, 1, 6}, {5, 5, 6, 6}}},
    };
    for (const Case& c : cases) {
        const Region r = Region::Polygon(c.points);
        EXPECT_TRUE(r.SelfCheck()) << c.what;
        EXPECT_EQ(r, Region::FromRects(c.expected)) << c.what;
    }
    // A pentagram under winding fill is its outline: the centre is filled.
    const Region star = Region::Polygon(std::vector<TPoint>{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}});
    EXPECT_TRUE(star.Contains(50, 50));
    EXPECT_FALSE(star.Contains(50, 85));
}

// Random polygons of one to three figures against the rule evaluated directly at every
// pixel corner: the sum of the directions of the edges with min(y0, y1) <= y < max(y0, y1)
// crossing row y at or left of x, non-zero (winding) or odd (alternate); only the rows of
// the window asked for are built.
TEST(Region, RandomPolyPolygonsFollowTheFillRuleAtEveryPixel)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<TPoint> points;
        std::vector<int32_t> counts;
        for (int figures = round < 100 ? 1 : Uniform(rng, 1, 3); figures > 0; --figures) {
            counts.push_back(Uniform(rng, 3, 8));
            for (int k = 0; k < counts.back(); ++k)
                points.push_back(TPoint{Uniform(rng, -20, 60), Uniform(rng, -20, 60)});
        }
        const PolyFill fill = round % 2 ? PolyFill::Alternate : PolyFill::Winding;
        const int32_t firstRow = round < 200 ? INT32_MIN : Uniform(rng, -25, 30);
        const int32_t endRow = round < 200 ? INT32_MAX : Uniform(rng, 20, 65);
        auto inside = [&](int64_t x, int64_t y) {
            if (y < firstRow || y >= endRow)
                return false;
            int winding = 0;
            size_t start = 0;
            for (const int32_t n : counts) {
                for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
                    const TPoint p = points[start + k], q = points[start + (k + 1) % n];
                    if (y < std::min(p.Y, q.Y) || y >= std::max(p.Y, q.Y))
                        continue;
                    // crossing <= x  <=>  p.X + (y - p.Y)(q.X - p.X) / (q.Y - p.Y) <= x
                    const int64_t den = q.Y - p.Y;
                    const int64_t lhs = (x - p.X) * den, rhs = (y - p.Y) * (q.X - p.X);
                    if (den > 0 ? lhs >= rhs : lhs <= rhs)
                        winding += q.Y > p.Y ? 1 : -1;
                }
                start += n;
            }
            return fill == PolyFill::Winding ? winding != 0 : winding % 2 != 0;
        };
        const Region r = counts.size() == 1 && fill == PolyFill::Winding && firstRow == INT32_MIN
                             ? Region::Polygon(points)
                             : Region::PolyPolygon(points, counts, fill, firstRow, endRow);
        ASSERT_TRUE(r.SelfCheck());
        ExpectPixels(r, TRect{-25, -25, 65, 65}, inside, "polygon round " + std::to_string(round));
    }
}

TEST(Region, AlternateFillLeavesNestedAndCrossedPartsOpen)
{
    const std::vector<TPoint> squares{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
    const std::vector<int32_t> counts{4, 4};
    const Region frame = Region::FromRect(TRect{0, 0, 10, 10}).Subtract(Region::FromRect(TRect{3, 3, 7, 7}));
    EXPECT_EQ(Region::PolyPolygon(squares, counts, PolyFill::Alternate), frame);
    EXPECT_EQ(Region::PolyPolygon(squares, counts, PolyFill::Winding), Region::FromRect(TRect{0, 0, 10, 10}));
    const std::vector<TPoint> star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    const int32_t five = 5;
    const Region open = Region::PolyPolygon(star, std::span(&five, 1), PolyFill::Alternate);
    EXPECT_FALSE(open.Contains(50, 50));
    EXPECT_TRUE(open.Contains(50, 20));
    // A shape far taller than any picture costs only the rows asked for.
    const std::vector<TPoint> tall{{0, -2000000000}, {8, -2000000000}, {8, 2000000000}, {0, 2000000000}};
    const int32_t four = 4;
    EXPECT_EQ(Region::PolyPolygon(tall, std::span(&four, 1), PolyFill::Winding, 0, 5), Region::FromRect(TRect{0, 0, 8, 5}));
}

// --- rounded rectangles --------------------------------------------------------------

struct RoundRectShape {
    int32_t l, t, r, b, ew, eh;
    std::vector<TRect> rects;
};

std::vector<RoundRectShape> ReadReferenceShapes()
{
    std::ifstream in(TEST_SOURCE_DIR "/tests/graphics/roundrect.txt");
    std::vector<RoundRectShape> shapes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        if (line.rfind("rr ", 0) == 0) {
            std::string tag;
            RoundRectShape s;
            fields >> tag >> s.l >> s.t >> s.r >> s.b >> s.ew >> s.eh;
            shapes.push_back(s);
        } else if (!shapes.empty()) {
            TRect q;
            fields >> q.Left >> q.Top >> q.Right >> q.Bottom;
            shapes.back().rects.push_back(q);
        }
    }
    return shapes;
}

TEST(Region, RoundRectMatchesEveryReferenceShape)
{
    const std::vector<RoundRectShape> shapes = ReadReferenceShapes();
    ASSERT_EQ(shapes.size(), 40u);
    for (const RoundRectShape& s : shapes) {
        const Region r = Region::RoundRect(s.l, s.t, s.r, s.b, s.ew, s.eh);
        EXPECT_TRUE(r.SelfCheck());
        // The reference lists a few empty runs; as sets of pixels they add nothing.
        EXPECT_EQ(r, Region::FromRects(s.rects))
            << "rr " << s.l << " " << s.t << " " << s.r << " " << s.b << " " << s.ew << " " << s.eh;
    }
}

TEST(Region, RoundRectWorkedExamples)
{
    // Rows as (y, x0, x1); rows not listed are empty.
    struct Case {
        int32_t l, t, r, b, ew, eh;
        std::vector<TRect> rows;
    } const cases[] = {
        {0, 0, 10, 10, 4, 4, {{1, 0, 8, 1}, {0, 1, 9, 8}, {1, 8, 8, 9}}},
        {0, 0, 12, 8, 7, 5, {{2, 0, 9, 1}, {0, 1, 11, 6}, {2, 6, 9, 7}}},
        {10, 20, 26, 28, 9, 6, {{12, 20, 23, 21}, {11, 21, 24, 22}, {10, 22, 25, 25}, {11, 25, 24, 26}, {12, 26, 23, 27}}},
        {0, 0, 30, 7, 28, 6, {{6, 0, 23, 1}, {2, 1, 27, 2}, {0, 2, 29, 4}, {2, 4, 27, 5}, {6, 5, 23, 6}}},
        {0, 0, 12, 12, 100, 100,
         {{3, 0, 8, 1}, {2, 1, 9, 2}, {1, 2, 10, 3}, {0, 3, 11, 8}, {1, 8, 10, 9}, {2, 9, 9, 10}, {3, 10, 8, 11}}},
        {20, 9, 0, 0, 8, 3, {{2, 0, 17, 1}, {0, 1, 19, 7}, {2, 7, 17, 8}}},
        {-5, -3, 3, 9, -6, 11,
         {{-3, -3, 0, -2}, {-4, -2, 1, 0}, {-5, 0, 2, 5}, {-4, 5, 1, 7}, {-3, 7, 0, 8}}},
        {0, 0, 5, 10, 4, 8, {{1, 1, 3, 2}, {0, 2, 4, 7}, {1, 7, 3, 8}}},
        {0, 0, 8, 14, 3, 12, {{1, 1, 6, 2}, {0, 2, 7, 11}, {1, 11, 6, 12}}},
        {0, 0, 9, 6, 1, 5, {{0, 0, 8, 5}}},    // a corner of width 1 is the whole rectangle
        {0, 0, 1, 9, 4, 4, {}},                // one column short: empty
        // Zero width or height: the one-short rectangle swapped, a column or row before it.
        {3, 1, 3, 1, 0, 0, {{2, 0, 3, 1}}},
        {3, 1, 3, 4, 0, 0, {{2, 1, 3, 3}}},
        {3, 4, 3, 1, 10, 10, {{2, 1, 3, 3}}},
        {1, 5, 6, 5, 8, 8, {{1, 4, 5, 5}}},
        {0, 0, 1, 0, 4, 4, {}},                // and one column short: still empty
    };
    for (const Case& c : cases) {
        const Region r = Region::RoundRect(c.l, c.t, c.r, c.b, c.ew, c.eh);
        EXPECT_TRUE(r.SelfCheck());
        EXPECT_EQ(r, Region::FromRects(c.rows))
            << "rr " << c.l << " " << c.t << " " << c.r << " " << c.b << " " << c.ew << " " << c.eh;
    }
}

}  // namespace

namespace {

// Shapes whose curved or slanted rows would run into the billions are refused instead of
// taking unbounded time and memory; large plain parts stay cheap.
TEST(Region, HugeShapesAreRefusedOrStayCheap)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_THROW(Region::RoundRect(0, 0, kMax, kMax, kMax, kMax), std::length_error);
    EXPECT_THROW(Region::Polygon(std::vector<TPoint>{{0, -kMax}, {5, kMax}, {-5, 0}}), std::length_error);
    const Region tall = Region::RoundRect(-kMax, -kMax, kMax, kMax, 6, 6);
    EXPECT_TRUE(tall.SelfCheck());
    EXPECT_EQ(tall.Boxes().size(), 5u);  // two curved rows at each end, one band between
    const Region bar = Region::Polygon(std::vector<TPoint>{{-kMax, 0}, {kMax, 0}, {kMax, 3}, {-kMax, 3}});
    EXPECT_EQ(bar, Region::FromRect(TRect{-kMax, 0, kMax, 3}));
}

}  // namespace
