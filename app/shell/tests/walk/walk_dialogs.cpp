/*
 * Answers the application's questions in place of a user, drawing its choices from the walk's
 * random generator. Each window gets a thin wrapper that forwards to one WalkDialogs, so the log,
 * the answers and the random choices form a single stream across windows. A question normally
 * shows nothing: it is logged, an action set beforehand may run, and a nested event loop lets the
 * application go on before the answer is given. When a typing function is set, an alert is shown
 * as a real message box instead, typed at and then answered by a click.
 */
#include "walk_dialogs.h"

#include "dialogs/widget_dialogs.h"
#include "model/workspace.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace agendo::ui::test {
namespace {

// A window's dialogs: the walk's, whose answers and stream all windows share.
class WindowDialogs : public Dialogs {
public:
    WindowDialogs(WalkDialogs& walk, QWidget* window) : walk_(walk), window_(window) {}

    qsizetype runAlert(const Alert& alert) override { return walk_.runAlert(alert, window_); }
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override { return walk_.runTextPrompt(prompt); }
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override
    {
        return walk_.runNewFolder(prompt);
    }
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override { return walk_.runNewItem(prompt); }
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override { return walk_.runOpenFiles(prompt); }
    std::unique_ptr<Dialogs> forWindow(QObject& window) override { return walk_.forWindow(window); }

private:
    // A plain reference, so the WalkDialogs must outlive the wrappers it hands out.
    WalkDialogs& walk_;
    // Turns null when the window is destroyed, so a later alert gets no window rather than a
    // dangling pointer.
    QPointer<QWidget> window_;
};

QMessageBox* shownBox(const QString& message)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        // Hidden boxes are passed over, as one with the same text may not be deleted yet.
        if (box && box->isVisible() && box->text() == message) return box;
    }
    return nullptr;
}

}  // namespace

void WalkDialogs::waitForUser(const QString& question)
{
    ++asked_;
    log_ << "    asked: " << question.toStdString() << std::endl;
    // Emptied before it is called, so an action that leads to another question does not run a
    // second time from there.
    if (const std::function<void()> action = std::exchange(whileAsking_, {})) action();
    // A dialog's exec(): a nested loop in which sockets, timers and deferred deletions go on.
    QEventLoop loop;
    QTimer::singleShot(int(pick(rng_, 40)), &loop, &QEventLoop::quit);
    loop.exec();
}

qsizetype WalkDialogs::runAlert(const Alert& alert, QWidget* window)
{
    qsizetype button = 0;
    if (typing_) {
        ++asked_;
        log_ << "    asked, while typing on: " << alert.message.toStdString() << std::endl;
        // The button is chosen before the box shows, so the typed keys have no say in it.
        button = showAndType(alert, window, qsizetype(pick(rng_, std::size_t(alert.buttons.size()))));
    } else {
        waitForUser(alert.message);
        button = qsizetype(pick(rng_, std::size_t(alert.buttons.size())));
    }
    log_ << "    answered: " << alert.buttons[button].toStdString() << std::endl;
    // Another kind of window, or none, leaves the repo's root empty in the recorded answer.
    const auto* controller = qobject_cast<const WorkspaceWindowController*>(window);
    answers_.append({alert.message, alert.buttons[button], controller ? controller->workspace().rootPath() : QString()});
    return button;
}

qsizetype WalkDialogs::showAndType(const Alert& alert, QWidget* window, qsizetype choice)
{
    bool typed = false;
    QTimer poll;
    poll.setInterval(10);
    int polls = 0;
    // Runs inside the nested loop of runAlert below, which blocks until the box closes. The
    // captured locals stay valid because the timer goes away with this function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = shownBox(alert.message);
        if (!box) {
            // Not shown after two seconds: the walk's own failure, said as such rather than a hang.
            if (++polls == 200) faults_.push_back("the question \"" + alert.message.toStdString() + "\" never showed");
            return;
        }
        // Stopped before typing, which may process events and would otherwise let the timer fire
        // into this code again.
        poll.stop();
        if (!std::exchange(typed, true)) {
            for (std::string& fault : typing_(alert.message)) faults_.push_back(std::move(fault));
        }
        // Nothing has been clicked yet, so a box that is gone was closed by the typing.
        if (!box->isVisible()) {
            faults_.push_back("a key typed for the editor answered the question of a save the program started, \"" +
                              alert.message.toStdString() + "\"");
            return;
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == alert.buttons[choice]) button->click();
        }
    });
    poll.start();
    return WidgetDialogs(window).runAlert(alert);
}

std::optional<QString> WalkDialogs::runTextPrompt(const TextPrompt& prompt)
{
    waitForUser(prompt.title);
    return std::nullopt;
}

std::optional<NewFolderChoice> WalkDialogs::runNewFolder(const NewFolderPrompt&)
{
    waitForUser(QStringLiteral("New Folder"));
    return std::nullopt;
}

std::optional<NewItemChoice> WalkDialogs::runNewItem(const NewItemPrompt& prompt)
{
    waitForUser(QStringLiteral("New Item"));
    const std::optional<QString> title = std::exchange(itemTitle_, std::nullopt);
    // Must come before the draw below: value_or evaluates its argument even when a type is
    // preferred, so an empty list would be indexed. The title is used up either way and serves one
    // question only.
    if (!title || prompt.allowed.isEmpty()) return std::nullopt;
    const ItemType type = prompt.preferred.value_or(prompt.allowed[qsizetype(pick(rng_, std::size_t(prompt.allowed.size())))]);
    log_ << "    answered New Item with " << title->toStdString() << std::endl;
    return NewItemChoice{*title, type};
}

QStringList WalkDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    waitForUser(prompt.message);
    return {};
}

std::unique_ptr<Dialogs> WalkDialogs::forWindow(QObject& window)
{
    // Wraps this object, not the calling wrapper, so wrappers never stack up.
    return std::make_unique<WindowDialogs>(*this, qobject_cast<QWidget*>(&window));
}

}  // namespace agendo::ui::test
