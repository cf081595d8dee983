// Dropping the sidebar's payloads onto folders of a copy of the demo repo
// with the real workspace: what is asked, what the repository does and says,
// and the list's drop handling with its hover tint.
#include "folder_fixtures.h"

#include "views/folders/folder_list_model.h"
#include "views/folders/folder_list_view.h"
#include "views/folders/folder_row_delegate.h"
#include "views/folders/sidebar_drag.h"

#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace agendo::ui::test {
namespace {

using agendo::test::snapshot;

// Relative to the repo, as the payloads need it. The same string serves as the path that must be
// gone after a successful move.
const std::string bugFile = ".plans/bugs/BUG-brave-otter-7K2M.md";

TEST(SidebarDrop, PayloadsOntoTargets)
{
    struct Case {
        const char* why;
        QString payload;
        // Nothing: the sidebar header, the top of the repo.
        std::optional<QString> target;
        // What drop() returns: whether a move was asked for, not whether it worked. A stale folder
        // gives true here and an error later.
        bool requested;
        // Empty: nothing is reported.
        QString error{};
        // Empty: the tree is as before.
        std::vector<std::string> present{};
        // Read only when present has entries; otherwise the whole tree is compared with its
        // earlier state instead.
        std::vector<std::string> gone{};
    };
    // Three outcomes are told apart. A drop that would change nothing, or whose text is no sidebar
    // payload, is turned down at once without an error. One that the repository refuses counts as
    // requested and leaves its message in lastError. One that succeeds is checked by the paths
    // that appear and disappear.
    const Case cases[] = {
        {"a folder onto its own row", "agendo-folder:.plans/bugs", ".plans/bugs", false},
        {"a folder onto its current parent", "agendo-folder:.plans/bugs", ".plans", false},
        {"a top-level folder onto the header", "agendo-folder:.plans", std::nullopt, false},
        {"a sub-folder onto the header moves to the top", "agendo-folder:.plans/bugs", std::nullopt, true, {},
         {"bugs/.agendo.toml", "bugs/BUG-brave-otter-7K2M.md"}, {".plans/bugs"}},
        {"a folder onto a sibling moves inside it", "agendo-folder:.plans/tasks", ".plans/bugs", true, {},
         {".plans/bugs/tasks/TASK-calm-heron-9XQ2.md"}, {".plans/tasks"}},
        {"text from elsewhere, even naming a folder", ".plans/bugs", ".plans/tasks", false},
        {"a prefix without its colon", "agendo-folder.plans/bugs", ".plans/tasks", false},
        {"a stale folder is still asked for, and refused", "agendo-folder:gone", ".plans/tasks", true,
         "The folder “gone” doesn't exist."},
        {"a folder onto its own sub-folder is refused", "agendo-folder:.plans", ".plans/bugs", true,
         "can't be moved into itself."},
        {"a path out of the repo goes to the repository, which refuses it", "agendo-folder:../outside", ".plans/tasks",
         true, "outside"},
        {"an item onto a kind that refuses it", QString::fromStdString("agendo-item:" + bugFile), ".plans/tasks", true,
         "a bug can't go there."},
        {"an item onto a folder that takes it", QString::fromStdString("agendo-item:" + bugFile), ".plans", true, {},
         {".plans/BUG-brave-otter-7K2M.md"}, {bugFile}},
        {"an item onto the header", QString::fromStdString("agendo-item:" + bugFile), std::nullopt, false},
        {"an item onto an ordinary folder", QString::fromStdString("agendo-item:" + bugFile), "docs", false},
    };
    for (const Case& c : cases) {
        // A new copy of the repo for each case, because a successful move would change the
        // starting point of the next.
        FolderWindow w;
        // Gives the repo an ordinary folder, the target of the last case.
        w.put("docs/a.txt", "a");
        Workspace& workspace = w.open();
        // Taken after the extra file and the opening, so that only what the drop does can make a
        // difference.
        const auto before = snapshot(w.repo_.path());
        std::optional<FolderNode> target;
        if (c.target) {
            const FolderNode* found = workspace.folder(*c.target);
            ASSERT_TRUE(found) << c.why;
            // Copied, so the target doesn't depend on the workspace's own node while the drop is
            // handled. For the header it stays empty.
            target = *found;
        }
        EXPECT_EQ(SidebarDrag::drop({c.payload}, target, workspace), c.requested) << c.why;
        QCoreApplication::processEvents();  // the moves wait until the drop event is over
        w.settled();
        if (c.error.isEmpty()) EXPECT_TRUE(workspace.lastError().isEmpty()) << c.why << ": " << workspace.lastError().toStdString();
        else EXPECT_TRUE(workspace.lastError().contains(c.error)) << c.why << ": " << workspace.lastError().toStdString();
        if (c.present.empty()) {
            // Comparing everything also catches a refused move that left something half done,
            // which a check of single paths could miss.
            EXPECT_EQ(snapshot(w.repo_.path()), before) << c.why;
            continue;
        }
        for (const std::string& path : c.present) EXPECT_TRUE(w.exists(path)) << c.why << ": " << path;
        for (const std::string& path : c.gone) EXPECT_FALSE(w.exists(path)) << c.why << ": " << path;
    }
}

TEST(SidebarDrop, AMovedFolderIsSelected)
{
    FolderWindow w;
    Workspace& workspace = w.open();
    EXPECT_TRUE(SidebarDrag::drop({SidebarDrag::folderPayload(QStringLiteral(".plans/bugs"))}, std::nullopt, workspace));
    // drop() has already returned true, yet the files are untouched, since the move is only queued
    // until the event loop runs.
    EXPECT_TRUE(w.exists(".plans/bugs/.agendo.toml")) << "the move waits until the drag is over";
    QCoreApplication::processEvents();
    w.settled();
    // The selection follows the folder to its new path: ".plans/bugs" has become "bugs".
    EXPECT_EQ(workspace.selectedFolder(), QStringLiteral("bugs"));
    ASSERT_TRUE(workspace.folder(QStringLiteral("bugs")));
}

class ListDropTest : public testing::Test {
protected:
    ListDropTest()
    {
        w.open();
        // The list is given a real size and shown, so that its rows have positions that the drag
        // events can aim at.
        view = std::make_unique<FolderListView>(*w.assistant, ExportPdf{});
        view->resize(300, 500);
        view->show();
    }

