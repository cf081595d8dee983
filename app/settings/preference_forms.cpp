/*
 * Builds the General, Editor and Preview pages as forms bound both ways to one AppSettings. Each
 * row starts from the stored value, passes the user's change to a setter and follows the matching
 * changed signal, so a value set elsewhere shows up here too. Connections that write have the
 * settings as context and those that update a control have that control, so either one's
 * destruction ends them. The pages come back without a parent, and the caller has to take
 * ownership.
 */
#include "settings/preference_forms.h"

#include "kit/named_combo_boxes.h"
#include "model/app_settings.h"
#include "settings/settings_stepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace agendo::ui {
namespace {

// Hands back two things: the layout as the result and its widget through page, whose old value is
// overwritten. The layout is installed on the widget, so controls created without a parent get the
// page as their owner once addRow takes them.
QFormLayout* newForm(QWidget*& page)
{
    page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return form;
}

// The getter, setter and signal must belong to the same setting. Every bool setting shares these
// pointer types, so the compiler won't notice a mix-up.
void addToggle(QFormLayout& form, AppSettings& settings, const QString& label, bool (AppSettings::*read)() const,
               void (AppSettings::*write)(bool), void (AppSettings::*changed)(bool))
{
    auto* box = new QCheckBox(label);
    box->setAccessibleName(label);
    // Set before the connections exist, so that showing the stored value doesn't write it back.
    box->setChecked((settings.*read)());
    QObject::connect(box, &QCheckBox::toggled, &settings, [&settings, write](bool on) { (settings.*write)(on); });
    QObject::connect(&settings, changed, box, [box](bool on) {
        // setChecked emits toggled when the state changes, so a change from elsewhere calls the
        // setter once more with the value just announced. A box that already agrees is left alone,
        // which is the case after the user's own click.
        if (box->isChecked() != on) box->setChecked(on);
    });
    form.addRow(box);
}

// Each option is stored as its value; a stored value that is no option selects none.
void addPicker(QFormLayout& form, AppSettings& settings, const QString& label,
               const QList<std::pair<QString, QString>>& options, QString (AppSettings::*read)() const,
               void (AppSettings::*write)(const QString&), void (AppSettings::*changed)(const QString&))
{
    installNamedComboBoxes();
    auto* picker = new QComboBox;
    picker->setAccessibleName(label);
    for (const auto& [title, value] : options) picker->addItem(title, value);
    picker->setCurrentIndex(picker->findData((settings.*read)()));
    // activated fires for the user's choice alone, not for setCurrentIndex. Following a change
    // therefore needs no guard here, and a stored value that matches no option stays stored until
    // the user picks another.
    QObject::connect(picker, &QComboBox::activated, &settings, [&settings, picker, write](int index) {
        (settings.*write)(picker->itemData(index).toString());
    });
    QObject::connect(&settings, changed, picker,
                     [picker](const QString& value) { picker->setCurrentIndex(picker->findData(value)); });
    form.addRow(label, picker);
}

// The stepper works in doubles whatever the setting's type, and Value converts at both ends. For
// an int setting the conversion drops any fraction, 4.0 becoming 4, so such a setting needs
// whole-number steps.
template <class Value>
void addStepper(QFormLayout& form, AppSettings& settings, StepRange range, std::function<QString(double)> label,
                Value (AppSettings::*read)() const, void (AppSettings::*write)(Value),
                void (AppSettings::*changed)(Value))
{
    auto* stepper = new SettingsStepper(range, std::move(label));
    stepper->setValue(double((settings.*read)()));
    QObject::connect(stepper, &SettingsStepper::valueStepped, &settings,
                     [&settings, write](double value) { (settings.*write)(Value(value)); });
    QObject::connect(&settings, changed, stepper, [stepper](Value value) { stepper->setValue(double(value)); });
    // Added without a form label, because the stepper's own label function puts the name and value
    // together.
    form.addRow(stepper);
}

}  // namespace

QWidget* makeGeneralForm(AppSettings& settings)
{
    QWidget* page = nullptr;
    QFormLayout* form = newForm(page);
    using S = AppSettings;
    // Rows appear on the page in the order of these calls.
    addToggle(*form, settings, QStringLiteral("Reopen repos and items at launch"), &S::restoreSession,
              &S::setRestoreSession, &S::restoreSessionChanged);
    addToggle(*form, settings, QStringLiteral("Open repos in the current window (hold Alt for a new window)"),
              &S::openReposInSameWindow, &S::setOpenReposInSameWindow, &S::openReposInSameWindowChanged);
    addToggle(*form, settings, QStringLiteral("Show folders that aren't agendo folders (greyed out)"),
              &S::showOtherFolders, &S::setShowOtherFolders, &S::showOtherFoldersChanged);
    addToggle(*form, settings, QStringLiteral("Give items ids automatically when their folder is opened"),
              &S::autoAssignIDs, &S::setAutoAssignIDs, &S::autoAssignIDsChanged);
    addToggle(*form, settings, QStringLiteral("Set \u201Cupdated\u201D to today when an item is saved"),
              &S::autoUpdateDate, &S::setAutoUpdateDate, &S::autoUpdateDateChanged);
    return page;
}

