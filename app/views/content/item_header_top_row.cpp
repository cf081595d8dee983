#include "views/content/item_header_top_row.h"

#include "agendo_core_wrappers.h"
#include "icons/symbol_icons.h"
#include "kit/fit_switcher.h"
#include "kit/palette_roles.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/content/elided_label.h"
#include "views/content/menu_label_button.h"
#include "views/item/approval_button.h"
#include "views/item/complete_with_ai_button.h"
#include "views/item/progress_label.h"
#include "views/item/status_chip.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace agendo::ui {
namespace {

const QString emDash = QStringLiteral("\u2014");

struct TypeLook {
    const char* symbol;
    PaletteRole color;
    const char* help;
};

TypeLook typeLook(ItemType type)
{
    switch (type) {
    case ItemType::feature: return {"lightbulb", PaletteRole::yellow, "Feature"};
    case ItemType::bug: return {"ladybug", PaletteRole::red, "Bug"};
    case ItemType::task: return {"checklist", PaletteRole::teal, "Task"};
    }
    return {"lightbulb", PaletteRole::yellow, "Feature"};
}

// Choices of one front-matter field; the current value carries the check mark.
QList<MenuEntry> choices(const QStringList& values, const std::optional<QString>& current,
                         const std::function<void(const QString&)>& choose)
{
    QList<MenuEntry> entries;
    for (const QString& value : values) {
        entries.append({MenuEntry::Kind::action, value, true, current == value, [choose, value] { choose(value); }, {}});
    }
    return entries;
}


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

QLabel* symbolLabel(const QString& symbol, const QColor& color, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol:") + symbol);
    label->setPixmap(tintedPixmap(symbolIcon(symbol), QSize(side, side), parent->devicePixelRatioF(), color));
    return label;
}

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
    return feature;
}

const QStringList& priorityVocabulary()
{
    static const QStringList values = priorities();
    return values;
}

const QStringList& implementationVocabulary()
{
    static const QStringList values = implementationValues();
    return values;
}

const QStringList& fixVocabulary()
{
    static const QStringList values = fixValues();
    return values;
}

