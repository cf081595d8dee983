/*
 * Reads zip entries through libzip under several limits. The constructor checks the file size, the
 * entry count and the total size declared in the directory before anything is unpacked. After
 * that, open() hands out Entry readers, each with its own cap, and the bytes they deliver are
 * charged to one budget held by the archive. An Entry refers back to its archive, so it must be
 * gone before the archive is.
 */
#include "ai/files/zip_archive.h"

#include "ai/files/limits.h"
#include "base/error.h"
#include "base/utf8.h"

#include <fmt/format.h>
#include <zip.h>

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace agendo::ai {
namespace {

AgendoError archive_error(zip_error_t* error)
{
    return AgendoError::invalid(zip_error_strerror(error));
}

}  // namespace

using extract::human_size;

ZipArchive::ZipArchive(OpenedFile file, std::string_view name) : name_(name), budget_(limits::zip_read_budget)
{
    // Tested before the descriptor is duplicated, so this throw has nothing to release.
    if (file.size > limits::zip_file)
        throw ZipTooLarge(extract::too_large(name, file.size, limits::zip_file));
    // The archive owns and closes the descriptor it is given.
    const int fd = ::dup(file.fd.get());
    if (fd < 0) throw AgendoError::invalid(std::error_code(errno, std::generic_category()).message());
    int code = 0;
    archive_ = zip_fdopen(fd, ZIP_RDONLY, &code);
    if (archive_ == nullptr) {
        ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // The message is built before zip_error_fini releases the error's own storage.
        const AgendoError failure = archive_error(&error);
        zip_error_fini(&error);
        throw failure;
    }
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count > static_cast<zip_int64_t>(limits::zip_entries)) {
        // A constructor that throws never gets its destructor run, so the archive has to be
        // discarded by hand here and below.
        zip_discard(archive_);
        throw ZipTooLarge(fmt::format("{} holds {} files, too many for the assistant to read (the limit is {}).",
                                               name, count, limits::zip_entries));
    }
    std::uint64_t unpacked = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t info;
        // Sizes are the ones the directory declares, and entries without one add nothing. That is
        // why spend() also counts the bytes really read.
        if (zip_stat_index(archive_, i, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE)) unpacked += info.size;
    }
    if (unpacked > limits::zip_unpacked) {
        zip_discard(archive_);
        throw ZipTooLarge(fmt::format("{} unpacks to {}, too much for the assistant to read (the limit is {}).",
                                               name, human_size(unpacked), human_size(limits::zip_unpacked)));
    }
}

ZipArchive::~ZipArchive()
{
    if (archive_ != nullptr) zip_discard(archive_);
}

std::vector<ZipEntry> ZipArchive::list() const
{
    std::vector<ZipEntry> entries;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t info;
        if (zip_stat_index(archive_, i, 0, &info) != 0) throw archive_error(zip_get_error(archive_));
        const std::string_view entry_name = (info.valid & ZIP_STAT_NAME) ? info.name : "";
        // Folders are stored as entries whose names end in a slash.
        if (entry_name.ends_with('/')) continue;
        entries.push_back({utf8::lossy(entry_name), (info.valid & ZIP_STAT_SIZE) ? info.size : 0});
    }
    return entries;
}

std::optional<ZipArchive::Entry> ZipArchive::open(std::string_view entry, std::size_t cap)
{
    // The copy supplies the terminating zero that the C call needs and a string_view may lack.
    const std::string entry_name(entry);
    const zip_int64_t index = zip_name_locate(archive_, entry_name.c_str(), 0);
    if (index < 0) return std::nullopt;
    zip_file* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    // An entry that exists but can't be opened looks the same to the caller as an absent one.
    if (file == nullptr) return std::nullopt;
    return Entry(*this, file, cap);
}

// Stopping at the cap is silent: the result is then the first `cap` bytes, with no sign that more
// followed.
std::optional<std::string> ZipArchive::read_whole(std::string_view entry, std::size_t cap)
{
    auto reader = open(entry, cap);
    if (!reader) return std::nullopt;
    std::string bytes;
    constexpr std::size_t chunk = 1 << 16;
    while (true) {
        const std::size_t old = bytes.size();
        bytes.resize(old + chunk);
        const std::size_t got = reader->read(bytes.data() + old, chunk);
        // Shrinks back to what arrived, so the next chunk follows without a gap. If reads come
        // back full, 100000 bytes arrive as 65536, then 34464, then 0, which ends the loop.
        bytes.resize(old + got);
        if (got == 0) return bytes;
    }
}

void ZipArchive::spend(std::size_t bytes)
{
    // Checked before the subtraction, which is unsigned and would wrap. The budget isn't refilled,
    // so opening the same entry again costs again.
    if (bytes > budget_)
        throw ZipTooLarge(fmt::format("{} unpacks to more than {}, too much for the assistant to read.", name_,
                                               human_size(limits::zip_read_budget)));
    budget_ -= bytes;
}

// Leaves the source without a file, so just one of the two closes it. open() relies on this when
// it moves the new Entry into its optional.
ZipArchive::Entry::Entry(Entry&& other) noexcept
    : archive_(other.archive_), file_(std::exchange(other.file_, nullptr)), left_(other.left_)
{
}

ZipArchive::Entry::~Entry()
{
    if (file_ != nullptr) zip_fclose(file_);
}

std::size_t ZipArchive::Entry::read(char* buffer, std::size_t size)
{
    const std::size_t wanted = std::min(size, left_);
    if (wanted == 0) return 0;
    const zip_int64_t got = zip_fread(file_, buffer, wanted);
    if (got < 0) throw archive_error(zip_file_get_error(file_));
    // Can't wrap, since no more than `wanted` bytes were asked for and that is at most left_.
    left_ -= static_cast<std::size_t>(got);
    archive_.spend(static_cast<std::size_t>(got));
    return static_cast<std::size_t>(got);
}

}  // namespace agendo::ai
