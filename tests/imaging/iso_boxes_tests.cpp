// Canvas sizes of grid and overlay items, read from byte-written 'meta' boxes: the
// descriptor in 'idat' or elsewhere in the file, in narrow and wide fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/iso_boxes.h"

namespace imaging {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Be(uint64_t v, int bytes)
{
    Bytes out;
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes BoxOf(const std::string& type, const Bytes& body) { return Cat({Be(8 + body.size(), 4), Text(type), body}); }

Bytes Infe(uint16_t id, const std::string& type) { return BoxOf("infe", Cat({Be(0x02000000, 4), Be(id, 2), Be(0, 2), Text(type)})); }

// 'iloc' version 1, 4-byte offsets and lengths, one extent per item.
Bytes Iloc(std::initializer_list<std::tuple<uint16_t, int, uint32_t, uint32_t>> items)
{
    Bytes body = Cat({Be(0x01000000, 4), Be(0x4400, 2), Be(items.size(), 2)});
    for (const auto& [id, method, offset, length] : items)
        body = Cat({body, Be(id, 2), Be(method, 2), Be(0, 2), Be(1, 2), Be(offset, 4), Be(length, 4)});
    return BoxOf("iloc", body);
}

Bytes Meta(std::initializer_list<Bytes> children)
{
    Bytes body = Be(0, 4);
    for (const Bytes& c : children)
        body = Cat({body, c});
    return BoxOf("meta", body);
}

Bytes Iinf(std::initializer_list<Bytes> entries)
{
    Bytes body = Cat({Be(0, 4), Be(entries.size(), 2)});
    for (const Bytes& e : entries)
        body = Cat({body, e});
    return BoxOf("iinf", body);
}

TEST(IsoBoxes, CanvasSizesOfGridsAndOverlaysWhereverTheirDescriptorsLie)
{
    const Bytes grid16 = Cat({Be(0, 1), Be(0, 1), Be(1, 1), Be(2, 1), Be(6000, 2), Be(4000, 2)});
    const Bytes grid32 = Cat({Be(0, 1), Be(1, 1), Be(0, 2), Be(70000, 4), Be(3, 4)});
    const Bytes overlay = Cat({Be(0, 1), Be(0, 1), Be(0, 8), Be(640, 2), Be(480, 2), Be(0, 4)});
    // The file: 'meta' then a 'mdat' whose body starts where the wide grid lies.
    const Bytes idat = BoxOf("idat", Cat({grid16, overlay}));
    auto fileWith = [&](uint32_t mdatOffset) {
        return Meta({Iinf({Infe(1, "hvc1"), Infe(2, "grid"), Infe(3, "grid"), Infe(4, "iovl")}),
                     Iloc({{2, 1, 0, uint32_t(grid16.size())},
                           {3, 0, mdatOffset, uint32_t(grid32.size())},
                           {4, 1, uint32_t(grid16.size()), uint32_t(overlay.size())}}),
                     idat});
    };
    const uint32_t mdatOffset = static_cast<uint32_t>(fileWith(0).size() + 8);
    const Bytes file = Cat({fileWith(mdatOffset), BoxOf("mdat", grid32)});

    const auto sizes = IsoDerivedCanvasSizes(file);
    ASSERT_TRUE(sizes);
    ASSERT_EQ(sizes->size(), 3u);
    EXPECT_EQ((*sizes)[0].width, 6000u);
    EXPECT_EQ((*sizes)[0].height, 4000u);
    EXPECT_EQ((*sizes)[1].width, 70000u);
    EXPECT_EQ((*sizes)[1].height, 3u);
    EXPECT_EQ((*sizes)[2].width, 640u);
    EXPECT_EQ((*sizes)[2].height, 480u);
}

TEST(IsoBoxes, AGridWhoseDescriptorCannotBeFoundIsUnreadable)
{
    const Bytes noDerived = Meta({Iinf({Infe(1, "hvc1")})});
    ASSERT_TRUE(IsoDerivedCanvasSizes(noDerived));
    EXPECT_TRUE(IsoDerivedCanvasSizes(noDerived)->empty());

    const struct {
        const char* what;
        Bytes file;
    } unreadable[] = {
        {"no iloc", Meta({Iinf({Infe(2, "grid")})})},
        {"no entry for the grid", Meta({Iinf({Infe(2, "grid")}), Iloc({{1, 1, 0, 8}}), BoxOf("idat", Be(0, 8))})},
        {"past the end of idat", Meta({Iinf({Infe(2, "grid")}), Iloc({{2, 1, 100, 8}}), BoxOf("idat", Be(0, 8))})},
        {"descriptor cut short", Meta({Iinf({Infe(2, "grid")}), Iloc({{2, 1, 0, 5}}), BoxOf("idat", Be(0, 5))})},
    };
    for (const auto& c : unreadable)
        EXPECT_FALSE(IsoDerivedCanvasSizes(c.file)) << c.what;
}

// The reader's work follows the bytes it reads: entries whose fields are all 0 bytes wide
// claim 65535 extents each for 10 bytes (the first reads ran 6.5 billion empty steps on a
// 990 KB file), and every derived item is found in one pass over the entries, not one each.
TEST(IsoBoxes, LocationEntriesCostWhatTheirBytesHold)
{
    const Bytes grid = Cat({Be(0, 1), Be(0, 1), Be(0, 1), Be(0, 1), Be(300, 2), Be(200, 2)});
    // 'iloc' version 2, every field 0 bytes wide: an entry is its id, method, data reference
    // and extent count. Method 1 with offset and length 0 is the whole of 'idat'.
    const auto append = [](Bytes& to, std::initializer_list<Bytes> parts) {
        for (const Bytes& p : parts)
            to.insert(to.end(), p.begin(), p.end());
    };
    Bytes empty = Cat({Be(0x02000000, 4), Be(0, 2), Be(99'001, 4)});
    for (uint32_t id = 100'000; id < 199'000; ++id)
        append(empty, {Be(id, 4), Be(1, 2), Be(0, 2), Be(0xFFFF, 2)});
    append(empty, {Be(7, 4), Be(1, 2), Be(0, 2), Be(0xFFFF, 2)});
    const Bytes file = Meta({Iinf({Infe(1, "hvc1"), Infe(7, "grid")}), BoxOf("iloc", empty), BoxOf("idat", grid)});
    const auto sizes = IsoDerivedCanvasSizes(file);
    ASSERT_TRUE(sizes);
    ASSERT_EQ(sizes->size(), 1u);
    EXPECT_EQ((*sizes)[0].width, 300u);
    EXPECT_EQ((*sizes)[0].height, 200u);

    // 20,000 grids, each placed by one of 20,000 entries.
    Bytes infe = Cat({Be(0, 4), Be(20'000, 2)});
    Bytes iloc = Cat({Be(0x01000000, 4), Be(0x4400, 2), Be(20'000, 2)});
    for (uint32_t id = 1; id <= 20'000; ++id) {
        append(infe, {Infe(static_cast<uint16_t>(id), "grid")});
        append(iloc, {Be(id, 2), Be(1, 2), Be(0, 2), Be(1, 2), Be(0, 4), Be(grid.size(), 4)});
    }
    const auto many = IsoDerivedCanvasSizes(Meta({BoxOf("iinf", infe), BoxOf("iloc", iloc), BoxOf("idat", grid)}));
    ASSERT_TRUE(many);
    ASSERT_EQ(many->size(), 20'000u);
    EXPECT_EQ(many->back().width, 300u);
}

}  // namespace
}  // namespace imaging
