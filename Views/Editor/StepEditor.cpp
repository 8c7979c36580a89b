// Views/Editor/StepEditor.cpp: the step editor's form, its in-place refresh and its writes.
#include "Views/Editor/StepEditor.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "VantrelCore/Document/StepTree.h"
#include "Views/Editor/ElementDescriptionLabel.h"
#include "Views/Shell/ShellStyle.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/QtText.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Controls/VantrelNumberField.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace vantrel {

/// One bound control of the form and the binding it shows; exactly one pointer is set.
struct StepEditor::Control {
    Binding binding;
    VantrelTextField* text = nullptr;
    VantrelNumberField* number = nullptr;
    QComboBox* picker = nullptr;
    QCheckBox* toggle = nullptr;
    ElementDescriptionLabel* description = nullptr;
};

namespace {

void colorCheckBox(QCheckBox& box, const Palette& palette) {
    QPalette colors = box.palette();
    colors.setColor(QPalette::WindowText, palette.text);
    colors.setColor(QPalette::Text, palette.text);
    box.setPalette(colors);
}

void colorPicker(QComboBox& picker, const Palette& palette) {
    QPalette colors = picker.palette();
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        colors.setColor(role, palette.surface);
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
        colors.setColor(role, palette.text);
    colors.setColor(QPalette::Highlight, palette.accent);
    picker.setPalette(colors);
}

} // namespace

