// The DXF reader takes short lines a quicker way than others: the same drawing written with
// plain group codes, right-aligned ones, codes padded on both sides (which only the careful way
// reads) or CR LF line ends must come out exactly the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "PythonOracle.h"

namespace {

using kittest::KitSession;

// What a drawing comes to: the recorded pieces, with layer names for the layers, and the warnings.
struct Outcome {
    std::vector<std::string> pieces;
    std::vector<std::string> warnings;
    std::size_t entities = 0;
};

std::string pieceText(const kittest::Piece& p) {
    std::string s = std::to_string(p.kind) + " r" + std::to_string(p.radius) + " c" + std::to_string(p.color.color());
    for (const OdGePoint3d& q : p.points) s += " " + std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z);
    for (const std::int32_t i : p.indices) s += " i" + std::to_string(i);
    if (p.hasNormal) s += " n" + std::to_string(p.normal.x) + "," + std::to_string(p.normal.y) + "," + std::to_string(p.normal.z);
    if (p.layer) {
        const OdDbObjectPtr layer = OdDbObjectId(p.layer).openObject();
        if (auto* l = dynamic_cast<OdDbLayerTableRecord*>(layer.get())) s += " L" + l->getName().str();
    }
    return s;
}

Outcome readAndDraw(const std::string& bytes) {
    KitSession kit;
    OdDbDatabasePtr db = kit.read(bytes);
    Outcome out;
    out.entities = db->modelSpace()->entities().size();
    const auto device = kittest::drawDatabase(db.get(), true);
    for (const kittest::Piece& p : device->pieces) out.pieces.push_back(pieceText(p));
    out.warnings = kit.services.warnings;
    return out;
}

// Each line ending in LF, cut into lines (the last one may lack its LF).
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

TEST(DxfLineForms, PaddedCodesAndCrLfLinesReadTheSame) {
    for (const char* name : {"r12_all.dxf", "r2000_all.dxf"}) {
        const std::vector<std::uint8_t> bytes = oracle::readFile(std::string(TINDRA_TEST_DATA) + "/dwg/" + name);
        const std::vector<std::string> text = lines(std::string(bytes.begin(), bytes.end()));
        ASSERT_GT(text.size(), 100u) << name;
        // Group codes are on the even lines (these drawings have no blank lines).
        std::string plain, aligned, padded, crlf;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::string line = i % 2 == 0 ? trimmed(text[i]) : text[i];
            plain += line + "\n";
            aligned += (i % 2 == 0 ? std::string(line.size() < 3 ? 3 - line.size() : 0, ' ') + line : line) + "\n";
            padded += (i % 2 == 0 ? "  " + line + " " : line) + "\n";
            crlf += line + "\r\n";
        }
        const Outcome expected = readAndDraw(plain);
        ASSERT_GT(expected.entities, 10u) << name;
        ASSERT_GT(expected.pieces.size(), 10u) << name;
        for (const std::string* variant : {&aligned, &padded, &crlf}) {
            const Outcome got = readAndDraw(*variant);
            EXPECT_EQ(got.entities, expected.entities) << name;
            EXPECT_EQ(got.pieces, expected.pieces) << name;
            EXPECT_EQ(got.warnings, expected.warnings) << name;
        }
    }
}

} // namespace
