#include "platform/XmlContent.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/XmlEventParser.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Appends a decimal number ("+05", "1.50", "-0") in one spelling ("5", "1.5", "0"); any other word
// as it is.
void appendNumberSpelling(std::string& out, std::string_view word) {
    std::size_t at = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) at = 1;
    const std::size_t intStart = at;
    while (at < word.size() && isDigit(word[at])) ++at;
    const std::size_t intEnd = at;
    std::size_t fracStart = at, fracEnd = at;
    if (at < word.size() && word[at] == '.') {
        fracStart = ++at;
        while (at < word.size() && isDigit(word[at])) ++at;
        fracEnd = at;
    }
    if (at != word.size() || (intEnd == intStart && fracEnd == fracStart)) {
        out += word;
        return;
    }
    std::string_view integer = word.substr(intStart, intEnd - intStart);
    std::string_view fraction = word.substr(fracStart, fracEnd - fracStart);
    while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    if (negative && !(integer.empty() && fraction.empty())) out += '-';
    out += integer.empty() ? std::string_view("0") : integer;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
}

// Appends a text or attribute value as it is compared: its words (between runs of white space)
// with one blank between them and none at the ends, each number in one spelling. White space
// alone appends nothing.
void appendCanonical(std::string& out, std::string_view text) {
    std::size_t at = 0;
    bool first = true;
    for (;;) {
        while (at < text.size() && isBlank(text[at])) ++at;
        if (at == text.size()) return;
        const std::size_t start = at;
        while (at < text.size() && !isBlank(text[at])) ++at;
        if (!first) out += ' ';
        first = false;
        appendNumberSpelling(out, text.substr(start, at - start));
    }
}

enum class Kind { Element, Text, Comment, Instruction };

// A run of a tree's text pool.
struct Piece {
    std::size_t at = 0;
    std::size_t size = 0;
};

struct Attribute {
    Piece name;
    Piece value;  // canonical
};

struct Node {
    Kind kind = Kind::Element;
    Piece name;  // the element's name, the text, the comment, the instruction's target and data
    std::size_t firstAttribute = 0, attributeCount = 0;
    std::size_t firstChild = 0, childCount = 0;  // in ContentTree::children
    std::size_t parent = 0;
};

// The content of a document as a tree of nodes (node 0 stands for the document), with every name
// and value in one pool of text and the children of every node in one list, so that a large
// document costs few allocations. Each text is made canonical once, when it ends: text split by
// character data sections arrives in pieces, and is one text.
class ContentTree : public XmlEventViewHandler {
public:
    // With sortedAttributes, each element's attributes are sorted by name (for lookups); else they
    // keep their document order (for saying which one is missing first).
    explicit ContentTree(bool sortedAttributes) : sortedAttributes_(sortedAttributes) { nodes.emplace_back(); }

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    std::vector<std::size_t> children;
    bool tooDeep = false;

    std::string_view text(Piece piece) const { return std::string_view(pool_).substr(piece.at, piece.size); }

    void startElement(std::string_view name, const XmlAttributeViews& list) override {
        if (open_.size() >= kXmlContentMaxDepth) {
            tooDeep = true;
            ++ignored_;
            return;
        }
        endText();
        Node node;
        node.name = stored(name);
        node.firstAttribute = attributes.size();
        node.attributeCount = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Attribute attribute;
            attribute.name = stored(list.name(i));
            const std::size_t start = pool_.size();
            appendCanonical(pool_, list.value(i));
            attribute.value = Piece{start, pool_.size() - start};
            attributes.push_back(attribute);
        }
        if (sortedAttributes_)
            std::sort(attributes.begin() + static_cast<std::ptrdiff_t>(node.firstAttribute), attributes.end(),
                      [this](const Attribute& a, const Attribute& b) { return text(a.name) < text(b.name); });
        open_.push_back(add(node));
    }
    void endElement(std::string_view) override {
        if (ignored_) {
            --ignored_;
            return;
        }
        endText();
        if (!open_.empty()) open_.pop_back();
    }
    void characters(std::string_view text) override {
        if (!ignored_) text_ += text;
    }
    void comment(std::string_view text) override {
        if (ignored_) return;
        endText();
        Node node;
        node.kind = Kind::Comment;
        const std::size_t start = pool_.size();
        appendCanonical(pool_, text);
        node.name = Piece{start, pool_.size() - start};
        add(node);
    }
    void processingInstruction(std::string_view target, std::string_view data) override {
        if (ignored_) return;
        endText();
        Node node;
        node.kind = Kind::Instruction;
        const std::size_t start = pool_.size();
        pool_ += target;
        const std::size_t dataStart = pool_.size();
        pool_ += ' ';
        appendCanonical(pool_, data);
        if (pool_.size() == dataStart + 1) pool_.resize(dataStart);
        node.name = Piece{start, pool_.size() - start};
        add(node);
    }

    // After the parse: the last text ends, and the children of each node are listed.
    void finish() {
        endText();
        for (std::size_t i = 1; i < nodes.size(); ++i) ++nodes[nodes[i].parent].childCount;
        std::size_t next = 0;
        for (Node& node : nodes) {
            node.firstChild = next;
            next += node.childCount;
            node.childCount = 0;
        }
        children.resize(next);
        // Nodes were added in document order, so each node's children come in their order.
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            Node& parent = nodes[nodes[i].parent];
            children[parent.firstChild + parent.childCount++] = i;
        }
    }

