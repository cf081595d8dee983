/*
 * Builds the settings form once and from then on redraws it. Edits go to the model, the model
 * emits changed(), and render() writes its state back into the widgets. rendering_ is set while
 * the code itself changes them, so that the handlers for the instruction, the web checkbox and the
 * list selection don't take those writes for the user's. Models pass from models_ through filter_
 * to list_, and showSelection() finds the row of the chosen id there. Showing the pane starts a
 * fresh read; hiding it lets the model finish a pending save.
 */
#include "settings/ai_settings_pane.h"

#include "kit/desktop_hooks.h"
#include "settings/model_list.h"
#include "settings/settings_stepper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace agendo::ui {
namespace {

// Used for the list and for the loading page that takes its place, so the form doesn't jump when
// they swap.
constexpr int listHeight = 160;
constexpr int expandHeight = 90;

QLabel* caption(const QString& text = {})
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    // A 10 point font becomes 8.5.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // A palette role instead of a fixed colour, so the caption follows the desktop's theme.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* redText()
{
    auto* label = new QLabel;
    label->setWordWrap(true);
    // Lets the user copy an error message.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: #d70015;"));
    return label;
}

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class Widget>
Widget* named(Widget* widget, const QString& objectName, const QString& accessibleName)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName);
    return widget;
}

// The title is also the accessible name. Where render() changes a button's title it has to set
// both, as it does for the test and load buttons.
QPushButton* button(const QString& title, const QString& objectName)
{
    return named(new QPushButton(title), objectName, title);
}

QString weightLabel(const QString& title, double weight)
{
    return title + wholeNumberText(weight);
}

}  // namespace

AiSettingsPane::AiSettingsPane(AiSettingsContext context, QWidget* parent)
    : QWidget(parent), model_(context), models_(new ModelListModel(this)), filter_(new ModelFilter(*models_, this))
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Kept apart from the scroll area so that render() can disable the form while scrolling still
    // works.
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->addWidget(buildKeySection());
    column->addWidget(buildModelSection());
    column->addWidget(buildExpandSection());
    column->addWidget(buildWebSection());
    column->addWidget(buildWeights());
    error_ = named(redText(), QStringLiteral("settingsError"), QString());
    column->addWidget(error_);
    column->addStretch();
    scroll->setWidget(content_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    connect(&model_, &AiSettingsModel::changed, this, &AiSettingsPane::render);
    connect(&model_, &AiSettingsModel::modelsChanged, this, &AiSettingsPane::modelsReplaced);
    // No changed() has been sent yet. This first pass fills the widgets from the empty model and
    // leaves the form disabled until the first read is back.
    render();
}

AiSettingsPane::~AiSettingsPane() = default;

QWidget* AiSettingsPane::buildKeySection()
{
    auto* section = new QGroupBox(QStringLiteral("OpenRouter API key"));
    auto* form = new QFormLayout(section);

    // One widget around the key line and its description, so render() hides both with a single
    // call.
    storedKeyRow_ = new QWidget;
    auto* stored = new QVBoxLayout(storedKeyRow_);
    stored->setContentsMargins(0, 0, 0, 0);
    auto* keyLine = new QHBoxLayout;
    keyLine->addWidget(new QLabel(QStringLiteral("Key")));
    keyLine->addStretch();
    storedKey_ = named(new QLabel, QStringLiteral("storedKey"), QStringLiteral("Key"));
    keyLine->addWidget(storedKey_);
    stored->addLayout(keyLine);
    keyDescription_ = caption();
    stored->addWidget(keyDescription_);
    form->addRow(storedKeyRow_);

    keyField_ = named(new QLineEdit, QStringLiteral("apiKeyField"), QString());
    keyField_->setEchoMode(QLineEdit::Password);
    // The key reaches the model and, once saved, the core; nothing else keeps it.
    keyField_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // textEdited comes from the user's typing and not from setText(), so this needs no rendering_
    // check when render() clears the field.
    connect(keyField_, &QLineEdit::textEdited, &model_, &AiSettingsModel::setNewKey);
    form->addRow(keyField_);

    auto* buttons = new QHBoxLayout;
    saveKey_ = button(QStringLiteral("Save Key"), QStringLiteral("saveKey"));
    testKey_ = button(QStringLiteral("Test"), QStringLiteral("testKey"));
    removeKey_ = button(QStringLiteral("Remove Key"), QStringLiteral("removeKey"));
    auto* getKey = button(QStringLiteral("Get a key"), QStringLiteral("getKey"));
    getKey->setFlat(true);
    getKey->setCursor(Qt::PointingHandCursor);
    connect(saveKey_, &QPushButton::clicked, &model_, &AiSettingsModel::saveKey);
    connect(testKey_, &QPushButton::clicked, &model_, &AiSettingsModel::testKey);
    connect(removeKey_, &QPushButton::clicked, &model_, &AiSettingsModel::removeKey);
    connect(getKey, &QPushButton::clicked, this, [] { openWebAddress(QUrl(QString::fromLatin1(keysPage))); });
    buttons->addWidget(saveKey_);
    buttons->addWidget(testKey_);
    buttons->addWidget(removeKey_);
    buttons->addStretch();
    buttons->addWidget(getKey);
    form->addRow(buttons);

    testResult_ = named(new QLabel, QStringLiteral("testResult"), QString());
    testResult_->setWordWrap(true);
    testResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(testResult_);
    return section;
}

