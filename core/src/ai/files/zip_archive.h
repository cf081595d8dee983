// A zip archive read from its file, entry by entry, never unpacked whole.
// Opening refuses an archive whose directory promises more files or more
// unpacked bytes than the limits allow; reading stops at each caller's cap
// and at a budget for the whole archive, so a zip bomb costs a directory read.
#pragma once

#include "ai/files/extracted.h"
#include "ai/files/file_input.h"
#include "base/error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_file;

namespace agendo::ai {

// A refusal by the limits, a whole sentence that names the archive.
class ZipTooLarge : public AgendoError {
public:
    explicit ZipTooLarge(std::string msg) : AgendoError(Kind::Invalid, std::move(msg)) {}
};

class ZipArchive {
public:
    // Throws AgendoError (Invalid) with the archive's error text, or
    // ZipTooLarge when the file or its directory breaks a limit.
    ZipArchive(OpenedFile file, std::string_view name);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The files in archive order, folders left out.
    std::vector<ZipEntry> list() const;

    // A reader of the entry's bytes, at most `cap` of them; none when the
    // archive has no such entry.
    class Entry;
    std::optional<Entry> open(std::string_view entry, std::size_t cap);

    // The entry's bytes up to `cap`; none when absent.
    std::optional<std::string> read_whole(std::string_view entry, std::size_t cap);

private:
    friend class Entry;
    void spend(std::size_t bytes);

    zip* archive_ = nullptr;
    std::string name_;
    std::uint64_t budget_;
};

class ZipArchive::Entry {
public:
    Entry(Entry&& other) noexcept;
    Entry& operator=(Entry&&) = delete;
    ~Entry();

    // Fills `buffer` with up to `size` bytes; 0 at the end or the cap. Throws
    // AgendoError (Invalid) for a read error, ZipTooLarge for a spent budget.
    std::size_t read(char* buffer, std::size_t size);

private:
    friend class ZipArchive;
    Entry(ZipArchive& archive, zip_file* file, std::size_t cap) : archive_(archive), file_(file), left_(cap) {}

    ZipArchive& archive_;
    zip_file* file_;
    std::size_t left_;
};

}  // namespace agendo::ai
