// Which tab the Settings window shows: one object for the whole process, so
// that a caller can open the window on a given tab and the window reopens on
// the last one chosen.
#pragma once

#include <QObject>

class QTabWidget;

namespace agendo::ui {

class SettingsNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(Tab tab READ tab WRITE setTab NOTIFY tabChanged)

public:
    // In the order of the window's tabs.
    enum class Tab { general, editor, preview, ai };
    Q_ENUM(Tab)

    static SettingsNavigator& shared();

    Tab tab() const { return tab_; }
    void setTab(Tab tab);

    // Keeps `tabs` (whose pages are in Tab order) showing `tab`, and `tab`
    // naming the page the user picked, for as long as `tabs` lives.
    void bind(QTabWidget& tabs);

signals:
    void tabChanged(Tab tab);

private:
    Tab tab_ = Tab::general;
};

}  // namespace agendo::ui
