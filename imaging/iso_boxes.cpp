#include "imaging/iso_boxes.h"

#include <algorithm>
#include <optional>

namespace imaging {

namespace {

struct Box {
    std::string_view type;
    std::span<const uint8_t> body;
    bool cut;  // the box claims more bytes than there are
};

uint64_t BigEndian(std::span<const uint8_t> bytes)
{
    uint64_t v = 0;
    for (uint8_t b : bytes)
        v = v << 8 | b;
    return v;
}

// The box at the start of data; nothing when not even its header is there.
std::optional<Box> BoxAt(std::span<const uint8_t> data)
{
    if (data.size() < 8)
        return std::nullopt;
    uint64_t size = BigEndian(data.first(4));
    size_t header = 8;
    if (size == 1) {
        if (data.size() < 16)
            return std::nullopt;
        size = BigEndian(data.subspan(8, 8));
        header = 16;
    } else if (size == 0) {
        size = data.size();  // to the end of the file
    }
    const std::string_view type(reinterpret_cast<const char*>(data.data() + 4), 4);
    if (size < header)
        return Box{type, {}, true};
    const bool cut = size > data.size();
    const size_t end = static_cast<size_t>(std::min<uint64_t>(size, data.size()));
    return Box{type, data.subspan(header, end - header), cut};
}

// The box of this type among the boxes that fill data.
std::optional<Box> Child(std::span<const uint8_t> data, std::string_view type)
{
    while (auto box = BoxAt(data)) {
        if (box->type == type)
            return box;
        const size_t used = static_cast<size_t>(box->body.data() + box->body.size() - data.data());
        if (box->cut || used == 0)
            break;
        data = data.subspan(used);
    }
    return std::nullopt;
}

}  // namespace

bool IsoHasBrand(std::span<const uint8_t> data, std::initializer_list<std::string_view> brands)
{
    const auto ftyp = BoxAt(data);
    if (!ftyp || ftyp->type != "ftyp" || ftyp->body.size() < 8)
        return false;
    const auto has = [&](std::span<const uint8_t> brand) {
        const std::string_view name(reinterpret_cast<const char*>(brand.data()), 4);
        return std::find(brands.begin(), brands.end(), name) != brands.end();
    };
    if (has(ftyp->body.first(4)))
        return true;
    // After the major brand and its version: the compatible brands.
    for (size_t at = 8; at + 4 <= ftyp->body.size(); at += 4)
        if (has(ftyp->body.subspan(at, 4)))
            return true;
    return false;
}

bool IsoFileCut(std::span<const uint8_t> data)
{
    while (!data.empty()) {
        const auto box = BoxAt(data);
        if (!box || box->cut)
            return true;
        data = data.subspan(static_cast<size_t>(box->body.data() + box->body.size() - data.data()));
    }
    return false;
}

bool IsoHasItemProperty(std::span<const uint8_t> data, std::string_view type)
{
    const auto meta = Child(data, "meta");
    // 'meta' is a full box: a version and flags before its children.
    if (!meta || meta->body.size() < 4)
        return false;
    const auto iprp = Child(meta->body.subspan(4), "iprp");
    const auto ipco = iprp ? Child(iprp->body, "ipco") : std::nullopt;
    return ipco && Child(ipco->body, type).has_value();
}

}  // namespace imaging
