#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZoKemParam;
class ZoKemProfile;

// One edit of the user's that a saved file would not hold: what it belongs to ("Tilt", "Profile",
// "Lamp Douse macro"), which value ("DMX channel", "label", "removed") and the value the user gave
// it, as the window shows it.
struct ProfileEditNotKept {
    std::string owner;
    std::string what;
    std::string value;  // empty for an edit without a value ("removed")

    // "Tilt: DMX channel 15", "Tilt: label “TLT”", "Gobo_1: removed".
    std::string describe() const;
    friend bool operator==(const ProfileEditNotKept&, const ProfileEditNotKept&) = default;
};

// The values of a profile that the user edits in the document window, taken at one moment.
//
// A sanctioned profile opened with "Edit" is saved by merging the model's edits onto the XML it
// was opened from, and that merge carries only some values back. Taken when the profile has been
// opened and shown, these values tell which ones the user has edited since; editsNotKept then
// loads the merged XML and names every edit that it does not hold as the model holds it.
//
// What the window does by itself while it shows the profile happens before the values are taken,
// and what the completion before a save sets (fixture type, buttons, edit records and dates) is
// not among them; a parameter that the completion adds is noted with noteAddedBySaving.
//
// Parameters are followed by identity: the opened profile's parameters are, in order, those of
// the opened file, and so those of the merged file (the merge keeps every parameter and reference
// of its input, in its order). A parameter removed from the model is an edit; one added is too.
// An edit is named once: the shutter channel is an edit of its own when the shutter moved to
// another parameter, while a new channel of the shutter parameter itself is that parameter's.
class ProfileEditValues {
public:
    ProfileEditValues() = default;
    explicit ProfileEditValues(const ZoKemProfile& profile);

    // A parameter that the completion before a save added: as long as it holds the values it got
    // then, it is no edit of the user's.
    void noteAddedBySaving(const std::shared_ptr<ZoKemParam>& param);

    // The edits made between these values (the profile as opened) and `now` that the profile read
    // from `mergedXML` does not hold, in the order of the window: profile, intensity, side pane,
    // then the parameters. Empty when every edit is kept. The DMX footprint counts as an edit
    // only when it was entered by hand (`footprintByHand`): otherwise the document sets it from
    // the channels, and a change of the channels is an edit of its own.
    std::vector<ProfileEditNotKept> editsNotKept(const ZoKemProfile& now, std::string_view mergedXML,
                                                 bool footprintByHand) const;

    // One value: its content (absent when the model holds none) and how the window shows it.
    // A number that the model reads by its integer value also has that value, when its text has
    // digits: two such numbers are the same value when their integer values are ("05" and "5"),
    // whatever their texts; a text without digits is compared by its content.
    struct Value {
        std::optional<std::string> content;
        std::string shown;
        std::optional<long long> number = {};
        bool operator==(const Value& other) const {
            if (number && other.number) return *number == *other.number;
            return content == other.content;
        }
    };

private:
    struct Item {
        const char* owner;
        const char* what;
        Value value;
        // The parameter whose own value this is (the shutter channel is the shutter parameter's
        // channel); none for a value of the profile's.
        std::weak_ptr<const ZoKemParam> param = {};
    };
    struct Param {
        std::weak_ptr<const ZoKemParam> object;
        std::string name;  // the parameter's name in the alert
        std::vector<Value> fields;
    };

    static std::vector<Item> itemsOf(const ZoKemProfile& profile);
    static std::vector<Param> paramsOf(const ZoKemProfile& profile);
    static Param paramOf(const std::shared_ptr<ZoKemParam>& param);

    std::vector<Item> items_;
    std::vector<Param> params_;
    std::vector<Param> addedBySaving_;
};
