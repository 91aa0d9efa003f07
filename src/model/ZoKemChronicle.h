#pragma once

#include <memory>
#include <vector>

#include "model/ZoKemElementObject.h"

class ZoKemEdit;

// The `chronicle` element: modification date, status letters, legacy name and edit records.
// Its fields are plain properties without undo.
class ZoKemChronicle : public ZoKemElementObject {
public:
    const platform::Text& mod_date() const { return mod_date_; }
    const platform::Text& status() const { return status_; }
    const platform::Text& legacy_name() const { return legacy_name_; }
    void setMod_date(platform::Text v) { mod_date_ = std::move(v); }
    void setStatus(platform::Text v) { status_ = std::move(v); }
    void setLegacy_name(platform::Text v) { legacy_name_ = std::move(v); }

    const std::vector<std::shared_ptr<ZoKemEdit>>& edits() const { return edits_; }
    std::size_t countOfEdits() const { return edits_.size(); }
    std::shared_ptr<ZoKemEdit> objectInEditsAtIndex(std::size_t index) const;
    void insertObjectInEditsAtIndex(std::shared_ptr<ZoKemEdit> edit, std::size_t index);
    void removeObjectFromEditsAtIndex(std::size_t index);
    // Appends a new edit record with its defaults (person "TND", dated now, no text).
    std::shared_ptr<ZoKemEdit> addEditsObject();

    // Always accepts; deletes from the proposed text every character that is not one of the
    // status letters "pdurx". An absent value is accepted unchanged.
    bool validateStatus(platform::Text& value) const;

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemChronicle() = default;
    void init() override;

    platform::Text mod_date_;
    platform::Text status_;
    platform::Text legacy_name_;
    std::vector<std::shared_ptr<ZoKemEdit>> edits_;
};

// One `edit` record of the chronicle.
class ZoKemEdit : public ZoKemElementObject {
public:
    const platform::Text& dts() const { return dts_; }
    const platform::Text& person() const { return person_; }
    const platform::Text& editText() const { return editText_; }
    void setDts(platform::Text v) { dts_ = std::move(v); }
    void setPerson(platform::Text v) { person_ = std::move(v); }
    void setEditText(platform::Text v) { editText_ = std::move(v); }

    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemEdit() = default;
    void init() override;

    platform::Text dts_;
    platform::Text person_;
    platform::Text editText_;
};
