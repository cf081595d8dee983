/*
 * Keeps the arguments in a function-local static, built on first use, which the setter replaces as
 * a whole.
 */
#include "model/launch_flags.h"

namespace agendo::ui {
namespace {

QStringList& arguments()
{
    static QStringList stored;
    return stored;
}

}  // namespace

const QStringList& launchArguments()
{
    return arguments();
}

void setLaunchArguments(QStringList arguments_)
{
    arguments() = std::move(arguments_);
}

bool isUiTestLaunch()
{
    return arguments().contains(QStringLiteral("--ui-test"));
}

}  // namespace agendo::ui
