// The assistant pane of a window: the header, then either the key entry
// (no API key yet) or the conversation: the transcript, the splitter and the
// composer. The composer's text box keeps the height the user gave it
// ("assistantComposerHeight" in the defaults store, 120 at first) as far as
// the panel's height allows, and never less than 56. The panel presents the
// review sheet while the model shows a review.
#pragma once

#include "assistant/composer/composer_height.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace agendo::ui {

class AssistantModel;
class Composer;
class DefaultsStore;
class NoKeyView;
class PanelHeader;
class ReviewSheet;
class SplitterHandle;
class TimerClock;
class TranscriptView;

class AssistantPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* composerHeightKey = "assistantComposerHeight";
    static constexpr int minimumPanelWidth = 300;

    // `showAiSettings` opens the settings on the AI tab (an error row's Open Settings).
    AssistantPanelView(AssistantModel& assistant, DefaultsStore& defaults, TimerClock& clock,
                       std::function<void()> showAiSettings, QWidget* parent = nullptr);

    PanelHeader& header() const { return *header_; }
    TranscriptView& transcript() const { return *transcript_; }
    Composer& composer() const { return *composer_; }
    SplitterHandle& splitter() const { return *splitter_; }
    // Null while a key is available.
    NoKeyView* noKeyView() const { return noKey_; }
    const ComposerHeights& composerHeights() const { return heights_; }
    // Null while no review is shown.
    ReviewSheet* reviewSheet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showKeyOrConversation();
    void layOutComposer();
    void heightChanged(bool stored);
    void showReview(bool shown);
    void placeSheet();

    AssistantModel& assistant_;
    DefaultsStore& defaults_;
    ComposerHeights heights_;
    PanelHeader* header_ = nullptr;
    QStackedLayout* body_ = nullptr;
    QWidget* conversation_ = nullptr;
    TranscriptView* transcript_ = nullptr;
    SplitterHandle* splitter_ = nullptr;
    Composer* composer_ = nullptr;
    NoKeyView* noKey_ = nullptr;
    QPointer<ReviewSheet> sheet_;
};

}  // namespace agendo::ui
