// The AI pane over a fake core: button states, key test results, what saves
// and what announces aiSettingsChanged(), the model search, a failed reload,
// and the instruction's delayed save on a hand-driven clock.
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "settings/ai_settings_pane.h"
#include "settings/model_list.h"
#include "settings/settings_stepper.h"
#include "testing/manual_clock.h"
#include "fake_ai_core.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace agendo::ui;
using agendo::ui::test::FakeAiCore;

namespace {

// Prices are per token: the default 1e-6 for the prompt is one dollar per million tokens.
ModelInfo model(const char* id, const char* name, double prompt = 1e-6, double completion = 2e-6)
{
    ModelInfo info;
    info.id = QString::fromLatin1(id);
    info.name = QString::fromLatin1(name);
    info.promptPrice = prompt;
    info.completionPrice = completion;
    return info;
}

// Gives each test its own preferences file, a clock it moves by hand and a core in memory. The
// order of the members matters: the store's path comes from `temp`, the settings need the store,
// and the pane is given the core, the clock and the settings. Whatever the pane's first read
// should find has to be put into the core before open().
class AiPane : public ::testing::Test {
protected:
    QTemporaryDir temp;
    DefaultsStore store{temp.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{store};
    ManualClock clock;
    FakeAiCore core;
    std::unique_ptr<AiSettingsPane> pane;
    std::unique_ptr<QSignalSpy> announced;

    // Member order alone would destroy the spy before the pane. This drops the pane first, while
    // everything it was given and the spy on the settings still exist.
    void TearDown() override { pane.reset(); }

    // The pane, shown, once its first read has come back.
    void open()
    {
        pane = std::make_unique<AiSettingsPane>(AiSettingsContext{core, clock, settings});
        // A fresh spy for each open(), attached before the first read is awaited, so its count
        // starts at zero and an announcement made while waiting would show.
        announced = std::make_unique<QSignalSpy>(&settings, &AppSettings::aiSettingsChanged);
        pane->show();
        settle();
    }
    // Until the worker and the futures have nothing left to hand back.
    void settle()
    {
        // Both conditions are needed: just after open() nothing may be loaded yet, and after a
        // click the model is loaded but may still be working. Waiting runs the event loop, which
        // is how results reach the pane. On a timeout the ASSERT leaves settle() only; the calling
        // test goes on with its failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->model().isLoaded() && !pane->model().isWorking(); }));
    }
    // Finds a control by its object name. ASSERT cannot be used in a function that returns a
    // value, so a missing control is recorded as a failure with its name and null is returned.
    template <class Widget>
    Widget* child(const char* objectName)
    {
        auto* widget = pane->findChild<Widget*>(QString::fromLatin1(objectName));
        EXPECT_TRUE(widget) << objectName;
        return widget;
    }
    QString text(const char* objectName) { return child<QLabel>(objectName)->text(); }
};

// The table holds three separate rules: Save needs text other than blanks, Test needs some text or
// a stored key, and Remove shows only with a stored key. Each row opens a new pane.
TEST_F(AiPane, KeyButtonsFollowTheStoredKeyAndTheField)
{
    struct Case {
        bool stored;
        const char* typed;
        bool save, test, remove;
    } cases[] = {
        {false, "", false, false, false},
        {false, "   ", false, true, false},  // only blanks: nothing to save, but the core may test
        {false, "sk-or-1", true, true, false},
        {true, "", false, true, true},        // tests the stored key
        {true, "sk-or-2", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Has to come before open(), whose first read picks up the key status.
        if (c.stored) core.storeKey(QStringLiteral("ab12"));
        open();
        QTest::keyClicks(child<QLineEdit>("apiKeyField"), QString::fromLatin1(c.typed));
        EXPECT_EQ(child<QPushButton>("saveKey")->isEnabled(), c.save);
        EXPECT_EQ(child<QPushButton>("testKey")->isEnabled(), c.test);
        // Remove is hidden rather than disabled. isVisibleTo() asks whether it would show whenever
        // the pane does, so the state of the pane's own window plays no part.
        EXPECT_EQ(child<QPushButton>("removeKey")->isVisibleTo(pane.get()), c.remove);
        EXPECT_EQ(child<QLineEdit>("apiKeyField")->placeholderText(),
                  c.stored ? QStringLiteral("Replace the key") : QStringLiteral("Paste your OpenRouter API key"));
        if (c.stored) {
            EXPECT_EQ(text("storedKey"), QStringLiteral("\u2022\u2022\u2022\u2022 ab12"));
        }
        // The core is shared by the rows, so the key is deleted for the next one, after the pane
        // that showed it is gone.
        pane.reset();
        core.deleteApiKey();
    }
}

TEST_F(AiPane, KeyTestShowsTestingThenItsResult)
{
    // An empty name reads "Key works", a missing amount reads "no credit limit", and amounts get
    // two decimals, so 0.004 shows as $0.00.
    struct Case {
        std::optional<KeyInfo> info;
        const char* expected;
    } cases[] = {
        {KeyInfo{QString(), std::nullopt, 0, false}, "\u2713 Key works \u2014 no credit limit"},
        {KeyInfo{QStringLiteral("Work"), 4.5, 0, false}, "\u2713 Work \u2014 $4.50 remaining"},
        {KeyInfo{QStringLiteral("Low"), 0.004, 0, false}, "\u2713 Low \u2014 $0.00 remaining"},
        {std::nullopt, "\u2717 No API key is stored."},
    };
    core.storeKey(QStringLiteral("ab12"));
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Without a KeyInfo the fake fails the test with its keyTestError, the text behind the
        // cross in the last row.
        core.keyInfo = c.info;
        child<QPushButton>("testKey")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->model().isTesting(); }));
        EXPECT_EQ(text("testResult"), QString::fromUtf8(c.expected));
        // The field is empty, so no key is passed along and the core is left to test the stored
        // one.
        EXPECT_EQ(core.lastTestedKey(), std::nullopt);
    }

    // Holding the answer keeps the pane in its testing state while the checks below look at it;
    // otherwise the fake returns a future that is already finished.
    core.holdKeyTests = true;
    QTest::keyClicks(child<QLineEdit>("apiKeyField"), QStringLiteral("  sk-new\t"));
    child<QPushButton>("testKey")->click();
    EXPECT_EQ(child<QPushButton>("testKey")->text(), QStringLiteral("Testing\u2026"));
    EXPECT_FALSE(child<QPushButton>("testKey")->isEnabled());
    EXPECT_FALSE(child<QLabel>("testResult")->isVisibleTo(pane.get()));
    // The core gets the typed key without the blanks in front of it.
    EXPECT_EQ(core.lastTestedKey(), QStringLiteral("sk-new"));
    core.finishKeyTest(KeyInfo{QStringLiteral("New"), std::nullopt, 0, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->model().isTesting(); }));
    EXPECT_EQ(child<QPushButton>("testKey")->text(), QStringLiteral("Test"));
    EXPECT_EQ(text("testResult"), QStringLiteral("\u2713 New \u2014 no credit limit"));
}

