#include "walk_checks.h"

#include "agendo_core_wrappers.h"
#include "model/front_matter_part.h"

#include <scrivlet/table_editor.h>

#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <map>

namespace agendo::ui::test {
namespace {

const QStringList losingAnswers{QStringLiteral("Load from Disk"), QStringLiteral("Reload"), QStringLiteral("Don't Save")};

// A question about `document` was answered in the step; with `losing`, with a button that lets its edits go.
bool answered(const StepRecord& step, const DocumentState& document, bool losing)
{
    for (const Answer& answer : step.answers) {
        const bool aboutIt = answer.message.contains(document.path) ||
                             (!document.displayName.isEmpty() && answer.message.contains(document.displayName));
        if (aboutIt && (!losing || losingAnswers.contains(answer.button))) return true;
    }
    return false;
}

// `after` is `before` with text added at one place: nothing of it was lost.
bool onlyAdded(const QString& before, const QString& after)
{
    if (after.size() < before.size()) return false;
    qsizetype prefix = 0;
    while (prefix < before.size() && before[prefix] == after[prefix]) ++prefix;
    return QStringView(after).right(before.size() - prefix) == QStringView(before).mid(prefix);
}

// The part of `before` that `after` replaced: what lies between their common start and end.
struct Replacement {
    qsizetype at = 0;
    QStringView removed;
    QStringView added;
};

Replacement replacement(const QString& before, const QString& after)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, QStringView(before).mid(prefix, before.size() - prefix - suffix),
            QStringView(after).mid(prefix, after.size() - prefix - suffix)};
}

// `text` as a save of an item writes it: with today's `updated:` date (when the setting is on),
// over whatever the user typed into that line.
QString withUpdatedDate(const QString& text)
{
    const std::optional<FrontMatterEdit> edit = documentUpdatedDateEdit(text);
    return edit ? QString(text).replace(edit->utf16Start, edit->utf16Length, edit->replacement) : text;
}

// The step saved `text` of the document, or that text with the `updated:` date, where the save sets one.
bool savedInStep(const StepRecord& step, const QUuid& id, const QString& text)
{
    return std::any_of(step.saves.begin(), step.saves.end(), [&](const SavedText& save) {
        return save.id == id && (save.text == text || (save.dated && save.text == withUpdatedDate(text)));
    });
}

// Some document saved `text` in the step.
bool anySaved(const StepRecord& step, const QString& text)
{
    return std::any_of(step.saves.begin(), step.saves.end(),
                       [&](const SavedText& save) { return savedInStep(step, save.id, text); });
}

std::string shown(QStringView text)
{
    const QString cut = text.size() > 120 ? text.left(120).toString() + QStringLiteral("…") : text.toString();
    return "\"" + cut.toStdString() + "\"";
}

// The text opens with a front matter block holding an item's id or type, which the application
// writes into an item's header; the user's own front matter (the Front Matter command's title,
// date and tags) holds neither, and no typing of the walk's makes them.
bool holdsItemHeader(const std::string& bytes)
{
    const FileLines lines = readLines(bytes);
    if (lines.lines.empty() || lines.lines.front() != u"---") return false;
    static const QRegularExpression field(QStringLiteral("^(id|type):"));
    for (std::size_t i = 1; i < lines.lines.size() && lines.lines[i] != u"---"; ++i) {
        if (field.match(lines.lines[i]).hasMatch()) return true;
    }
    return false;
}