private:
    Piece stored(std::string_view text) {
        const std::size_t start = pool_.size();
        pool_ += text;
        return Piece{start, text.size()};
    }

    std::size_t add(Node node) {
        node.parent = open_.empty() ? 0 : open_.back();
        nodes.push_back(node);
        return nodes.size() - 1;
    }

    // The text read since the last element, comment or instruction becomes a node, unless it is
    // white space alone.
    void endText() {
        if (text_.empty()) return;
        Node node;
        node.kind = Kind::Text;
        const std::size_t start = pool_.size();
        appendCanonical(pool_, text_);
        text_.clear();
        if (pool_.size() == start) return;
        node.name = Piece{start, pool_.size() - start};
        add(node);
    }

    bool sortedAttributes_;
    std::string pool_;
    std::vector<std::size_t> open_;
    std::size_t ignored_ = 0;  // open elements deeper than the limit
    std::string text_;         // the text read since the last element, comment or instruction
};

std::string described(const ContentTree& tree, const Node& node, const Node& parent, bool parentIsDocument) {
    const std::string name(tree.text(node.name));
    const std::string where = parentIsDocument ? std::string() : " in <" + std::string(tree.text(parent.name)) + ">";
    switch (node.kind) {
    case Kind::Element: return "the element <" + name + ">" + where;
    case Kind::Text: return "the text \"" + name + "\"" + where;
    case Kind::Comment: return "the comment \"" + name + "\"" + where;
    case Kind::Instruction: return "the processing instruction <?" + name + "?>" + where;
    }
    return std::string();
}

// Whether the rewritten tree holds the original one. Each original child takes the first child of
// the same kind and name after the one its predecessor of that kind and name took that holds it,
// which finds a way to place them all whenever there is one. Every rewritten node is tried against
// one original node at most (the search never goes back), so the work grows with the size of the
// documents times the logarithm of a node's count of children, whatever they hold.
class Containment {
public:
    Containment(const ContentTree& original, const ContentTree& rewritten)
        : original_(original), rewritten_(rewritten) {}