// Runs the same save twice, first refused and then accepted, without typing the key again in
// between: the second click works only because the failure left the field as it was.
TEST_F(AiPane, SavingTheKeyClearsTheFieldAndAFailureKeepsItWithoutTheKeyInTheMessage)
{
    open();
    auto* field = child<QLineEdit>("apiKeyField");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    core.keySaveError = QStringLiteral("The keyring refused the key.");
    QTest::keyClicks(field, QStringLiteral("sk-or-secret-9876"));
    child<QPushButton>("saveKey")->click();
    // A save finishes after the click returns, so the test waits for its outcome: an error here, a
    // key that is present further down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->model().error().has_value(); }));
    EXPECT_EQ(text("settingsError"), QStringLiteral("The keyring refused the key."));
    EXPECT_EQ(field->text(), QStringLiteral("sk-or-secret-9876"));

    core.keySaveError.reset();
    child<QPushButton>("saveKey")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->model().status().present; }));
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(pane->model().newKey(), QString());
    EXPECT_FALSE(pane->model().error());
    EXPECT_EQ(text("storedKey"), QStringLiteral("\u2022\u2022\u2022\u2022 9876"));
    // The word is in the middle of the typed key, so a label containing it would show more than
    // the last four characters.
    for (QLabel* label : pane->findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains(QStringLiteral("secret")));
    // A key is not one of the AI settings, so saving it announces nothing.
    EXPECT_EQ(announced->count(), 0);
}

