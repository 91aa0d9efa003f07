/*
 * Builds the preview page in four steps that build runs in a fixed order: the head part, one part
 * per profile XML, the info part, and finally the manufacturer. The manufacturer comes last
 * because it needs the counts gathered while the profiles are parsed. Each part is a Part over a
 * static template; fill records escaped values and render substitutes them. While a profile is
 * parsed, the generator is its own XML event handler. startElement keeps the element path in
 * xmlHierarchy and passes each element to processZoCtrlElement, which fills the current part
 * through currentHTML. characters fills the note or warning that a flagged element announced.
 */
#include "bundle/ZoProfileQLGenerator.h"

#include <ctime>
#include <limits>

#include "bundle/BundleStrings.h"
#include "bundle/BundleKeys.h"
#include "core/ZoNSDateCategory.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/XmlEscape.h"

namespace {

// Ends inside the opened "profiles" division, so each profile part and then the info part continue
// the page from there.
constexpr std::string_view kHeadTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
    "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" media=\"all\" />\n"
    "<meta name=\"DC.title\" content=\"Template\" />\n"
    "<meta name=\"DC.creator\" content=\"Tindra\" />\n"
    "<meta name=\"DC.creator.address\" content=\"K938 Quicklook template\" />\n"
    "<meta name=\"DC.format\" content=\"text/xhtml\" />\n"
    "<meta name=\"DC.language\" content=\"en\" />\n"
    "<meta name=\"DC.date\" content=\"2009-07-20\" />\n"
    "<script type=\"text/javascript\" src=\"jquery-1.3.2.min.js\"></script>\n"
    "<script type=\"text/javascript\" src=\"collapsibleNav.js\"></script>\n"
    "</head>\n"
    "<body>\n"
    "<div id=\"main\">\n"
    "<div id=\"file\">\n"
    "<img src=\"IconComp Prof 3d.png\" id=\"fileicon\" alt=\"\" />\n"
    "<ul id=\"filemeta\">\n"
    "<li id=\"filename\">{FINDER_FILE_NAME}</li>\n"
    "<li id=\"filetype\">{FINDER_FILE_TYPE}</li>\n"
    "<li id=\"filesize\">{FINDER_FILE_SIZE}</li>\n"
    "<li id=\"filemodified\">{FINDER_FILE_DATE}</li>\n"
    "</ul>\n"
    "<h2 id=\"manufacturer\">{MANUFACTURER}</h2>\n"
    "<h1 id=\"profilename\">{BUNDLE_NAME}</h1>\n"
    "<p class=\"comment\">{COMMENT}</p>\n"
    "</div>\n"
    "<div style=\"clear: both;\"></div>\n"
    "<hr />\n"
    "<h3>Profiles</h3>\n"
    "<div id=\"profiles\" class=\"box\">\n";

// One profile. The "profiles" division is closed once, after the last profile (by the info
// part), so the page is well-formed for any number of profiles.
constexpr std::string_view kProfileTemplate =
    "<div class=\"meta\">\n"
    "<span class=\"name\">{NAME}</span> - <span class=\"option\">{OPTION}</span><br />\n"
    "<span class=\"mod\">{MOD_DATE}</span><span class=\"status\">{STATUS} [{FORMAT}]</span><br />\n"
    "<span class=\"channels\">channels: {DMX_CHANNELS}</span>"
    "<span class=\"coherance\" style=\"color:#f99218\">{COHERENCE}</span><br />\n"
    "<span class=\"tags\">tags: {TAGS}</span>\n"
    "<p class=\"notes\">{NOTE}</p>\n"
    "<p class=\"warning\">{WARNING}</p>\n"
    "</div>\n";

// Its first "</div>" closes the "profiles" division that the head part opened.
constexpr std::string_view kInfoTemplate =
    "</div>\n"
    "<h3>Info</h3>\n"
    "<div id=\"info\" class=\"box\">\n"
    "<ul>\n"
    "<li>version:  {kZazuduzUzovoruCurrentVersion}</li>\n"
    "<li>creator:  {CREATOR}</li>\n"
    "<li>created:  {CREATED_DATE}</li>\n"
    "</ul>\n"
    "</div>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

// Shown in the info part through the placeholder of the same name.
constexpr double kZazuduzUzovoruCurrentVersion = 1.0;

// A value as page text: characters that XML does not allow (and bytes that are not UTF-8)
// become U+FFFD, markup characters and "{" become references.
std::string pageText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    const std::string_view replacement = "\xEF\xBF\xBD";
    std::size_t i = 0;
    while (i < value.size()) {
        const std::size_t start = i;
        // On a well-formed sequence, i moves past it; otherwise no value comes back, and the ++i
        // below skips the one bad byte so the loop always advances.
        const auto cp = platform::nextUtf8CodePoint(value, i);
        // The characters XML 1.0 allows: tab, line feed, carriage return and the listed ranges. A
        // NUL or a form feed, for example, becomes the replacement.
        const bool allowed = cp && (*cp == 0x9 || *cp == 0xA || *cp == 0xD || (*cp >= 0x20 && *cp <= 0xD7FF) ||
                                    (*cp >= 0xE000 && *cp <= 0xFFFD) || *cp >= 0x10000);
        if (!cp) ++i;
        if (!allowed) {
            out += replacement;
            continue;
        }
        switch (*cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '{': out += "&#123;"; break;
        // Any other allowed character is copied as its original bytes.
        default: out.append(value.substr(start, i - start));
        }
    }
    return out;
}

