/*
 * Builds the first row of a document's header, control by control, from the document's front
 * matter as it is at that moment. Each add function makes a widget, hooks its edits to the
 * workspace by path and may register a step that shrinks it. The row is a FitSwitcher with three
 * densities, and its callback runs the steps with the density's index. Density 1 drops the
 * checklist bar and compacts the AI button and the progress field; density 2 also compacts the
 * approval button, hides the priority's text and narrows the spacing. Values are captured while
 * building, so a changed document needs a new row.
 */
#include "views/content/item_header_top_row.h"

#include "agendo_core_wrappers.h"
#include "icons/symbol_icons.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/content/elided_label.h"
#include "views/content/menu_label_button.h"
#include "views/item/approval_button.h"
#include "views/item/complete_with_ai_button.h"
#include "views/item/item_type_look.h"
#include "views/item/progress_label.h"
#include "views/item/status_chip.h"
#include "kit/fit_switcher.h"
#include "kit/palette_roles.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace agendo::ui {
namespace {

// Shown in place of a progress field that has no value.
const QString emDash = QStringLiteral("\u2014");

// Choices of one front-matter field; the current value carries the check mark.
QList<MenuEntry> choices(const QStringList& values, const std::optional<QString>& current,
                         const std::function<void(const QString&)>& choose)
{
    QList<MenuEntry> entries;
    for (const QString& value : values) {
        // An empty `current` equals no value, so then no entry is checked. The action copies both
        // `choose` and `value`, because the menu is used after this function has returned.
        entries.append({MenuEntry::Kind::action, value, true, current == value, [choose, value] { choose(value); }, {}});
    }
    return entries;
}


// The lower-cased name forms the object name, so a name "Done" would give "doneToggle".
QCheckBox* progressToggle(const QString& text, const QString& name, const QString& help, bool on, bool editable,
                          std::function<void(bool)> toggled, QWidget* parent)
{
    auto* toggle = new QCheckBox(text, parent);
    toggle->setObjectName(name.toLower() + QStringLiteral("Toggle"));
    toggle->setAccessibleName(name);
    toggle->setToolTip(help);
    toggle->setFont(captionFont(parent->font()));
    toggle->setChecked(on);
    toggle->setEnabled(editable);
    // Only the user's click edits: setting the state above must not.
    QObject::connect(toggle, &QCheckBox::clicked, toggle, std::move(toggled));
    return toggle;
}

}  // namespace

// The pixmap is drawn at the parent's pixel ratio, which keeps it sharp on dense screens; the
// parent must not be null.
QLabel* symbolLabel(const QString& symbol, const QColor& color, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol:") + symbol);
    label->setPixmap(tintedPixmap(symbolIcon(symbol), QSize(side, side), parent->devicePixelRatioF(), color));
    return label;
}

// The lists are made on the first call and kept, so the returned reference stays valid for callers
// to hold.
const QStringList& statusVocabulary(ItemType type)
{
    static const QStringList feature = statusesFor(ItemType::feature);
    static const QStringList bug = statusesFor(ItemType::bug);
    static const QStringList task = statusesFor(ItemType::task);
    switch (type) {
    case ItemType::feature: return feature;
    case ItemType::bug: return bug;
    case ItemType::task: return task;
    }
    // Reached only by a value outside the three enumerators; it gives the function a result on
    // every path.
    return feature;
}

const QStringList& priorityVocabulary()
{
    static const QStringList values = priorities();
    return values;
}

namespace {

// What every control of the row is built from, and the compacting steps it adds: each gets the
// density's index.
struct TopRow {
    FitSwitcher* row = nullptr;
    QHBoxLayout* layout = nullptr;
    // Shared with the row's callback, which is made before any control exists: a step appended
    // later is still seen there.
    std::shared_ptr<QList<std::function<void(int)>>> densitySteps;
    // This and `info` are references meant for the time of building. Handlers that run later copy
    // what they need, such as the path.
    Document& document;
    const FrontMatterInfo& info;
    QString path;
    bool editable = false;
    QFont caption;
    // The caption font's line height, used as the side of the symbols.
    int side = 0;
    QPointer<Workspace> workspace;

