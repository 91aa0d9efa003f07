/*
 * Reads the scripted test form of a drawing into a new database. ScriptReader splits the bytes
 * into lines, and each line into whitespace-separated tokens. It dispatches the first token as a
 * statement, which consumes the rest through word, number, count and point. Entity statements end
 * in options and are appended to model space, or to the block currently open. A malformed line
 * throws eInvalidScript with its line number. "fail read nodb" makes the whole read return a null
 * database.
 */
#include "dwg/kit/ScriptedDrawing.h"

#include <cmath>
#include <string>
#include <vector>

#include "dwg/kit/OdDbEntities.h"
#include "dwg/kit/OdServices.h"
#include "platform/Numbers.h"

namespace {

// Radians per degree; every angle in a script is given in degrees.
constexpr double kDegree = 3.141592653589793 / 180;

class ScriptReader {
public:
    ScriptReader(std::string_view bytes, OdDbHostAppServices* services)
        : bytes_(bytes), db_(OdDbDatabase::createObject(services)) {}

    OdDbDatabasePtr read();

private:
    // Declared noreturn so helpers such as count and failure need no value after calling it.
    [[noreturn]] void fail(const std::string& what) const {
        throw OdError(eInvalidScript, OdString("line " + platform::formatUInt(line_) + ": " + what));
    }
    bool more() const { return at_ < tokens_.size(); }
    std::string word() {
        if (!more()) fail("the statement is incomplete");
        return tokens_[at_++];
    }
    double number() {
        const std::string w = word();
        const auto v = platform::parseDouble(w);
        if (!v) fail("\"" + w + "\" is no number");
        return *v;
    }
    // Accepts only whole numbers from 0 to `limit`. The negated form also rejects NaN, since every
    // comparison with it is false. With limit 255, "3" passes, while "3.5", "-1", "256" and "nan"
    // fail.
    std::int32_t count(std::int64_t limit) {
        const double v = number();
        if (!(v >= 0 && v <= static_cast<double>(limit)) || v != std::floor(v)) fail("a count is out of range");
        return static_cast<std::int32_t>(v);
    }
    OdGePoint3d point() {
        const double x = number(), y = number(), z = number();
        return {x, y, z};
    }
    void statement(const std::string& keyword);
    void options(OdDbEntity& e);
    // options consumes every remaining token, so an entity statement never leaves tokens over.
    void add(const OdDbEntityPtr& e) {
        options(*e);
        (block_ ? block_ : db_->modelSpace())->appendEntity(e);
    }
    OdDbFailingEntity::Failure failure(const std::string& kind, bool atRead);

    std::string_view bytes_;
    OdDbDatabasePtr db_;
    std::vector<std::string> tokens_;
    std::size_t at_ = 0;
    std::uint64_t line_ = 0;
    // Non-null only between "block" and "endblock"; entities go into this block meanwhile.
    OdDbBlockTableRecord* block_ = nullptr;
    // Set by "fail read nodb"; read then returns null in place of the database.
    bool noDatabase_ = false;
};

// Lines are counted from 1. Text from '#' on is dropped, so the magic first line itself yields no
// tokens and is skipped like a blank line.
OdDbDatabasePtr ScriptReader::read() {
    std::size_t pos = 0;
    while (pos < bytes_.size()) {
        std::size_t end = bytes_.find('\n', pos);
        if (end == std::string_view::npos) end = bytes_.size();
        std::string_view text = bytes_.substr(pos, end - pos);
        pos = end + 1;
        ++line_;
        if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
        tokens_.clear();
        at_ = 0;
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
            if (j > i) tokens_.emplace_back(text.substr(i, j - i));
            i = j;
        }
        if (tokens_.empty()) continue;
        statement(word());
        // Tokens left after a statement's fields make the line an error rather than being ignored.
        if (more()) fail("\"" + tokens_[at_] + "\" is left over");
    }
    // A block still open when the input ends is an error.
    if (block_) fail("a block has no endblock");
    if (noDatabase_) return {};
    return db_;
}