std::string attributeOrEmpty(const platform::XmlEventHandler::Attributes& attributes, std::string_view name) {
    const std::string* v = bundle::attributeValue(attributes, name);
    // A missing attribute and an empty one render the same.
    return v ? *v : std::string();
}

std::string formatDate(platform::TimePoint t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // A time that cannot be converted gives the empty text.
    if (!localtime_r(&secs, &tm)) return {};
    char buf[64];
    // tm_mon % 12 keeps the index inside the month table.
    std::snprintf(buf, sizeof buf, "%s %02d, %04d %02d:%02d:%02d", kMonths[tm.tm_mon % 12], tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace

void ZoProfileQLGenerator::Part::fill(std::string_view placeholder, std::string_view value) {
    // Only the first value given to a placeholder is kept and later fills are ignored. This lets
    // setManufacturer fill every part even though only the head template has that placeholder.
    if (values.find(placeholder) == values.end()) values.emplace(std::string(placeholder), pageText(value));
}

std::string ZoProfileQLGenerator::Part::render() const {
    std::string out;
    out.reserve(templ.size() + 64);
    std::size_t i = 0;
    while (i < templ.size()) {
        // Pairs each "{" with the next "}" after it. Example: "a{X}b" with X filled as "1" renders
        // "a1b", while an unfilled "{Y}" stays in the output literally.
        const auto open = templ.find('{', i);
        if (open == std::string_view::npos) break;
        const auto close = templ.find('}', open);
        // Once there is no further "{", or a "{" has no "}", scanning stops and the rest is copied
        // verbatim below.
        if (close == std::string_view::npos) break;
        out.append(templ.substr(i, open - i));
        const auto it = values.find(templ.substr(open + 1, close - open - 1));
        if (it != values.end()) out += it->second;
        else out.append(templ.substr(open, close - open + 1));
        i = close + 1;
    }
    out.append(templ.substr(std::min(i, templ.size())));
    return out;
}

platform::ArchiveBytes ZoProfileQLGenerator::buildHeaderFromFiles(const platform::ArchiveDictionary& files,
                                                                  const platform::Text& name,
                                                                  const platform::Text& comment,
                                                                  const platform::Text& user) {
    // Uses a fresh generator for each page, because build appends to quickLookHTML and to the
    // manufacturer counts.
    ZoProfileQLGenerator generator(files, name, comment, user);
    return generator.build();
}

// Keeps only a reference to profiles, so the dictionary must outlive the generator.
ZoProfileQLGenerator::ZoProfileQLGenerator(const platform::ArchiveDictionary& profiles, platform::Text name,
                                           platform::Text comment, platform::Text user)
    : profileDictionary(profiles), bundleName(std::move(name)), bundleComment(std::move(comment)),
      userName(std::move(user)) {
    setHtml();
}

void ZoProfileQLGenerator::setHtml() {
    htmlHead = kHeadTemplate;
    htmlProfiles = kProfileTemplate;
    htmlInfo = kInfoTemplate;
}

platform::ArchiveBytes ZoProfileQLGenerator::build() {
    // setManufacturer must run after setPerProfileHTML, since its counts come from the profile
    // roots parsed there.
    setPerBundleHTML();
    setPerProfileHTML();
    setBundleInfoHTML();
    setManufacturer();
    std::string page;
    for (const Part& part : quickLookHTML) page += part.render();
    return platform::ArchiveBytes(page.begin(), page.end());
}

void ZoProfileQLGenerator::setPerBundleHTML() {
    Part part{htmlHead, {}};
    part.fill("BUNDLE_NAME", bundleName.str());
    part.fill("COMMENT", bundleComment.str());
    quickLookHTML.push_back(std::move(part));
}

void ZoProfileQLGenerator::setPerProfileHTML() {
    // Profile parts appear in the dictionary's iteration order.
    for (const auto& [key, value] : profileDictionary) {
        if (key == bundle::kSubdirectoriesKey || key == bundle::kFileAttributesKey) continue;
        // Only keys whose extension is exactly "ZoCtrl" count as profiles.
        if (bundle::pathExtension(key) != "ZoCtrl") continue;
        const platform::ArchiveBytes* bytes = value.data();
        Part part{htmlProfiles, {}};
        isZoCtrl = true;
        // currentHTML points at the local part only while it is being parsed. It is reset before
        // the part is moved into quickLookHTML, so it never refers to a moved-from or destroyed
        // Part.
        currentHTML = &part;
        // Each profile's parse starts at depth zero with a channel count of 0.
        xmlHierarchy.clear();
        numDMXChannels = 0;
        // A value without bytes still yields a part with only DMX_CHANNELS filled, so its other
        // placeholders show literally in braces.
        if (bytes) {
            platform::parseXml(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), *this);
        }
        // Filled after the parse because the count can grow with every param element.
        part.fill("DMX_CHANNELS", platform::formatInt(numDMXChannels));
        // Clearing the flags keeps a warning or comment flag from one profile from taking the next
        // profile's first text.
        isZoCtrl = false;
        dmxChanSet = false;
        isWarning = false;
        isComment = false;
        currentHTML = nullptr;
        quickLookHTML.push_back(std::move(part));
    }
}

void ZoProfileQLGenerator::setBundleInfoHTML() {
    Part part{htmlInfo, {}};
    part.fill("kZazuduzUzovoruCurrentVersion", platform::formatFixed(kZazuduzUzovoruCurrentVersion, 6));
    part.fill("CREATOR", userName.str());
    part.fill("CREATED_DATE", formatDate(platform::now()));
    quickLookHTML.push_back(std::move(part));
}

void ZoProfileQLGenerator::setManufacturer() {
    std::string manufacturer;
    int best = 0;
    for (const auto& [name, count] : manufacturerCount) {
        // Strictly greater, so on a tie the manufacturer met first wins: with counts A 2, B 2, A
        // is shown. With no counts the head shows an empty manufacturer.
        if (count > best) {
            best = count;
            manufacturer = name;
        }
    }
    for (Part& part : quickLookHTML) part.fill("MANUFACTURER", manufacturer);
}

std::string ZoProfileQLGenerator::formatXMLDate(std::string_view xmlDate) {
    const auto date = ZoNSDateCategory::dateWithXMLDateString(xmlDate);
    return date ? formatDate(*date) : std::string();
}

void ZoProfileQLGenerator::processZoCtrlElement(const std::string& name, const Attributes& attributes) {
    (void)name;
    if (!currentHTML) return;
    std::string path;
    // The path includes the current element, because startElement pushes it before calling here. A
    // "warning" under "notation" under "patch" under the root gives
    // "profile/patch/notation/warning"; only a root named "profile" matches any branch.
    for (const std::string& n : xmlHierarchy) {
        if (!path.empty()) path += '/';
        path += n;
    }
    Part& part = *currentHTML;
    if (path == "profile") {
        part.fill("NAME", attributeOrEmpty(attributes, "name"));
        part.fill("FORMAT", attributeOrEmpty(attributes, "format"));
        part.fill("OPTION", attributeOrEmpty(attributes, "option"));
        std::string tags;
        const std::string raw = attributeOrEmpty(attributes, "tags");
        // Spaces become ", ": "spot led" gives "spot, led".
        for (char c : raw) tags += c == ' ' ? std::string(", ") : std::string(1, c);
        part.fill("TAGS", tags);
        part.fill("COHERENCE", attributeOrEmpty(attributes, "coherence"));
        // The count is kept per profile, with entries in first-met order for the tie rule of
        // setManufacturer.
        if (const std::string* m = bundle::attributeValue(attributes, "manufacturer")) {
            bool found = false;
            for (auto& entry : manufacturerCount) {
                if (entry.first == *m) {
                    ++entry.second;
                    found = true;
                    break;
                }
            }
            if (!found) manufacturerCount.emplace_back(*m, 1);
        }
    } else if (path == "profile/chronicle") {
        // If there are several chronicle elements, the first one's date and status are shown,
        // because fill keeps the first value.
        part.fill("MOD_DATE", formatXMLDate(attributeOrEmpty(attributes, "mod_date")));
        part.fill("STATUS", attributeOrEmpty(attributes, "status"));
    } else if (path == "profile/patch/notation/warning") {
        isWarning = true;
    } else if (path == "profile/patch/notation/comment") {
        isComment = true;
    } else if (path == "profile/mappings") {
        numDMXChannels = platform::leadingIntValue(attributeOrEmpty(attributes, "number_of_dmx_channels"));
        // A nonzero declared count wins over the params. A zero or unreadable count lets the
        // params decide.
        dmxChanSet = numDMXChannels != 0;
    } else if (path == "profile/mappings/param" && !dmxChanSet) {
        const int channel = platform::leadingIntValue(attributeOrEmpty(attributes, "dmx_channel"));
        // Example: param channel 5 with bits "16" gives 6. A later param on channel 6 is not
        // greater and leaves 6, while channel 7 makes it 7.
        if (channel > numDMXChannels) {
            const std::string* bits = bundle::attributeValue(attributes, "bits");
            // The second channel of a 16-bit parameter counts too; the sum saturates.
            const bool wide = bits && *bits == "16" && channel < std::numeric_limits<int>::max();
            numDMXChannels = channel + (wide ? 1 : 0);
        }
    }
}

void ZoProfileQLGenerator::startElement(const std::string& name, const Attributes& attributes) {
    // Elements are tracked only during a profile parse.
    if (!isZoCtrl) return;
    xmlHierarchy.push_back(name);
    processZoCtrlElement(name, attributes);
}

void ZoProfileQLGenerator::endElement(const std::string& name) {
    (void)name;
    if (!xmlHierarchy.empty()) xmlHierarchy.pop_back();
}

void ZoProfileQLGenerator::characters(const std::string& text) {
    // Only text that follows a flagged warning or comment element is taken.
    if (!isZoCtrl || !currentHTML || (!isWarning && !isComment)) return;
    // When both flags are set, the warning wins. Because fill keeps the first value, later notes
    // or warnings of the same profile are dropped.
    currentHTML->fill(isWarning ? "WARNING" : "NOTE", bundle::trimmed(text));
    isWarning = false;
    isComment = false;
}
