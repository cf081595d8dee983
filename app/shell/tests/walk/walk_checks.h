// What the random walk checks after each step of the user: nothing outside
// the repos written; no temporary file left; no file deleted; every file
// written holds the text of a document (never a mix, never a text no one
// had), keeps the bytes of the lines nobody touched, overwrites a change
// from outside only when the user said so, and is not written again after an
// outside delete by a save the user did not ask for; unsaved typing is never
// replaced or closed away without a question answered to that effect; the
// application's upkeep of an instruction file writes exactly what the core makes of it; and no
// file that is no item gains an item's header.
#pragma once

#include "walk_dialogs.h"
#include "walk_disk.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace agendo::ui::test {

enum class StepKind {
    // The user acted; nothing the application was asked to save.
    user,
    // The user saved by hand: Ctrl+S, closing a tab or a window.
    save,
    // The assistant's review was applied: what it wrote is the user's choice.
    review,
    // Another program changed the files.
    outside,
    // The user made a new item: the core wrote its file, and may have made its folder.
    create,
};

struct DocumentState {
    QUuid id;
    QString path;
    QString displayName;
    QString text;
    bool dirty = false;
    // The text last read from or written to the file; nothing when not known.
    std::optional<QString> synced;
};

struct Observation {
    // Every regular file of the repos, by repo name and path ("main/spec.md").
    Files files;
    // The folder outside the repos.
    Files outside;
    // The files of the repos that an AGENTS.md or CLAUDE.md link leads to, with the link's name:
    // the upkeep writes those through the link.
    std::map<std::string, std::string> linkedInstructions;
    std::vector<DocumentState> documents;
};

struct SavedText {
    QUuid id;
    QString text;
    // The save may have set the `updated:` date: the setting is on and the document has an id.
    bool dated = false;
};

struct StepRecord {
    StepKind kind = StepKind::user;
    // The document the user's step edited, whose text may change.
    std::optional<QUuid> edited;
    QList<Answer> answers;
    // The texts the documents wrote to their files during the step.
    std::vector<SavedText> saves;
    // The files an applied review wrote, as the observation names them ("main/spec.md").
    std::set<std::string> reviewed;
    // A worker may give the items of a folder the user chose their ids (the setting is on).
    bool idsAssigned = false;
    // What the step itself saw go wrong as it acted.
    std::vector<std::string> faults;
};

std::vector<std::string> checkStep(const Observation& before, const Observation& after, const StepRecord& step);

// The name `path` has as an instruction file, itself or through a link to it; empty when it is none.
std::string instructionName(const Observation& seen, const std::string& path);

// The instruction files the application's own upkeep wrote in the step: changed by no document's
// save, or by a save that changed their managed part only (the upkeep through an open document).
std::set<std::string> upkeepWrites(const Observation& before, const Observation& after, const StepRecord& step);

// What was typed is what the text holds: `actual` is `expected`, but for the tables of it the
// formatter re-aligned meanwhile, each as the formatter writes it, only the padding it trims
// gone. Empty when it holds, else where they differ.
std::string typingKept(const QString& expected, const QString& actual);

// Where `after` differs from `before`, and how.
std::string changeBetween(const QString& before, const QString& after);

}  // namespace agendo::ui::test