// "nodb" is accepted only for "fail read". It records the null-database request and returns
// kAssertion only because a value is required; the caller skips it for nodb.
OdDbFailingEntity::Failure ScriptReader::failure(const std::string& kind, bool atRead) {
    if (kind == "kiterror") return OdDbFailingEntity::kKitError;
    if (kind == "int") return OdDbFailingEntity::kInteger;
    if (kind == "std") return OdDbFailingEntity::kStandardException;
    if (kind == "assert") return OdDbFailingEntity::kAssertion;
    if (kind == "nodb" && atRead) {
        noDatabase_ = true;
        return OdDbFailingEntity::kAssertion;
    }
    fail("unknown failure \"" + kind + "\"");
}

void ScriptReader::options(OdDbEntity& e) {
    // Every entity starts on layer "0"; later options override earlier ones.
    e.setLayer(db_->layerNamed("0"));
    while (more()) {
        const std::string option = word();
        if (option == "layer") {
            e.setLayer(db_->layerNamed(OdString(word())));
        } else if (option == "lostlayer") {
            e.setLayer(db_->missingObjectId());
        } else if (option == "color") {
            // Index 0 to 256, which is one more than the layer statement allows.
            e.setColor(OdCmEntityColor::byIndex(static_cast<std::uint16_t>(count(256))));
        } else if (option == "rgb") {
            const std::int32_t r = count(255), g = count(255), b = count(255);
            e.setColor(OdCmEntityColor::byRGB(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                              static_cast<std::uint8_t>(b)));
        } else if (option == "fill") {
            e.setFillType(static_cast<OdGiFillType>(count(2)));
        } else {
            fail("unknown option \"" + option + "\"");
        }
    }
}

