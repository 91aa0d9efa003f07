#include "platform/XmlContent.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "platform/XmlEventParser.h"

namespace platform {

namespace {

// White space runs become one blank, the ends none.
std::string collapsedWhitespace(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number ("+05", "1.50", "-0") in one spelling ("5", "1.5", "0"); any other word as it is.
std::string numberSpelling(std::string_view word) {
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
    if (at != word.size() || (intEnd == intStart && fracEnd == fracStart)) return std::string(word);
    std::string_view integer = word.substr(intStart, intEnd - intStart);
    std::string_view fraction = word.substr(fracStart, fracEnd - fracStart);
    while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    std::string out;
    if (negative && !(integer.empty() && fraction.empty())) out += '-';
    out += integer.empty() ? std::string_view("0") : integer;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

// A text or attribute value as it is compared: white space collapsed, each number in one spelling.
std::string canonicalValue(std::string_view text) {
    const std::string collapsed = collapsedWhitespace(text);
    std::string out;
    std::size_t start = 0;
    while (start <= collapsed.size()) {
        std::size_t end = collapsed.find(' ', start);
        if (end == std::string::npos) end = collapsed.size();
        if (start > 0) out += ' ';
        out += numberSpelling(std::string_view(collapsed).substr(start, end - start));
        start = end + 1;
    }
    return out;
}

enum class Kind { Element, Text, Comment, Instruction };

struct Node {
    Kind kind = Kind::Element;
    std::string name;  // the element's name, the text, the comment, the instruction's target and data
    std::vector<std::pair<std::string, std::string>> attributes;  // canonical values
    std::vector<std::size_t> children;
};

// The content of a document as a tree of nodes (node 0 stands for the document).
class ContentTree : public XmlEventHandler {
public:
    std::vector<Node> nodes{Node{}};
    bool tooDeep = false;

    void startElement(const std::string& name, const Attributes& attributes) override {
        if (open_.size() >= kXmlContentMaxDepth) {
            tooDeep = true;
            ++ignored_;
            return;
        }
        Node node;
        node.name = name;
        for (const auto& [key, value] : attributes) node.attributes.emplace_back(key, canonicalValue(value));
        open_.push_back(add(std::move(node)));
        textOpen_ = false;
    }
    void endElement(const std::string&) override {
        if (ignored_) {
            --ignored_;
            return;
        }
        if (!open_.empty()) open_.pop_back();
        textOpen_ = false;
    }
    void characters(const std::string& text) override {
        if (ignored_) return;
        // Text split by a character data section is one text.
        if (textOpen_) {
            pending_ += text;
            nodes[lastText_].name = canonicalValue(pending_);
            return;
        }
        if (collapsedWhitespace(text).empty()) return;
        pending_ = text;
        Node node;
        node.kind = Kind::Text;
        node.name = canonicalValue(text);
        lastText_ = add(std::move(node));
        textOpen_ = true;
    }
    void startCdata() override {}
    void endCdata() override {}
    void comment(const std::string& text) override {
        if (ignored_) return;
        Node node;
        node.kind = Kind::Comment;
        node.name = canonicalValue(text);
        add(std::move(node));
        textOpen_ = false;
    }
    void processingInstruction(const std::string& target, const std::string& data) override {
        if (ignored_) return;
        Node node;
        node.kind = Kind::Instruction;
        const std::string canonicalData = canonicalValue(data);
        node.name = canonicalData.empty() ? target : target + " " + canonicalData;
        add(std::move(node));
        textOpen_ = false;
    }

private:
    std::size_t add(Node node) {
        nodes.push_back(std::move(node));
        const std::size_t index = nodes.size() - 1;
        nodes[open_.empty() ? 0 : open_.back()].children.push_back(index);
        return index;
    }

    std::vector<std::size_t> open_;
    std::size_t ignored_ = 0;  // open elements deeper than the limit
    std::size_t lastText_ = 0;
    bool textOpen_ = false;    // the last node added is a text that more characters continue
    std::string pending_;      // that text as it came
};

std::string described(const Node& node, const Node& parent) {
    const std::string where = parent.name.empty() ? std::string() : " in <" + parent.name + ">";
    switch (node.kind) {
    case Kind::Element: return "the element <" + node.name + ">" + where;
    case Kind::Text: return "the text \"" + node.name + "\"" + where;
    case Kind::Comment: return "the comment \"" + node.name + "\"" + where;
    case Kind::Instruction: return "the processing instruction <?" + node.name + "?>" + where;
    }
    return std::string();
}

class Containment {
public:
    Containment(const std::vector<Node>& original, const std::vector<Node>& rewritten)
        : original_(original), rewritten_(rewritten) {}

    // Whether the rewritten node holds the original one; when it does not, *missing (when given)
    // says the first thing inside that no node of the rewritten one holds.
    bool holds(std::size_t rewritten, std::size_t original, std::string* missing) const {
        const Node& r = rewritten_[rewritten];
        const Node& o = original_[original];
        if (r.kind != o.kind || r.name != o.name) return false;
        for (const auto& attribute : o.attributes) {
            bool found = false;
            for (const auto& candidate : r.attributes)
                if (candidate == attribute) found = true;
            if (!found) {
                if (missing) *missing = "the attribute " + attribute.first + "=\"" + attribute.second + "\" of <" + o.name + ">";
                return false;
            }
        }
        // The children of the rewritten node by kind and name, each list in document order; each
        // child of the original takes the first of its list after the one its predecessor took.
        std::map<std::pair<Kind, std::string>, std::vector<std::size_t>> byName;
        for (std::size_t child : r.children) byName[{rewritten_[child].kind, rewritten_[child].name}].push_back(child);
        std::map<std::pair<Kind, std::string>, std::size_t> next;
        for (std::size_t child : o.children) {
            const Node& c = original_[child];
            const std::pair<Kind, std::string> key{c.kind, c.name};
            const auto list = byName.find(key);
            std::size_t& at = next[key];
            const std::size_t first = at;
            bool found = false;
            if (list != byName.end()) {
                for (; at < list->second.size() && !found; ++at) found = holds(list->second[at], child, nullptr);
            }
            if (!found) {
                if (missing) {
                    // Say what is missing inside the first candidate, when there was one.
                    std::string inner;
                    if (list != byName.end() && first < list->second.size()) holds(list->second[first], child, &inner);
                    *missing = inner.empty() ? described(c, o) : inner;
                }
                return false;
            }
        }
        return true;
    }

private:
    const std::vector<Node>& original_;
    const std::vector<Node>& rewritten_;
};

} // namespace

std::optional<std::string> xmlContentNotKept(std::string_view original, std::string_view rewritten) {
    ContentTree before;
    const XmlParseResult readBefore = parseXml(original, before);
    if (!readBefore.ok) return "the file could not be read whole (" + readBefore.describe() + ")";
    if (before.tooDeep) return "the file nests elements more than " + std::to_string(kXmlContentMaxDepth) + " deep";
    ContentTree after;
    const XmlParseResult readAfter = parseXml(rewritten, after);
    if (!readAfter.ok) return "the rewritten XML could not be read (" + readAfter.describe() + ")";
    std::string missing;
    if (Containment(before.nodes, after.nodes).holds(0, 0, &missing)) return std::nullopt;
    return missing.empty() ? std::string("the document's content") : missing;
}

} // namespace platform