TEST_F(AiPane, PickingTheConfiguredModelOrAutoWhenAutoSavesNothing)
{
    // Listed against the order of their names, so that the sorting can be seen below.
    core.modelList = {model("openai/gpt-4o", "GPT-4o"), model("anthropic/claude", "Claude")};
    open();
    auto& m = pane->model();
    // Auto while already auto.
    child<QRadioButton>("modelModeAuto")->click();
    // Choosing a model loads the list and saves nothing.
    child<QRadioButton>("modelModePicked")->click();
    settle();
    EXPECT_EQ(core.fetches(), 1);
    EXPECT_EQ(text("selectedModel"), QStringLiteral("None yet: pick one below"));
    EXPECT_EQ(core.saves(), 0);
    EXPECT_EQ(announced->count(), 0);

    QListView* list = child<QListView>("modelList");
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Claude"));  // sorted by name
    // Moves the current row through the selection model, as a click or an arrow key does. Row 1 is
    // GPT-4o once the list is sorted.
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    settle();
    EXPECT_EQ(core.stored().model, QStringLiteral("openai/gpt-4o"));
    EXPECT_EQ(core.saves(), 1);
    EXPECT_EQ(announced->count(), 1);
    EXPECT_EQ(text("selectedModel"), QStringLiteral("openai/gpt-4o"));

    // The same model again: nothing.
    m.setSelectedID(std::nullopt);
    // The selection does change here, from none back to the model. The counts stay at 1 because
    // that model is already the configured one.
    m.setSelectedID(QStringLiteral("openai/gpt-4o"));
    settle();
    EXPECT_EQ(core.saves(), 1);
    EXPECT_EQ(announced->count(), 1);

    // Auto with a model configured stores "auto" once.
    child<QRadioButton>("modelModeAuto")->click();
    settle();
    EXPECT_EQ(core.stored().model, QStringLiteral("auto"));
    EXPECT_EQ(core.saves(), 2);
    EXPECT_EQ(announced->count(), 2);
    // Going back to auto also drops the selection.
    EXPECT_FALSE(m.selectedID());
}

TEST_F(AiPane, ReopeningWithAPickedModelSelectsAndListsIt)
{
    // store() does not raise the fake's save count, so the zero expected at the end speaks for the
    // pane alone.
    AiSettings stored = core.stored();
    stored.model = QStringLiteral("anthropic/claude");
    core.store(stored);
    // Ids m/00 to m/39, all under one name, with the configured model appended as the 41st entry:
    // a sort by name that is not stable could move it away from row 40. The qPrintable() buffer
    // lasts until the end of the statement, after model() has copied it.
    for (int i = 0; i < 40; ++i) core.modelList.append(model(qPrintable(QStringLiteral("m/%1").arg(i, 2, 10, QChar(u'0'))), "Model"));
    core.modelList.append(model("anthropic/claude", "Model"));
    open();
    EXPECT_EQ(pane->model().mode(), AiSettingsModel::ModelMode::picked);
    // Opening with a picked model fetches the list without a click.
    EXPECT_EQ(core.fetches(), 1);
    const QModelIndexList selected = child<QListView>("modelList")->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    // Equal names keep the core's order: the configured model is last.
    EXPECT_EQ(selected.first().row(), 40);
    EXPECT_EQ(core.saves(), 0);
}

