// Files entering and leaving the attachment folders of a base folder.
#include "repo/attachments/attachments.h"

#include "base/error.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/names.h"
#include "base/paths.h"

#include "atomic_write.h"
#include "regular_file.h"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace agendo::attachments {

using scrivlet::files::FileDescriptor;

namespace {

constexpr std::size_t copy_buffer_bytes = 256 * 1024;

std::error_code last_error()
{
    return {errno, std::system_category()};
}

AgendoError copy_failed(const fs::path& source, std::error_code error)
{
    return {AgendoError::Kind::Io,
            fmt::format("Copying {}: {}", utf8::lossy(source.native()), error.message())};
}

// The folder for a file named `name`. A cloned repo may carry an `images` link
// to anywhere; nothing is written through one that leaves `base`. The base
// folder itself (a spec's spec-assets) may not exist yet: made inside the repo.
fs::path folder_for(const fs::path& root, const fs::path& base, std::string_view name)
{
    const std::string subdir(subdir_for(kind_for(name)));
    util::folder_inside(root, base, (fs::path(subdir) / name).native());
    return util::resolve_inside(base, subdir);
}

std::error_code copy_all(const FileDescriptor& from, const FileDescriptor& to)
{
    std::string buffer(copy_buffer_bytes, '\0');
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_error();
        if (got == 0) return {};
        if (const std::error_code error = scrivlet::files::writeAll(to, {buffer.data(), std::size_t(got)})) return error;
    }
}

std::string source_name(const fs::path& source)
{
    const std::string name = source.filename().native();
    return utf8::is_valid(name) ? name : "file";
}

}  // namespace

std::string FolderStore::put(const fs::path& root, const fs::path& base, const fs::path& source,
                             std::optional<std::string_view> name)
{
    util::refuse_nul(source.native());
    const auto not_a_file = [&] {
        return AgendoError::not_found(fmt::format("{} isn't a file", utf8::lossy(source.native())));
    };
    std::error_code error;
    if (!fs::is_regular_file(source, error)) throw not_a_file();
    const std::string safe = util::safe_file_name(name ? *name : source_name(source));
    // Examined again once open: the name may have been swapped for a pipe meanwhile.
    const FileDescriptor from = scrivlet::files::openForReading(source);
    if (!from.isOpen()) throw copy_failed(source, last_error());
    struct stat info;
    if (::fstat(from.get(), &info) != 0) throw copy_failed(source, last_error());
    if (!S_ISREG(info.st_mode)) throw not_a_file();

    // Copied whole into a flushed temporary before it takes its name: a crash
    // midway leaves no partial file to be listed as the attachment.
    std::error_code copy_error;
    try {
        return util::rel(base, util::write_new(root, folder_for(root, base, safe), safe, [&](const FileDescriptor& to) {
                             return copy_error = copy_all(from, to);
                         }));
    } catch (const AgendoError&) {
        if (copy_error) throw copy_failed(source, copy_error);
        throw;
    }
}

std::string FolderStore::write(const fs::path& root, const fs::path& base, std::string_view name, std::string_view bytes)
{
    const std::string safe = util::safe_file_name(name);
    return util::rel(base, util::write_new(root, folder_for(root, base, safe), safe, bytes));
}

std::string in_attachment_folders(const fs::path& base, std::string_view file)
{
    std::string lexical = util::rel(base, util::resolve(base, file));
    const std::string_view first = std::string_view(lexical).substr(0, lexical.find('/'));
    if (first != "images" && first != "attachments") {
        throw AgendoError::invalid(fmt::format("“{}” isn't in images/ or attachments/", file));
    }
    return lexical;
}

void FolderStore::remove(const fs::path& root, const fs::path& base, std::string_view file)
{
    const std::string lexical = in_attachment_folders(base, file);
    // Only the folder is checked by its real path: unlinking never follows the
    // last component, so a link out (or a dangling one) can itself be removed.
    const std::size_t slash = lexical.rfind('/');
    const std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(lexical).substr(0, slash);
    const fs::path folder_path = util::resolve(base, folder);
    if (const std::error_code why = util::link_refusal(base, folder_path)) {
        throw AgendoError::invalid(scrivlet::files::describeRefusal(why, utf8::lossy(file), "removed"));
    }
    const fs::path path = folder_path / lexical.substr(slash + 1);
    const std::error_code error = util::remove_inside(root, path);
    if (error && error != std::errc::no_such_file_or_directory) throw AgendoError::io(path, error);
}

fs::path FolderStore::rename(const fs::path& root, const fs::path& path, std::string_view name)
{
    return util::move_to_free_name(root, path, path.parent_path(), name);
}

}  // namespace agendo::attachments
