#include "window/workspace_commands.h"

#include "model/document.h"
#include "model/item_attachments.h"
#include "model/item_creation.h"
#include "model/item_moves.h"
#include "model/plans_migration.h"
#include "model/workspace.h"
#include "window/workspace_window_controller.h"

#include <QMenu>

#include <functional>
#include <vector>

namespace agendo::ui {
namespace {

// Recomputes every command's enabled state (and the one changing title)
// whenever something they depend on may have changed.
class CommandStates : public QObject {
public:
    CommandStates(Workspace& workspace, QObject* parent) : QObject(parent), workspace_(workspace)
    {
        for (auto signal : {&Workspace::foldersChanged, &Workspace::specsChanged, &Workspace::duplicatesChanged,
                            &Workspace::selectedFolderChanged, &Workspace::tabsChanged, &Workspace::refreshed}) {
            connect(&workspace, signal, this, &CommandStates::update);
        }
        connect(&workspace, &Workspace::selectedDocumentChanged, this, &CommandStates::followSelectedDocument);
    }

    void add(QAction* action, std::function<bool()> applies)
    {
        commands_.push_back({action, std::move(applies)});
        action->setEnabled(commands_.back().applies());
    }
    void onUpdate(std::function<void()> retitle)
    {
        retitle_ = std::move(retitle);
        retitle_();
    }

    void update()
    {
        if (retitle_) retitle_();
        for (const Command& command : commands_) command.action->setEnabled(command.applies());
    }

private:
    struct Command {
        QAction* action;
        std::function<bool()> applies;
    };

    // Review and the first save of a new file change what the selected document allows.
    void followSelectedDocument()
    {
        for (const QMetaObject::Connection& connection : documentConnections_) disconnect(connection);
        documentConnections_.clear();
        if (Document* document = workspace_.selected()) {
            documentConnections_.push_back(connect(document, &Document::inReviewChanged, this, &CommandStates::update));
            documentConnections_.push_back(connect(document, &Document::saved, this, &CommandStates::update));
        }
        update();
    }

    Workspace& workspace_;
    std::vector<Command> commands_;
    std::function<void()> retitle_;
    std::vector<QMetaObject::Connection> documentConnections_;
};

bool isSelectedFolderAgendo(const Workspace& workspace)
{
    const FolderNode* folder = workspace.selectedFolder() ? workspace.folder(workspace.selectedFolder()) : nullptr;
    return folder && folder->isAgendo;
}

bool canAttachToSelected(const Workspace& workspace)
{
    const Document* document = workspace.selected();
    return document && !document->inReview() && !document->isPendingNewFile();
}

bool needsSetup(const Workspace& workspace)
{
    return workspace.setupNeedsSpec() || workspace.agendoFolders().isEmpty();
}

}  // namespace

void addWorkspaceCommands(QMenu& file, QMenu& item, WorkspaceWindowController& controller)
{
    Workspace& workspace = controller.workspace();
    auto* states = new CommandStates(workspace, &controller);
    auto always = [] { return true; };

    states->add(file.addAction(QStringLiteral("New Item\u2026"), QKeySequence::New, &controller,
                               [&workspace] { newItem(workspace, std::nullopt, std::nullopt); }),
                always);
    states->add(file.addAction(QStringLiteral("New Agendo Folder\u2026"), QKeySequence(QStringLiteral("Ctrl+Alt+N")),
                               &controller, [&workspace] { newFolder(workspace, std::nullopt); }),
                always);
    file.addSeparator();

    states->add(item.addAction(QStringLiteral("Attach Files\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+A")),
                               &controller,
                               [&workspace] {
                                   if (Document* document = workspace.selected()) pickAttachments(workspace, *document);
                               }),
                [&workspace] { return canAttachToSelected(workspace); });
    item.addSeparator();
    states->add(item.addAction(QStringLiteral("Assign Missing IDs in Folder"), &controller,
                               [&workspace] {
                                   if (const std::optional<QString> folder = workspace.selectedFolder()) {
                                       assignMissingIDs(workspace, *folder, false);
                                   }
                               }),
                [&workspace] { return isSelectedFolderAgendo(workspace); });
    states->add(item.addAction(QStringLiteral("Fix Duplicate IDs"), &controller,
                               [&workspace] { fixDuplicates(workspace); }),
                [&workspace] { return !workspace.duplicates().isEmpty(); });
    item.addSeparator();
    QAction* setUp = item.addAction(QString(), &controller, [&workspace] { workspace.initialize(std::nullopt); });
    states->add(setUp, [&workspace] { return needsSetup(workspace); });
    states->onUpdate([setUp, &workspace] {
        setUp->setText(workspace.setupNeedsSpec() ? QStringLiteral("Set Up Repo (spec.md and plans)")
                                                  : QStringLiteral("Set Up Repo (plans)"));
    });
    states->add(item.addAction(QStringLiteral("New spec.md"), &controller,
                               [&workspace] { workspace.newSpec(std::nullopt); }),
                [&workspace] { return workspace.rootSpec() == nullptr; });
    states->add(item.addAction(QStringLiteral("Move plans to .plans"), &controller,
                               [&workspace] {
                                   if (const std::optional<FolderNode> legacy = legacyPlansFolder(workspace)) {
                                       migratePlans(workspace, legacy->relPath);
                                   }
                               }),
                [&workspace] { return legacyPlansFolder(workspace).has_value(); });
    // The menu may open between a change on disk and the refresh that reports it.
    QObject::connect(&item, &QMenu::aboutToShow, states, &CommandStates::update);
}

}  // namespace agendo::ui