QWidget* makeEditorForm(AppSettings& settings)
{
    QWidget* page = nullptr;
    QFormLayout* form = newForm(page);
    using S = AppSettings;
    const QString mono = QStringLiteral("SF Mono"), system = QStringLiteral("System"), menlo = QStringLiteral("Menlo");
    // Title and stored value are the same string here, so rewording a title would also change what
    // is saved, and a setting holding the old name would then select nothing.
    addPicker(*form, settings, QStringLiteral("Font"), {{mono, mono}, {system, system}, {menlo, menlo}}, &S::fontName,
              &S::setFontName, &S::fontNameChanged);
    addStepper<double>(
        *form, settings, {9, 32, 1}, [](double size) { return QStringLiteral("Size: ") + wholeNumberText(size); },
        &S::fontSize, &S::setFontSize, &S::fontSizeChanged);
    // Two fixed decimals keep the text the same length from step to step: 1.5 reads "Line height:
    // 1.50".
    addStepper<double>(
        *form, settings, {1.0, 2.0, 0.05},
        [](double height) { return QStringLiteral("Line height: %1").arg(height, 0, 'f', 2); }, &S::lineHeight,
        &S::setLineHeight, &S::lineHeightChanged);
    addToggle(*form, settings, QStringLiteral("Wrap lines"), &S::softWrap, &S::setSoftWrap, &S::softWrapChanged);
    addToggle(*form, settings, QStringLiteral("Line numbers"), &S::lineNumbers, &S::setLineNumbers,
              &S::lineNumbersChanged);
    addToggle(*form, settings, QStringLiteral("Indent with spaces"), &S::useSpaces, &S::setUseSpaces,
              &S::useSpacesChanged);
    // The one int setting among the steppers; its label still receives a double, which
    // wholeNumberText turns into text.
    addStepper<int>(
        *form, settings, {1, 8, 1}, [](double width) { return QStringLiteral("Tab width: ") + wholeNumberText(width); },
        &S::tabWidth, &S::setTabWidth, &S::tabWidthChanged);
    addToggle(*form, settings, QStringLiteral("Close brackets and quotes"), &S::autoPair, &S::setAutoPair,
              &S::autoPairChanged);
    addToggle(*form, settings, QStringLiteral("Check spelling"), &S::spellCheck, &S::setSpellCheck,
              &S::spellCheckChanged);
    addToggle(*form, settings, QStringLiteral("Format tables when leaving them"), &S::autoFormatTables,
              &S::setAutoFormatTables, &S::autoFormatTablesChanged);
    addToggle(*form, settings, QStringLiteral("Table toolbar"), &S::showTableToolbar, &S::setShowTableToolbar,
              &S::showTableToolbarChanged);
    addToggle(*form, settings, QStringLiteral("Preview images on hover"), &S::imageHoverPreview,
              &S::setImageHoverPreview, &S::imageHoverPreviewChanged);
    addToggle(*form, settings, QStringLiteral("Convert pasted images to PNG"), &S::convertImagesToPNG,
              &S::setConvertImagesToPNG, &S::convertImagesToPNGChanged);
    return page;
}

QWidget* makePreviewForm(AppSettings& settings)
{
    QWidget* page = nullptr;
    QFormLayout* form = newForm(page);
    using S = AppSettings;
    // Unlike the fonts, titles and stored values differ: choosing "Dark" stores "dark", so a title
    // can be reworded without touching saved settings.
    addPicker(*form, settings, QStringLiteral("Theme"),
              {{QStringLiteral("System"), QStringLiteral("system")},
               {QStringLiteral("Light"), QStringLiteral("light")},
               {QStringLiteral("Dark"), QStringLiteral("dark")}},
              &S::previewTheme, &S::setPreviewTheme, &S::previewThemeChanged);
    addToggle(*form, settings, QStringLiteral("Show front matter"), &S::showFrontMatter, &S::setShowFrontMatter,
              &S::showFrontMatterChanged);
    addToggle(*form, settings, QStringLiteral("Load remote images"), &S::loadRemoteImages, &S::setLoadRemoteImages,
              &S::loadRemoteImagesChanged);
    const QString cssTitle = QStringLiteral("Custom CSS file");
    auto* css = new QLineEdit(settings.customCSSPath());
    css->setPlaceholderText(cssTitle);
    css->setAccessibleName(cssTitle);
    // Every keystroke, stored exactly as typed; whether the file exists is the preview's concern.
    QObject::connect(css, &QLineEdit::textEdited, &settings, &AppSettings::setCustomCSSPath);
    QObject::connect(&settings, &AppSettings::customCSSPathChanged, css, [css](const QString& path) {
        // setText moves the cursor to the end, so without this check typing in the middle of the
        // path would throw the cursor there when the setting's change comes back. It doesn't emit
        // textEdited, so a path set elsewhere isn't written again.
        if (css->text() != path) css->setText(path);
    });
    form->addRow(cssTitle, css);
    return page;
}

}  // namespace agendo::ui
