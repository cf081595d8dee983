// The assistant panel's header: the model in use, the running cost, the
// web-access switch and New conversation.
#pragma once

#include "kit/accessible_value.h"

#include <QToolButton>
#include <QWidget>

class QLabel;

namespace agendo::ui {

class AssistantModel;

// "$0.0123": dollars with four decimals.
QString costText(double dollars);

// A button that shows and flips the session's web access; assistive tools
// read "on" or "off" as its value.
class WebAccessSwitch : public QToolButton, public AccessibleValue {
    Q_OBJECT

public:
    explicit WebAccessSwitch(AssistantModel& assistant, QWidget* parent = nullptr);

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValue() const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

private:
    void refresh();

    AssistantModel& assistant_;
};

class PanelHeader : public QWidget {
    Q_OBJECT

public:
    explicit PanelHeader(AssistantModel& assistant, QWidget* parent = nullptr);

    QLabel& modelLabel() const { return *label_; }
    QLabel& cost() const { return *cost_; }
    WebAccessSwitch& webSwitch() const { return *web_; }
    QToolButton& newConversation() const { return *new_; }

private:
    void refreshModel();
    void refresh();

    AssistantModel& assistant_;
    QLabel* label_ = nullptr;
    QLabel* cost_ = nullptr;
    WebAccessSwitch* web_ = nullptr;
    QToolButton* new_ = nullptr;
};

}  // namespace agendo::ui