    // Whether the rewritten node holds the original one; when it does not, *missing (when given)
    // says the first thing inside that no node of the rewritten one holds: what is missing inside
    // the first candidate there was for it, or the thing itself.
    bool holds(std::size_t rewritten, std::size_t original, std::string* missing, std::size_t depth = 0) {
        const Node& r = rewritten_.nodes[rewritten];
        const Node& o = original_.nodes[original];
        if (r.kind != o.kind || rewritten_.text(r.name) != original_.text(o.name)) return false;
        const auto rAttributes = rewritten_.attributes.begin() + static_cast<std::ptrdiff_t>(r.firstAttribute);
        const auto rAttributesEnd = rAttributes + static_cast<std::ptrdiff_t>(r.attributeCount);
        for (std::size_t i = 0; i < o.attributeCount; ++i) {
            const Attribute& attribute = original_.attributes[o.firstAttribute + i];
            const std::string_view name = original_.text(attribute.name);
            const auto candidate = std::lower_bound(rAttributes, rAttributesEnd, name, [&](const Attribute& a, std::string_view n) {
                return rewritten_.text(a.name) < n;
            });
            if (candidate == rAttributesEnd || rewritten_.text(candidate->name) != name ||
                rewritten_.text(candidate->value) != original_.text(attribute.value)) {
                if (missing)
                    *missing = "the attribute " + std::string(name) + "=\"" + std::string(original_.text(attribute.value)) +
                               "\" of <" + std::string(original_.text(o.name)) + ">";
                return false;
            }
        }
        if (o.childCount == 0) return true;

        // The children of the rewritten node by kind and name, each run in document order; the
        // cursor of a run (kept at its first place) is where the next search in it starts.
        // (A deque keeps the lists of the depths above in place while it grows.)
        if (scratch_.size() <= depth) scratch_.resize(depth + 1);
        std::vector<std::size_t>& sorted = scratch_[depth].sorted;
        std::vector<std::size_t>& cursors = scratch_[depth].cursors;
        sorted.assign(rewritten_.children.begin() + static_cast<std::ptrdiff_t>(r.firstChild),
                      rewritten_.children.begin() + static_cast<std::ptrdiff_t>(r.firstChild + r.childCount));
        std::sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            const Node &x = rewritten_.nodes[a], &y = rewritten_.nodes[b];
            if (x.kind != y.kind) return x.kind < y.kind;
            const int order = rewritten_.text(x.name).compare(rewritten_.text(y.name));
            return order != 0 ? order < 0 : a < b;
        });
        cursors.assign(sorted.size(), kUntouched);
        const auto before = [&](std::size_t node, const Node& wanted) {
            const Node& x = rewritten_.nodes[node];
            if (x.kind != wanted.kind) return x.kind < wanted.kind;
            return rewritten_.text(x.name) < original_.text(wanted.name);
        };
        const auto after = [&](const Node& wanted, std::size_t node) {
            const Node& x = rewritten_.nodes[node];
            if (x.kind != wanted.kind) return wanted.kind < x.kind;
            return original_.text(wanted.name) < rewritten_.text(x.name);
        };
        for (std::size_t i = 0; i < o.childCount; ++i) {
            const std::size_t child = original_.children[o.firstChild + i];
            const Node& c = original_.nodes[child];
            const auto run = std::lower_bound(sorted.begin(), sorted.end(), c, before);
            const auto runEnd = std::upper_bound(run, sorted.end(), c, after);
            const std::size_t start = static_cast<std::size_t>(run - sorted.begin());
            const std::size_t end = static_cast<std::size_t>(runEnd - sorted.begin());
            bool found = false;
            std::string inner;
            if (start < end) {
                std::size_t& at = cursors[start];
                if (at == kUntouched) at = start;
                const std::size_t first = at;
                for (; at < end && !found; ++at)
                    found = holds(sorted[at], child, missing && at == first ? &inner : nullptr, depth + 1);
            }
            if (!found) {
                if (missing) *missing = inner.empty() ? described(original_, c, o, original == 0) : inner;
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kUntouched = static_cast<std::size_t>(-1);

    const ContentTree& original_;
    const ContentTree& rewritten_;
    // For each depth of the search, the children of the rewritten node being searched and their
    // runs' cursors (kept between calls, so that a search allocates little).
    struct Scratch {
        std::vector<std::size_t> sorted, cursors;
    };
    std::deque<Scratch> scratch_;
};

} // namespace

std::optional<std::string> xmlContentNotKept(std::string_view original, std::string_view rewritten) {
    ContentTree before(false);
    const XmlParseResult readBefore = parseXml(original, before);
    if (!readBefore.ok) return "the file could not be read whole (" + readBefore.describe() + ")";
    if (before.tooDeep) return "the file nests elements more than " + std::to_string(kXmlContentMaxDepth) + " deep";
    before.finish();
    ContentTree after(true);
    const XmlParseResult readAfter = parseXml(rewritten, after);
    if (!readAfter.ok) return "the rewritten XML could not be read (" + readAfter.describe() + ")";
    after.finish();
    std::string missing;
    if (Containment(before, after).holds(0, 0, &missing)) return std::nullopt;
    return missing.empty() ? std::string("the document's content") : missing;
}

} // namespace platform