// Works on the list model and the filter directly, without a pane.
TEST_F(AiPane, SearchTrimsAndIgnoresLetterCase)
{
    // The entries cover the ways to match "gpt": in both id and name, in neither, in the name
    // alone, in the id alone, and, last, the right letters with other characters between them,
    // which must not match.
    core.modelList = {model("openai/gpt-4o", "GPT-4o"), model("anthropic/claude", "Claude"),
                      model("x/chat", "Chatgpt Clone"), model("y/GpT-mini", "Mini"), model("z/g-p-t", "G P T")};
    ModelListModel models;
    models.setModels(core.modelList);
    ModelFilter filter(models);
    filter.setSearch(QStringLiteral(" GPT \t"));
    QStringList shown;
    // The rows keep the order given to setModels(), although "Chatgpt Clone" sorts before "GPT-4o"
    // by name: neither of these two classes sorts.
    for (int row = 0; row < filter.rowCount(); ++row) shown.append(filter.index(row, 0).data(ModelListModel::IdRole).toString());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("openai/gpt-4o"), QStringLiteral("x/chat"), QStringLiteral("y/GpT-mini")}));
    filter.setSearch(QStringLiteral("  "));
    // Blanks alone trim to an empty search, which lets all five entries through.
    EXPECT_EQ(filter.rowCount(), 5);
    // 2.5e-6 per token times a million is $2.50, and 1e-5 is $10.00.
    EXPECT_EQ(ModelListModel::priceText(model("a", "A", 2.5e-6, 1e-5)), QStringLiteral("$2.50 / $10.00 per M"));
}

TEST_F(AiPane, AFailedReloadKeepsTheListAndOffersTryAgain)
{
    AiSettings stored = core.stored();
    stored.model = QStringLiteral("anthropic/claude");
    core.store(stored);
    core.modelList = {model("openai/gpt-4o", "GPT-4o"), model("anthropic/claude", "Claude")};
    open();
    ASSERT_EQ(pane->model().models().size(), 2);
    // From here each fetch fails, until the error is reset further down.
    core.fetchError = QStringLiteral("The service did not answer.");
    child<QPushButton>("loadModels")->click();
    settle();
    EXPECT_EQ(pane->model().models().size(), 2);
    EXPECT_EQ(child<QListView>("modelList")->model()->rowCount(), 2);
    EXPECT_EQ(text("modelError"), QStringLiteral("Couldn't load the model list: The service did not answer."));
    EXPECT_TRUE(child<QPushButton>("retryModels")->isVisibleTo(pane.get()));

    core.fetchError.reset();
    child<QPushButton>("retryModels")->click();
    // Checked before settle(): the fake's future is already finished, but its result reaches the
    // pane through the event loop, so the loading state is still there to see.
    EXPECT_TRUE(child<QWidget>("modelsLoading")->isVisibleTo(pane.get()));
    EXPECT_EQ(child<QPushButton>("loadModels")->text(), QStringLiteral("Loading\u2026"));
    EXPECT_FALSE(child<QPushButton>("loadModels")->isEnabled());
    settle();
    EXPECT_FALSE(child<QWidget>("modelsLoading")->isVisibleTo(pane.get()));
    EXPECT_FALSE(pane->model().modelError());
    // One fetch on opening with a picked model, one that failed and one from the retry; the fake
    // counts failures too.
    EXPECT_EQ(core.fetches(), 3);
}

