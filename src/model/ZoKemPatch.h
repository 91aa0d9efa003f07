#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/ZoKemElementObject.h"

class ZoKemOptions;
class ZoKemSettings;
class ZoKemNotation;

// The `patch` element: the file name of the fixture's patch icon, with the options, the
// settings and the notation.
class ZoKemPatch : public ZoKemElementObject {
public:
    ~ZoKemPatch() override;

    const platform::Text& icon() const { return icon_; }
    // Undoable ("Change Icon"); stores through setIconNoUndo.
    void setIcon(platform::Text value);
    // Stores the name; no identity test, no undo.
    void setIconNoUndo(platform::Text value);

    // True exactly when the icon is one of the seven basic icon files (case-sensitive).
    bool isBasicIcon() const;
    // True when the name's extension (the text after its last dot) is exactly "svg" or "dwg";
    // otherwise logs "Icon path invalid" and answers false. The proposed value is not changed.
    bool validateIcon(const platform::Text& value) const;

    // The titles of the basic icons, in the order of basicIconFiles().
    const std::vector<std::string>& iconOptions() const;
    // The seven basic icon files, indexes 0 to 6 of the interface's icon list.
    static const std::vector<std::string>& basicIconFiles();
    // A shared empty set.
    static const std::set<std::string>& paramList();

    const std::shared_ptr<ZoKemOptions>& options() const { return options_; }
    const std::shared_ptr<ZoKemSettings>& settings() const { return settings_; }
    const std::shared_ptr<ZoKemNotation>& notation() const { return notation_; }

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemPatch() = default;
    void init() override;

    platform::Text icon_;
    std::shared_ptr<ZoKemOptions> options_;
    std::shared_ptr<ZoKemSettings> settings_;
    std::shared_ptr<ZoKemNotation> notation_;
};
