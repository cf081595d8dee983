/*
 * Builds the bar's widgets and ties them to the model in both directions. User input calls the
 * model's setters and commands; the model's signals come back to showModel, which copies the whole
 * state into the widgets, and to followShown, which shows or hides the bar. The widgets keep no
 * state of their own that counts: Done, Escape and the replace toggle only change the model and
 * wait for its signal. The inward connections use signals that fire for user actions alone, so
 * that writing the state back starts no loop.
 */
#include "views/find/find_bar_view.h"

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "icons/symbol_icons.h"
#include "views/find/find_bar_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace agendo::ui {

namespace {

QLabel* symbolLabel(const QString& symbol, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol).pixmap(14, 14));
    label->setEnabled(false);  // the secondary style
    return label;
}

QToolButton* toolButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // Buttons with only an icon show no text, so the name serves screen readers and the tooltip.
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    return button;
}

QToolButton* toggle(const QString& label, const QString& name, QWidget* parent)
{
    QToolButton* button = toolButton(name, parent);
    button->setText(label);
    button->setCheckable(true);
    return button;
}

QString withShortcut(const QString& name, const QKeySequence& shortcut)
{
    // An empty sequence would leave bare brackets behind the name.
    if (shortcut.isEmpty()) return name;
    return name + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + u')';
}

QHBoxLayout* row(QVBoxLayout* bar)
{
    // Created without a parent; addLayout hands it to the bar's layout, which then owns it.
    auto* layout = new QHBoxLayout;
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    bar->addLayout(layout);
    return layout;
}

}  // namespace