    // A front-matter edit through the workspace while it lives.
    template <typename Edit>
    auto onWorkspace(Edit edit) const
    {
        // The returned function holds its own copies of the pointer and the edit. Once the
        // workspace is gone the pointer is null and a click does nothing.
        return [ws = workspace, edit](auto&&... args) {
            if (ws) edit(*ws, args...);
        };
    }
    void add(QWidget* widget, int stretch = 0) const { layout->addWidget(widget, stretch); }
    // Can be const because it changes the shared list, not the struct. Steps run in the order they
    // were added.
    void onDensity(std::function<void(int)> step) const { densitySteps->append(std::move(step)); }
};

// Needs an item type, which is read unchecked; buildTopRow tests it first.
void addTypeIcon(const TopRow& top)
{
    const ItemTypeLook& look = itemTypeLook(*top.info.itemType);
    QLabel* icon = symbolLabel(look.symbol, paletteColor(look.color, top.row->palette()), top.side + 4, top.row);
    icon->setToolTip(look.name);
    icon->setAccessibleName(look.name);
    top.add(icon);
}

void addIdentity(const TopRow& top, Workspace& workspace, const std::function<void()>& assignID)
{
    // Three outcomes: the id as selectable text, a button to assign one, or nothing. Nothing is
    // added while the workspace has not scanned, or when the file has no item type and does not
    // end in .md.
    if (top.info.id) {
        auto* id = new QLabel(*top.info.id, top.row);
        id->setObjectName(QStringLiteral("itemID"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(top.caption.pointSizeF() + 1);
        mono.setWeight(QFont::DemiBold);
        id->setFont(mono);
        id->setTextInteractionFlags(Qt::TextSelectableByMouse);
        top.add(id);
    } else if (workspace.hasScanned() && (top.info.itemType || top.path.endsWith(u".md"))) {
        // Before the scan answers, a spec can't be told from an item without an id.
        auto* assign = new QPushButton(QStringLiteral("Assign ID"), top.row);
        assign->setObjectName(QStringLiteral("assignID"));
        assign->setToolTip(QStringLiteral("Add front matter with the next free id"));
        assign->setFont(top.caption);
        assign->setEnabled(top.editable);
        QObject::connect(assign, &QPushButton::clicked, assign, assignID);
        top.add(assign);
    }
}

// The only control added with a stretch, so it takes the spare width. It asks for 60 points and
// gives way down to 30, with the full title in its tooltip.
void addTitle(const TopRow& top)
{
    auto* title = new ElidedLabel(top.document.title(), 30, 60, top.row);
    title->setObjectName(QStringLiteral("itemTitle"));
    title->setToolTip(top.document.title());
    top.add(title, 1);
}

void addChecklistProgress(const TopRow& top)
{
    const ChecklistProgress progress = top.document.progress();
    // A document without a checklist gets neither bar nor count. A range of 0 to 0 would also make
    // Qt show a busy indicator.
    if (progress.total < 1) return;
    auto* bar = new QProgressBar(top.row);
    bar->setObjectName(QStringLiteral("checklistBar"));
    bar->setRange(0, progress.total);
    bar->setValue(progress.done);
    bar->setTextVisible(false);
    bar->setFixedSize(70, 6);
    top.add(bar);
    // The bar goes first when space is short; the count stays, so 3 done of 8 still reads "3/8".
    top.onDensity([bar](int density) { bar->setVisible(density == 0); });
    auto* count = new QLabel(QStringLiteral("%1/%2").arg(progress.done).arg(progress.total), top.row);
    count->setObjectName(QStringLiteral("checklistCount"));
    count->setFont(top.caption);
    count->setForegroundRole(QPalette::PlaceholderText);
    count->setToolTip(QStringLiteral("%1 of %2 checklist items done").arg(progress.done).arg(progress.total));
    top.add(count);
}

void addCompleteWithAI(const TopRow& top, AssistantModel& assistant)
{
    auto* complete = new CompleteWithAIButton(assistant, top.document, false, top.row);
    top.add(complete);
    // Compact from density 1 on, earlier than the approval button, which waits for density 2.
    top.onDensity([complete](int density) { complete->setCompact(density >= 1); });
}

void addApproval(const TopRow& top)
{
    // A missing approval counts as not approved. The click writes the opposite of the value read
    // here, so on an approved item it sends false, and goes on sending false until the row is
    // built again.
    const bool approved = top.info.approved.value_or(false);
    auto setApproved = top.onWorkspace([](Workspace& w, const QString& p, bool a) { w.setApproved(p, a); });
    auto* approval = new ApprovalButton(
        approved, false, [path = top.path, approved, setApproved] { setApproved(path, !approved); }, top.row);
    approval->setEnabled(top.editable);
    top.add(approval);
    top.onDensity([approval](int density) { approval->setCompact(density == 2); });
}

void addStatusMenu(const TopRow& top)
{
    // The fallback text is for the chip and the accessible name. The choices get the optional
    // itself, so an item without a status has no checked entry. The item type must be set, as it
    // picks the vocabulary.
    const QString status = top.info.status.value_or(QStringLiteral("no status"));
    auto setStatus = top.onWorkspace([](Workspace& w, const QString& p, const QString& v) { w.setStatus(p, v); });
    auto* statusMenu = new MenuLabelButton(
        new StatusChip(status),
        choices(statusVocabulary(*top.info.itemType), top.info.status,
                [path = top.path, setStatus](const QString& value) { setStatus(path, value); }),
        top.row);
    statusMenu->setObjectName(QStringLiteral("statusMenu"));
    statusMenu->setToolTip(QStringLiteral("Status"));
    statusMenu->setAccessibleName(QStringLiteral("Status: ") + status);
    statusMenu->setEnabled(top.editable);
    top.add(statusMenu);
}

// Shared by the progress menu and the toggle; the key chooses which front-matter field is written.
auto progressFieldSetter(const TopRow& top)
{
    return top.onWorkspace([](Workspace& w, const QString& p, const QString& key, const QString& value) {
        w.setProgressField(p, key, value);
    });
}

void addProgressMenu(const TopRow& top, const ProgressMenuField& field)
{
    // `field.value` is a pointer to a member of the front matter, so this one function serves
    // whichever field the type's look names.
    const std::optional<QString>& value = top.info.*field.value;
    const QString shown = value.value_or(emDash);
    // With the key "fixed", a value "yes" reads "fixed: yes", and no value reads "fixed: —". The
    // label counts as done when the value equals the field's done word.
    auto* face = new ProgressLabel(field.key + QStringLiteral(": ") + shown, value == field.doneWord, false);
    auto* menu = new MenuLabelButton(
        face,
        choices(field.vocabulary(), value,
                [path = top.path, key = field.key, setField = progressFieldSetter(top)](const QString& v) {
                    setField(path, key, v);
                }),
        top.row);
    menu->setObjectName(field.key + QStringLiteral("Menu"));
    menu->setToolTip(field.help + shown);
    menu->setAccessibleName(face->text());
    menu->setEnabled(top.editable);
    top.add(menu);
    // Text and done state are passed back as they are, and only the compact flag changes.
    // updateGeometry then tells the layout to ask the menu for its size again.
    top.onDensity([face, menu](int density) {
        face->set(face->text(), face->done(), density >= 1);
        menu->updateGeometry();
    });
}

void addProgressToggle(const TopRow& top, const ProgressToggleField& field)
{
    const QString key = field.key;
    // A missing value shows as unchecked. A click writes the word "yes" or "no", so unchecking
    // stores "no" rather than removing the field.
    QCheckBox* box = progressToggle(key, field.name, field.help, (top.info.*field.value).value_or(false), top.editable,
                                    [path = top.path, key, setField = progressFieldSetter(top)](bool checked) {
                                        setField(path, key, checked ? QStringLiteral("yes") : QStringLiteral("no"));
                                    },
                                    top.row);
    top.add(box);
    // The box loses its text from density 1 on; its tooltip and accessible name still tell which
    // field it is.
    top.onDensity([box, key](int density) { box->setText(density >= 1 ? QString() : key); });
}

void addPriorityMenu(const TopRow& top)
{
    // Without a priority the tooltip reads "Priority: none" while the face reads "priority", and
    // no entry is checked.
    const QString priorityHelp = QStringLiteral("Priority: ") + top.info.priority.value_or(QStringLiteral("none"));
    auto setPriority = top.onWorkspace([](Workspace& w, const QString& p, const QString& v) { w.setPriority(p, v); });
    auto* priorityFace = new QWidget;
    auto* priorityLayout = new QHBoxLayout(priorityFace);
    priorityLayout->setContentsMargins(0, 0, 0, 0);
    priorityLayout->setSpacing(3);
    auto* priorityText = new QLabel(top.info.priority.value_or(QStringLiteral("priority")), priorityFace);
    priorityText->setFont(top.caption);
    priorityLayout->addWidget(priorityText);
    priorityLayout->addWidget(symbolLabel(QStringLiteral("flag"),
                                          paletteColor(PaletteRole::secondary, top.row->palette()), top.side,
                                          priorityFace));
    auto* priority = new MenuLabelButton(
        priorityFace,
        choices(priorityVocabulary(), top.info.priority,
                [path = top.path, setPriority](const QString& value) { setPriority(path, value); }),
        top.row);
    priority->setObjectName(QStringLiteral("priorityMenu"));
    priority->setToolTip(priorityHelp);
    priority->setAccessibleName(priorityHelp);
    priority->setEnabled(top.editable);
    top.add(priority);
    // At density 2 only the flag is left. The face takes its new size first, and then the layout
    // is told to measure the button again.
    top.onDensity([priorityFace, priorityText, priority](int density) {
        priorityText->setVisible(density != 2);
        priorityFace->adjustSize();
        priority->updateGeometry();
    });
}

}  // namespace

// The order of the calls is the order on screen, left to right. Title and checklist progress
// appear for every document, the identity for items, and the rest for items with a type.
FitSwitcher* buildTopRow(Workspace& workspace, AssistantModel& assistant, Document& document, bool isItem,
                         const std::function<void()>& assignID)
{
    auto steps = std::make_shared<QList<std::function<void(int)>>>();
    // The callback needs the layout, but the layout needs the row as its parent, and the row needs
    // the callback. This shared slot breaks the circle: it is filled right after the layout is
    // made, and the callback must not run before that.
    auto rowLayout = std::make_shared<QHBoxLayout*>(nullptr);
    auto* row = new FitSwitcher(3, [steps, rowLayout](int density) {
        (*rowLayout)->setSpacing(density == 2 ? 6 : 8);
        for (const auto& step : *steps) step(density);
    });
    auto* layout = new QHBoxLayout(row);
    *rowLayout = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    const QFont caption = captionFont(row->font());
    // Fields are filled by position, so their order must match the struct. `editable` is the
    // negated review state: in review the controls show their values but are disabled.
    const TopRow top{row,  layout, steps, document, document.info(), document.path(), !document.inReview(), caption,
                     QFontMetrics(caption).height(), &workspace};

    if (isItem && top.info.itemType) addTypeIcon(top);
    if (isItem) addIdentity(top, workspace, assignID);
    addTitle(top);
    addChecklistProgress(top);
    // Guards everything below, which reads the item type unchecked.
    if (!isItem || !top.info.itemType) return row;
    const ItemTypeLook& look = itemTypeLook(*top.info.itemType);
    addCompleteWithAI(top, assistant);
    addApproval(top);
    addStatusMenu(top);
    // A type's look may name a progress menu, a toggle, both or neither.
    if (look.menu) addProgressMenu(top, *look.menu);
    if (look.toggle) addProgressToggle(top, *look.toggle);
    addPriorityMenu(top);
    return row;
}

}  // namespace agendo::ui
