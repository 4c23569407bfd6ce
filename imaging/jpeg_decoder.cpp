// JPEG through libjpeg, read from memory.
//
// libjpeg reports fatal errors through a callback that must not return: ours longjmps back
// into ReadHeader or ReadPixels. Those two frames hold plain C data only, and the jump
// never crosses a frame with a destructor; the picture is allocated between them by
// DecodeJpeg, which destroys the decompressor on every path.
#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/byte_reader.h"
#include "imaging/decoder.h"
#include "imaging/orientation.h"
#include "imaging/picture_builder.h"

namespace imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool inHeader;   // an early end is fatal while the markers before the first scan are read
    bool truncated;  // the data ended early
};

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (a damaged but readable stream) are not fatal: such a picture still shows. So is
// a file that ends inside its scans, as libjpeg's own tools show it: what the data holds,
// the rest grey. A file that ends among the markers before them holds no picture at all.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        err->truncated = true;
        if (err->inHeader)
            std::longjmp(err->jump, 1);
    }
}

// A hostile progressive file can hold thousands of tiny scans, each a pass over the whole
// picture; real files have a dozen or so.
constexpr int kMaxScans = 1000;

void OnProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many progressive scans");
        std::longjmp(err->jump, 1);
    }
}

// The largest working memory libjpeg may take (a progressive 100-megapixel picture keeps
// all its coefficients, about 6 bytes a pixel).
constexpr long kMaxWorkingMemory = 1024L * 1024 * 1024;

// Phones and panoramas go past the picture size limit: such a picture is decoded at the
// largest of libjpeg's DCT scalings (1/2, 1/4, 1/8) that fits, which costs less than the
// full size. Other formats have no such cheap way down and refuse those sizes.
void ChooseScale(jpeg_decompress_struct* cinfo)
{
    for (unsigned denominator : {1u, 2u, 4u, 8u}) {
        cinfo->scale_num = 1;
        cinfo->scale_denom = denominator;
        jpeg_calc_output_dimensions(cinfo);
        if (static_cast<int64_t>(cinfo->output_width) * cinfo->output_height <= kMaxPicturePixels)
            return;
    }
}

bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorManager* err, jpeg_progress_mgr* progress,
                const uint8_t* data, size_t size)
{
    if (setjmp(err->jump))
        return false;
    err->inHeader = true;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = kMaxWorkingMemory;
    progress->progress_monitor = OnProgress;
    cinfo->progress = progress;
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);  // Exif, for the orientation
    jpeg_read_header(cinfo, TRUE);
    // The header ends at the first scan's data: a file that stops there holds no pixel.
    if (cinfo->src->bytes_in_buffer == 0) {
        err->truncated = true;
        return false;
    }
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    ChooseScale(cinfo);
    err->inHeader = false;
    return true;
}

// A picture that will be shrunk smoothly into box needs no more pixels than its fit there:
// the smallest of libjpeg's scalings n/8 whose output still covers the fitted size, when
// that is below the scale already chosen. A 6000 x 4000 photo for a 1080p screen is read
// at 3/8, a sixth of the work of the full size.
bool ScaleTowardBox(jpeg_decompress_struct* cinfo, ErrorManager* err, int32_t boxWidth, int32_t boxHeight)
{
    if (setjmp(err->jump))
        return false;
    const unsigned chosenNum = cinfo->scale_num, chosenDenom = cinfo->scale_denom;
    const FittedSize fit = FitInto(static_cast<int32_t>(cinfo->image_width),
                                   static_cast<int32_t>(cinfo->image_height), boxWidth, boxHeight);
    for (unsigned n = 1; n * chosenDenom < 8 * chosenNum; ++n) {
        cinfo->scale_num = n;
        cinfo->scale_denom = 8;
        jpeg_calc_output_dimensions(cinfo);
        if (static_cast<int32_t>(cinfo->output_width) >= fit.width &&
            static_cast<int32_t>(cinfo->output_height) >= fit.height)
            return true;
    }
    cinfo->scale_num = chosenNum;
    cinfo->scale_denom = chosenDenom;
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// A file cut inside a marker segment (a table between the scans of a progressive picture,
// say) would make libjpeg read its own end-of-data filler as table bytes and give up. The
// data up to the last whole segment is what libjpeg gets: it then meets the end at a marker
// and shows the scans before it. Entropy-coded data is kept whole, cut or not; its bytes
// are counted too.
struct Segments {
    size_t whole = 0;      // bytes up to the end of the last whole segment
    size_t scanBytes = 0;  // bytes of entropy-coded data among them
};

Segments WholeSegments(std::span<const uint8_t> d)
{
    Segments s{d.size(), 0};
    size_t i = 2;  // after the start marker
    while (i + 1 < d.size()) {
        if (d[i] != 0xFF) {  // scan data: on to the next 0xFF
            const void* next = std::memchr(d.data() + i, 0xFF, d.size() - i);
            const size_t end = next ? static_cast<size_t>(static_cast<const uint8_t*>(next) - d.data()) : d.size();
            s.scanBytes += end - i;
            if (!next)
                break;
            i = end;
            continue;
        }
        const uint8_t marker = d[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
        } else if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            s.scanBytes += marker == 0x00 ? 2 : 0;  // a stuffed zero is data
            i += 2;  // a stuffed zero, TEM, a restart marker: no length follows
        } else if (marker == 0xD9) {
            break;  // the end marker: what follows is not the picture's
        } else {
            if (i + 4 > d.size()) {
                s.whole = i;
                break;
            }
            const size_t end = i + 2 + (d[i + 2] << 8 | d[i + 3]);
            if (end > d.size()) {
                s.whole = i;
                break;
            }
            i = end;
        }
    }
    return s;
}

