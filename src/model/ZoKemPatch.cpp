/*
 * Holds the patch part of a fixture profile: the icon file name and three child parts (options,
 * settings, notation), which init creates and toXML writes nested inside the `patch` element. Icon
 * changes made through setIcon are registered for undo before the new name is stored. The icon can
 * be checked against the fixed list of basic icon files, and a proposed name can be checked by its
 * extension.
 */
#include "model/ZoKemPatch.h"

#include <algorithm>

#include "model/XmlWriter.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemSettings.h"
#include "platform/SystemLog.h"

using platform::Text;

ZoKemPatch::~ZoKemPatch() = default;

void ZoKemPatch::init() {
    // No document is attached while the profile is built, so this registers nothing.
    setIcon(Text("PAR.svg"));
    // The three parts are created with the patch as parent, in the same order toXML writes them.
    options_ = create<ZoKemOptions>(this);
    settings_ = create<ZoKemSettings>(this);
    notation_ = create<ZoKemNotation>(this);
}

void ZoKemPatch::setIcon(Text value) {
    if (value.sameObject(icon_)) return;
    // The undo entry must capture the old icon_ before setIconNoUndo overwrites it.
    registerUndoSetter(&ZoKemPatch::setIcon, icon_, "Change Icon");
    setIconNoUndo(std::move(value));
}

void ZoKemPatch::setIconNoUndo(Text value) { icon_ = std::move(value); }

const std::vector<std::string>& ZoKemPatch::iconOptions() const {
    // Index i here titles the file at index i of basicIconFiles(), for example "Par" and "PAR.svg"
    // at index 3.
    static const std::vector<std::string> titles = {"Spot", "Wash", "LED", "Par", "Strobe", "Mirror", "Object"};
    return titles;
}

const std::vector<std::string>& ZoKemPatch::basicIconFiles() {
    static const std::vector<std::string> files = {"MovingHeadSpot.svg", "MovingHeadWash.svg", "LED.svg", "PAR.svg",
                                                   "Strobe.svg",         "Scanner.svg",        "Object.svg"};
    return files;
}

const std::set<std::string>& ZoKemPatch::paramList() {
    static const std::set<std::string> empty;
    return empty;
}

bool ZoKemPatch::isBasicIcon() const {
    if (icon_.isNull()) return false;
    const auto& files = basicIconFiles();
    // The default icon "PAR.svg" that init sets is in the list, so a new patch counts as basic.
    return std::find(files.begin(), files.end(), icon_.str()) != files.end();
}

bool ZoKemPatch::validateIcon(const Text& value) const {
    const std::string_view name = value.view();
    const auto dot = name.rfind('.');
    // The last dot counts, so "a.b.svg" passes. "Icon.SVG" fails because the comparison is
    // case-sensitive, and a name with no dot fails too.
    if (dot != std::string_view::npos) {
        const std::string_view ext = name.substr(dot + 1);
        if (ext == "svg" || ext == "dwg") return true;
    }
    platform::systemLog("Icon path invalid");
    return false;
}

std::string ZoKemPatch::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<patch" + xmlAttribute("icon", icon_) + ">\n";
    out += options_->toXML(depth + 1);
    out += settings_->toXML(depth + 1);
    out += notation_->toXML(depth + 1);
    out += indent + "</patch>\n";
    return out;
}
