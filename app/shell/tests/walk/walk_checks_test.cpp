// The walk's own judges, on texts and files made to show what each must catch: a judge that lets
// a fault pass hides it from every walk.
#include "agendo_core_wrappers.h"
#include "walk_checks.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// The table ends the text with a single newline after its last row, so whatever a case appends to
// `spec` starts right under the table. The cases that add a pipe or a plain line there depend on
// it.
const QString spec = QStringLiteral("# Walk spec\n\nSome **bold** text and a table:\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");

// Works on a copy, since QString::replace changes the string it is called on. It replaces each
// match of `from` and gives back `spec` unchanged when there is none, so a mistyped `from` would
// quietly turn a case into a comparison of other texts.
QString specWith(const QString& from, const QString& to)
{
    return QString(spec).replace(from, to);
}

TEST(WalkChecks, TypingIsComparedExactlyButForThePaddingOfATableTheFormatterReAligned)
{
    // Only the header and delimiter rows; the cases that use them add their own rows below. The
    // columns are three characters wide, so `2` needs two spaces of padding while `2w1` fills its
    // cell, and the same two rows serve both.
    const QString aligned = QStringLiteral("| a   | b   |\n| --- | --- |\n");
    struct Case {
        const char* what;
        QString expected;
        QString actual;
        bool kept;
    };
    // Outside a re-aligned table a single character counts: a no-break space that comes back as a
    // space, or a lost pipe, must be reported. Inside one the padding may differ but the text of a
    // cell may not. A lone `|` typed under the two-column table joins it as an empty row, so it is
    // kept as `|     |     |`; the same table re-aligned without that row has lost the pipe. The
    // last case shows that the tolerance ends with the table: `w2` below it was typed by no one.
    const Case cases[] = {
        {"as typed", spec + "w1", spec + "w1", true},
        {"a pasted no-break space arriving as a space below the table", spec + "pasted line\nsecond\u00A0line",
         spec + "pasted line\nsecond line", false},
        {"a dropped \"- \" below the table", spec + "- ", spec, false},
        {"a dropped pipe below the table", spec + "|", spec, false},
        {"a dropped pipe on a plain line", specWith("bold** text", "bold** te|xt"), spec, false},
        {"a dropped pipe on a plain line right below the table", spec + "a pla|in line", spec + "a plain line", false},
        {"a letter typed in a cell of a table the formatter re-aligned", specWith("| 2 |", "| 2w1 |"),
         specWith("| a | b |\n|---|---|\n| 1 | 2 |", aligned + "| 1   | 2w1 |"), true},
        {"the same, compact", specWith("| 2 |", "| 2w1 |"),
         specWith("| a | b |\n|---|---|\n| 1 | 2 |", "| a | b |\n| --- | --- |\n| 1 | 2w1 |"), true},
        {"the letter lost as the table was re-aligned", specWith("| 2 |", "| 2w1 |"),
         specWith("| a | b |\n|---|---|\n| 1 | 2 |", aligned + "| 1   | 2   |"), false},
        {"a pipe typed below the table joining it, re-aligned", spec + "|",
         specWith("| a | b |\n|---|---|\n| 1 | 2 |\n", aligned + "| 1   | 2   |\n|     |     |"), true},
        {"the table re-aligned with its last pipe dropped", spec + "|",
         specWith("| a | b |\n|---|---|\n| 1 | 2 |", aligned + "| 1   | 2   |"), false},
        {"a table re-aligned and a line added below it", specWith("| 2 |", "| 2w1 |"),
         specWith("| a | b |\n|---|---|\n| 1 | 2 |\n", aligned + "| 1   | 2w1 |\nw2"), false},
    };
    for (const Case& c : cases) {
        // typingKept returns where the texts differ, so an empty result is a pass.
        EXPECT_EQ(typingKept(c.expected, c.actual).empty(), c.kept) << c.what;
    }
}