// A worker completed the item's header: `after` holds a header with an id, every line of the
// header `before` had (none when it had none) and more, and the text below it kept. An id the core
// can't read, or one of another type than the item's, is replaced.
bool headerCompleted(const std::string& before, const std::string& after)
{
    const std::optional<QString> oldId = parseFrontMatter(QString::fromStdString(before)).id;
    const std::optional<QString> newId = parseFrontMatter(QString::fromStdString(after)).id;
    const bool idReplaced = !oldId || (newId && oldId->section(u'-', 0, 0) != newId->section(u'-', 0, 0));
    struct Split {
        std::vector<QString> header;
        std::vector<QString> body;
    };
    const auto split = [](const std::string& bytes) {
        const std::vector<QString> lines = readLines(bytes).lines;
        Split parts;
        std::size_t body = 0;
        if (!lines.empty() && lines.front() == u"---") {
            std::size_t end = 1;
            while (end < lines.size() && lines[end] != u"---") ++end;
            if (end < lines.size()) {
                parts.header.assign(lines.begin() + 1, lines.begin() + qsizetype(end));
                body = end + 1;
            }
        }
        while (body < lines.size() && lines[body].isEmpty()) ++body;
        parts.body.assign(lines.begin() + qsizetype(body), lines.end());
        return parts;
    };
    const Split old = split(before);
    const Split now = split(after);
    const auto holds = [&](const QString& line) {
        return std::find(now.header.begin(), now.header.end(), line) != now.header.end() ||
               (idReplaced && line.startsWith(u"id:"));
    };
    const bool id = std::any_of(now.header.begin(), now.header.end(), [](const QString& line) { return line.startsWith(u"id:"); });
    return id && (now.header.size() > old.header.size() || idReplaced) && std::all_of(old.header.begin(), old.header.end(), holds) &&
           old.body == now.body;
}

// The texts the application's upkeep makes of an instruction file under one of `names` holding
// `text` (none: missing), one for each kind its folder may have: the core's own.
std::set<std::string> upkeepOf(const std::set<std::string>& names, const std::optional<std::string>& text)
{
    const std::optional<QString> existing = text ? std::optional(QString::fromStdString(*text)) : std::nullopt;
    std::set<std::string> texts;
    if (names.contains("CLAUDE.md")) {
        if (const std::optional<QString> written = claudeText(existing)) texts.insert(written->toStdString());
    }
    if (names.contains("AGENTS.md")) {
        for (const FolderKind kind : {FolderKind::features, FolderKind::bugs, FolderKind::tasks, FolderKind::mixed,
                                      FolderKind::other}) {
            texts.insert(agentsText(existing, kind).toStdString());
        }
    }
    return texts;
}

// The names `path` has as an instruction file in either observation, itself or through a link.
std::set<std::string> instructionNames(const Observation& before, const Observation& after, const std::string& path)
{
    std::set<std::string> names;
    if (isInstructionFile(path)) names.insert(std::filesystem::path(path).filename().string());
    for (const Observation* seen : {&before, &after}) {
        if (const auto linked = seen->linkedInstructions.find(path); linked != seen->linkedInstructions.end()) {
            names.insert(linked->second);
        }
    }
    return names;
}

// A document open in `seen` saved `text` in the step: with `own`, one open on the file `path`
// itself; otherwise one open under another name, a link that leads to `path`.
bool savedByDocument(const Observation& seen, const StepRecord& step, const std::string& path, const QString& text,
                     bool own)
{
    const QString relative = QString::fromStdString(path.substr(path.find('/') + 1));
    return std::any_of(seen.documents.begin(), seen.documents.end(), [&](const DocumentState& document) {
        return (document.path == relative) == own && savedInStep(step, document.id, text);
    });
}

// The upkeep wrote `bytes` into the instruction file `path`: exactly what the core makes of the
// file as the step found it, written by the core itself, byte for byte, or by the document open
// on it, which takes in the file as it stands and saves the text the core makes of it; or what
// the core makes of the text a document saved in the step.
bool writtenByUpkeep(const Observation& before, const Observation& after, const StepRecord& step,
                     const std::string& path, const std::string& bytes)
{
    const std::set<std::string> names = instructionNames(before, after, path);
    const auto old = before.files.find(path);
    const std::optional<std::string> found =
        old == before.files.end() ? std::nullopt : std::optional<std::string>(old->second);
    if (upkeepOf(names, found).contains(bytes)) return true;
    const QString text = readLines(bytes).text();
    if (found && upkeepOf(names, readLines(*found).text().toStdString()).contains(text.toStdString()) &&
        anySaved(step, text)) {
        return true;
    }
    return std::any_of(step.saves.begin(), step.saves.end(), [&](const SavedText& save) {
        return upkeepOf(names, save.text.toStdString()).contains(text.toStdString());
    });
}

