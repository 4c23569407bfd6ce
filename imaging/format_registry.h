#pragma once
// The picture formats by file extension. Stands in for the platform picture class's format
// registry (TPicture.RegisterFileFormat and its load-from-file).
//
// Entries are kept in registration order; lookup goes from the newest entry to the oldest,
// so a later registration of an extension replaces an earlier one. The entry with an empty
// extension serves file names without one: it tells the format from the first bytes.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/decoder.h"
#include "imaging/picture.h"

namespace imaging {

struct PictureFormat {
    std::string_view extension;    // lower case, without the dot
    std::string_view description;  // for file dialogs
    const Decoder* decoder;
};

// Every entry, in registration order (oldest first).
std::span<const PictureFormat> PictureFormats();

// Every decoder, in the order files without extension are sniffed.
std::span<const Decoder* const> PictureDecoders();

// The entry that serves extension (without the dot, any case), newest first; nullptr if none.
const PictureFormat* FindPictureFormat(std::string_view extension);

// The text after the last dot of the file name (the folder part ignored), without the dot;
// empty when the name has no dot.
std::string PictureExtension(std::string_view fileName);

// The first of our decoders whose signature the bytes carry; nullptr if none.
const Decoder* SniffPictureFormat(std::span<const uint8_t> data);

// Decodes bytes as a file with this extension would be (the slideshow decodes encrypted
// picture files from memory). An extension without entry throws
// "Unknown picture file extension (.ext)". path, when given, names the file the bytes came from;
// fit, when given, lets the decoder give a smaller picture (see FitBox).
Picture DecodePicture(std::span<const uint8_t> data, std::string_view extension,
                      const std::filesystem::path& path = {}, FitBox fit = {});

// Reads the file and decodes it by its extension.
Picture LoadPicture(const std::filesystem::path& file, FitBox fit = {});

// The whole file; throws DecodeError when it cannot be read or is larger than any picture we take.
std::vector<uint8_t> ReadPictureFile(const std::filesystem::path& file);

}  // namespace imaging