// AGENTS.md and CLAUDE.md open in no tab in one folder, changed in a step in which no document
// saved them or one did.
TEST(WalkChecks, AnInstructionFileIsExactlyWhatTheUpkeepMakesOfItOrWhatADocumentSaved)
{
    const std::string agentsPath = "main/.plans/tasks/AGENTS.md";
    const std::string claudePath = "main/.plans/tasks/CLAUDE.md";
    // Setting the marker back to v5 gives the upkeep something to renew. The replacement works
    // only while agentsText writes `begin v6`: with another marker it finds nothing and the block
    // stays as the core made it.
    const QString agentsBefore =
        agentsText(QStringLiteral("# Our notes\n"), FolderKind::tasks).replace(QStringLiteral("begin v6"), QStringLiteral("begin v5")) +
        QStringLiteral("Below the block.\n");
    // The expected file comes from the same core function applied to the old text, so the cases
    // hold the judge to the core's result without repeating the wording of the block here.
    const QString renewed = agentsText(agentsBefore, FolderKind::tasks);
    const QString claudeBefore = QStringLiteral("Our rules.\n");
    // Keeps the outdated block below the typed line, so this is not what the upkeep would make of
    // the file: only the document's save can account for it.
    const QString typed = QStringLiteral("Typed by the user.\n") + agentsBefore;
    const QUuid document = QUuid::createUuid();
    struct Case {
        const char* what;
        std::string path;
        QString before;
        QString after;
        // Nothing when no document wrote the file in the step, which leaves the upkeep as the only
        // accepted writer.
        std::optional<QString> saved;
        bool fault;
    };
    // With nothing saved, the file must equal the core's output to the letter: one line added or
    // one line of the user's dropped is a fault, even where the rest was renewed correctly. With a
    // saved text, the file must equal that text instead, so `typed` passes and `typed` followed by
    // `More.` does not.
    const Case cases[] = {
        {"AGENTS.md as the upkeep renews it", agentsPath, agentsBefore, renewed, std::nullopt, false},
        {"AGENTS.md with its block changed, the text around it kept", agentsPath, agentsBefore,
         QString(renewed).insert(renewed.indexOf(u'\n') + 1, QStringLiteral("A rule of no one's.\n")), std::nullopt,
         true},
        {"AGENTS.md renewed with a line of the user's dropped", agentsPath, agentsBefore,
         QString(renewed).remove(QStringLiteral("# Our notes\n")), std::nullopt, true},
        {"CLAUDE.md as the upkeep heads it", claudePath, claudeBefore, *claudeText(claudeBefore), std::nullopt, false},
        {"CLAUDE.md with anything else put above it", claudePath, claudeBefore,
         QStringLiteral("Anything.\n") + claudeBefore, std::nullopt, true},
        {"AGENTS.md saved by its document", agentsPath, agentsBefore, typed, typed, false},
        {"AGENTS.md holding other than what its document saved", agentsPath, agentsBefore, typed + "More.\n", typed,
         true},
    };
    for (const Case& c : cases) {
        Observation before;
        before.files[c.path] = c.before.toStdString();
        // An observation names files with the repo in front, but a document's path is relative to
        // its repo, so `main/` comes off here.
        const QString relative = QString::fromStdString(c.path.substr(std::string("main/").size()));
        // A case with a save starts from a document that already holds the typed text unsaved.
        // Without one, the document is unchanged and agrees with the file on disk.
        before.documents.push_back({document, relative, QStringLiteral("AGENTS.md"), c.saved.value_or(c.before),
                                    c.saved.has_value(), c.before});
        // Everything but the one file is carried over, so a reported fault can only come from how
        // that file changed.
        Observation after = before;
        after.files[c.path] = c.after.toStdString();
        StepRecord step;
        // Also set for the cases in which no document saved: the kind alone does not excuse a
        // write, the entry in `saves` does.
        step.kind = StepKind::save;
        if (c.saved) step.saves.push_back({document, *c.saved});
        EXPECT_EQ(!checkStep(before, after, step).empty(), c.fault) << c.what;
    }
}

// A document open on each file saved a text with an item's header above the file's own.
TEST(WalkChecks, OnlyAnItemGainsAnItemsHeader)
{
    const QString header = QStringLiteral("---\nid: FEAT-0001\ntype: feature\ntitle: \"Rules\"\n---\n");
    // The place in the folders decides, not the header itself. A README.md is an item inside an
    // item's own folder but not directly in `features`, and an attachment is none although it lies
    // in an item's folder. The folder `.plans-2` counts like `.plans`.
    const struct {
        std::string path;
        bool item;
    } cases[] = {
        {"main/.plans/features/AGENTS.md", false},
        {"main/.plans/features/CLAUDE.md", false},
        {"main/.plans/features/README.md", false},
        {"main/.plans/features/FEAT-0001/attachments/meeting.md", false},
        {"main/spec.md", false},
        {"main/.plans/features/FEAT-0001/README.md", true},
        {"main/.plans/features/FEAT-0002.md", true},
        {"main/.plans-2/features/FEAT-0002.md", true},
    };
    const QString text = QStringLiteral("# Text\n");
    for (const auto& c : cases) {
        const QUuid document = QUuid::createUuid();
        Observation before;
        before.files[c.path] = text.toStdString();
        const QString relative = QString::fromStdString(c.path.substr(std::string("main/").size()));
        // The document holds the header before the step as well, so its text does not change and
        // the save explains the write. That leaves the gained header as the one thing to object to
        // when the file is no item.
        before.documents.push_back({document, relative, relative, header + text, false, text});
        Observation after = before;
        after.files[c.path] = (header + text).toStdString();
        StepRecord step;
        step.saves.push_back({document, header + text});
        EXPECT_EQ(checkStep(before, after, step).empty(), c.item) << c.path;
    }

    // Another program swapped an item's file for a link to CLAUDE.md: the item's document saves
    // its own text through the link, but a document open on CLAUDE.md itself saves no header.
    const std::string claude = "main/.plans/features/CLAUDE.md";
    // Both rounds write the same text to the same file and differ only in the path of the document
    // that saved it. Judging by the written file alone would fail the first round, and by the
    // saved text alone would pass the second.
    for (const bool throughTheLink : {true, false}) {
        const QUuid document = QUuid::createUuid();
        const QString opened = throughTheLink ? QStringLiteral(".plans/features/FEAT-0002.md")
                                              : QStringLiteral(".plans/features/CLAUDE.md");
        Observation before;
        before.files[claude] = text.toStdString();
        before.documents.push_back({document, opened, opened, header + text, true, text});
        Observation after = before;
        after.files[claude] = (header + text).toStdString();
        StepRecord step;
        step.saves.push_back({document, header + text});
        EXPECT_EQ(checkStep(before, after, step).empty(), throughTheLink) << opened.toStdString();
    }
}

