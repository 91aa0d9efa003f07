#pragma once

#include "editor/ZoKemDocumentFiles.h"

class QWidget;

// The document's profile chooser on the profile-selection sheet.
class QtProfileChooser : public ZoKemProfileChooserInterface {
public:
    explicit QtProfileChooser(QWidget* window = nullptr) : window_(window) {}
    std::optional<std::size_t> chooseProfile(const std::vector<ZoKemProfileInfo>& profiles) override;

private:
    QWidget* window_;
};
