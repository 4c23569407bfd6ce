#include "imaging/iso_boxes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "imaging/picture.h"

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

// Reads big-endian fields of 0, 2, 4 or 8 bytes in turn; a read past the end clears ok.
struct FieldReader {
    std::span<const uint8_t> data;
    size_t at = 0;
    bool ok = true;

    uint64_t Read(size_t bytes)
    {
        if (!ok || bytes > data.size() - at) {
            ok = false;
            return 0;
        }
        const uint64_t v = BigEndian(data.subspan(at, bytes));
        at += bytes;
        return v;
    }
};

// The body of a full box after its version and flags, with the version.
std::optional<std::pair<int, std::span<const uint8_t>>> FullBox(const std::optional<Box>& box)
{
    if (!box || box->body.size() < 4)
        return std::nullopt;
    return std::pair{static_cast<int>(box->body[0]), box->body.subspan(4)};
}

struct DerivedItem {
    uint32_t id;
    bool grid;  // else an overlay
};

// The items whose 'infe' entry names a grid or an overlay.
std::vector<DerivedItem> DerivedItems(std::span<const uint8_t> iinfBody, int iinfVersion)
{
    std::vector<DerivedItem> ids;
    std::span<const uint8_t> entries = iinfBody.subspan(std::min<size_t>(iinfBody.size(), iinfVersion == 0 ? 2 : 4));
    while (auto infe = BoxAt(entries)) {
        if (infe->type == "infe" && infe->body.size() >= 4 && infe->body[0] >= 2) {
            FieldReader r{infe->body, 4};
            const uint32_t id = static_cast<uint32_t>(r.Read(infe->body[0] == 2 ? 2 : 4));
            r.Read(2);  // protection index
            const size_t at = r.at;
            if (r.ok && at + 4 <= infe->body.size()) {
                const std::string_view type(reinterpret_cast<const char*>(infe->body.data() + at), 4);
                if (type == "grid" || type == "iovl")
                    ids.push_back({id, type == "grid"});
            }
        }
        const size_t used = static_cast<size_t>(infe->body.data() + infe->body.size() - entries.data());
        if (infe->cut || used == 0)
            break;
        entries = entries.subspan(used);
    }
    return ids;
}

// The first bytes of each wanted item's data, as its 'iloc' entry places them in the file or
// in 'idat' (index i of the result for wanted[i]); nothing for an item whose entry is
// missing or points outside. One pass over the entries, however many items are wanted, and
// a loop that reads no bytes is not run: entries whose fields are all 0 bytes wide may
// claim 65535 extents each, and only the first extent places the data.
std::vector<std::optional<std::span<const uint8_t>>> ItemData(std::span<const uint8_t> file,
                                                              std::span<const uint8_t> ilocBody, int version,
                                                              std::span<const uint8_t> idat,
                                                              const std::vector<DerivedItem>& wanted)
{
    std::vector<std::optional<std::span<const uint8_t>>> found(wanted.size());
    std::unordered_map<uint64_t, std::vector<size_t>> slots;
    for (size_t i = 0; i < wanted.size(); ++i)
        slots[wanted[i].id].push_back(i);
    FieldReader r{ilocBody};
    const uint64_t sizes = r.Read(2);
    const size_t offsetSize = sizes >> 12 & 15, lengthSize = sizes >> 8 & 15, baseSize = sizes >> 4 & 15;
    const size_t indexSize = version >= 1 ? (sizes & 15) : 0;
    const size_t extentSize = indexSize + offsetSize + lengthSize;
    const uint64_t count = r.Read(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        const uint64_t id = r.Read(version < 2 ? 2 : 4);
        const uint64_t method = version >= 1 ? (r.Read(2) & 15) : 0;
        r.Read(2);  // data reference index
        const uint64_t base = r.Read(baseSize);
        const uint64_t extents = r.Read(2);
        std::optional<std::span<const uint8_t>> first;
        for (uint64_t e = 0; e < extents && r.ok; ++e) {
            r.Read(indexSize);
            const uint64_t offset = r.Read(offsetSize);
            const uint64_t length = r.Read(lengthSize);
            if (e == 0 && r.ok) {
                const std::span<const uint8_t> from = method == 0   ? file
                                                      : method == 1 ? idat
                                                                    : std::span<const uint8_t>{};
                const uint64_t start = base + offset;
                if (method <= 1 && start >= base && start <= from.size()) {
                    const uint64_t available = from.size() - start;
                    first = from.subspan(static_cast<size_t>(start),
                                         static_cast<size_t>(length == 0 ? available : std::min(length, available)));
                }
            }
            if (extentSize == 0)
                break;  // the other extents are the same nothing
        }
        const auto slot = slots.find(id);
        if (!r.ok || slot == slots.end())
            continue;
        // The first entry of an item places it.
        for (size_t index : slot->second)
            found[index] = first;
        slots.erase(slot);
        if (slots.empty())
            break;
    }
    return found;
}

// The canvas a grid or overlay descriptor gives: a grid has its rows and columns before
// it, an overlay its fill colour.
std::optional<IsoCanvasSize> CanvasOf(std::span<const uint8_t> descriptor, bool grid)
{
    FieldReader r{descriptor};
    const uint64_t version = r.Read(1);
    const size_t field = (r.Read(1) & 1) ? 4 : 2;
    if (version != 0)
        return std::nullopt;
    r.Read(grid ? 2 : 8);
    IsoCanvasSize size;
    size.width = static_cast<uint32_t>(r.Read(field));
    size.height = static_cast<uint32_t>(r.Read(field));
    if (!r.ok)
        return std::nullopt;
    return size;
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

std::optional<std::vector<IsoCanvasSize>> IsoDerivedCanvasSizes(std::span<const uint8_t> data)
{
    std::vector<IsoCanvasSize> sizes;
    const auto meta = FullBox(Child(data, "meta"));
    if (!meta)
        return sizes;
    const auto iinf = FullBox(Child(meta->second, "iinf"));
    if (!iinf)
        return sizes;
    const std::vector<DerivedItem> items = DerivedItems(iinf->second, iinf->first);
    if (items.empty())
        return sizes;
    const auto iloc = FullBox(Child(meta->second, "iloc"));
    const auto idat = Child(meta->second, "idat");
    if (!iloc)
        return std::nullopt;
    const auto descriptors =
        ItemData(data, iloc->second, iloc->first, idat ? idat->body : std::span<const uint8_t>{}, items);
    for (size_t i = 0; i < items.size(); ++i) {
        const auto canvas = descriptors[i] ? CanvasOf(*descriptors[i], items[i].grid) : std::nullopt;
        if (!canvas)
            return std::nullopt;
        sizes.push_back(*canvas);
    }
    return sizes;
}

void CheckIsoCanvases(const char* format, std::span<const uint8_t> data)
{
    const auto canvases = IsoDerivedCanvasSizes(data);
    if (!canvases)
        throw DecodeError(std::string("Invalid ") + format + " data: unreadable grid or overlay");
    for (const IsoCanvasSize& canvas : *canvases)
        CheckPictureSize(format, canvas.width, canvas.height);
}

void CheckIsoBytesForPicture(const char* format, int64_t width, int64_t height, size_t bytes)
{
    constexpr int64_t kFreePixels = 16'000'000, kPixelsPerByte = 65'536;
    if (width * height > kFreePixels + kPixelsPerByte * static_cast<int64_t>(bytes))
        throw DecodeError(std::string("Invalid ") + format + " data: too short for a " + std::to_string(width) +
                          " x " + std::to_string(height) + " picture");
}

}  // namespace imaging
