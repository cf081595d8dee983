// What the item list derives from plain values: the badge, a row's
// description, the selection bar, the done-filter banner, the filter menu's
// entries, the empty folder's buttons and the placeholders.
#include "views/items/item_list_texts.h"

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

// Turns each icon into "symbol=text", so one list comparison checks the icons, their words and
// their order. The colour is left out; the badge test checks it separately.
QStringList symbols(const QList<BadgeIcon>& icons)
{
    QStringList names;
    for (const BadgeIcon& icon : icons) names.append(icon.symbol + u'=' + icon.text);
    return names;
}

// The type picks the fields that count: implementation for a feature, fix and verified for a bug,
// done for a task. Fields of another type are ignored, as the feature with a bug's fields shows.
TEST(ProgressBadgeTest, FieldsAloneDecide)
{
    using S = std::optional<QString>;
    using B = std::optional<bool>;
    // An empty {} leaves an optional unset, which differs from a set false or the word "none",
    // though all of these may end in an empty badge.
    struct Case {
        const char* name;
        std::optional<ItemType> type;
        S implementation;
        S fix;
        B verified;
        B done;
        QStringList expected;
    };
    // A bug's two icons are independent: "fixed" with verified gives wrench then seal, "none" with
    // verified gives the seal alone. Fix words match by exact case, so "Fixed" gives no icon where
    // "fixed" gives the wrench.
    const Case cases[] = {
        {"feature done", ItemType::feature, "done", {}, {}, {}, {"checkmark.circle.fill=Implemented"}},
        {"feature partial", ItemType::feature, "partial", {}, {}, {}, {"circle.lefthalf.filled=Partly implemented"}},
        {"feature none", ItemType::feature, "none", {}, {}, {}, {}},
        {"feature with a bug's fields", ItemType::feature, {}, "fixed", true, true, {}},
        {"bug fixed and verified: wrench then seal", ItemType::bug, {}, "fixed", true, {},
         {"wrench.and.screwdriver.fill=Fixed", "checkmark.seal.fill=Verified"}},
        {"bug fix in progress", ItemType::bug, {}, "in-progress", {}, {}, {"wrench.and.screwdriver=Fix in progress"}},
        {"bug won't fix", ItemType::bug, {}, "wont-fix", false, {}, {"nosign=Won't fix"}},
        {"bug verified with fix none: the seal alone", ItemType::bug, {}, "none", true, {}, {"checkmark.seal.fill=Verified"}},
        {"bug with an unknown fix word", ItemType::bug, {}, "Fixed", {}, {}, {}},
        {"task done", ItemType::task, {}, {}, {}, true, {"checkmark.circle.fill=Done"}},
        {"task with done unset", ItemType::task, {}, {}, {}, {}, {}},
        {"untyped with every field", {}, "done", "fixed", true, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(symbols(progressBadge(c.type, c.implementation, c.fix, c.verified, c.done)), c.expected) << c.name;
    // front() needs a non-empty list; the table above expects an icon for both of these fix words.
    EXPECT_EQ(progressBadge(ItemType::bug, {}, QStringLiteral("fixed"), {}, {}).front().color, PaletteRole::green);
    EXPECT_EQ(progressBadge(ItemType::bug, {}, QStringLiteral("wont-fix"), {}, {}).front().color, PaletteRole::gray);
}

// A row is described in words, never by its automation identifier.
TEST(ItemRowDescriptionTest, SaysWhatTheRowShowsInWords)
{
    // Each item built here is a partly implemented feature, so "Partly implemented" is the fixed
    // part of the text and the arguments vary what stands around it.
    const auto item = [](std::optional<QString> status, quint32 attachments, quint32 done, quint32 tasks) {
        ItemSummary summary;
        summary.itemType = ItemType::feature;
        summary.implementation = QStringLiteral("partial");
        summary.status = std::move(status);
        summary.attachmentCount = attachments;
        summary.doneCount = done;
        summary.taskCount = tasks;
        return summary;
    };
    struct Case {
        ItemSummary item;
        bool notApproved;
        const char* description;
    };
    // Parts with nothing to say vanish with their comma: without a status the text starts at
    // "Partly implemented", and 0 of 0 tasks adds no checklist part. A default summary therefore
    // gives an empty text, not a row of separators.
    const Case cases[] = {
        {item(QStringLiteral("in-progress"), 1, 0, 0), true, "in-progress, Partly implemented, Not approved, 1 attachment"},
        {item({}, 3, 2, 5), false, "Partly implemented, 3 attachments, 2 of 5 checklist items done"},
        {ItemSummary{}, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(itemRowDescription(c.item, c.notApproved), QString::fromUtf8(c.description));
}

TEST(SelectionBarTest, TextsAndStates)
{
    // The counts are nested: unapproved items are among the typed ones, and those among the
    // selected.
    struct Case {
        qsizetype selected, typed, unapproved;
        const char* count;
        bool approve;
        const char* approveHelp;
        bool withdraw;
        const char* withdrawHelp;
    };
    // Approve works on the unapproved count, Withdraw on typed minus unapproved. For 3/3/1 that is
    // 1 item to approve and 3 - 1 = 2 to withdraw. For 4/2/0 the two untyped items count only in
    // "4 selected". A button with a count of zero is disabled, and its help says why.
    const Case cases[] = {
        {2, 0, 0, "2 selected", false, "All selected items are approved.", false, "None of the selected items are approved."},
        {3, 3, 1, "3 selected", true, "Approve 1 item for implementation (⌥⌘A)", true, "Withdraw approval for 2 items"},
        {2, 2, 2, "2 selected", true, "Approve 2 items for implementation (⌥⌘A)", false, "None of the selected items are approved."},
        {4, 2, 0, "4 selected", false, "All selected items are approved.", true, "Withdraw approval for 2 items"},
        {2, 2, 1, "2 selected", true, "Approve 1 item for implementation (⌥⌘A)", true, "Withdraw approval for 1 item"},
    };
    for (const Case& c : cases) {
        const SelectionBarState state = selectionBarState(c.selected, c.typed, c.unapproved);
        // Names the case in a failure by its three counts, such as "4/2/0".
        const QString name = QStringLiteral("%1/%2/%3").arg(c.selected).arg(c.typed).arg(c.unapproved);
        EXPECT_EQ(state.countText, QString::fromUtf8(c.count)) << name.toStdString();
        EXPECT_EQ(state.approveEnabled, c.approve) << name.toStdString();
        EXPECT_EQ(state.approveHelp, QString::fromUtf8(c.approveHelp)) << name.toStdString();
        EXPECT_EQ(state.withdrawEnabled, c.withdraw) << name.toStdString();
        EXPECT_EQ(state.withdrawHelp, QString::fromUtf8(c.withdrawHelp)) << name.toStdString();
    }
}

// Without a done filter there is no banner, even with 3 done items. The open filter states the
// count, with the singular for exactly 1 and the plural for 0. The done filter ignores the count.
TEST(DoneFilterBannerTest, HiddenCountOrDoneOnly)
{
    EXPECT_EQ(doneFilterBannerText(ItemFilter::all, 3), std::nullopt);
    EXPECT_EQ(doneFilterBannerText(ItemFilter::open, 1), QStringLiteral("1 done item hidden"));
    EXPECT_EQ(doneFilterBannerText(ItemFilter::open, 0), QStringLiteral("0 done items hidden"));
    EXPECT_EQ(doneFilterBannerText(ItemFilter::open, 12), QStringLiteral("12 done items hidden"));
    EXPECT_EQ(doneFilterBannerText(ItemFilter::done, 1), QStringLiteral("Showing done items only"));
    EXPECT_EQ(doneFilterBannerText(ItemFilter::done, 0), QStringLiteral("Showing done items only"));
}

TEST(ItemFilterMenuTest, EntriesCountTheFolder)
{
    // The numbers are the folder's total and its done items, so the open entry shows 7 - 2 = 5. An
    // empty folder still gets its "(0)".
    EXPECT_EQ(itemFilterEntry(ItemFilter::all, 7, 2), QStringLiteral("All Items (7)"));
    EXPECT_EQ(itemFilterEntry(ItemFilter::open, 7, 2), QStringLiteral("Open Items (Hide Done) (5)"));
    EXPECT_EQ(itemFilterEntry(ItemFilter::done, 7, 2), QStringLiteral("Done Items Only (2)"));
    EXPECT_EQ(itemFilterEntry(ItemFilter::open, 0, 0), QStringLiteral("Open Items (Hide Done) (0)"));
}

TEST(EmptyFolderTest, ButtonsPerKindAndPlaceholders)
{
    // The lists are compared with their order, so a mixed folder must give feature, bug, task in
    // that sequence. A folder of kind other gives no types, and so no buttons.
    const std::pair<FolderKind, QList<ItemType>> cases[] = {
        {FolderKind::features, {ItemType::feature}},
        {FolderKind::bugs, {ItemType::bug}},
        {FolderKind::tasks, {ItemType::task}},
        {FolderKind::mixed, {ItemType::feature, ItemType::bug, ItemType::task}},
        {FolderKind::other, {}},
    };
    for (const auto& [kind, types] : cases) EXPECT_EQ(newItemTypes(kind), types) << int(kind);
    EXPECT_EQ(newItemButtonTitle(ItemType::bug), QStringLiteral("New Bug…"));

    // Null stands for no selected folder. The same node is then tried before and after isAgendo is
    // set, which shows that this flag alone removes the placeholder.
    EXPECT_EQ(itemListPlaceholder(nullptr), QStringLiteral("Select an agendo folder"));
    FolderNode docs;
    docs.name = QStringLiteral("docs");
    EXPECT_EQ(itemListPlaceholder(&docs),
              QStringLiteral("“docs” isn't an agendo folder.\nRight-click it to make it one."));
    docs.isAgendo = true;
    EXPECT_EQ(itemListPlaceholder(&docs), std::nullopt);
}

}  // namespace
}  // namespace agendo::ui
