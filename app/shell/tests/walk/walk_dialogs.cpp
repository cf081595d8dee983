#include "walk_dialogs.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace agendo::ui::test {
namespace {

// A window's dialogs: the walk's, whose answers and generator all windows share.
class WindowDialogs : public Dialogs {
public:
    explicit WindowDialogs(WalkDialogs& walk) : walk_(walk) {}

    qsizetype runAlert(const Alert& alert) override { return walk_.runAlert(alert); }
    std::optional<QString> runTextPrompt(const TextPrompt& prompt) override { return walk_.runTextPrompt(prompt); }
    std::optional<NewFolderChoice> runNewFolder(const NewFolderPrompt& prompt) override
    {
        return walk_.runNewFolder(prompt);
    }
    std::optional<NewItemChoice> runNewItem(const NewItemPrompt& prompt) override { return walk_.runNewItem(prompt); }
    QStringList runOpenFiles(const OpenFilesPrompt& prompt) override { return walk_.runOpenFiles(prompt); }
    std::unique_ptr<Dialogs> forWindow(QObject& window) override { return walk_.forWindow(window); }

private:
    WalkDialogs& walk_;
};

}  // namespace

void WalkDialogs::waitForUser(const QString& question)
{
    log_ << "    asked: " << question.toStdString() << std::endl;
    if (const std::function<void()> action = std::exchange(whileAsking_, {})) action();
    // A dialog's exec(): a nested loop in which sockets, timers and deferred deletions go on.
    QEventLoop loop;
    QTimer::singleShot(int(pick(rng_, 40)), &loop, &QEventLoop::quit);
    loop.exec();
}

qsizetype WalkDialogs::runAlert(const Alert& alert)
{
    waitForUser(alert.message);
    const qsizetype button = qsizetype(pick(rng_, std::size_t(alert.buttons.size())));
    log_ << "    answered: " << alert.buttons[button].toStdString() << std::endl;
    answers_.append({alert.message, alert.buttons[button]});
    return button;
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

std::optional<NewItemChoice> WalkDialogs::runNewItem(const NewItemPrompt&)
{
    waitForUser(QStringLiteral("New Item"));
    return std::nullopt;
}

QStringList WalkDialogs::runOpenFiles(const OpenFilesPrompt& prompt)
{
    waitForUser(prompt.message);
    return {};
}

std::unique_ptr<Dialogs> WalkDialogs::forWindow(QObject&)
{
    return std::make_unique<WindowDialogs>(*this);
}

}  // namespace agendo::ui::test
