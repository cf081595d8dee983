// What the document knows of its file on disk: the stamp that tells a possible
// change, and the text with a note of whether decoding lost bytes.
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace agendo::ui {

// Any difference counts as a possible change: tools that restore dates
// (cp -p, tar, rsync -t, touch -r) can move a date backwards, and two writes
// can land within the same second. The change time and the file's identity
// are what no tool can put back: a write moves the one, a replacement the other.
struct FileStamp {
    std::filesystem::file_time_type modified;
    std::filesystem::file_time_type changed;
    std::uintmax_t size = 0;
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file of the repo at `root`, named by the repo-relative `relative`. Read and
// written through it, the file is reached the way opening allows, at the
// moment it happens: one folder at a time from the root, never through a link
// that leads out of it (scrivlet::files::placeBeneath), so that a folder or
// the file swapped for a link since it was opened leads nowhere.
struct RepoFile {
    std::filesystem::path root;
    std::filesystem::path relative;
};

// Nothing when the file cannot be examined (for instance it is gone).
std::optional<FileStamp> readFileStamp(const std::filesystem::path& file);
// The same, reached within the repo: nothing too when it leads out.
std::optional<FileStamp> readFileStamp(const RepoFile& file);

// Nothing is there: the file or one of its folders is missing. A file that
// can't be examined (a folder without permission, or a file where a folder
// of its path should be) is not taken as gone: nothing is decided on a guess.
bool isGone(const std::filesystem::path& file);

struct DiskText {
    QString text;
    // The bytes were not valid UTF-8: writing the text back would replace them.
    bool lossy = false;
    // Taken before the bytes were read, so a write landing meanwhile shows as
    // a newer stamp later rather than hiding behind this one. Nothing when the
    // text did not come from the file.
    std::optional<FileStamp> stamp;
};

// Nothing when the file cannot be read, is not a regular file (a pipe or a
// device is never waited on) or is larger than 256 MiB. For those last two
// `refusal`, when given, says so in a sentence naming the file; the system's
// own failures (a missing file) leave it as it was.
std::optional<DiskText> readDiskText(const std::filesystem::path& file, QString* refusal = nullptr);
// The same, reached within the repo: nothing too when it leads out (or to
// nothing, or through too many links), and then `refusal` says which
// (`scrivlet::files::describeRefusal`).
std::optional<DiskText> readDiskText(const RepoFile& file, QString* refusal = nullptr);

// A read refused because `shown` leads out of the repo, as the sentence the user reads.
QString describeReadOutside(const QString& shown);

enum class RepoWrite { written, changedMeanwhile };

// Replaces the repo file with `bytes` atomically in the folder it is reached
// in (missing folders made), which holds the written file whatever happens
// to the path meanwhile. Right before the rename the file's stamp is taken
// again: when it is no longer `expected` (nothing: no file was there), another
// write landed since the caller looked, nothing is written, and the answer is
// changedMeanwhile. `beforeLastLook`, when set, runs just before that (a test
// lands an outside write there). Failures throw std::filesystem::filesystem_error;
// a path that can't be shown to stay in the repo has a scrivlet::files::Confinement code.
RepoWrite writeRepoFile(const RepoFile& file, std::string_view bytes, const std::optional<FileStamp>& expected,
                        const std::function<void()>& beforeLastLook = {});

// `file` open for reading when it is a regular file of at most 256 MiB, found
// without waiting on a pipe or a device; nothing otherwise, `failure`, when
// given, then saying why in a sentence naming the file.
std::unique_ptr<QFile> openRegularFile(const std::filesystem::path& file, QString* failure = nullptr);

}  // namespace agendo::ui
