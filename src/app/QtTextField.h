#pragma once

#include <QLineEdit>
#include <QPointer>
#include <memory>
#include <optional>

#include "editor/ZoKemPaneInterfaces.h"

// A line edit as the document sees a field: its text and its background colour. The adapter
// holds the widget weakly and answers a colour it painted exactly as it was given; once the widget is gone it reads empty and ignores paints.
class QtTextField : public ZoKemTextFieldInterface {
public:
    explicit QtTextField(QLineEdit* field) : field_(field) {}
    static std::shared_ptr<QtTextField> make(QLineEdit* field) { return std::make_shared<QtTextField>(field); }

    platform::Text stringValue() const override;
    EditorColor backgroundColor() const override;
    void setBackgroundColor(const EditorColor& color) override;
    QLineEdit* widget() const { return field_; }

private:
    QPointer<QLineEdit> field_;
    // The last colour painted through the adapter, answered exactly while the field still shows
    // it (Qt keeps colour components at a lower precision than the editor's colours).
    std::optional<EditorColor> painted_;
};
