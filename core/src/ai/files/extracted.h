// An attachment turned into something the model can use.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace agendo::ai {

struct ZipEntry {
    std::string name;  // lossy UTF-8
    std::uint64_t size = 0;  // unpacked, as the archive says
    bool operator==(const ZipEntry&) const = default;
};

struct Extracted {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    // media_type is "image/png", "image/jpeg", "image/gif" or "image/webp".
    struct Image {
        std::string media_type;
        std::string data;
        bool operator==(const Image&) const = default;
    };
    struct Pdf {
        std::string data;  // the whole file
        std::string text;  // its text layer, possibly empty
        bool operator==(const Pdf&) const = default;
    };
    // Files in archive order, folders left out.
    struct Zip {
        std::vector<ZipEntry> entries;
        bool operator==(const Zip&) const = default;
    };
    // Why the file can't be read, for the model.
    struct Unsupported {
        std::string message;
        bool operator==(const Unsupported&) const = default;
    };

    std::variant<Text, Image, Pdf, Zip, Unsupported> content;
    bool operator==(const Extracted&) const = default;
};

}  // namespace agendo::ai