// Time moves only through clock.advance(), so the half second is tested to the millisecond without
// waiting for it.
TEST_F(AiPane, TheInstructionIsSavedHalfASecondAfterTheLastKeystrokeOrWhenHidden)
{
    open();
    auto* editor = child<QPlainTextEdit>("expandInstruction");
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Expand this spec in full."));  // empty stored: the default
    editor->setPlainText(QStringLiteral("Mine"));
    clock.advance(std::chrono::milliseconds(499));
    settle();
    EXPECT_EQ(core.saves(), 0);
    // Starts the delay over: at the next check 998 ms have passed since the first edit but only
    // 499 since this one, so nothing may be saved yet.
    editor->setPlainText(QStringLiteral("Mine, longer"));
    clock.advance(std::chrono::milliseconds(499));
    settle();
    EXPECT_EQ(core.saves(), 0);
    // Completes 500 ms since the last edit, and a single save carries the final text.
    clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(core.saves(), 1);
    EXPECT_EQ(core.stored().expandInstruction, QStringLiteral("Mine, longer"));

    // Typing back the saved text cancels the pending save.
    editor->setPlainText(QStringLiteral("Mine, longer!"));
    editor->setPlainText(QStringLiteral("Mine, longer"));
    EXPECT_FALSE(pane->model().isExpandSavePending());
    // Well past the delay: a save that was still pending would run now and make the count below 3
    // instead of 2.
    clock.advance(std::chrono::milliseconds(1000));

    // Hidden within the half second: saved at once, untrimmed.
    editor->setPlainText(QStringLiteral("  Other\n"));
    pane->hide();
    settle();
    EXPECT_EQ(core.stored().expandInstruction, QStringLiteral("  Other\n"));
    EXPECT_EQ(core.saves(), 2);

    // Reset stores the whole default text.
    pane->show();
    settle();
    child<QPushButton>("resetExpandInstruction")->click();
    settle();
    EXPECT_EQ(core.stored().expandInstruction, QStringLiteral("Expand this spec in full."));
    // Instruction saves are not announced, unlike those of the model, the weights and web access.
    EXPECT_EQ(announced->count(), 0);
}

TEST_F(AiPane, WebAccessAndWeightsSaveAndAnnounceAndAFailedSaveShowsWhy)
{
    AiSettings stored = core.stored();
    // A fraction, to show that the label truncates while the step works on the stored value: 2.5
    // reads "2", and one step makes it 3.5, not 3.
    stored.blendInputWeight = 2.5;
    stored.blendOutputWeight = 10;
    core.store(stored);
    open();
    auto* prompt = child<SettingsStepper>("promptWeight");
    auto* completion = child<SettingsStepper>("completionWeight");
    EXPECT_EQ(prompt->label(), QStringLiteral("Prompt weight: 2"));
    prompt->stepBy(1);
    settle();
    EXPECT_EQ(core.stored().blendInputWeight, 3.5);
    // The fake composes this sentence from its stored weights, so the pane must have asked for it
    // again after the save.
    EXPECT_EQ(text("autoModelExplanation"), QStringLiteral("Auto weighs prompt 3.5 : completion 10."));
    completion->stepBy(1);  // at the bound: nothing
    settle();
    EXPECT_EQ(core.saves(), 1);
    EXPECT_EQ(announced->count(), 1);

    child<QCheckBox>("webAccess")->click();
    settle();
    EXPECT_TRUE(core.stored().webAccess);
    EXPECT_EQ(announced->count(), 2);

    // Makes the fake throw from the next save on.
    core.saveError = QStringLiteral("config.toml could not be written.");
    child<QCheckBox>("webAccess")->click();
    settle();
    EXPECT_EQ(announced->count(), 2);
    EXPECT_EQ(text("settingsError"), QStringLiteral("config.toml could not be written."));
    EXPECT_FALSE(child<QCheckBox>("webAccess")->isChecked());  // the changed value stays on screen
    // The fake throws before it stores anything, so the core still has the value of the first
    // click.
    EXPECT_TRUE(core.stored().webAccess);
}

}  // namespace