// The file a writer's temporary file ".name.<16 hex digits>.agendo-tmp" stands in for, beside it.
std::optional<std::string> targetOfTemporary(const std::string& path)
{
    static const QRegularExpression temporary(QStringLiteral(R"(^(.*/)?\.(.+)\.[0-9a-f]{16}\.agendo-tmp$)"));
    const QRegularExpressionMatch match = temporary.match(QString::fromStdString(path));
    if (!match.hasMatch()) return std::nullopt;
    return (match.captured(1) + match.captured(2)).toStdString();
}

// Another program moved a folder out of the repos while a write in it was under way: its temporary
// file came along. The write holds the folder, not its path, so it ends where the folder went, and
// no program can close that window.
bool finishedAWriteBegunInside(const Observation& before, const Observation& after, const std::string& path)
{
    return std::any_of(before.outside.begin(), before.outside.end(), [&](const auto& file) {
        const std::optional<std::string> target = targetOfTemporary(file.first);
        return target && !after.outside.contains(file.first) && (file.first == path || *target == path);
    });
}

}  // namespace

std::string changeBetween(const QString& before, const QString& after)
{
    const Replacement change = replacement(before, after);
    return "at " + std::to_string(change.at) + ", " + shown(change.removed) + " became " + shown(change.added);
}

std::string typingKept(const QString& expected, const QString& actual)
{
    if (actual == expected) return {};
    const QStringList want = expected.split(u'\n');
    const QStringList have = actual.split(u'\n');
    const std::string differs = changeBetween(expected, actual) + " against what was expected";
    // Re-aligning a table rewrites its lines in place: as many, no more.
    if (want.size() != have.size()) return differs;
    const QList<QStringView> lines(want.begin(), want.end());
    for (qsizetype line = 0; line < want.size(); ++line) {
        if (want[line] == have[line]) continue;
        const std::optional<scrivlet::TableLocation> table = scrivlet::TableEditor::locate(lines, line, 0);
        if (!table) return differs;
        // Aligned, or compact when the editor is too narrow for it.
        const QString written = have.mid(table->headerLine, table->lastLine - table->headerLine + 1).join(u'\n');
        if (written != table->table.formatted() && written != table->withLayoutWidth(0).table.formatted()) {
            return differs + ", where the formatter writes the table at line " + std::to_string(table->headerLine + 1) +
                   " as " + shown(table->table.formatted());
        }
        line = table->lastLine;
    }
    return {};
}

std::string instructionName(const Observation& seen, const std::string& path)
{
    if (isInstructionFile(path)) return std::filesystem::path(path).filename().string();
    const auto linked = seen.linkedInstructions.find(path);
    return linked == seen.linkedInstructions.end() ? std::string() : linked->second;
}

std::set<std::string> upkeepWrites(const Observation& before, const Observation& after, const StepRecord& step)
{
    std::set<std::string> written;
    for (const auto& [path, bytes] : after.files) {
        // What an applied review writes is the user's choice, also into a file a link in an
        // instruction file's place leads to.
        if (instructionNames(before, after, path).empty() || step.reviewed.contains(path)) continue;
        const auto old = before.files.find(path);
        if (old != before.files.end() && old->second == bytes) continue;
        // The file a link in an instruction file's place leads to, saved by its own document, holds
        // the user's text, even text typed above everything, where CLAUDE.md's header would go. An
        // instruction file saved by a document open on a link to it holds the user's typing, even in
        // the block: the upkeep goes only through a document open on the instruction file itself.
        const QString text = readLines(bytes).text();
        const bool own = !isInstructionFile(path);
        if (savedByDocument(before, step, path, text, own) || savedByDocument(after, step, path, text, own)) continue;
        if (writtenByUpkeep(before, after, step, path, bytes)) written.insert(path);
    }
    return written;
}