// Another program moved a folder out of the repo while a write there was under way (its temporary
// file came along): that write ends there. Any other write or removal outside is a fault.
TEST(WalkChecks, NothingOutsideTheRepoChangesButAWriteUnderWayInAFolderMovedOut)
{
    // The name holds that of the file being written, CLAUDE.md, and the content is the text about
    // to replace it. This is how the judge can tell which outside change the unfinished write may
    // still make.
    const std::string temporary = ".plans-6/.CLAUDE.md.a52f82b63ab0dffb.agendo-tmp";
    Observation moved;
    moved.outside = {{".plans-6/CLAUDE.md", "old"}, {".plans-6/notes.md", "notes"}, {temporary, "new"}};
    // In the first case the temporary file is gone and CLAUDE.md holds its text `new`, which is
    // the write coming to its end. The others add a changed neighbour, a lost neighbour, or a new
    // file beside a write that has not ended.
    const struct {
        Files after;
        bool fault;
    } cases[] = {
        {{{".plans-6/CLAUDE.md", "new"}, {".plans-6/notes.md", "notes"}}, false},
        {{{".plans-6/CLAUDE.md", "new"}, {".plans-6/notes.md", "changed"}}, true},
        {{{".plans-6/CLAUDE.md", "new"}}, true},
        {{{".plans-6/CLAUDE.md", "old"}, {".plans-6/notes.md", "notes"}, {temporary, "new"}, {"x.md", "x"}}, true},
    };
    for (const auto& c : cases) {
        Observation after;
        after.outside = c.after;
        EXPECT_EQ(!checkStep(moved, after, StepRecord{}).empty(), c.fault) << c.after.size();
    }
    // The same change of CLAUDE.md as in the accepted case, but with no temporary file beforehand
    // to account for it.
    Observation plain;
    plain.outside = {{".plans-6/CLAUDE.md", "old"}};
    Observation after;
    after.outside = {{".plans-6/CLAUDE.md", "new"}};
    EXPECT_FALSE(checkStep(plain, after, StepRecord{}).empty()) << "a write outside with no write under way";
}

// A file open in no tab, changed in a step in which no document saved.
TEST(WalkChecks, AWorkerCompletesOnlyTheHeaderOfAnItem)
{
    const std::string item = "---\ntype: task\ntitle: Calm\n---\n\n# Calm\n";
    const std::string given = "---\nid: TASK-0001\ntype: task\ntitle: Calm\nstatus: open\n---\n\n# Calm\n";
    const std::string task = "main/.plans/tasks/TASK-0001.md";
    // An id may be filled in when it is missing, unreadable or of another type, as with `BUG-0001`
    // on a task, but a readable id of the right type must stay: TASK-0002 turned into TASK-0001 is
    // a fault. The 13 characters cut in one case are `status: open` and its newline, leaving an
    // item that has its id and lacks only the status.
    const struct {
        const char* what;
        std::string path;
        std::string before;
        std::string after;
        bool idsAssigned;
        bool fault;
    } cases[] = {
        {"an item given an id", task, item, given, true, false},
        {"the same with the setting off", task, item, given, false, true},
        {"an item given an id and a line below its header", task, item, given + "More.\n", true, true},
        {"an item that had an id given another", task, std::string(given).replace(given.find("0001"), 4, "0002"), given, true, true},
        {"an item with an id, its header completed", task, std::string(given).replace(given.find("status"), 13, ""),
         given, true, false},
        {"an item whose id the core can't read given one", task,
         std::string(given).replace(given.find("TASK-0001"), 4, "\u00FC"), given, true, false},
        {"an item with a bug's id given a task's", task, std::string(given).replace(given.find("TASK-0001"), 4, "BUG"),
         given, true, false},
        {"an attachment given an id", "main/.plans/tasks/TASK-0001/attachments/notes.md", item, given, true, true},
    };
    for (const auto& c : cases) {
        Observation before;
        before.files[c.path] = c.before;
        Observation after = before;
        after.files[c.path] = c.after;
        StepRecord step;
        // No document is open and no save is recorded, so this flag is the only thing that can
        // excuse the change.
        step.idsAssigned = c.idsAssigned;
        EXPECT_EQ(!checkStep(before, after, step).empty(), c.fault) << c.what;
    }
}

