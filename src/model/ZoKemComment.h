#pragma once

#include "model/ZoKemElementObject.h"

// The `comment` element: the free-text note of the patch.
class ZoKemComment : public ZoKemElementObject {
public:
    const platform::Text& comment() const { return comment_; }
    // Undoable ("Change Comment"). Stores the text with white space and line breaks removed at
    // both ends; an absent text stays absent. Skips only when given the very text held.
    void setComment(platform::Text value);
    const platform::Text& description() const { return comment_; }

    // Nothing when the text is absent or empty.
    std::string toXML(int depth) const override;

private:
    friend class ZoKemElementObject;
    ZoKemComment() = default;

    platform::Text comment_;
};
