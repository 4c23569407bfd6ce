// The date and title a caption takes from a photo's own metadata, in each format that can
// carry it, and the silence of a photo that has none or whose metadata is damaged.
#include <gtest/gtest.h>

#include "imaging/photo_metadata.h"
#include "tests/imaging/fixture_util.h"

namespace {

using imaging::PhotoDate;
using imaging::PhotoMetadata;
using imaging::ReadPhotoMetadata;

struct MetadataCase {
    const char* file;
    std::optional<PhotoDate> taken;
    const char* title;
};

const MetadataCase kCases[] = {
    // XMP title wins over its description and the IPTC caption.
    {"photo-date-title.jpg", PhotoDate{2019, 7, 14, 18, 5, 9}, "Sunset over the bay"},
    {"iptc-only.jpg", std::nullopt, "Grandma at 90"},
    // A description a camera writes by itself is no title; padding is trimmed first.
    {"camera-description.jpg", std::nullopt, ""},
    // XMP description before EXIF's.
    {"exif-description.jpg", std::nullopt, "Lake in winter"},
    {"date.png", PhotoDate{2021, 2, 3, 4, 5, 6}, ""},
    // XMP in WebP; a date without seconds from XMP's photoshop:DateCreated.
    {"title.webp", PhotoDate{2020, 8, 15, 10, 20, 0}, "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris"},
    {"date-title.tif", PhotoDate{2018, 12, 24, 20, 0, 0}, "Christmas eve"},
    {"date.heic", PhotoDate{2022, 5, 6, 7, 8, 9}, ""},
    // HEIF and AVIF: the EXIF item's date and the XMP item's title or description.
    {"date-title.heic", PhotoDate{2023, 4, 1, 9, 30, 0}, "Cherry blossom"},
    {"date-description.avif", PhotoDate{2024, 10, 31, 20, 15, 0}, "Lanterns by the river"},
    {"base.jpg", std::nullopt, ""},
};

TEST(PhotoMetadata, ReadsDateAndTitleFromEachFormat)
{
    for (const MetadataCase& c : kCases) {
        const std::string path = imaging_test::FixturePath(std::string("metadata/") + c.file).string();
        const PhotoMetadata m = ReadPhotoMetadata(path);
        EXPECT_EQ(m.taken, c.taken) << c.file;
        EXPECT_EQ(m.title, c.title) << c.file;
    }
}

TEST(PhotoMetadata, DamagedOrMissingMetadataIsAbsent)
{
    EXPECT_EQ(ReadPhotoMetadata(std::string("/nonexistent/photo.jpg")).title, "");
    const std::vector<uint8_t> photo = imaging_test::ReadFixture("metadata/photo-date-title.jpg");
    ASSERT_GT(photo.size(), 600u);
    // Cut inside the EXIF block, in every place up to the scan: never a crash, and what
    // is read is either right or absent.
    for (size_t cut = 0; cut < photo.size(); cut += 7) {
        const PhotoMetadata m = ReadPhotoMetadata(std::span(photo.data(), cut));
        if (m.taken) {
            EXPECT_EQ(*m.taken, (PhotoDate{2019, 7, 14, 18, 5, 9})) << cut;
        }
        EXPECT_TRUE(m.title.empty() || m.title == "Sunset over the bay" || m.title == "not this one" ||
                    m.title == "nor this")
            << cut << " " << m.title;
    }
    // Bytes flipped across the metadata.
    for (size_t at = 2; at < 600; at += 3) {
        std::vector<uint8_t> bad = photo;
        bad[at] ^= 0x5A;
        (void)ReadPhotoMetadata(bad);
    }
    // The HEIF path: the file cut anywhere gives the right values or none; a byte changed
    // anywhere gives no crash.
    const std::vector<uint8_t> heif = imaging_test::ReadFixture("metadata/date-title.heic");
    for (size_t at = 0; at < heif.size(); at += 5) {
        const PhotoMetadata m = ReadPhotoMetadata(std::span(heif.data(), at));
        if (m.taken) {
            EXPECT_EQ(*m.taken, (PhotoDate{2023, 4, 1, 9, 30, 0})) << at;
        }
        EXPECT_TRUE(m.title.empty() || m.title == "Cherry blossom") << at << " " << m.title;
        std::vector<uint8_t> bad = heif;
        bad[at] ^= 0xA5;
        (void)ReadPhotoMetadata(bad);
    }
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'};
    EXPECT_FALSE(ReadPhotoMetadata(text).taken);
}

TEST(PhotoMetadata, ParsesDatesStrictly)
{
    const struct {
        const char* text;
        std::optional<PhotoDate> date;
    } cases[] = {
        {"2019:07:14 18:05:09", PhotoDate{2019, 7, 14, 18, 5, 9}},
        {"2020-08-15T10:20", PhotoDate{2020, 8, 15, 10, 20, 0}},
        {"2020-08-15", PhotoDate{2020, 8, 15, 0, 0, 0}},
        {"2020-08-15T10:20:30+02:00", PhotoDate{2020, 8, 15, 10, 20, 30}},
        {"2020:08:15 99:99:99", PhotoDate{2020, 8, 15, 0, 0, 0}},  // the day survives a bad time
        {"0000:00:00 00:00:00", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"2019:13:01 00:00:00", std::nullopt},
        {"2019:12:32 00:00:00", std::nullopt},
        {"2019", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imaging::ParsePhotoDate(c.text), c.date) << c.text;
}

}  // namespace