    // Finds a row by its key, such as "folder:.plans/bugs" or "spec:spec.md". The point is in the
    // viewport's coordinates, which is what events sent to the viewport carry. An unknown key
    // fails the test and gives the point (0, 0).
    QPoint centreOf(const QString& key) const
    {
        const FolderListModel& model = view->model();
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row).data(FolderListModel::keyRole).toString() == key)
                return view->rows().visualRect(model.index(row)).center();
        ADD_FAILURE() << key.toStdString() << " is not listed";
        return {};
    }

    // Sends one drag event to the viewport and tells whether it was accepted. The data can live on
    // the stack because sendEvent returns after the event has been handled. A drop first sends an
    // entry through this same function, which goes no deeper since its type is not Drop.
    bool send(QEvent::Type type, const QPoint& at, const QString& text)
    {
        QMimeData data;
        data.setText(text);
        QWidget* viewport = view->rows().viewport();
        if (type == QEvent::Drop) {
            // The application delivers a drop only to the widget that took the drag's entry.
            EXPECT_TRUE(send(QEvent::DragEnter, at, text));
            QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &drop);
            return drop.isAccepted();
        }
        // One event class serves for entry and move; the type passed on tells the list which it
        // is.
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {}, type);
        QCoreApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    }

    QString tinted() const
    {
        // With no row tinted the index is invalid and its data empty, so an empty string means no
        // tint.
        return view->rows().rowDelegate().dropTarget().data(FolderListModel::keyRole).toString();
    }

    FolderWindow w;
    // Declared after the window, so it is destroyed before the workspace and assistant it was
    // built on.
    std::unique_ptr<FolderListView> view;
};

TEST_F(ListDropTest, HoverTintsFolderRowsOnly)
{
    const QString payload = SidebarDrag::folderPayload(QStringLiteral(".plans/tasks"));
    EXPECT_TRUE(send(QEvent::DragEnter, centreOf(QStringLiteral("folder:.plans/bugs")), payload));
    EXPECT_TRUE(send(QEvent::DragMove, centreOf(QStringLiteral("folder:.plans/bugs")), payload));
    EXPECT_EQ(tinted(), QStringLiteral("folder:.plans/bugs"));
    // Moving from a tinted folder to a row that takes no drop has to clear the tint, not leave it
    // on the last folder.
    EXPECT_FALSE(send(QEvent::DragMove, centreOf(QStringLiteral("spec:spec.md")), payload));
    EXPECT_EQ(tinted(), QString());
    // Tints a row again, so that the leave event below has something to clear.
    EXPECT_TRUE(send(QEvent::DragMove, centreOf(QStringLiteral("folder:.plans")), payload));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view->rows().viewport(), &leave);
    EXPECT_EQ(tinted(), QString());
}

TEST_F(ListDropTest, DropMovesOnceTheDragIsOver)
{
    const QString payload = SidebarDrag::folderPayload(QStringLiteral(".plans/tasks"));
    // The refused drops come first: they leave the tree as it was, so the accepted one starts from
    // the same repo.
    EXPECT_FALSE(send(QEvent::Drop, centreOf(QStringLiteral("folder:.plans/tasks")), payload)) << "onto its own row";
    // The entry sent by send() is expected to be accepted even over a spec row. It is the drop
    // itself that gets refused there.
    EXPECT_FALSE(send(QEvent::Drop, centreOf(QStringLiteral("spec:spec.md")), payload));
    EXPECT_TRUE(send(QEvent::Drop, centreOf(QStringLiteral("folder:.plans/bugs")), payload));
    // The tint goes with the drop event, before the move has run.
    EXPECT_EQ(tinted(), QString());
    EXPECT_TRUE(w.exists(".plans/tasks")) << "moved inside the drop event";
    QCoreApplication::processEvents();
    w.settled();
    EXPECT_TRUE(w.exists(".plans/bugs/tasks/TASK-calm-heron-9XQ2.md"));
    // The dropped folder keeps its name under the target, and the selection is on its new path.
    EXPECT_EQ(w.workspace->selectedFolder(), QStringLiteral(".plans/bugs/tasks"));
}

}  // namespace
}  // namespace agendo::ui::test
