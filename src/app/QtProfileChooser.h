#pragma once

#include "editor/DocumentFiles.h"

class QWidget;

// The document's profile chooser on the profile-selection sheet.
class QtProfileChooser : public ProfileChooserInterface {
public:
    explicit QtProfileChooser(QWidget* window = nullptr) : window_(window) {}
    std::optional<std::size_t> chooseProfile(const std::vector<ProfileInfo>& profiles) override;

private:
    QWidget* window_;
};