// Adobe writers store CMYK inverted (0 = full ink), and so does libjpeg's output for them.
void CmykToBgr(const uint8_t* in, uint8_t* out, JDIMENSION width, bool adobe)
{
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!adobe)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        out[0] = static_cast<uint8_t>((y * k + 127) / 255);
        out[1] = static_cast<uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<uint8_t>((c * k + 127) / 255);
    }
}

// Rows go to the builder, straight into the bitmap when it keeps the picture whole; CMYK
// rows through scratch (4 bytes a pixel).
bool ReadPixels(jpeg_decompress_struct* cinfo, ErrorManager* err, PictureBuilder* builder, uint8_t* scratch)
{
    if (setjmp(err->jump))
        return false;
    jpeg_start_decompress(cinfo);
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* row = builder->BgrTarget();
        JSAMPROW target = cmyk ? scratch : row;
        jpeg_read_scanlines(cinfo, &target, 1);
        if (cmyk && builder->WantsNextRow())
            CmykToBgr(scratch, row, cinfo->output_width, cinfo->saw_Adobe_marker);
        builder->AddRow(row, 3, ChannelOrder::Bgr);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Every block of every component costs at least one bit of Huffman-coded data (its DC
// difference), in a sequential file and in a progressive one's first scan: a file whose
// scans hold fewer bits than blocks claims a picture it cannot fill (tables, comments and
// other segments do not count). Such a file would still cost its
// whole size, and a progressive one all its coefficients (128 bytes a block), so beyond a
// size any file may claim it is refused. Arithmetic coding can spend far less than a bit
// on a plain block: for it the bound is a choice, 256 blocks a byte.
constexpr uint64_t kFreeBlocks = 1u << 20;  // 44 megapixels at 4:2:0, 128 MB of coefficients

bool HoldsItsBlocks(const jpeg_decompress_struct& cinfo, size_t scanBytes)
{
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += uint64_t{cinfo.comp_info[c].width_in_blocks} * cinfo.comp_info[c].height_in_blocks;
    const uint64_t perByte = cinfo.arith_code ? 256 : 8;
    return blocks <= std::max<uint64_t>(kFreeBlocks, perByte * scanBytes);
}

}  // namespace

bool SniffJpeg(std::span<const uint8_t> data)
{
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

namespace {

// The orientation the first Exif APP1 segment gives; 1 without one.
int Orientation(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return ExifOrientation({m->data, m->data_length});
    return 1;
}

}  // namespace

Picture DecodeJpeg(const DecodeSource& source)
{
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.emit_message = OnMessage;
    err.pub.error_exit = OnError;

    const Segments segments = WholeSegments(source.data);
    bool ok = ReadHeader(&cinfo, &err, &progress, source.data.data(), segments.whole);
    if (ok && !HoldsItsBlocks(cinfo, segments.scanBytes)) {
        const std::string size = std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        Fail("Invalid JPEG data: too short for a " + size + " picture");
    }
    int orientation = 1;
    std::optional<PictureBuilder> builder;
    std::vector<uint8_t> scratch;
    try {
        if (ok)
            orientation = Orientation(cinfo);
        // The box stands upright; the stored rows may lie on their side. Only an averaging
        // fit may take libjpeg's reduced scales: a dropping one keeps exact pixels.
        const bool sideways = orientation >= 5 && orientation <= 8;
        if (ok && !source.fit.Empty() && source.fit.scaling == FitScaling::Smooth)
            ok = sideways ? ScaleTowardBox(&cinfo, &err, source.fit.height, source.fit.width)
                          : ScaleTowardBox(&cinfo, &err, source.fit.width, source.fit.height);
        if (ok) {
            // Read at a reduced scale for the box, the fit is still that of the full picture;
            // read so because it is past the size limit, the picture stands as that.
            const bool reduced = !source.fit.Empty() && source.fit.scaling == FitScaling::Smooth &&
                                 cinfo.output_width < cinfo.image_width;
            builder.emplace("JPEG",
                            RowShape{cinfo.output_width, cinfo.output_height, false, orientation,
                                     reduced ? cinfo.image_width : 0u, reduced ? cinfo.image_height : 0u},
                            source.fit);
            if (cinfo.out_color_space == JCS_CMYK)
                scratch.resize(static_cast<size_t>(cinfo.output_width) * 4);
        }
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);  // allocations above must not leak the decompressor
        throw;
    }
    if (ok)
        ok = ReadPixels(&cinfo, &err, &*builder, scratch.data());
    jpeg_destroy_decompress(&cinfo);
    if (!ok)
        Fail(err.truncated && err.inHeader ? std::string("Truncated JPEG data")
                                           : std::string("Invalid JPEG data: ") + err.message);
    return builder->Finish();
}

}  // namespace imaging
