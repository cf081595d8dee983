/*
 * Builds the fixed-size Settings window around one tab widget and brings it to the front on
 * request. The pages are added in the order of SettingsNavigator::Tab, because the navigator and
 * the tab widget exchange plain indexes. An accessibility factory, installed by the first window
 * built, gives the window its role.
 */
#include "settings/settings_window.h"

#include "settings/ai_settings_pane.h"
#include "settings/preference_forms.h"
#include "settings/settings_navigator.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace agendo::ui {
namespace {

QIcon themeIcon(const char* name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

// A plain top-level widget is a mere "client" area to assistive tools: this one is a window,
// named by its title.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object)
{
    // Qt asks the factory by class name, so this text must change along with the class or its
    // namespace. Null leaves the object to the other factories.
    if (className == QLatin1String("agendo::ui::SettingsWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

// The tab widget and the AI pane start without a parent; addTab() and the layout give them one,
// and with it an owner.
SettingsWindow::SettingsWindow(AppSettings& settings, SettingsNavigator& navigator, AiSettingsContext ai,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      tabs_(new QTabWidget),
      aiPane_(new AiSettingsPane(ai))
{
    // The initialiser of a static local runs once, so a second window does not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setWindowTitle(QStringLiteral("Settings"));
    setObjectName(QStringLiteral("settingsWindow"));
    setFixedSize(fixedSize);
    // Closing the last document window still quits while Settings is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    tabs_->setAccessibleName(QStringLiteral("Settings"));
    tabs_->addTab(makeGeneralForm(settings), themeIcon("preferences-system"), QStringLiteral("General"));
    tabs_->addTab(makeEditorForm(settings), themeIcon("accessories-text-editor"), QStringLiteral("Editor"));
    tabs_->addTab(makePreviewForm(settings), themeIcon("document-print-preview"), QStringLiteral("Preview"));
    tabs_->addTab(aiPane_, themeIcon("system-run"), QStringLiteral("AI"));
    // After the last addTab(): the first page added becomes current, and with the tabs already
    // bound that would set the navigator to General and lose the tab chosen before.
    navigator.bind(*tabs_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // As a dialog does: Escape that no control took closes (hides) the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::present()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame is centred, not just the contents. Before the first show it may not include
        // the window's decorations yet.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    // show() does nothing for a window that is already visible, perhaps behind others, so it is
    // raised and activated as well.
    raise();
    activateWindow();
}

}  // namespace agendo::ui
