#pragma once

#include <memory>

#include "model/ZoKemElementObject.h"

class ZoKemMacroValue;

// The `control_macros` element: the lamp-douse, lamp-strike and fixture-reset macros. The loader
// may replace them with the macro values that the file's buttons name (a replaced one may be
// absent).
class ZoKemControlMacros : public ZoKemElementObject {
public:
    const std::shared_ptr<ZoKemMacroValue>& douseMacro() const { return douseMacro_; }
    const std::shared_ptr<ZoKemMacroValue>& strikeMacro() const { return strikeMacro_; }
    const std::shared_ptr<ZoKemMacroValue>& resetMacro() const { return resetMacro_; }
    void setDouseMacro(std::shared_ptr<ZoKemMacroValue> m) { douseMacro_ = std::move(m); }
    void setStrikeMacro(std::shared_ptr<ZoKemMacroValue> m) { strikeMacro_ = std::move(m); }
    void setResetMacro(std::shared_ptr<ZoKemMacroValue> m) { resetMacro_ = std::move(m); }

    // Nothing at all unless a macro holds a step or a delay; the macros in the order reset,
    // douse, strike.
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemControlMacros() = default;
    void init() override;

    std::shared_ptr<ZoKemMacroValue> makeMacro(const char* elementID, const char* label);

    std::shared_ptr<ZoKemMacroValue> douseMacro_;
    std::shared_ptr<ZoKemMacroValue> strikeMacro_;
    std::shared_ptr<ZoKemMacroValue> resetMacro_;
};
