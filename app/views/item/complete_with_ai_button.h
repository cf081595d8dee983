// Starts Complete with AI for its document, which it makes the selected tab
// first (the quick action works on the selected document). Disabled while the
// window's assistant runs and while the document can't be edited.
#pragma once

#include <QPointer>
#include <QToolButton>

namespace agendo::ui {

class AssistantModel;
class Document;

class CompleteWithAIButton : public QToolButton {
    Q_OBJECT

public:
    CompleteWithAIButton(AssistantModel& assistant, Document& document, bool compact, QWidget* parent = nullptr);

    void setCompact(bool compact);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void run();

    AssistantModel& assistant_;
    QPointer<Document> document_;
    bool compact_;
};

}  // namespace agendo::ui
