// Zip archives written by the tests: with libzip, or by hand where libzip
// would have to compress gigabytes to make a zip bomb.
#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace agendo::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Names ending in "/" become folders.
inline void write_zip(const std::filesystem::path& path, const Parts& parts)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("can't create the zip");
    for (const auto& [name, bytes] : parts) {
        // For a folder the paired bytes are ignored.
        if (name.ends_with('/')) {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip copies nothing: the buffer must live until zip_close.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        // The source points straight into the caller's strings, which `parts` keeps alive until
        // the close below.
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("can't add");
    }
    // libzip reads the sources and writes the archive here, so compression and disk errors surface
    // at this call.
    if (zip_close(archive) != 0) throw std::runtime_error("can't write the zip");
}

// `count` entries that each unpack to `unpacked` zero bytes at about 1000:1:
// one entry is deflated by libzip, and its compressed bytes are repeated.
inline void write_zip_bomb(const std::filesystem::path& path, int count, std::size_t unpacked)
{
    // A one-entry archive next to the target, removed once its compressed bytes are in memory.
    const std::filesystem::path seed = path.string() + ".seed";
    const std::string zeros(unpacked, '\0');
    write_zip(seed, {{"0", zeros}});
    int error = 0;
    zip_t* archive = zip_open(seed.c_str(), ZIP_RDONLY, &error);
    zip_stat_t info;
    zip_stat_index(archive, 0, 0, &info);
    // The checksum covers the unpacked bytes, so the same value holds for each repeated entry.
    const std::uint32_t crc = info.crc;
    const auto compressed_size = static_cast<std::size_t>(info.comp_size);
    zip_close(archive);
    std::ifstream in(seed, std::ios::binary);
    // A local header has 30 fixed bytes, then a name and an extra field of varying length. Their
    // lengths sit at offsets 26 and 28, and the data starts after both.
    std::string head(30, '\0');
    in.read(head.data(), 30);
    const auto u16 = [](const std::string& s, std::size_t at) {
        // Low byte first: 0x34 0x12 reads as 0x1234. The unsigned casts keep bytes above 0x7F from
        // turning negative.
        return static_cast<unsigned>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
    };
    in.seekg(30 + u16(head, 26) + u16(head, 28));
    std::string deflated(compressed_size, '\0');
    in.read(deflated.data(), static_cast<std::streamsize>(compressed_size));
    std::filesystem::remove(seed);

    // Entries go to `out` and their directory records to `directory` in the same pass. The
    // directory can be appended only after the last entry.
    std::string out, directory;
    // Zip numbers are little-endian, so put32 writes the low half first: 0x04034b50 becomes the
    // bytes 50 4B 03 04.
    const auto put16 = [](std::string& s, unsigned v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); };
    const auto put32 = [&](std::string& s, std::uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
    for (int i = 0; i < count; ++i) {
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        // Taken before the header is appended, since the directory record must point at the
        // header's first byte. Offsets and sizes are 32 bits and the entry count is 16, so the
        // archive and each unpacked entry must stay below 4 GiB and `count` at most 65535.
        const auto offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, 8), put16(out, 0), put16(out, 0x21);
        put32(out, crc), put32(out, static_cast<std::uint32_t>(compressed_size));
        put32(out, static_cast<std::uint32_t>(unpacked)), put16(out, unsigned(name.size())), put16(out, 0);
        out += name + deflated;
        // The directory record repeats the method, checksum and sizes of the local header. The two
        // must agree, so change them together.
        put32(directory, 0x02014b50), put16(directory, 20), put16(directory, 20), put16(directory, 0);
        put16(directory, 8), put16(directory, 0), put16(directory, 0x21), put32(directory, crc);
        put32(directory, static_cast<std::uint32_t>(compressed_size)), put32(directory, static_cast<std::uint32_t>(unpacked));
        put16(directory, unsigned(name.size())), put16(directory, 0), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, because the end record gives the position
    // where it starts.
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    out += directory;
    // The end record holds the entry count twice, for this disk and for the whole archive, which
    // are the same here.
    put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, unsigned(count)), put16(out, unsigned(count));
    put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directory_at), put16(out, 0);
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

}  // namespace agendo::test
