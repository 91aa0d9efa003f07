#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "editor/Controls.h"
#include "editor/PaneInterfaces.h"
#include "platform/Text.h"

class MyDocument;
class ZoKemProfile;
class ZoKemIntensityParam;

// The header pane of a document window: the profile's name, option and short name, and the
// intensity parameter's channel, bit depth, intensity type (five segments) and intensity control
// (the All control, or the LED control for type 2). The type and control decide whether the
// intensity has a channel of its own and which patch flags the console gets:
//
//   type 0, 3: control 0 keeps the channel; control 1 no channel, separate intensity
//   type 1:    as 0, and preheat with either control
//   type 2:    LED control 0 keeps the channel; 1 no channel, colour as intensity
//   type 4:    no channel, no flag, the control disabled
//
// The channel is remembered while the intensity has none, so that choosing a type with a
// channel again restores it (or the first free channel when a parameter took it meanwhile).
class ZoKemHeaderController : public HeaderControllerInterface {
public:
    // As loaded from the interface: the LED control hidden, nothing enabled by the type yet.
    ZoKemHeaderController();

    void setProfile(ZoKemProfile* profile) override;
    ZoKemProfile* profile() const { return profile_; }
    void setMyDoc(MyDocument* document) override { doc_ = document; }
    MyDocument* myDoc() const { return doc_; }

    // Shows the control of the selected type, enables or disables the intensity control, then
    // setIntensity. Run by the type control, by undo and when a basic profile's window loads.
    void selectIntensityType() override;
    // Applies the selected type and control to the intensity channel and the patch flags.
    void setIntensity() override;
    // Action of the All and LED controls.
    void selectControlType() { setIntensity(); }
    // No segment selected anywhere, and both intensity modes "-1" (a profile not made here).
    void deselectSegments() override;
    // When a basic profile's window loads: the controls show the stored type and control, the
    // channel field and bit depth are enabled while the stored settings or the stored channel
    // give the intensity a channel of its own, and nothing of the profile changes. A profile whose
    // stored flags or channel are not what its stored settings give keeps them until the user
    // chooses an intensity setting.
    void showIntensitySettings() override;
    // True when no parameter of the mapping has the remembered channel as its channel text.
    bool isOldIntensityDMXStillValid() const;
    // Runs the document's validation and completion before saving, as a save would.
    void testSave();

    bool dmxControlEnabled() const { return dmxControlEnabled_; }
    void setDmxControlEnabled(bool enabled);
    bool controlEnabled() const { return controlEnabled_; }
    void setControlEnabled(bool enabled);
    const platform::Text& oldDMXValue() const { return oldDMXValue_; }

    TextFieldRef nameTextField() const override { return name_; }
    TextFieldRef shortNameTextField() const override { return shortName_; }
    TextFieldRef dmxTextField() const override { return dmx_; }
    TextFieldControl& nameField() { return *name_; }
    TextFieldControl& optionField() { return *option_; }
    TextFieldControl& shortNameField() { return *shortName_; }
    TextFieldControl& dmxField() { return *dmx_; }
    SegmentsControl& intensityBitsControl() { return bits_; }
    SegmentsControl& intensityTypeControl() { return type_; }
    SegmentsControl& intensityAllControl() { return all_; }
    SegmentsControl& intensityLEDControl() { return led_; }

    // Shows the model's values that changed since they were last shown, and whether the
    // intensity channel can be edited.
    void syncFromModel();
    // Called after every user edit of the pane (the window brings all its panes up to date).
    void setEditedHandler(std::function<void()> handler) { edited_ = std::move(handler); }

private:
    ZoKemIntensityParam* intensity() const;
    platform::UndoManager* undoManager() const;
    void afterUserEdit(const char* actionName);
    void userChoseBits(int segment);
    // The name, option and short name fields (by their binding's place) and their commits.
    TextFieldControl& fieldFor(int key);
    void commitProfileText(int key, const platform::Text& typed);
    // While undoing or redoing, the controls show the restored modes whatever the user or the
    // controller last did to them, so that the intensity is applied from what undo restored.
    void showModesForReplay();
    // Enables the channel field and the bit depth while the intensity has a channel of its own.
    void showChannelField();

    ZoKemProfile* profile_ = nullptr;
    MyDocument* doc_ = nullptr;
    std::shared_ptr<TextFieldControl> name_, option_, shortName_, dmx_;
    SegmentsControl bits_{2}, type_{5}, all_{2}, led_{2};
    platform::Text oldDMXValue_;
    bool dmxControlEnabled_ = false;
    bool controlEnabled_ = false;
    // The intensity settings are shown (a profile of this editor's own, or one whose setting the
    // user chose): the channel field then follows whether the intensity has a channel of its own.
    bool settingsShown_ = false;
    std::vector<ValueBinding> bindings_;
    std::function<void()> edited_;
};