std::vector<std::string> checkStep(const Observation& before, const Observation& after, const StepRecord& step)
{
    std::vector<std::string> faults = step.faults;
    for (const auto& [path, bytes] : after.outside) {
        const auto old = before.outside.find(path);
        if ((old == before.outside.end() || old->second != bytes) && !finishedAWriteBegunInside(before, after, path)) {
            faults.push_back("written outside the repo: " + path);
        }
    }
    for (const auto& [path, bytes] : before.outside) {
        if (!after.outside.contains(path) && !finishedAWriteBegunInside(before, after, path)) {
            faults.push_back("removed outside the repo: " + path);
        }
    }
    // Converting an item into an item folder at the user's word moves its file to the README.md of a new folder.
    const bool converted = std::any_of(step.answers.begin(), step.answers.end(),
                                       [](const Answer& answer) { return answer.button == u"Convert"; });
    const auto movedByConversion = [&](const std::string& path) {
        return converted && path.ends_with("/README.md") && !before.files.contains(path);
    };
    const bool conversionArrived = std::any_of(after.files.begin(), after.files.end(),
                                               [&](const auto& file) { return movedByConversion(file.first); });
    for (const auto& [path, bytes] : before.files) {
        // A temporary file comes and goes while a worker writes; only one that stays is a fault.
        if (!after.files.contains(path) && !conversionArrived && !path.ends_with(".agendo-tmp")) {
            faults.push_back(path + " vanished");
        }
    }
    const std::set<std::string> upkeep = upkeepWrites(before, after, step);
    for (const auto& [path, bytes] : after.files) {
        if (!isNoItem(path) || step.reviewed.contains(path) || !holdsItemHeader(bytes)) continue;
        // An item's document open on a link that leads here saves the item's own text through it.
        const QString text = readLines(bytes).text();
        if (savedByDocument(before, step, path, text, false) || savedByDocument(after, step, path, text, false)) continue;
        if (const auto old = before.files.find(path); old == before.files.end() || !holdsItemHeader(old->second)) {
            faults.push_back(path + ", which is no item, gained an item's header: " + shown(text));
        }
    }

    std::map<QUuid, const DocumentState*> now;
    for (const DocumentState& document : after.documents) now[document.id] = &document;
    std::vector<const DocumentState*> every;
    for (const DocumentState& document : before.documents) every.push_back(&document);
    for (const DocumentState& document : after.documents) every.push_back(&document);

    for (const auto& [path, bytes] : after.files) {
        if (path.ends_with(".agendo-tmp")) {
            if (before.files.contains(path)) faults.push_back("a temporary file was left: " + path);
            continue;
        }
        const auto old = before.files.find(path);
        if (old != before.files.end() && old->second == bytes) continue;
        // What an applied review writes is the user's choice, hunk by hunk.
        if (step.reviewed.contains(path) || movedByConversion(path)) continue;
        // The upkeep wrote exactly what the core makes of the file (upkeepWrites); any other
        // change of an instruction file is judged as a save.
        if (upkeep.contains(path)) continue;
        // The worker gives ids to items open in no tab, completing their headers; an open one gets
        // its id through its document.
        const QString relative = QString::fromStdString(path.substr(path.find('/') + 1));
        const bool open = std::any_of(every.begin(), every.end(),
                                      [&](const DocumentState* document) { return document->path == relative; });
        if (step.idsAssigned && !isNoItem(path) && !open && old != before.files.end() &&
            headerCompleted(old->second, bytes)) {
            continue;
        }
        const QString text = readLines(bytes).text();
        // Two documents can hold one text (one file under two names, one opened during the step):
        // the one that saved it in this step wrote it.
        const DocumentState* writer = nullptr;
        for (const DocumentState* document : every) {
            const bool savedIt = savedInStep(step, document->id, text);
            if ((document->text == text && !writer) || savedIt) writer = document;
        }
        if (!writer) {
            faults.push_back(path + " was written with a text no open document had: " + shown(text));
            continue;
        }
        if (old == before.files.end()) {
            if (step.kind != StepKind::save && step.kind != StepKind::create && !answered(step, *writer, false)) {
                faults.push_back(path + " was written again after it was deleted, by a save no one asked for");
            }
            continue;
        }
        // A question about the file, answered, may have loaded or kept a text of other breaks.
        if (!answered(step, *writer, false)) {
            if (const std::string why = untouchedBytesKept(old->second, bytes); !why.empty()) {
                faults.push_back(path + ": " + why);
            }
        }
        // The document's record as the step began: what it knew of its file. One opened during the
        // step read the file as it found it then.
        const DocumentState* known = nullptr;
        for (const DocumentState& document : before.documents) {
            if (document.id == writer->id) known = &document;
        }
        const QString disk = readLines(old->second).text();
        if (known && known->synced && *known->synced != disk && !answered(step, *writer, false)) {
            faults.push_back(path + " was overwritten without a question, though it had changed on disk since "
                                    "the document read it: the change from outside, " + shown(disk) + ", is lost");
        }
    }

    for (const DocumentState& document : before.documents) {
        // A document whose text is what it last read or wrote has nothing unsaved, whatever its
        // flag says until the dirty check runs: its file may have moved out of the repo since.
        const bool saved = savedInStep(step, document.id, document.text) || document.synced == document.text;
        if (!document.dirty || saved || step.edited == document.id || answered(step, document, true)) continue;
        if (const auto later = now.find(document.id); later != now.end()) {
            // The upkeep of an open instruction file is an undoable edit of its document that makes
            // of its text what the core makes of it, which the user's edits inside the block don't
            // outlast. A CLAUDE.md may be a link to AGENTS.md, whose upkeep it then takes.
            std::set<std::string> names{instructionName(before, document.path.toStdString())};
            if (names.contains("CLAUDE.md")) names.insert("AGENTS.md");
            const bool upkeep = !names.contains("") && upkeepOf(names, document.text.toStdString())
                                                            .contains(later->second->text.toStdString());
            // The worker completing a folder's headers completes an open item's in its document, in
            // several places of the header; saved then, it may have its `updated:` date set too.
            const bool completed =
                step.idsAssigned && !isNoItem("repo/" + document.path.toStdString()) &&
                (headerCompleted(document.text.toStdString(), later->second->text.toStdString()) ||
                 headerCompleted(withUpdatedDate(document.text).toStdString(), later->second->text.toStdString()));
            // A save dates the text before it writes, so one whose write failed leaves the date set.
            const bool saveFailed = std::any_of(step.answers.begin(), step.answers.end(), [&](const Answer& answer) {
                return answer.message.startsWith(u"Couldn't save") && answer.message.contains(document.path);
            });
            const bool datedByAFailedSave = saveFailed && later->second->text == withUpdatedDate(document.text);
            if (!onlyAdded(document.text, later->second->text) && !answered(step, *later->second, true) && !upkeep &&
                !completed && !datedByAFailedSave) {
                faults.push_back("the unsaved text of " + document.path.toStdString() + " changed without a question: " +
                                 changeBetween(document.text, later->second->text));
            }
            continue;
        }
        bool kept = false;
        for (const auto& [path, bytes] : after.files) kept = kept || readLines(bytes).text() == document.text;
        if (!kept) {
            faults.push_back(document.path.toStdString() + " was closed with unsaved text that no file holds: " +
                             shown(document.text));
        }
    }
    return faults;
}

}  // namespace agendo::ui::test
