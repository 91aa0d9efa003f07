#pragma once

#include <memory>

#include "model/ZoKemElementObject.h"

class ZoKemComment;

// The `notation` element of the patch: holds the note's comment element.
class ZoKemNotation : public ZoKemElementObject {
public:
    const std::shared_ptr<ZoKemComment>& comment() const { return comment_; }
    // The comment's text.
    const platform::Text& description() const;

    // Always written; empty (opening and closing lines only) without a comment text.
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemNotation() = default;
    void init() override;

    std::shared_ptr<ZoKemComment> comment_;
};
