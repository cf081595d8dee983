/*
 * Keeps one replaceable set of desktop calls, filled with the defaults on first use; openWebLink
 * looks the set up at each call, so a replaced member takes effect at once.
 */
#include "assistant/panel/panel_hooks.h"

#include "assistant/panel/inline_markdown.h"

#include <QDesktopServices>

namespace agendo::ui {
namespace {

PanelHooks defaults()
{
    return {[](const QUrl& url) { QDesktopServices::openUrl(url); }};
}

}  // namespace

PanelHooks& panelHooks()
{
    static PanelHooks hooks = defaults();
    return hooks;
}

void resetPanelHooks()
{
    panelHooks() = defaults();
}

bool openWebLink(const QUrl& url)
{
    if (!isWebLink(url)) return false;
    panelHooks().openInBrowser(url);
    return true;
}

}  // namespace agendo::ui