FitSwitcher* buildTopRow(Workspace& workspace, AssistantModel& assistant, Document& document,
                         const std::function<void()>& assignID)
{
    // Compacting steps, applied per density: each gets the density's index.
    auto steps = std::make_shared<QList<std::function<void(int)>>>();
    QList<std::function<void(int)>>& densitySteps = *steps;
    auto rowLayout = std::make_shared<QHBoxLayout*>(nullptr);
    auto* row = new FitSwitcher(3, [steps, rowLayout](int density) {
        (*rowLayout)->setSpacing(density == 2 ? 6 : 8);
        for (const auto& step : *steps) step(density);
    });
    auto* layout = new QHBoxLayout(row);
    *rowLayout = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    const FrontMatterInfo& info = document.info();
    const QString path = document.path();
    const bool editable = !document.inReview();
    const QFont caption = captionFont(row->font());
    const int side = QFontMetrics(caption).height();
    QPointer<Workspace> ws(&workspace);
    auto onWorkspace = [ws](auto edit) {
        return [ws, edit](auto&&... args) {
            if (ws) edit(*ws, args...);
        };
    };

    if (info.itemType) {
        const TypeLook look = typeLook(*info.itemType);
        QLabel* icon = symbolLabel(look.symbol, paletteColor(look.color, row->palette()), side + 4, row);
        icon->setToolTip(look.help);
        icon->setAccessibleName(look.help);
        layout->addWidget(icon);
    }
    if (info.id) {
        auto* id = new QLabel(*info.id, row);
        id->setObjectName(QStringLiteral("itemID"));
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(caption.pointSizeF() + 1);
        mono.setWeight(QFont::DemiBold);
        id->setFont(mono);
        id->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(id);
    } else if (workspace.hasScanned() && (info.itemType || path.endsWith(u".md"))) {
        // Before the scan answers, a spec can't be told from an item without an id.
        auto* assign = new QPushButton(QStringLiteral("Assign ID"), row);
        assign->setObjectName(QStringLiteral("assignID"));
        assign->setToolTip(QStringLiteral("Add front matter with the next free id"));
        assign->setFont(caption);
        assign->setEnabled(editable);
        QObject::connect(assign, &QPushButton::clicked, assign, assignID);
        layout->addWidget(assign);
    }
    auto* title = new ElidedLabel(document.title(), 30, 60, row);
    title->setObjectName(QStringLiteral("itemTitle"));
    title->setToolTip(document.title());
    layout->addWidget(title, 1);

    const ChecklistProgress progress = document.progress();
    if (progress.total >= 1) {
        auto* bar = new QProgressBar(row);
        bar->setObjectName(QStringLiteral("checklistBar"));
        bar->setRange(0, progress.total);
        bar->setValue(progress.done);
        bar->setTextVisible(false);
        bar->setFixedSize(70, 6);
        layout->addWidget(bar);
        densitySteps.append([bar](int density) { bar->setVisible(density == 0); });
        auto* count = new QLabel(QStringLiteral("%1/%2").arg(progress.done).arg(progress.total), row);
        count->setObjectName(QStringLiteral("checklistCount"));
        count->setFont(caption);
        count->setForegroundRole(QPalette::PlaceholderText);
        count->setToolTip(QStringLiteral("%1 of %2 checklist items done").arg(progress.done).arg(progress.total));
        layout->addWidget(count);
    }

    if (info.itemType) {
        auto* complete = new CompleteWithAIButton(assistant, document, false, row);
        layout->addWidget(complete);
        densitySteps.append([complete](int density) { complete->setCompact(density >= 1); });

        const bool approved = info.approved.value_or(false);
        auto* approval = new ApprovalButton(approved, false, [path, approved, setApproved = onWorkspace(
                                                                  [](Workspace& w, const QString& p, bool a) {
                                                                      w.setApproved(p, a);
                                                                  })] { setApproved(path, !approved); },
                                            row);
        approval->setEnabled(editable);
        layout->addWidget(approval);
        densitySteps.append([approval](int density) { approval->setCompact(density == 2); });

        const QString status = info.status.value_or(QStringLiteral("no status"));
        auto setStatus = onWorkspace([](Workspace& w, const QString& p, const QString& v) { w.setStatus(p, v); });
        auto* statusMenu = new MenuLabelButton(
            new StatusChip(status), choices(statusVocabulary(*info.itemType), info.status,
                                            [path, setStatus](const QString& value) { setStatus(path, value); }),
            row);
        statusMenu->setObjectName(QStringLiteral("statusMenu"));
        statusMenu->setToolTip(QStringLiteral("Status"));
        statusMenu->setAccessibleName(QStringLiteral("Status: ") + status);
        statusMenu->setEnabled(editable);
        layout->addWidget(statusMenu);

        auto setField = onWorkspace([](Workspace& w, const QString& p, const QString& key, const QString& value) {
            w.setProgressField(p, key, value);
        });
        auto progressMenu = [&](const QString& key, const std::optional<QString>& value, const QString& doneWord,
                                const QString& help, const QStringList& values) {
            const QString shown = value.value_or(emDash);
            auto* face = new ProgressLabel(key + QStringLiteral(": ") + shown, value == doneWord, false);
            auto* menu = new MenuLabelButton(
                face, choices(values, value, [path, key, setField](const QString& v) { setField(path, key, v); }), row);
            menu->setObjectName(key + QStringLiteral("Menu"));
            menu->setToolTip(help + shown);
            menu->setAccessibleName(face->text());
            menu->setEnabled(editable);
            layout->addWidget(menu);
            densitySteps.append([face, menu](int density) {
                face->set(face->text(), face->done(), density >= 1);
                menu->updateGeometry();
            });
        };
        auto toggle = [&](const QString& key, const QString& name, const QString& help, bool on) {
            QCheckBox* box = progressToggle(key, name, help, on, editable,
                                            [path, key, setField](bool checked) {
                                                setField(path, key, checked ? QStringLiteral("yes") : QStringLiteral("no"));
                                            },
                                            row);
            layout->addWidget(box);
            densitySteps.append([box, key](int density) { box->setText(density >= 1 ? QString() : key); });
        };
        switch (*info.itemType) {
        case ItemType::feature:
            progressMenu(QStringLiteral("implementation"), info.implementation, QStringLiteral("done"),
                         QStringLiteral("How much of the feature is implemented: "), implementationVocabulary());
            break;
        case ItemType::bug:
            progressMenu(QStringLiteral("fix"), info.fix, QStringLiteral("fixed"),
                         QStringLiteral("Whether the bug is fixed: "), fixVocabulary());
            toggle(QStringLiteral("verified"), QStringLiteral("Verified"),
                   QStringLiteral("The steps to reproduce no longer fail"), info.verified.value_or(false));
            break;
        case ItemType::task:
            toggle(QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("Every step of the task is done"),
                   info.done.value_or(false));
            break;
        }

        const QString priorityHelp = QStringLiteral("Priority: ") + info.priority.value_or(QStringLiteral("none"));
        auto setPriority = onWorkspace([](Workspace& w, const QString& p, const QString& v) { w.setPriority(p, v); });
        auto* priorityFace = new QWidget;
        auto* priorityLayout = new QHBoxLayout(priorityFace);
        priorityLayout->setContentsMargins(0, 0, 0, 0);
        priorityLayout->setSpacing(3);
        auto* priorityText = new QLabel(info.priority.value_or(QStringLiteral("priority")), priorityFace);
        priorityText->setFont(caption);
        priorityLayout->addWidget(priorityText);
        priorityLayout->addWidget(symbolLabel(QStringLiteral("flag"), paletteColor(PaletteRole::secondary, row->palette()),
                                              side, priorityFace));
        auto* priority = new MenuLabelButton(
            priorityFace, choices(priorityVocabulary(), info.priority,
                                  [path, setPriority](const QString& value) { setPriority(path, value); }),
            row);
        priority->setObjectName(QStringLiteral("priorityMenu"));
        priority->setToolTip(priorityHelp);
        priority->setAccessibleName(priorityHelp);
        priority->setEnabled(editable);
        layout->addWidget(priority);
        densitySteps.append([priorityFace, priorityText, priority](int density) {
            priorityText->setVisible(density != 2);
            priorityFace->adjustSize();
            priority->updateGeometry();
        });
    }
    return row;
}

}  // namespace agendo::ui