void ScriptReader::statement(const std::string& keyword) {
    if (keyword == "layer") {
        // The named layer is opened to set its colour; a trailing "rgb R G B" replaces the index
        // colour just set.
        OdSmartPtr<OdDbLayerTableRecord> layer =
            odrxCast<OdDbLayerTableRecord>(db_->layerNamed(OdString(word())).openObject());
        layer->setColor(OdCmEntityColor::byIndex(static_cast<std::uint16_t>(count(255))));
        if (more()) {
            if (word() != "rgb") fail("rgb expected");
            const std::int32_t r = count(255), g = count(255), b = count(255);
            layer->setColor(OdCmEntityColor::byRGB(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                                   static_cast<std::uint8_t>(b)));
        }
    } else if (keyword == "view") {
        OdDbViewportTableRecord* vp = db_->activeViewport();
        const OdGePoint3d d = point();
        // A zero direction such as "0 0 0" becomes the z axis, so the viewport never gets a null
        // view direction.
        vp->setViewDirection(d.asVector().length() > 0 ? d.asVector() : OdGeVector3d::kZAxis);
        vp->setTarget(point());
        vp->setViewTwist(number() * kDegree);
    } else if (keyword == "line" || keyword == "polyline") {
        OdSmartPtr<OdDbPolylineEntity> e = odrxCreate<OdDbPolylineEntity>();
        // "line" always has exactly two points; "polyline" reads its count first, up to 100000.
        const std::int32_t n = keyword == "line" ? 2 : count(100000);
        for (std::int32_t i = 0; i < n; ++i) e->points.push_back(point());
        e->setDxfName(keyword == "line" ? "LINE" : "POLYLINE");
        add(e);
    } else if (keyword == "circle") {
        OdSmartPtr<OdDbCircleEntity> e = odrxCreate<OdDbCircleEntity>();
        e->center = point();
        e->radius = number();
        // The keyword is only peeked at, so options after the radius are left for options to read.
        if (more() && tokens_[at_] == "normal") {
            ++at_;
            e->normal = point().asVector().normal();
        }
        e->setDxfName("CIRCLE");
        add(e);
    } else if (keyword == "arc") {
        OdSmartPtr<OdDbArcEntity> e = odrxCreate<OdDbArcEntity>();
        const OdGePoint3d c = point();
        const double r = number(), start = number() * kDegree, end = number() * kDegree;
        // The arc is an ellipse whose two axes both have length r along x and y, so it is a
        // circle; its angles are converted to radians here.
        e->arc = {c, OdGeVector3d(r, 0, 0), OdGeVector3d(0, r, 0), start, end};
        e->circular = true;
        e->setDxfName("ARC");
        add(e);
    } else if (keyword == "shell") {
        OdSmartPtr<OdDbShellEntity> e = odrxCreate<OdDbShellEntity>();
        const std::int32_t nv = count(100000);
        for (std::int32_t i = 0; i < nv; ++i) e->points.push_back(point());
        const std::int32_t nf = count(100000);
        // Faces are stored flat as a count followed by that many vertex indices: "shell 3 ... 1 3
        // 0 1 2" gives faces {3, 0, 1, 2}.
        for (std::int32_t f = 0; f < nf; ++f) {
            const std::int32_t n = count(1000);
            e->faces.push_back(n);
            for (std::int32_t i = 0; i < n; ++i) {
                const std::int32_t index = count(nv > 0 ? nv - 1 : 0);
                // With no vertices, count allows 0, but this check then refuses it, so a shell
                // without points cannot have face indices.
                if (index >= nv) fail("a face index is out of range");
                e->faces.push_back(index);
            }
        }
        if (more() && tokens_[at_] == "normals") {
            ++at_;
            // Exactly one normal is read per face, nf in all.
            for (std::int32_t f = 0; f < nf; ++f) e->normals.push_back(point().asVector());
        }
        e->setDxfName("SHELL");
        add(e);
    } else if (keyword == "mesh") {
        OdSmartPtr<OdDbMeshEntity> e = odrxCreate<OdDbMeshEntity>();
        e->rows = count(1000);
        e->columns = count(1000);
        // Reads rows times columns points, at most 1000 × 1000.
        for (std::int32_t i = 0; i < e->rows * e->columns; ++i) e->points.push_back(point());
        e->setDxfName("MESH");
        add(e);
    } else if (keyword == "block") {
        if (block_) fail("blocks do not nest");
        const std::string name = word();
        // The block's base point follows its name; entities up to endblock are added to it.
        block_ = db_->addBlock(OdString(name), point());
    } else if (keyword == "endblock") {
        if (!block_) fail("endblock without block");
        block_ = nullptr;
    } else if (keyword == "insert") {
        OdSmartPtr<OdDbBlockReferenceEntity> e = odrxCreate<OdDbBlockReferenceEntity>();
        e->database = db_.get();
        e->blockName = OdString(word());
        const OdGePoint3d at = point();
        double scale = 1, rotate = 0;
        // "scale" and "rotate" may come in any order or repeat; the last value of each wins.
        while (more() && (tokens_[at_] == "scale" || tokens_[at_] == "rotate")) {
            const std::string what = word();
            (what == "scale" ? scale : rotate) = number();
        }
        // Rotation about z is applied before the move to the insertion point; the uniform scale is
        // kept in its own matrix.
        e->placement = OdGeMatrix3d::translation(at.asVector()) * OdGeMatrix3d::rotationZ(rotate * kDegree);
        e->scale = OdGeMatrix3d::scaling(scale, scale, scale);
        e->setDxfName("INSERT");
        add(e);
    } else if (keyword == "fail") {
        const std::string when = word();
        if (when == "read") {
            const std::string kind = word();
            const OdDbFailingEntity::Failure f = failure(kind, true);
            // Except for nodb, the failure is raised right away, while the script is being read.
            if (kind != "nodb") odFailAsScripted(f, "at read time");
        } else if (when == "draw") {
            // The failure is stored on an entity rather than raised now, so it surfaces later from
            // that entity.
            OdSmartPtr<OdDbFailingEntity> e = odrxCreate<OdDbFailingEntity>();
            e->failure = failure(word(), false);
            e->setDxfName("FAIL");
            add(e);
        } else {
            fail("fail read or fail draw expected");
        }
    } else {
        fail("unknown statement \"" + keyword + "\"");
    }
}

} // namespace

bool odLooksLikeScriptedDrawing(std::string_view bytes) {
    if (bytes.substr(0, kScriptedDrawingMagic.size()) != kScriptedDrawingMagic) return false;
    const std::string_view rest = bytes.substr(kScriptedDrawingMagic.size());
    // The magic must end the data or its line: "#scripted-drawingX" is not the scripted form.
    return rest.empty() || rest[0] == '\n' || rest[0] == '\r';
}

OdDbDatabasePtr odReadScriptedDrawing(std::string_view bytes, OdDbHostAppServices* services) {
    return ScriptReader(bytes, services).read();
}
