/*
 * Builds the side pane's sections, each a header toggle over its content, and binds every field,
 * pop-up and check box to its control on the side controller. The icon and model images are
 * redrawn when their pop-up's control changes, and once at the end of construction. The macro
 * sections add buttons that call the controller for their own macro. The constructor registers a
 * layout observer on the controller and the destructor clears it, so the observer cannot call into
 * a pane that has been destroyed.
 */
#include "app/SidePane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <map>
#include <utility>

#include "app/AppResources.h"
#include "app/GradientButton.h"
#include "app/GreyOnDisableTextField.h"
#include "app/MacroTableView.h"
#include "app/PaneAdapters.h"
#include "editor/ValueTransformers.h"
#include "editor/ZoKemSideController.h"
#include "platform/Numbers.h"

namespace {

QLineEdit* sideField(const char* name, QWidget* parent, TextFieldControl& field, int width = 70) {
    auto* edit = new GreyOnDisableTextField(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // A width of 0 or less leaves the width free; the note field passes 0.
    if (width > 0) edit->setFixedWidth(width);
    bindTextField(edit, field);
    return edit;
}

QPushButton* smallButton(const char* name, const QString& title, QWidget* parent) {
    auto* button = new GradientButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedHeight(20);
    return button;
}

// The named image scaled to fit the size; every window shows the same few, scaled once.
QPixmap scaledImage(const std::string& name, int size) {
    // The cache is keyed by name and size and is only ever added to; a missing image is cached as
    // a null pixmap too.
    static std::map<std::pair<std::string, int>, QPixmap, std::less<>> scaled;
    const auto key = std::make_pair(name, size);
    if (const auto it = scaled.find(key); it != scaled.end()) return it->second;
    // An empty name gives a null pixmap without asking the application's images.
    const QPixmap image = name.empty() ? QPixmap() : applicationImage(name);
    // The longer side is fitted to size with the aspect ratio kept: a 96×48 image at size 48
    // becomes 48×24.
    const QPixmap fitted = image.isNull() ? image : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.emplace(key, fitted);
    return fitted;
}

} // namespace

SidePane::SidePane(QWidget* parent, ZoKemSideController& c) : QWidget(parent), controller_(c) {
    setObjectName("sidePane");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With no margins and no spacing, the headers and contents sit flush in a single column.
    column->setSpacing(0);

    // Shutter.
    auto* shutter = new QWidget(this);
    auto* shutterForm = new QFormLayout(shutter);
    shutterForm->addRow(tr("DMX Channel"), sideField("shutterDMXField", shutter, c.shutterDMXTextField()));
    shutterForm->addRow(tr("Open Value"), sideField("shutterOpenValueField", shutter, c.shutterOpenTextField()));
    shutterForm->addRow(tr("Closed Value"), sideField("shutterClosedValueField", shutter, c.shutterClosedTextField()));
    addSection("shutter", tr("Shutter"), shutter);

    // Patch icon.
    auto* icon = new QWidget(this);
    auto* iconRow = new QHBoxLayout(icon);
    auto* iconPopUp = new QComboBox(icon);
    iconPopUp->setObjectName("iconPopUp");
    bindPopUp(iconPopUp, c.iconPopUp());
    iconImage_ = new QLabel(icon);
    iconImage_->setObjectName("iconImage");
    iconImage_->setFixedSize(48, 48);
    iconRow->addWidget(iconPopUp, 1);
    iconRow->addWidget(iconImage_);
    // Each change of the icon control redraws the image next to the pop-up.
    observeControl(iconImage_, c.iconPopUp(), [this](ControlChange) { showIconImage(); });
    addSection("icon", tr("Patch Icon"), icon);

    // 3D model.
    auto* model = new QWidget(this);
    auto* modelRow = new QHBoxLayout(model);
    auto* modelPopUp = new QComboBox(model);
    modelPopUp->setObjectName("modelPopUp");
    bindPopUp(modelPopUp, c.modelPopUp());
    modelImage_ = new QLabel(model);
    modelImage_->setObjectName("modelImage");
    modelImage_->setFixedSize(64, 64);
    modelRow->addWidget(modelPopUp, 1);
    modelRow->addWidget(modelImage_);
    observeControl(modelImage_, c.modelPopUp(), [this](ControlChange) { showModelImage(); });
    addSection("threeD", tr("3D Model"), model);

    // Fixture control: the three macros, each a table with its buttons.
    auto* macros = new QWidget(this);
    auto* macroColumn = new QVBoxLayout(macros);
    macroColumn->setSpacing(4);
    struct MacroPart {
        ZoKemSideController::Macro macro;
        const char* table;
        const char* word;
        QString title;
    };
    // Each macro gets a bold caption, its table and three buttons whose object names are built
    // from word: Start gives addStartAction, addStartDelay and removeStartObject.
    for (const MacroPart& m : {MacroPart{ZoKemSideController::Macro::Start, "startTable", "Start", tr("Lamp Strike")},
                               MacroPart{ZoKemSideController::Macro::Douse, "douseTable", "Douse", tr("Lamp Douse")},
                               MacroPart{ZoKemSideController::Macro::Reset, "resetTable", "Reset", tr("Fixture Reset")}}) {
        auto* caption = new QLabel(m.title, macros);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        macroColumn->addWidget(caption);
        auto* table = new MacroTableView(c, m.macro, macros);
        table->setObjectName(QString::fromLatin1(m.table));
        macroColumn->addWidget(table);
        auto* buttons = new QHBoxLayout;
        const std::string word = m.word;
        QPushButton* addAction = smallButton(("add" + word + "Action").c_str(), tr("+ Step"), macros);
        QPushButton* addDelay = smallButton(("add" + word + "Delay").c_str(), tr("+ Delay"), macros);
        QPushButton* remove = smallButton(("remove" + word + "Object").c_str(), QStringLiteral("\u2212"), macros);
        // The macro is copied into the lambdas and the controller is captured by reference; the
        // pane is the context of each connection, so the connections end with the pane.
        const ZoKemSideController::Macro which = m.macro;
        connect(addAction, &QPushButton::clicked, this, [&c, which] { c.addAction(which); });
        connect(addDelay, &QPushButton::clicked, this, [&c, which] { c.addDelay(which); });
        connect(remove, &QPushButton::clicked, this, [&c, which] { c.removeSelectedObject(which); });
        buttons->addWidget(addAction);
        buttons->addWidget(addDelay);
        buttons->addStretch(1);
        buttons->addWidget(remove);
        macroColumn->addLayout(buttons);
    }
    addSection("fixtureControl", tr("Fixture Control"), macros);

    // Note.
    auto* note = new QWidget(this);
    auto* noteRow = new QVBoxLayout(note);
    noteRow->addWidget(sideField("noteTextField", note, c.noteTextField(), 0));
    addSection("note", tr("Note"), note);

    // Advanced: the DMX footprint.
    auto* advanced = new QWidget(this);
    auto* advancedForm = new QFormLayout(advanced);
    advancedForm->addRow(tr("DMX Footprint"), sideField("dmxFootPrintTextField", advanced, c.footprintTextField()));
    // The check box sits in a row with no label, under the footprint field.
    auto* override = new QCheckBox(tr("Set by hand"), advanced);
    override->setObjectName("dmxFootPrintOverride");
    bindCheckBox(override, c.dmxOverrideCheckBox());
    advancedForm->addRow(QString(), override);
    addSection("advanced", tr("Advanced"), advanced);

    // The stretch after the last section keeps the sections at the top when the pane is taller
    // than they are.
    column->addStretch(1);
    // Layout changes reported by the controller make Qt recompute the pane's size hint.
    controller_.setLayoutObserver([this] { updateGeometry(); });
    // Shows the images for the current values at once.
    showIconImage();
    showModelImage();
}

// Clears the observer so that the controller no longer calls updateGeometry on this pane.
SidePane::~SidePane() { controller_.setLayoutObserver(nullptr); }

// Names the header name+"Header" and the content name+"Content", for example shutterHeader and
// shutterContent. Headers start checked, so every section starts open, and toggling a header sets
// its content's visibility. Sections are appended in call order to the column layout made in the
// constructor.
void SidePane::addSection(const char* name, const QString& title, QWidget* content) {
    const std::string base = name;
    auto* header = new GradientButton(title, this);
    header->setObjectName(QString::fromStdString(base + "Header"));
    header->setCheckable(true);
    header->setChecked(true);
    header->setFixedHeight(22);
    content->setObjectName(QString::fromStdString(base + "Content"));
    connect(header, &QPushButton::toggled, content, &QWidget::setVisible);
    layout()->addWidget(header);
    layout()->addWidget(content);
}

void SidePane::showIconImage() {
    const TransformerValue image =
        IconImageTransformer(applicationImageSource()).transformedValue(TransformerValue::text(controller_.iconFileName()));
    iconImage_->setPixmap(scaledImage(image.imageName(), 48));
}

void SidePane::showModelImage() {
    const TransformerValue image = ModelImageTransformer(applicationImageSource())
                                       .transformedValue(TransformerValue::text(platform::stringWithInt(controller_.modelListIndex())));
    modelImage_->setPixmap(scaledImage(image.imageName(), 64));
}