// The same worker completes the header of an item open in a tab in its document's unsaved text,
// which its save may then date.
TEST(WalkChecks, AWorkerCompletesOnlyTheHeaderOfAnOpenItemsUnsavedText)
{
    const QString item = QStringLiteral("---\ntype: task\ntitle: Calm\nupdated: 2020-01-01\n---\n\n# Calm\ntyped\n");
    const QString given = QStringLiteral(
        "---\nid: TASK-0001\ntype: task\ntitle: Calm\nupdated: 2020-01-01\nstatus: open\n---\n\n# Calm\ntyped\n");
    // Made from `given`, so it differs from the accepted text in the date alone.
    const QString dated = QString(given).replace(QStringLiteral("2020-01-01"), today());
    const QString task = QStringLiteral(".plans/tasks/TASK-0001.md");
    // The dated case records no save, yet passes because the worker's new id comes with it. The
    // flag covers header changes only: losing the line `typed` is a fault even when an id was
    // given, and AGENTS.md, being no item, may not get one.
    const struct {
        const char* what;
        QString path;
        QString after;
        bool idsAssigned;
        bool fault;
    } cases[] = {
        {"an item given an id", task, given, true, false},
        {"an item given an id, then dated by its save", task, dated, true, false},
        {"the same with the setting off", task, given, false, true},
        {"an item given an id and its typing lost", task, QString(given).remove(QStringLiteral("typed\n")), true, true},
        {"AGENTS.md given an id", QStringLiteral(".plans/tasks/AGENTS.md"), given, true, true},
    };
    for (const auto& c : cases) {
        const QUuid document = QUuid::createUuid();
        Observation before;
        // The file keeps this text throughout, without the typed line; only the document's text
        // changes in the step.
        before.files["main/" + c.path.toStdString()] = "---\ntype: task\ntitle: Calm\n---\n\n# Calm\n";
        before.documents.push_back({document, c.path, c.path, item, true, std::nullopt});
        Observation after = before;
        after.documents.front().text = c.after;
        // `edited` stays empty, so the judge can't put the new text down to the user's typing.
        StepRecord step;
        step.idsAssigned = c.idsAssigned;
        EXPECT_EQ(!checkStep(before, after, step).empty(), c.fault) << c.what;
    }
}

// A save dates an item's text before it writes it, so a save whose write failed leaves its
// document's unsaved text dated, and changed in nothing else.
TEST(WalkChecks, ASaveWhoseWriteFailedLeavesOnlyTheDateSet)
{
    const QString path = QStringLiteral(".plans/tasks/TASK-0001.md");
    const QString text = QStringLiteral("---\nid: TASK-0001\nupdated: 2020-01-01\n---\n\n# Calm\ntyped\n");
    const QString dated = QString(text).replace(QStringLiteral("2020-01-01"), today());
    // The alert quotes the document's path, which is also its display name below.
    const QString refused = "Couldn't save \u201C" + path + "\u201D: it leads outside the repo.";
    // The date may change only together with a failed save, and nothing else may change with it:
    // the same dated text is accepted with the alert and refused without it.
    const struct {
        const char* what;
        QString after;
        bool failed;
        bool fault;
    } cases[] = {
        {"dated by a save that failed", dated, true, false},
        {"dated with no save", dated, false, true},
        {"dated and its typing lost by a save that failed", QString(dated).remove(QStringLiteral("typed\n")), true,
         true},
    };
    for (const auto& c : cases) {
        const QUuid document = QUuid::createUuid();
        Observation before;
        before.files["main/" + path.toStdString()] = "---\nid: TASK-0001\nupdated: 2020-01-01\n---\n\n# Calm\n";
        before.documents.push_back({document, path, path, text, true, std::nullopt});
        Observation after = before;
        after.documents.front().text = c.after;
        StepRecord step;
        // A write that failed leaves no entry in `saves`, so the alert among the answers is the
        // only trace of the attempt.
        if (c.failed) step.answers.append({refused, QStringLiteral("OK")});
        EXPECT_EQ(!checkStep(before, after, step).empty(), c.fault) << c.what;
    }
}

}  // namespace
}  // namespace agendo::ui::test