StepEditor::StepEditor(const Activity& step, const Palette& palette, ChangeAction onChange,
                       PickAction onPickTarget, const ActivityCatalog* catalog, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_palette(palette)
    , m_onChange(std::move(onChange))
    , m_onPickTarget(std::move(onPickTarget))
    , m_catalog(catalog ? *catalog : ActivityCatalog::shared())
    , m_outer(new QVBoxLayout(this)) {
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // The rows keep their own heights; a taller editor leaves the space below them.
    m_outer->addStretch(1);
    m_rows = stepEditorRows(m_step, static_cast<bool>(m_onPickTarget), m_catalog);
    buildForm();
}

StepEditor::~StepEditor() {
    // The controls are children, deleted after this editor's members are gone; a number field that has
    // the keyboard focus commits its text once more as it goes, which must reach nothing.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

StepEditor::ChangeAction StepEditor::modelWriter(AppModel& model, std::string taskId) {
    // The model outlives every view (it is made first and removed last).
    return [&model, taskId = std::move(taskId)](const std::string& stepId, const StepPatch& patch) {
        if (model.busy()) return;
        model.update(taskId, [&](Workflow& workflow) { applyStepPatch(workflow.activities, stepId, patch); });
    };
}

void StepEditor::setStep(const Activity& step) {
    m_step = step;
    std::vector<EditorRow> rows = stepEditorRows(m_step, static_cast<bool>(m_onPickTarget), m_catalog);
    if (rows != m_rows) {
        m_rows = std::move(rows);
        buildForm();
        return;
    }
    refresh();
}

void StepEditor::setViewPalette(const Palette& palette) {
    if (palette == m_palette) return;
    m_palette = palette;
    // A rebuild would drop the focus and the cursor of a field being typed in.
    for (QComboBox* picker : m_form->findChildren<QComboBox*>())
        colorPicker(*picker, m_palette);
    for (QCheckBox* toggle : m_form->findChildren<QCheckBox*>())
        colorCheckBox(*toggle, m_palette);
    for (ElementDescriptionLabel* description : m_form->findChildren<ElementDescriptionLabel*>())
        description->setViewPalette(m_palette);
    restyleTree(*m_form, m_palette);
}

void StepEditor::write(const StepPatch& patch) {
    if (patch.empty() || !m_onChange) return;
    // The host may answer by showing a copy with other rows, which rebuilds the form under the control
    // that is still emitting: the old form is only deleted later, and the action is copied first.
    const ChangeAction action = m_onChange;
    action(m_step.id(), patch);
}

void StepEditor::buildForm() {
    if (m_form) {
        // A control of the old form may be the one whose signal led here.
        m_form->hide();
        m_outer->removeWidget(m_form);
        m_form->deleteLater();
    }
    m_controls.clear();
    m_form = new QWidget(this);
    auto* layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const EditorRow& row : m_rows)
        addRow(*layout, row);
    m_outer->insertWidget(0, m_form);
    // A layout shows a widget added to a visible parent only at the next turn of the event loop.
    m_form->show();
    ++m_builds;
    refresh();
}

void StepEditor::addRow(QVBoxLayout& layout, const EditorRow& row) {
    QWidget* form = m_form;
    // Every signal below first checks that its control still belongs to the form shown.
    const auto current = [this, form] { return m_form == form; };

    auto* box = new QWidget(form);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, std::max(0, row.paddingAbove), 0, row.paddingBelow);
    column->setSpacing(4);
    if (row.paddingAbove < 0 && layout.count() > 0) {
        // Help under a control sits closer to it: the row above gives up part of its bottom padding.
        if (QWidget* above = layout.itemAt(layout.count() - 1)->widget(); above && above->layout()) {
            QMargins margins = above->layout()->contentsMargins();
            margins.setBottom(std::max(0, margins.bottom() + row.paddingAbove));
            above->layout()->setContentsMargins(margins);
        }
    }
    const auto addLabel = [&] {
        column->addWidget(new MutedText(qText(row.label), m_palette, 12, box));
        column->setContentsMargins(0, 0, 0, 8);
    };

    Control control;
    control.binding = row.binding;
    switch (row.kind) {
    case RowKind::textField: {
        addLabel();
        const TextFieldAxis axis =
            row.shape == TextShape::line ? TextFieldAxis::horizontal : TextFieldAxis::vertical;
        auto* field =
            new VantrelTextField(qText(row.placeholder), m_palette, axis, row.shape == TextShape::code, box);
        field->setObjectName(qText(row.binding.key));
        column->addWidget(field);
        connect(field, &VantrelTextField::edited, this,
                [this, current, binding = row.binding](const QString& text) {
                    if (current()) write(writeBindingText(binding, text.toStdString()));
                });
        control.text = field;
        break;
    }
    case RowKind::numberField:
    case RowKind::pointFields: {
        addLabel();
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        column->addLayout(line);
        const auto addNumber = [&](const Binding& binding, const std::string& placeholder) {
            auto* field =
                new VantrelNumberField(qText(placeholder), readNumber(m_step, binding.key), m_palette, box);
            field->setObjectName(qText(binding.key));
            line->addWidget(field, 1, Qt::AlignVCenter);
            connect(field, &VantrelNumberField::valueEdited, this,
                    [this, current, key = binding.key](double value) {
                        if (current()) write(writeNumber(key, value));
                    });
            Control number;
            number.binding = binding;
            number.number = field;
            return number;
        };
        if (row.kind == RowKind::pointFields) {
            m_controls.push_back(addNumber(row.binding, row.placeholder));
            control = addNumber(row.second, row.secondPlaceholder);
        } else {
            control = addNumber(row.binding, row.placeholder);
        }
        break;
    }
    case RowKind::picker: {
        addLabel();
        auto* picker = new QComboBox(box);
        picker->setObjectName(qText(row.binding.key));
        picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        colorPicker(*picker, m_palette);
        for (const ActivityField::Option& option : row.options)
            picker->addItem(qText(option.label), qText(option.value));
        column->addWidget(picker);
        connect(picker, &QComboBox::activated, this,
                [this, current, picker, key = row.binding.key](int index) {
                    if (current() && index >= 0)
                        write(writeText(key, picker->itemData(index).toString().toStdString()));
                });
        control.picker = picker;
        break;
    }
    case RowKind::toggle: {
        auto* toggle = new QCheckBox(qText(row.label), box);
        toggle->setObjectName(qText(row.binding.key));
        toggle->setFont(uiFont(13));
        colorCheckBox(*toggle, m_palette);
        column->setContentsMargins(0, 4, 0, 4);
        column->addWidget(toggle);
        connect(toggle, &QCheckBox::clicked, this, [this, current, key = row.binding.key](bool checked) {
            if (current()) write(writeBool(key, checked));
        });
        control.toggle = toggle;
        break;
    }
    case RowKind::help:
        column->addWidget(new MutedText(qText(row.label), m_palette, row.textSize, box));
        break;
    case RowKind::description: {
        addLabel();
        auto* description = new ElementDescriptionLabel(m_palette, box);
        description->setObjectName(QStringLiteral("elementDescription"));
        column->addWidget(description);
        control.description = description;
        break;
    }
    case RowKind::pickButton: {
        auto* button =
            new VantrelButton(qText(row.label), m_palette, ButtonKind::outline, ButtonSize::compact, box);
        button->setObjectName(QStringLiteral("pickTarget"));
        button->setSymbol("scope");
        button->setToolTip(
            QStringLiteral("Point at the element on screen and press Space. Nothing is clicked."));
        column->setContentsMargins(0, 0, 0, 8);
        column->addWidget(button, 0, Qt::AlignLeft);
        connect(button, &QAbstractButton::clicked, this, [this, current] {
            if (!current() || !m_onPickTarget) return;
            const PickAction action = m_onPickTarget;
            action();
        });
        break;
    }
    }
    if (control.text || control.number || control.picker || control.toggle || control.description)
        m_controls.push_back(std::move(control));
    layout.addWidget(box);
}

void StepEditor::refresh() {
    for (const Control& control : m_controls) {
        const Binding& binding = control.binding;
        if (control.text) {
            const QString shown = control.text->text();
            const std::string stored = readBindingText(m_step, binding);
            if (shown == qText(stored)) continue;
            // "1." typed where 1 is stored reads back as "1": the field keeps what the user typed.
            if (!changesStep(m_step, writeBindingText(binding, shown.toStdString()))) continue;
            const QSignalBlocker blocker(control.text);
            control.text->setText(qText(stored));
        } else if (control.number) {
            const double stored = readNumber(m_step, binding.key);
            if (control.number->value() != stored) control.number->setValue(stored);
        } else if (control.picker) {
            // A stored value that matches no option shows no item and stays until the user picks.
            const int index = control.picker->findData(qText(readBindingText(m_step, binding)));
            if (control.picker->currentIndex() != index) {
                const QSignalBlocker blocker(control.picker);
                control.picker->setCurrentIndex(index);
            }
        } else if (control.toggle) {
            const bool stored = readBool(m_step, binding.key);
            if (control.toggle->isChecked() != stored) {
                const QSignalBlocker blocker(control.toggle);
                control.toggle->setChecked(stored);
            }
        } else if (control.description) {
            control.description->setDescription(qText(readBindingText(m_step, binding)));
        }
    }
}

} // namespace vantrel
