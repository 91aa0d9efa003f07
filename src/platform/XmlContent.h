#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether an XML document written from what was read out of another (a model's own XML of a
// file) holds everything the other one held: its elements with their attributes, its texts, its
// comments and its processing instructions.
//
// White space does not count (a text or attribute value is compared trimmed, with each run of
// blanks and line ends as one blank), nor does the spelling of a number ("05" and "5", "1.50" and
// "1.5" are one value), nor the order of attributes, escapes, character data sections, the XML
// declaration or the document type declaration. An element of the original is held by an element
// of the same name at the same place among the elements, with each of its attributes at an equal
// value and holding, in its turn, all the original element holds; the rewritten document may hold
// more. Elements, texts, comments and instructions of one name keep their order among their
// siblings; those of different names may stand in another order.
//
// Answers the first thing of `original` that `rewritten` does not hold, in words for a log line
// ("the element <extras> in <profile>"), or none when it holds everything. An original that is not
// well-formed XML, or that nests elements deeper than kXmlContentMaxDepth, counts as not held.
std::optional<std::string> xmlContentNotKept(std::string_view original, std::string_view rewritten);

inline constexpr std::size_t kXmlContentMaxDepth = 256;

} // namespace platform
