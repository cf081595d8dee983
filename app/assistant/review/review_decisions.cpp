/*
 * Holds the accepted flag of each hunk in a map from file path to hunk index, beside the review it
 * belongs to. reset fills the map for a whole review, and set and setAll change it. The count of
 * accepted hunks and the decisions sent both read it through isAccepted, so they follow one rule.
 * The pointers returned by file and current lead into the stored review and must not be kept
 * across a reset.
 */
#include "assistant/review/review_decisions.h"

namespace agendo::ui {

ReviewDecisions::ReviewDecisions(Review review)
{
    reset(std::move(review));
}

void ReviewDecisions::reset(Review review)
{
    review_ = std::move(review);
    // Looks the path up in the new review, so the assignment above must come first. With b
    // selected, a new review of a and c selects a; an empty one leaves nothing selected.
    if (!selectedPath_ || !file(*selectedPath_)) {
        selectedPath_ = review_.files.isEmpty() ? std::nullopt : std::optional(review_.files.front().path);
    }
    decisions_.clear();
    for (const FileReview& file : review_.files) {
        std::map<std::uint32_t, bool>& hunks = decisions_[file.path];
        for (const Hunk& hunk : file.hunks) hunks[hunk.index] = !file.changedOnDisk;
    }
}

const FileReview* ReviewDecisions::file(const QString& path) const
{
    for (const FileReview& file : review_.files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

const FileReview* ReviewDecisions::current() const
{
    // select takes a path without checking it, so a selected path may name no file of the review;
    // the first file is shown then.
    if (selectedPath_) {
        if (const FileReview* selected = file(*selectedPath_)) return selected;
    }
    return review_.files.isEmpty() ? nullptr : &review_.files.front();
}

void ReviewDecisions::select(const QString& path)
{
    selectedPath_ = path;
}

bool ReviewDecisions::isAccepted(const QString& path, std::uint32_t hunk) const
{
    const FileReview* reviewed = file(path);
    // Comes before the map lookup, so no stored flag can make such a hunk accepted.
    if (reviewed && reviewed->changedOnDisk) return false;
    const auto decisions = decisions_.find(path);
    if (decisions == decisions_.end()) return true;
    const auto decision = decisions->second.find(hunk);
    return decision == decisions->second.end() || decision->second;
}

void ReviewDecisions::set(const QString& path, std::uint32_t hunk, bool accepted)
{
    const FileReview* reviewed = file(path);
    // A path outside the review is dropped too, so the map gains no entry for an unknown file.
    if (!reviewed || reviewed->changedOnDisk) return;
    decisions_[path][hunk] = accepted;
}

void ReviewDecisions::setAll(bool accepted)
{
    for (const FileReview& file : review_.files) {
        std::map<std::uint32_t, bool>& hunks = decisions_[file.path];
        for (const Hunk& hunk : file.hunks) hunks[hunk.index] = accepted && !file.changedOnDisk;
    }
}

qsizetype ReviewDecisions::acceptedCount() const
{
    qsizetype count = 0;
    for (const FileReview& file : review_.files) {
        for (const Hunk& hunk : file.hunks) count += isAccepted(file.path, hunk.index) ? 1 : 0;
    }
    return count;
}

qsizetype ReviewDecisions::totalCount() const
{
    qsizetype count = 0;
    for (const FileReview& file : review_.files) count += file.hunks.size();
    return count;
}

QString ReviewDecisions::countText() const
{
    return QStringLiteral("%1 of %2 changes accepted").arg(acceptedCount()).arg(totalCount());
}

QList<FileDecision> ReviewDecisions::fileDecisions() const
{
    QList<FileDecision> decisions;
    decisions.reserve(review_.files.size());
    for (const FileReview& file : review_.files) {
        // A file whose hunks are all rejected still gets its entry, with an empty list.
        FileDecision decision{file.path, {}};
        for (const Hunk& hunk : file.hunks) {
            if (isAccepted(file.path, hunk.index)) decision.acceptedHunks.append(hunk.index);
        }
        decisions.append(std::move(decision));
    }
    return decisions;
}

QString reviewListName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    // "docs/setup/README.md" gives "setup", while a bare "README.md" has no folder to name it by
    // and keeps its own name. Without a slash the index is -1, so the name above is the whole
    // path.
    if (name != u"README.md" || slash < 0) return name;
    const QString folder = path.left(slash);
    return folder.mid(folder.lastIndexOf(u'/') + 1);
}

QString diffLineText(const DiffLine& line)
{
    if (line.tag == u" ") return QStringLiteral("  ") + line.text;
    return line.tag + u' ' + line.text;
}

}  // namespace agendo::ui
