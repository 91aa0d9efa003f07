/*
 * Wraps one comment element that init creates; description and XML both read through it, so both
 * need init to have run.
 */
#include "model/ZoKemNotation.h"

#include "model/ZoKemComment.h"

void ZoKemNotation::init() {
    comment_ = create<ZoKemComment>(this);
}

const platform::Text& ZoKemNotation::description() const { return comment_->comment(); }

std::string ZoKemNotation::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    return indent + "<notation>\n" + comment_->toXML(depth + 1) + indent + "</notation>\n";
}