QWidget* AiSettingsPane::buildModelSection()
{
    auto* section = new QGroupBox(QStringLiteral("Model"));
    auto* column = new QVBoxLayout(section);
    column->addWidget(buildModeRow());
    explanation_ = named(caption(), QStringLiteral("autoModelExplanation"), QString());
    column->addWidget(explanation_);

    // Holds what belongs to choosing a model, so that Auto hides the search, the list and its
    // error together.
    pickedRows_ = new QWidget;
    auto* rows = new QVBoxLayout(pickedRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* selectedLine = new QHBoxLayout;
    selectedLine->addWidget(new QLabel(QStringLiteral("Selected")));
    selectedLine->addStretch();
    selected_ = named(new QLabel, QStringLiteral("selectedModel"), QStringLiteral("Selected"));
    selected_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    selectedLine->addWidget(selected_);
    rows->addLayout(selectedLine);

    auto* searchLine = new QHBoxLayout;
    search_ = named(new QLineEdit, QStringLiteral("modelSearch"), QStringLiteral("Search models"));
    search_->setPlaceholderText(QStringLiteral("Search models"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setSearch(text);
        // The view drops its selection when the search hides the chosen row. Asking again after
        // each change brings the highlight back once the row matches again, without the model's
        // choice having changed.
        showSelection();
    });
    loadList_ = button(QStringLiteral("Load List"), QStringLiteral("loadModels"));
    connect(loadList_, &QPushButton::clicked, &model_, &AiSettingsModel::loadModels);
    searchLine->addWidget(search_, 1);
    searchLine->addWidget(loadList_);
    rows->addLayout(searchLine);

    rows->addWidget(buildModelList());
    rows->addWidget(buildModelErrorRow());
    column->addWidget(pickedRows_);
    return section;
}

QWidget* AiSettingsPane::buildModeRow()
{
    auto* modeRow = named(new QWidget, QStringLiteral("modelMode"), QStringLiteral("Model"));
    auto* modeLayout = new QHBoxLayout(modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(new QLabel(QStringLiteral("Model")));
    autoMode_ = named(new QRadioButton(QStringLiteral("Auto")), QStringLiteral("modelModeAuto"), QStringLiteral("Auto"));
    pickedMode_ = named(new QRadioButton(QStringLiteral("Choose a model")), QStringLiteral("modelModePicked"),
                        QStringLiteral("Choose a model"));
    auto* group = new QButtonGroup(modeRow);
    group->addButton(autoMode_);
    group->addButton(pickedMode_);
    modeLayout->addWidget(autoMode_);
    modeLayout->addWidget(pickedMode_);
    modeLayout->addStretch();
    // clicked is not sent by setChecked(), so render() can set the buttons without calling
    // setMode(). A click on the button already chosen does arrive here, and setMode() has to cope
    // with it.
    connect(autoMode_, &QRadioButton::clicked, &model_, [this] { model_.setMode(AiSettingsModel::ModelMode::automatic); });
    connect(pickedMode_, &QRadioButton::clicked, &model_, [this] { model_.setMode(AiSettingsModel::ModelMode::picked); });
    return modeRow;
}

// The list of models, or while it loads a spinner in its place.
QWidget* AiSettingsPane::buildModelList()
{
    listOrLoading_ = new QStackedWidget;
    list_ = named(new QListView, QStringLiteral("modelList"), QStringLiteral("Models"));
    list_->setModel(filter_);
    list_->setItemDelegate(new ModelRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view may then measure one row and use that height for the others, so the delegate must
    // draw rows of equal height.
    list_->setUniformItemSizes(true);
    list_->setFixedHeight(listHeight);
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AiSettingsPane::userSelected);
    // The order of adding matters: render() picks page 0 for the list and page 1 for the spinner.
    listOrLoading_->addWidget(list_);
    auto* loading = named(new QWidget, QStringLiteral("modelsLoading"),
                          QStringLiteral("Loading OpenRouter\u2019s model list\u2026"));
    loading->setMinimumHeight(listHeight);
    auto* loadingLine = new QHBoxLayout(loading);
    loadingLine->setSpacing(8);
    auto* spinner = new QProgressBar;
    // An empty range makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(60);
    spinner->setTextVisible(false);
    loadingLine->addStretch();
    loadingLine->addWidget(spinner);
    auto* loadingText = new QLabel(QStringLiteral("Loading OpenRouter\u2019s model list\u2026"));
    loadingText->setForegroundRole(QPalette::PlaceholderText);
    loadingLine->addWidget(loadingText);
    loadingLine->addStretch();
    listOrLoading_->addWidget(loading);
    return listOrLoading_;
}

QWidget* AiSettingsPane::buildModelErrorRow()
{
    // Holds the icon, the message and the retry button, so that they appear and go as one.
    modelErrorRow_ = new QWidget;
    auto* errorLine = new QHBoxLayout(modelErrorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    auto* warning = new QLabel;
    warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    warning->setAlignment(Qt::AlignTop);
    errorLine->addWidget(warning, 0, Qt::AlignTop);
    modelError_ = named(redText(), QStringLiteral("modelError"), QString());
    errorLine->addWidget(modelError_, 1);
    auto* retry = button(QStringLiteral("Try Again"), QStringLiteral("retryModels"));
    connect(retry, &QPushButton::clicked, &model_, &AiSettingsModel::loadModels);
    errorLine->addWidget(retry, 0, Qt::AlignTop);
    return modelErrorRow_;
}

QWidget* AiSettingsPane::buildExpandSection()
{
    auto* section = new QGroupBox(QStringLiteral("Expand Spec instruction"));
    auto* column = new QVBoxLayout(section);
    expand_ = named(new QPlainTextEdit, QStringLiteral("expandInstruction"), QStringLiteral("Expand Spec instruction"));
    expand_->setFixedHeight(expandHeight);
    // textChanged is also sent by setPlainText(). Without the check, showing the default in place
    // of a blank stored instruction would look like an edit and schedule a save of it.
    connect(expand_, &QPlainTextEdit::textChanged, this, [this] {
        if (!rendering_) model_.setExpandText(expand_->toPlainText());
    });
    column->addWidget(expand_);
    column->addWidget(caption(QStringLiteral(
        "Sent when you click Expand Spec. The file name and the editing rules are added automatically.")));
    auto* resetLine = new QHBoxLayout;
    resetLine->addStretch();
    auto* reset = button(QStringLiteral("Reset to Default"), QStringLiteral("resetExpandInstruction"));
    connect(reset, &QPushButton::clicked, &model_, &AiSettingsModel::resetExpandInstruction);
    resetLine->addWidget(reset);
    column->addLayout(resetLine);
    return section;
}

QWidget* AiSettingsPane::buildWebSection()
{
    auto* section = new QGroupBox(QStringLiteral("Web access"));
    auto* column = new QVBoxLayout(section);
    const QString title = QStringLiteral("Let the assistant search the web (OpenRouter web plugin)");
    webAccess_ = named(new QCheckBox(title), QStringLiteral("webAccess"), title);
    // toggled also fires when render() calls setChecked(). Unchecked, a value just read from the
    // core would be posted straight back as a save.
    connect(webAccess_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_) model_.setWebAccess(on);
    });
    column->addWidget(webAccess_);
    return section;
}

QWidget* AiSettingsPane::buildWeights()
{
    auto* group = new QWidget;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    const QString title = QStringLiteral("Advanced: blend weights");
    advanced_ = named(new QToolButton, QStringLiteral("advancedWeights"), title);
    advanced_->setText(title);
    advanced_->setCheckable(true);
    advanced_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    advanced_->setArrowType(Qt::RightArrow);
    advanced_->setAutoRaise(true);
    column->addWidget(advanced_);
    weights_ = new QWidget;
    auto* steppers = new QVBoxLayout(weights_);
    steppers->setContentsMargins(16, 0, 0, 0);
    const StepRange range{0, 10, 1};
    // The title ends in a space because the number is appended directly to it.
    promptWeight_ = new SettingsStepper(range, [](double w) { return weightLabel(QStringLiteral("Prompt weight: "), w); });
    promptWeight_->setObjectName(QStringLiteral("promptWeight"));
    completionWeight_ =
        new SettingsStepper(range, [](double w) { return weightLabel(QStringLiteral("Completion weight: "), w); });
    completionWeight_->setObjectName(QStringLiteral("completionWeight"));
    connect(promptWeight_, &SettingsStepper::valueStepped, &model_, &AiSettingsModel::setBlendInputWeight);
    connect(completionWeight_, &SettingsStepper::valueStepped, &model_, &AiSettingsModel::setBlendOutputWeight);
    steppers->addWidget(promptWeight_);
    steppers->addWidget(completionWeight_);
    column->addWidget(weights_);
    weights_->setVisible(false);
    // Whether the weights are open is kept in this button alone. render() doesn't touch it, so the
    // section stays as the user left it through redraws.
    connect(advanced_, &QToolButton::toggled, this, [this](bool open) {
        advanced_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        weights_->setVisible(open);
    });
    return group;
}

// Runs on every changed(), also while the user is typing, so it must be cheap to repeat and must
// not disturb a field that already shows the right value.
void AiSettingsPane::render()
{
    rendering_ = true;
    const AiSettingsModel& m = model_;
    // Nothing can be saved over settings not read yet.
    content_->setEnabled(m.isLoaded());

    const KeyStatus& status = m.status();
    // Without a stored key the row is hidden, so the dots set below are not seen with nothing
    // behind them.
    storedKeyRow_->setVisible(status.present);
    storedKey_->setText(QStringLiteral("\u2022\u2022\u2022\u2022 ") + status.last4);
    keyDescription_->setText(status.description);
    const QString keyTitle =
        status.present ? QStringLiteral("Replace the key") : QStringLiteral("Paste your OpenRouter API key");
    keyField_->setPlaceholderText(keyTitle);
    keyField_->setAccessibleName(keyTitle);
    // setText() moves the cursor to the end, which would get in the way of typing in the middle of
    // a key. The texts differ after a save, when the model has cleared its copy and the field has
    // to follow.
    if (keyField_->text() != m.newKey()) keyField_->setText(m.newKey());
    saveKey_->setEnabled(m.canSaveKey());
    testKey_->setText(m.isTesting() ? QStringLiteral("Testing\u2026") : QStringLiteral("Test"));
    testKey_->setAccessibleName(testKey_->text());
    testKey_->setEnabled(m.canTestKey());
    removeKey_->setVisible(status.present);
    testResult_->setVisible(m.testResult().has_value());
    testResult_->setText(m.testResult().value_or(QString()));

    // The mode, not the saved model, decides what is shown: after "Choose a model" the rows are
    // open while the settings still say "auto".
    const bool picked = m.mode() == AiSettingsModel::ModelMode::picked;
    autoMode_->setChecked(!picked);
    pickedMode_->setChecked(picked);
    explanation_->setText(m.autoModelExplanation());
    pickedRows_->setVisible(picked);
    // That in-between state is what "None yet" stands for. Once a model is picked, its id appears
    // here even if the list is not loaded.
    selected_->setText(m.isAuto() ? QStringLiteral("None yet: pick one below") : m.settings().model);
    loadList_->setText(m.isLoadingModels() ? QStringLiteral("Loading\u2026") : QStringLiteral("Load List"));
    loadList_->setAccessibleName(loadList_->text());
    loadList_->setEnabled(!m.isLoadingModels());
    // The page indexes follow the order in which buildModelList() added them.
    listOrLoading_->setCurrentIndex(m.isLoadingModels() ? 1 : 0);
    modelErrorRow_->setVisible(m.modelError().has_value());
    modelError_->setText(m.modelError().value_or(QString()));
    // Called with rendering_ already set, and returns with it still set, so the writes below stay
    // guarded.
    showSelection();

    // setPlainText() resets the cursor and the undo history. During typing the model already holds
    // the same text, so the editor is left alone.
    if (expand_->toPlainText() != m.expandText()) expand_->setPlainText(m.expandText());
    webAccess_->setChecked(m.settings().webAccess);
    promptWeight_->setValue(m.settings().blendInputWeight);
    completionWeight_->setValue(m.settings().blendOutputWeight);
    error_->setVisible(m.error().has_value());
    error_->setText(m.error().value_or(QString()));
    rendering_ = false;
}

void AiSettingsPane::modelsReplaced()
{
    // Replacing the rows can change the view's selection, which must not reach the model as the
    // user's choice.
    rendering_ = true;
    models_->setModels(model_.models());
    rendering_ = false;
    showSelection();
    // Put off to the next turn of the event loop, so that the view has taken in the new rows
    // before it scrolls. The timer is tied to the pane and is dropped with it.
    if (model_.selectedID()) QTimer::singleShot(0, this, &AiSettingsPane::scrollToSelection);
}

void AiSettingsPane::showSelection()
{
    // Restores the earlier value instead of setting false, because render() calls this halfway
    // through and still has widgets to write.
    const bool wasRendering = std::exchange(rendering_, true);
    const std::optional<QString>& id = model_.selectedID();
    const int sourceRow = id ? models_->rowOf(*id) : -1;
    // The id gives a row in the full list, which the filter turns into a row of the view. No id,
    // an id not in the list and a row hidden by the search all end as an invalid index.
    const QModelIndex row = sourceRow >= 0 ? filter_->mapFromSource(models_->index(sourceRow)) : QModelIndex();
    if (row.isValid()) {
        // A row that is already selected is left alone, so that redraws don't keep setting the
        // current row.
        if (!list_->selectionModel()->isSelected(row)) {
            list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        }
    } else {
        // Clears the highlight in the view alone; the model keeps its selectedID() and the saved
        // model.
        list_->selectionModel()->clearSelection();
    }
    rendering_ = wasRendering;
}

void AiSettingsPane::scrollToSelection()
{
    // Looked up when the timer fires, not when it was set, so it follows a selection made in
    // between. With none, the list stays where it is.
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) list_->scrollTo(selected.first(), QAbstractItemView::PositionAtCenter);
}

void AiSettingsPane::userSelected()
{
    if (rendering_) return;
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    // Filtering the chosen row away takes no choice back.
    if (selected.isEmpty()) return;
    // Reads the id from the row's data, because row numbers in the view shift with the search.
    model_.setSelectedID(selected.first().data(ModelListModel::IdRole).toString());
}

void AiSettingsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing reads again, so changes made elsewhere in the meantime are picked up.
    model_.appear();
    // Serves a list that was loaded during an earlier showing. One that loads later is scrolled by
    // modelsReplaced().
    QTimer::singleShot(0, this, &AiSettingsPane::scrollToSelection);
}

void AiSettingsPane::hideEvent(QHideEvent* event)
{
    // An instruction typed less than the save delay ago would otherwise wait for its timer after
    // the pane is gone from view.
    model_.disappear();
    QWidget::hideEvent(event);
}

}  // namespace agendo::ui
