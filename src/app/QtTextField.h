#pragma once

#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "editor/PaneInterfaces.h"

// A line edit as the document sees a field: its text and its background colour. The adapter holds
// the widget weakly; once the widget is gone it reads empty and ignores paints. A colour painted
// through any adapter is kept on the widget and read back exactly as it was given, while the field
// still shows it (Qt keeps colour components at a lower precision than the editor's colours, and
// the document compares colours exactly).
class QtTextField : public TextFieldInterface {
public:
    explicit QtTextField(QLineEdit* field) : field_(field) {}
    static std::shared_ptr<QtTextField> make(QLineEdit* field) { return std::make_shared<QtTextField>(field); }

    platform::Text stringValue() const override;
    EditorColor backgroundColor() const override;
    void setBackgroundColor(const EditorColor& color) override;
    QLineEdit* widget() const { return field_; }

private:
    QPointer<QLineEdit> field_;
};