// The controls are created in the order they appear, which Qt also takes as the default tab order.
FindBarView::FindBarView(FindBarModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QStringLiteral("Find"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* bar = new QVBoxLayout(this);
    bar->setSpacing(6);
    bar->setContentsMargins(10, 6, 10, 6);

    QHBoxLayout* findRow = row(bar);
    findRow->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), this));
    findField_ = new QLineEdit(this);
    findField_->setPlaceholderText(QStringLiteral("Find"));
    findField_->setAccessibleName(QStringLiteral("Find"));
    findField_->setMinimumWidth(180);
    findRow->addWidget(findField_, 1);
    matchCase_ = toggle(QStringLiteral("Aa"), QStringLiteral("Match case"), this);
    wholeWord_ = toggle(QStringLiteral("W"), QStringLiteral("Whole word"), this);
    regex_ = toggle(QStringLiteral(".*"), QStringLiteral("Regular expression"), this);
    for (QToolButton* button : {matchCase_, wholeWord_, regex_}) findRow->addWidget(button);
    counter_ = new QLabel(this);
    // Keeps the buttons beside it from shifting while short counts change.
    counter_->setMinimumWidth(60);
    QFont caption = counter_->font();
    // Relative to the inherited font: 10 points become 8.5.
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    counter_->setFont(caption);
    findRow->addWidget(counter_);
    previous_ = toolButton(QStringLiteral("Previous"), this);
    previous_->setIcon(symbolIcon(QStringLiteral("chevron.left")));
    next_ = toolButton(QStringLiteral("Next"), this);
    next_->setIcon(symbolIcon(QStringLiteral("chevron.right")));
    replaceToggle_ = toolButton(QStringLiteral("Replace"), this);
    replaceToggle_->setIcon(symbolIcon(QStringLiteral("arrow.left.arrow.right")));
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setAccessibleName(QStringLiteral("Done"));
    for (QWidget* widget : std::initializer_list<QWidget*>{previous_, next_, replaceToggle_, done})
        findRow->addWidget(widget);

    // A widget of its own, so that a single setVisible hides the row with its field and buttons.
    replaceRow_ = new QWidget(this);
    auto* replaceLayout = new QHBoxLayout(replaceRow_);
    replaceLayout->setSpacing(6);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(symbolLabel(QStringLiteral("arrow.2.squarepath"), replaceRow_));
    replaceField_ = new QLineEdit(replaceRow_);
    replaceLayout->addWidget(replaceField_, 1);
    replace_ = new QPushButton(QStringLiteral("Replace"), replaceRow_);
    replaceAll_ = new QPushButton(QStringLiteral("Replace All"), replaceRow_);
    replace_->setAccessibleName(replace_->text());
    replaceAll_->setAccessibleName(replaceAll_->text());
    replaceLayout->addWidget(replace_);
    replaceLayout->addWidget(replaceAll_);
    bar->addWidget(replaceRow_);
    // Fills the tooltips from the defaults of Shortcuts, which name keys for Next and Previous
    // only. The five buttons it writes to must exist by now.
    setShortcuts({});

    // textEdited is not sent for setText, so showModel can write the field without setting the
    // query again.
    connect(findField_, &QLineEdit::textEdited, &model_, &FindBarModel::setQuery);
    connect(findField_, &QLineEdit::returnPressed, &model_, &FindBarModel::next);
    connect(replaceField_, &QLineEdit::textEdited, &model_, &FindBarModel::setReplacement);
    connect(replaceField_, &QLineEdit::returnPressed, &model_, &FindBarModel::replaceCurrent);
    // clicked carries the new checked state to the setter and, unlike toggled, is not sent when
    // showModel calls setChecked.
    connect(matchCase_, &QToolButton::clicked, &model_, &FindBarModel::setMatchCase);
    connect(wholeWord_, &QToolButton::clicked, &model_, &FindBarModel::setWholeWord);
    connect(regex_, &QToolButton::clicked, &model_, &FindBarModel::setUseRegex);
    connect(previous_, &QToolButton::clicked, &model_, &FindBarModel::previous);
    connect(next_, &QToolButton::clicked, &model_, &FindBarModel::next);
    connect(replaceToggle_, &QToolButton::clicked, &model_, [this] { model_.setShowsReplace(!model_.showsReplace()); });
    connect(replace_, &QPushButton::clicked, &model_, &FindBarModel::replaceCurrent);
    connect(replaceAll_, &QPushButton::clicked, &model_, &FindBarModel::replaceAll);
    // Only the model is changed here; followShown then hides the bar and closes the search.
    connect(done, &QPushButton::clicked, &model_, [this] { model_.setShown(false); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the bar only while the focus is inside it, and stays free for the rest of the
    // window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, &model_, [this] { model_.setShown(false); });

    connect(&model_, &FindBarModel::changed, this, &FindBarView::showModel);
    connect(&model_, &FindBarModel::focusRequestedChanged, this, &FindBarView::focusFindField);
    connect(&model_, &FindBarModel::shownChanged, this, &FindBarView::followShown);
    connect(&model_, &FindBarModel::showsReplaceChanged, this, &FindBarView::showModel);
    // Sets the starting state that followShown later compares with.
    setVisible(model_.isShown());
    showModel();
}

// Changes the tooltips only; the keys themselves are not bound here.
void FindBarView::setShortcuts(const Shortcuts& shortcuts)
{
    next_->setToolTip(withShortcut(QStringLiteral("Next"), shortcuts.next));
    previous_->setToolTip(withShortcut(QStringLiteral("Previous"), shortcuts.previous));
    matchCase_->setToolTip(withShortcut(QStringLiteral("Match case"), shortcuts.matchCase));
    wholeWord_->setToolTip(withShortcut(QStringLiteral("Whole word"), shortcuts.wholeWord));
    regex_->setToolTip(withShortcut(QStringLiteral("Regular expression"), shortcuts.regularExpression));
}

void FindBarView::showModel()
{
    // Written only when different, as setText moves the cursor to the end and drops the field's
    // undo history. Typing in the middle of a query would otherwise throw the cursor out of place.
    if (findField_->text() != model_.query()) findField_->setText(model_.query());
    if (replaceField_->text() != model_.replacement()) replaceField_->setText(model_.replacement());
    const FindOptions options = model_.options();
    matchCase_->setChecked(options.matchCase);
    wholeWord_->setChecked(options.wholeWord);
    regex_->setChecked(options.useRegex);
    const QString placeholder = options.useRegex ? QStringLiteral("Replace ($1 for groups)") : QStringLiteral("Replace");
    replaceField_->setPlaceholderText(placeholder);
    replaceField_->setAccessibleName(placeholder);
    // The order sets what wins: the notice for a large document, then a pattern error, then the
    // count.
    if (model_.unavailable()) {
        counter_->setText(FindBarModel::unavailableNotice);
        // A red style left from an earlier error would override the palette colour.
        counter_->setStyleSheet(QString());
        counter_->setForegroundRole(QPalette::PlaceholderText);
    } else if (!model_.regexError().isEmpty()) {
        counter_->setText(model_.regexError());
        counter_->setStyleSheet(QStringLiteral("color: red"));
    } else {
        // Shows "3 of 12", or "0 of 0" for a query without matches. With an empty query it stays
        // blank, as the model may then be counting matches of the sidebar's text.
        counter_->setText(model_.query().isEmpty()
                              ? QString()
                              : QString::number(model_.currentIndex()) + QStringLiteral(" of ")
                                    + QString::number(model_.matchCount()));
        counter_->setStyleSheet(QString());
        counter_->setForegroundRole(QPalette::PlaceholderText);
    }
    const bool anyMatch = model_.matchCount() > 0;
    // A button that disables itself would pass the focus on to the next widget of the window:
    // after the last replacement the text is what the user will touch next (Undo among it).
    if (!anyMatch && (replace_->hasFocus() || replaceAll_->hasFocus())) {
        // Must come before the buttons are disabled below, while one of them still holds the
        // focus.
        if (EditorController* editor = model_.editor()) editor->textView().setFocus();
    }
    replace_->setEnabled(anyMatch);
    replaceAll_->setEnabled(anyMatch);
    replaceRow_->setVisible(model_.showsReplace());
}

void FindBarView::followShown()
{
    const bool shown = model_.isShown();
    // isHidden reports the bar's own state. isVisible would also be false while the window around
    // it is hidden, and the comparison would go wrong.
    if (shown == !isHidden()) return;
    setVisible(shown);
    if (shown) {
        focusFindField();
        // The query counts only while the bar is open, so opening it needs a search even if the
        // query is unchanged.
        model_.refreshMatches(false, false);
    } else {
        // Comes after hiding, during which Qt may pass the focus to some other widget; close then
        // gives it to the text.
        model_.close();
    }
}

void FindBarView::focusFindField()
{
    findField_->setFocus();
    // Typing then replaces the old query. This also runs when Find is chosen with the bar already
    // open.
    findField_->selectAll();
}

}  // namespace agendo::ui
