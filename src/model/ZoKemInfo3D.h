#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ZoKemElementObject.h"
#include "platform/Number.h"

class ZoKem3DFocus;
class ZoKem3DBeam;
class ZoKem3DDraw;

// The `info_3d` element: the names of the fixture's 3D model files and the focus, beam and
// draw elements. Besides custom model files, a profile can use one of five built-in model sets
// (0 Spot, 1 Wash, 2 PAR, 3 Mirror, 4 Object), chosen by the list index; choosing one sets the
// four model names and the draw offset together. Any other index means the profile's own model
// files.
class ZoKemInfo3D : public ZoKemElementObject {
public:
    ~ZoKemInfo3D() override;

    const platform::Text& model_3d_hook() const { return model_3d_hook_; }
    const platform::Text& model_3d_head() const { return model_3d_head_; }
    const platform::Text& model_3d_yoke() const { return model_3d_yoke_; }
    const platform::Text& model_3d_whole() const { return model_3d_whole_; }

    // No undo. Skip when given the very text held; otherwise the list index follows the new
    // name (indexForString), replaced only when its value changes.
    void setModel_3d_head(platform::Text value);
    void setModel_3d_hook(platform::Text value);
    void setModel_3d_yoke(platform::Text value);
    void setModel_3d_whole(platform::Text value);

    const std::shared_ptr<ZoKem3DFocus>& focus() const { return focus_; }
    const std::shared_ptr<ZoKem3DBeam>& beam() const { return beam_; }
    const std::shared_ptr<ZoKem3DDraw>& draw() const { return draw_; }

    // Display names of the built-in entries, index 0 to 4.
    const std::vector<std::string>& modelList() const;
    const platform::Number& listIndex() const { return listIndex_; }

    // Undoable ("Change 3D Model") choice of an entry; skips on the very number object held.
    // Undoing restores the whole state before the choice: the four names, the draw offset and
    // the index object.
    void setListIndex(platform::Number index);
    // The same choice without undo. For an index 0 to 4 the entry's offset and names are set;
    // any other index (-1: the profile's own model files) is only held, and the names and the
    // offset stay as they are.
    void setListIndexNoUndo(platform::Number index);

    // The entry that a model file name belongs to: 0 for the four Spot files, 1 for the four
    // Wash files, 2 "PAR.dwg", 3 "Generic Scanner.dwg", 4 "Object.dwg", else -1 (absent
    // included). Exact, case-sensitive comparison.
    static int indexForString(const platform::Text& name);
    // True when the head model is one of the five built-in head files.
    bool isBasic3dModel() const;

    std::string toXML(int depth) const override;

    // What a choice of entry changes: the four names, the draw offset and the index object.
    struct ModelState {
        platform::Text head, hook, yoke, whole, offset;
        platform::Number index;
    };
    ModelState modelState() const;
    // Puts a kept state back as it was, without undo (whoever keeps it registers its own).
    void setModelStateNoUndo(const ModelState& state);

private:
    friend class ZoKemElementObject;
    ZoKemInfo3D() = default;
    void init() override;

    // Puts a kept state back, registering the inverse restore (the redo).
    void restoreModelState(const ModelState& state);
    void followName(const platform::Text& name);

    platform::Text model_3d_hook_;
    platform::Text model_3d_head_;
    platform::Text model_3d_yoke_;
    platform::Text model_3d_whole_;
    std::shared_ptr<ZoKem3DFocus> focus_;
    std::shared_ptr<ZoKem3DBeam> beam_;
    std::shared_ptr<ZoKem3DDraw> draw_;
    platform::Number listIndex_;
};
