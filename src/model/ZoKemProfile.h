/*
 * Declares the root of the profile model, a `profile` element object. It carries text attributes,
 * six shared child parts, a non-owning document pointer and a basic-profile flag. Instances come
 * only from create(), which goes through ZoKemElementObject::create with no parent. Some setters
 * register undo steps, others store directly. Static lists back the type and tag checks used
 * during key-value validation.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ZoKemElementObject.h"

class ZoKemChronicle;
class ZoKemPatch;
class ZoKemMapping;
class ZoKemControlMacros;
class ZoKemRepresentation;
class ZoKemInfo3D;

// The root of the profile model: the `profile` element.
class ZoKemProfile : public ZoKemElementObject {
public:
    // The only public way to get a profile. The constructor is private and reachable only by the
    // friend ZoKemElementObject.
    static std::shared_ptr<ZoKemProfile> create();
    ~ZoKemProfile() override;

    const platform::Text& name() const { return name_; }
    const platform::Text& short_name() const { return short_name_; }
    const platform::Text& manufacturer() const { return manufacturer_; }
    const platform::Text& option() const { return option_; }
    const platform::Text& tags() const { return tags_; }
    const platform::Text& type() const { return type_; }
    const platform::Text& format() const { return format_; }
    const platform::Text& coherance() const { return coherance_; }
    // Held and settable, but toXML writes no bits attribute.
    const platform::Text& bits() const { return bits_; }

    const std::shared_ptr<ZoKemChronicle>& chronicle() const { return chronicle_; }
    const std::shared_ptr<ZoKemPatch>& patch() const { return patch_; }
    const std::shared_ptr<ZoKemMapping>& mappings() const { return mappings_; }
    const std::shared_ptr<ZoKemControlMacros>& control_macros() const { return control_macros_; }
    const std::shared_ptr<ZoKemRepresentation>& representations() const { return representations_; }
    const std::shared_ptr<ZoKemInfo3D>& info_3d() const { return info_3d_; }

    // Undoable: "Change Name", "Change Option", "Change Short Name".
    void setName(platform::Text value);
    void setOption(platform::Text value);
    void setShort_name(platform::Text value);

    // Plain setters, no undo.
    void setManufacturer(platform::Text value) { manufacturer_ = std::move(value); }
    void setTags(platform::Text value) { tags_ = std::move(value); }
    void setType(platform::Text value) { type_ = std::move(value); }
    void setBits(platform::Text value) { bits_ = std::move(value); }
    // Only the loader sets these.
    void setFormat(platform::Text value) { format_ = std::move(value); }
    void setCoherance(platform::Text value) { coherance_ = std::move(value); }

    // Null until setMyDoc is called. The destructor is defaulted, so the profile never frees this
    // pointer.
    DocumentInterface* myDoc() const { return myDoc_; }
    void setMyDoc(DocumentInterface* doc) { myDoc_ = doc; }

    bool isBasicProfile() const { return isBasicProfile_; }
    // Clearing the flag takes the 3D information off the built-in model list (list index -1).
    void setIsBasicProfile(bool basic);

    // Key-value validation hooks of `type` and `tags`: true exactly for a member of the set.
    bool validateType(const platform::Text& value) const;
    bool validateTags(const platform::Text& value) const;

    // Fixed list that validateType matches against; matching is exact and case-sensitive.
    static const std::vector<std::string>& fixtureTypes();
    // Fixed list that validateTags matches a whole tags value against.
    static const std::vector<std::string>& tagValues();

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    // Private, so every profile goes through ZoKemElementObject::create, which takes the parent
    // argument.
    ZoKemProfile() = default;
    void init() override;

    platform::Text name_;
    platform::Text short_name_;
    platform::Text manufacturer_;
    platform::Text option_;
    platform::Text tags_;
    platform::Text type_;
    platform::Text format_;
    platform::Text coherance_;
    std::shared_ptr<ZoKemChronicle> chronicle_;
    std::shared_ptr<ZoKemPatch> patch_;
    std::shared_ptr<ZoKemMapping> mappings_;
    std::shared_ptr<ZoKemControlMacros> control_macros_;
    std::shared_ptr<ZoKemRepresentation> representations_;
    std::shared_ptr<ZoKemInfo3D> info_3d_;
    platform::Text bits_;
    DocumentInterface* myDoc_ = nullptr;
    // Stays false until setIsBasicProfile(true); init sets it false again.
    bool isBasicProfile_ = false;
};
