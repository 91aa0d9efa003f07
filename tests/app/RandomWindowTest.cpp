// Random steps over the document window's controls, taken as a person takes them (typing that is
// committed and typing that is not, segments, pop-ups, bit selectors, sliders and steppers, "+"
// and "−", rows, the side pane and its macro tables, Ctrl+S, undo and redo by key and by menu),
// on a new profile, a basic sample and a sanctioned sample opened with "Edit" and with "New
// Profile". After every step:
//   - the window is marked edited whenever the profile differs from the file last saved, and not
//     marked when it is back at the saved state with nothing changed;
//   - no parameter name is held twice;
//   - a change to the profile is an undo step (nothing changes that undo cannot take back);
//   - an undo gives back the profile from before the step it takes back, a redo the profile the
//     step made;
//   - setting a control to the value it has records no undo step and leaves the mark alone.
// At the end, undoing every step gives the profile as opened, and redoing them all the profile
// before the undos.
//
// Profiles are compared by the model's XML in a canonical form: without the two things that a
// save writes into the chronicle on its own (the modification date and an edit record), so that a
// save is never taken for a change of the user's, and with the children of the elements whose
// order means nothing (parameters, encoders, shortcuts, flags) in a fixed order, and without the
// encoders that no parameter refers to (the model keeps them for undo; a saved file holds none).
//
// Every run is seeded, and a failure is shrunk to a short list of steps, printed as the value that
// TINDRA_RANDOM_REPLAY takes. The environment chooses the run:
//   TINDRA_RANDOM_SEEDS=N     the seeds 1 to N (default 4); TINDRA_RANDOM_SEED=S the seed S alone
//   TINDRA_RANDOM_STEPS=N     steps per seed (default 60)
//   TINDRA_RANDOM_REPLAY="StudioSpot; click addParam; undo key"   replays these steps
//   TINDRA_RANDOM_WITHOUT=save,undo   leaves these kinds of steps out (see kKinds)
//   TINDRA_RANDOM_IGNORE="no change marked,..."   passes over these kinds of failure (see check)
//   TINDRA_RANDOM_SHRINK=N    at most N trial runs to shrink a failure (default 300; 0: none)
//   TINDRA_RANDOM_KEEP_GOING=1   goes on with the next seed after a failure (for long runs)

#include "AppTestSupport.h"

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "app/MacroTableView.h"
#include "app/PaneAdapters.h"
#include "app/ParamCollectionView.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/ParamItem.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemProfileLoader.h"

namespace {

const QString kSamples = QStringLiteral(TINDRA_SOURCE_DIR "/resources/samples/");

// --- the environment ---------------------------------------------------------------------------

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

int environmentNumber(const char* name, int fallback) {
    const std::string value = environment(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        const auto first = part.find_first_not_of(" \t\n");
        const auto last = part.find_last_not_of(" \t\n");
        if (first != std::string::npos) parts.push_back(part.substr(first, last - first + 1));
    }
    return parts;
}

// --- steps -------------------------------------------------------------------------------------

// The profiles a run starts from.
enum class Start { Untitled, StudioSpot, AuraWashEdit, AuraWashNew };
const std::vector<std::pair<Start, std::string>> kStarts = {
    {Start::Untitled, "Untitled"}, {Start::StudioSpot, "StudioSpot"},
    {Start::AuraWashEdit, "AuraWash-Edit"}, {Start::AuraWashNew, "AuraWash-New"}};

std::string startName(Start start) {
    for (const auto& [s, name] : kStarts)
        if (s == start) return name;
    return "?";
}

std::optional<Start> startNamed(const std::string& name) {
    for (const auto& [s, n] : kStarts)
        if (n == name) return s;
    return std::nullopt;
}

// One thing the user does: a verb, its target (a path of object names from the window, such as
// "paramItem2/bitsSelector/segment1") and its arguments, and which button answers the questions
// it raises (0 the default button, 1 the alternate, 2 the other, of those the question has).
//   type <field> <text> ret|tab|none    click into the field, select all, type; commit or not
//   tab                                 Tab in the focused widget
//   click <button>                      a segment, a button, a check box
//   row <paramItemN> [ctrl|shift]       a click on a parameter row
//   choose <pop-up> <title>             opens the pop-up and picks the entry with the keyboard
//   key <slider or stepper> <key>       Tab to it and press the key
//   pick <table> <row>                  a click on a macro row
//   cell <table> <row> <column> <text> ret|tab|esc   a double click into a macro cell, typing
//   drag <table> <from> <to>            drags a macro row (the table's own drag and drop)
//   scroll up|down                      pages the parameter list
//   save                                Ctrl+S
//   undo key|menu, redo key|menu        Ctrl+Z, Ctrl+Shift+Z, or the Edit menu's items
struct Step {
    std::vector<std::string> words;
    int answer = 0;
};

bool needsQuotes(const std::string& word) {
    return word.empty() || word.find_first_of(" \t;\"") != std::string::npos || word[0] == '!';
}

std::string describe(const Step& step) {
    std::string text;
    for (const std::string& word : step.words) {
        if (!text.empty()) text += ' ';
        text += needsQuotes(word) ? '"' + word + '"' : word;
    }
    if (step.answer != 0) text += " !" + std::to_string(step.answer);
    return text;
}

std::optional<Step> parseStep(const std::string& text) {
    Step step;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return std::nullopt;
            step.words.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \t", i), text.size());
        const std::string word = text.substr(i, end - i);
        if (word[0] == '!')
            step.answer = std::atoi(word.c_str() + 1);
        else
            step.words.push_back(word);
        i = end;
    }
    if (step.words.empty()) return std::nullopt;
    return step;
}

std::string describe(Start start, const std::vector<Step>& steps) {
    std::string text = startName(start);
    for (const Step& step : steps) text += "; " + describe(step);
    return text;
}

// --- comparing profiles ----------------------------------------------------------------------

// An element of a profile's XML: its start tag as written, its text, its children.
struct XmlNode {
    QString name, tag, text;
    QXmlStreamAttributes attributes;
    std::vector<XmlNode> children;
};

// The identifiers of the parameters' ranges, which their encoders carry as value_id.
void collectRangeIds(const XmlNode& node, QSet<QString>& ids) {
    if (node.name == "linear_range") ids.insert(node.attributes.value("id").toString());
    for (const XmlNode& child : node.children) collectRangeIds(child, ids);
}

// Takes out the encoders that no parameter refers to: a saved file holds none (the model keeps
// the encoder of a parameter that was taken out, for its undo).
void dropUnusedEncoders(XmlNode& node, const QSet<QString>& ids) {
    if (node.name == "representations")
        std::erase_if(node.children, [&ids](const XmlNode& child) {
            return child.name == "encoder" && !ids.contains(child.attributes.value("value_id").toString());
        });
    for (XmlNode& child : node.children) dropUnusedEncoders(child, ids);
}

// The elements whose children's order means nothing to the profile: a step that takes a
// parameter out and puts it back may put it elsewhere in the list.
bool childOrderIsFree(const QString& name) {
    static const QStringList free = {"mappings", "representations", "linear_range", "encoder", "settings", "options"};
    return free.contains(name);
}

void writeNode(const XmlNode& node, int depth, std::string& out) {
    out += std::string(std::size_t(depth) * 2, ' ') + node.tag.toStdString();
    if (!node.text.isEmpty()) out += " \"" + node.text.toStdString() + "\"";
    out += '\n';
    std::vector<std::string> children;
    for (const XmlNode& child : node.children) {
        children.emplace_back();
        writeNode(child, depth + 1, children.back());
    }
    if (childOrderIsFree(node.name)) std::sort(children.begin(), children.end());
    for (const std::string& child : children) out += child;
}

// The profile's XML in a form in which two profiles that hold the same read the same: one
// element per line, indented, with its text; the children of the elements whose order means
// nothing in a fixed order; no encoder that no parameter refers to; and the chronicle without
// what a save writes into it by itself (its modification date and its edit records).
std::string canonicalForm(const std::string& xml) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    std::vector<XmlNode> open(1);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            XmlNode node;
            node.name = reader.name().toString();
            node.attributes = reader.attributes();
            node.tag = "<" + node.name;
            for (const QXmlStreamAttribute& a : reader.attributes())
                if (!(node.name == "chronicle" && a.name() == u"mod_date"))
                    node.tag += " " + a.qualifiedName().toString() + "=\"" + a.value().toString() + "\"";
            node.tag += ">";
            open.push_back(std::move(node));
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            open.back().text += reader.text().toString().trimmed();
        } else if (token == QXmlStreamReader::EndElement && open.size() > 1) {
            XmlNode node = std::move(open.back());
            open.pop_back();
            if (!(open.back().name == "chronicle" && node.name == "edit")) open.back().children.push_back(std::move(node));
        }
    }
    if (reader.hasError()) return xml + "\n(not well-formed: " + reader.errorString().toStdString() + ")";
    QSet<QString> ranges;
    collectRangeIds(open.front(), ranges);
    dropUnusedEncoders(open.front(), ranges);
    std::string out;
    for (const XmlNode& root : open.front().children) writeNode(root, 0, out);
    return out;
}

// The profile XML of the file a save wrote: the file itself, or the profile XML that its bundle
// holds.
std::string savedProfileXML(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (path.size() < 7 || path.substr(path.size() - 7) != ".ZoProf") return bytes.str();
    const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(path);
    if (files)
        for (const auto& [key, value] : *files)
            if (key.size() > 7 && key.substr(key.size() - 7) == ".ZoCtrl" && value.data())
                return std::string(value.data()->begin(), value.data()->end());
    return "(no profile XML in the bundle)";
}

// The canonical form of a profile made elsewhere, without what a merge onto its file marks and
// what the window sets without writing it back: the manufacturer and the profile type that the
// merge writes for a profile the user edited, the chronicle's status, and the intensity modes that
// the window clears (the file keeps its own).
std::string comparedWithItsFile(const std::string& canonical) {
    std::string out;
    for (const std::string& line : split(canonical, '\n')) {
        if (line.compare(std::min(line.find_first_not_of(' '), line.size()), 15, "<profile_editor") == 0) continue;
        std::string kept = line;
        for (const char* attribute : {" manufacturer=\"", " status=\""}) {
            const std::size_t at = kept.find(attribute);
            if (at == std::string::npos) continue;
            const std::size_t end = kept.find('"', at + std::strlen(attribute));
            if (end != std::string::npos) kept.erase(at, end + 1 - at);
        }
        out += kept + "\n";
    }
    return out;
}

// The lines in which two XML texts differ: those only the expected one has ("-"), and those only
// the actual one has ("+"), from a longest common subsequence of their lines.
std::string difference(const std::string& expected, const std::string& actual, int limit = 24, const char* indent = "      ") {
    const std::vector<std::string> a = split(expected, '\n'), b = split(actual, '\n');
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::ostringstream out;
    int shown = 0;
    const auto line = [&](char mark, const std::string& text) {
        if (++shown <= limit) out << indent << mark << ' ' << text << '\n';
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j == b.size() || (i < a.size() && common[i + 1][j] >= common[i][j + 1])) {
            line('-', a[i++]);
        } else {
            line('+', b[j++]);
        }
    }
    if (shown > limit) out << indent << "... (" << shown - limit << " more lines)\n";
    return out.str();
}

// What identifies the version of a file on disk: a save writes a new file and renames it.
std::string fileIdentity(const std::string& path) {
    struct stat s {};
    if (path.empty() || ::stat(path.c_str(), &s) != 0) return "";
    std::ostringstream out;
    out << s.st_ino << ':' << s.st_size << ':' << s.st_mtim.tv_sec << '.' << s.st_mtim.tv_nsec << ':' << s.st_ctim.tv_sec
        << '.' << s.st_ctim.tv_nsec;
    return out.str();
}

struct Failure {
    std::string kind;    // the same for the same fault, whatever the steps
    std::string detail;  // what was seen
};

// --- random choices ----------------------------------------------------------------------------

class Dice {
public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(engine_() % n); }
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T>
    T pick(const std::vector<T>& values) { return values[below(values.size())]; }

private:
    std::mt19937 engine_;
};

// The kinds of steps, with their weights.
const std::vector<std::pair<std::string, int>> kKinds = {
    {"type", 22}, {"typing", 4}, {"tab", 4},   {"segment", 10}, {"bits", 6},  {"popup", 9}, {"sidepopup", 2},
    {"slider", 5}, {"add", 6},    {"remove", 4}, {"row", 5},      {"macro", 5}, {"cell", 4},  {"drag", 1},
    {"override", 2}, {"save", 3}, {"undo", 9},  {"redo", 5},     {"scroll", 1}};

const std::vector<std::string> kRowFields = {"dmxTextField", "labelTextField", "homeTextField", "topShortcutValueTextField",
                                             "bottomShortcutValueTextField"};
const std::vector<std::string> kOtherFields = {"nameTextField",  "optionTextField",         "shortNameTextField",
                                               "headerView/dmxTextField", "shutterDMXField", "shutterOpenValueField",
                                               "shutterClosedValueField", "noteTextField", "dmxFootPrintTextField"};
const std::vector<std::string> kMacros = {"Start", "Douse", "Reset"};

// A value a person might type into the field.
std::string valueFor(const std::string& field, Dice& dice) {
    const std::string name = field.substr(field.rfind('/') + 1);
    if (name == "dmxTextField" || name == "shutterDMXField") {
        if (dice.chance(10)) return "";
        if (dice.chance(5)) return "512";
        if (dice.chance(8)) return "0";
        return std::to_string(1 + dice.below(dice.chance(80) ? 10 : 20));
    }
    if (name == "homeTextField" || name == "topShortcutValueTextField" || name == "bottomShortcutValueTextField")
        return dice.pick<std::string>({"0", "1", "7", "128", "255", "256", "32768", "65535", "max", "min", ""});
    if (name == "labelTextField") return dice.pick<std::string>({"Pan", "Tilt", "Dim", "Col", "Gobo", "Zm", "", "Strobe"});
    if (name == "nameTextField") return dice.pick<std::string>({"Spot", "Wash", "Studio Spot", "Beam 2", "", "Aura Wash 200"});
    if (name == "optionTextField") return dice.pick<std::string>({"Standard", "Extended", "Wide", ""});
    if (name == "shortNameTextField") return dice.pick<std::string>({"StSpot", "SP", "Aura200", ""});
    if (name == "shutterOpenValueField" || name == "shutterClosedValueField")
        return dice.pick<std::string>({"0", "255", "123", "128", ""});
    if (name == "noteTextField") return dice.pick<std::string>({"note", "lamp", ""});
    if (name == "dmxFootPrintTextField") return std::to_string(1 + dice.below(16));
    if (name == "sensitivityStepper") return std::to_string(dice.below(11));
    return "1";
}

// --- one run -----------------------------------------------------------------------------------

// A document window opened from one of the starts, driven through steps, with the checks after
// each. Questions (sheets and modal alerts) are answered as the step says; a save panel is given
// the run's folder and the name "Saved", and a question whether to replace it is answered Yes.
class WindowRun {
public:
    // Failures of the kinds in `ignored` are passed over (the faults that they show are known).
    WindowRun(DocumentController& controller, Start start, std::set<std::string> ignored = {})
        : controller_(controller), start_(start), ignored_(std::move(ignored)) {}
    ~WindowRun() { answerer_.stop(); }

    bool open(std::string* why);
    Step generate(Dice& dice, const std::set<std::string>& without);
    // Does the step and checks what it left; a narration of what happened goes to *told.
    std::optional<Failure> perform(const Step& step, std::string* told = nullptr);
    // Undoes every step, then redoes them all, with the checks.
    std::optional<Failure> finish(std::string* told = nullptr);

private:

    MyDocument& document() { return doc_->document(); }
    platform::UndoManager& undo() { return *document().undoManager(); }
    std::string rawXML() { return document().profile()->toXML(0); }
    // True when the shutter field's text is the channel of the shutter parameter (or empty without
    // one).
    bool shutterChannelInEffect(const QString& text) {
        const ZoKemMapping* mapping = document().profile()->mappings().get();
        const std::shared_ptr<ZoKemParam> shutter = mapping ? mapping->shutterParam() : nullptr;
        return shutter ? shutter->dmx_channel().str() == text.toStdString() : text.isEmpty();
    }
    std::string profileXML() { return canonicalForm(rawXML()); }

    QWidget* find(const std::string& path) const;
    static bool usable(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }
    std::vector<int> rowsInSight() const;
    QWidget* focusOrWindow() const;
    // Lets the events run until no question is on the screen; false when one stays there.
    bool settle();
    void answer();
    bool isTyping() const;

    // Carries out the step; false when there was nothing to act on.
    bool act(const Step& step);
    // The step is about to set a control to the value it has: what the window and the undo stack
    // hold now, which that must leave as they are (taken after the focus moved to the control,
    // which commits the typing of another field).
    void settingSameValue() {
        sameValueFrom_ = State{rawXML(), window_->isWindowModified(), undo().undoCount(), undo().redoCount()};
    }
    void pressEditMenu(const char* name);
    // The checks after a step, from the profile before it (and the file's path and version).
    std::optional<Failure> check(const std::string& before, const std::string& pathBefore, const std::string& fileBefore);

    DocumentController& controller_;
    Start start_;
    std::set<std::string> ignored_;
    QTemporaryDir folder_;
    std::shared_ptr<TindraDocument> doc_;
    DocumentWindow* window_ = nullptr;
    platform::Subscription undoChanges_;
    QTimer answerer_;

    // The profile at each depth of the undo stack (known once seen), as opened at depth 0.
    std::vector<std::optional<std::string>> atDepth_;
    std::string opened_;
    // The profile as last saved (raw and compared), and the depth of the undo stack it was saved
    // at while undo and redo can still reach it.
    std::string saved_, savedRaw_;
    std::optional<std::size_t> savedDepth_ = 0;
    // What the undo manager told during the step.
    std::vector<platform::UndoManager::Change> seen_;
    struct State {
        std::string xml;
        bool marked;
        std::size_t undoCount, redoCount;
    };
    std::optional<State> sameValueFrom_;
    int answerIndex_ = 0;
    int questions_ = 0;
    std::vector<std::string> answers_;
};

bool WindowRun::open(std::string* why) {
    if (start_ == Start::Untitled) {
        doc_ = controller_.newDocument();
    } else {
        const QString file = start_ == Start::StudioSpot ? "StudioSpot.ZoCtrl" : "AuraWash.ZoCtrl";
        const QString path = folder_.filePath(file);
        QFile::copy(kSamples + file, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (start_ == Start::AuraWashEdit) answerNextAlert("alternateButton");  // "Edit"
        if (start_ == Start::AuraWashNew) answerNextAlert("defaultButton");     // "New Profile"
        QString error;
        doc_ = controller_.openDocumentWithContentsOfFile(path, &error);
        if (!doc_) *why = "the sample did not open: " + error.toStdString();
    }
    if (!doc_) return false;
    window_ = doc_->window();
    window_->resize(1040, 1300);
    if (!QTest::qWaitForWindowActive(window_)) {
        *why = "the window did not become active";
        return false;
    }
    QCoreApplication::processEvents();
    opened_ = saved_ = profileXML();
    savedRaw_ = rawXML();
    atDepth_ = {opened_};
    undoChanges_ = undo().addListener([this](platform::UndoManager::Change change) {
        const std::size_t depth = undo().undoCount();
        seen_.push_back(change);
        if (change != platform::UndoManager::Change::Done) return;
        // A new step: the steps that redo would have done are gone, and with them a saved state
        // among them.
        atDepth_.resize(depth + 1);
        atDepth_[depth] = profileXML();
        if (savedDepth_ && *savedDepth_ >= depth) savedDepth_.reset();
    });
    answerer_.setInterval(1);
    QObject::connect(&answerer_, &QTimer::timeout, [this] { answer(); });
    answerer_.start();
    return true;
}

QWidget* WindowRun::find(const std::string& path) const {
    QWidget* w = window_;
    for (const std::string& name : split(path, '/')) {
        w = w ? w->findChild<QWidget*>(QString::fromStdString(name)) : nullptr;
        if (!w) return nullptr;
    }
    return w;
}

std::vector<int> WindowRun::rowsInSight() const {
    std::vector<int> rows;
    const std::size_t count = doc_->document().profile()->mappings()->params().size();
    for (std::size_t i = 0; i < count; ++i)
        if (usable(find("paramItem" + std::to_string(i)))) rows.push_back(static_cast<int>(i));
    return rows;
}

QWidget* WindowRun::focusOrWindow() const {
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == window_ ? focused : window_;
}

bool WindowRun::isTyping() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window_) return false;
    if (const auto* field = qobject_cast<const QLineEdit*>(focused)) return field->isModified();
    // A stepper takes what was typed into it once its editing ends.
    if (const auto* stepper = qobject_cast<const QSpinBox*>(focused)) return stepper->text() != QString::number(stepper->value());
    return false;
}

// Runs the action once the current event is over, unless the widget is gone by then.
void later(QWidget* widget, std::function<void()> action) {
    QMetaObject::invokeMethod(widget, std::move(action), Qt::QueuedConnection);
}

// Answers the question on the screen, if any: a message box with the button the step chose, a
// save panel with the run's folder and the name "Saved".
void WindowRun::answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("answered").toBool()) return;
    // A person answers a question once it is in front: its window is active (the window under
    // it has lost the focus, which ends the editing of its field) unless that never comes.
    if (!modal->property("shown").isValid()) modal->setProperty("shown", QDateTime::currentMSecsSinceEpoch());
    if (!modal->isActiveWindow() && QDateTime::currentMSecsSinceEpoch() - modal->property("shown").toLongLong() < 500) return;
    modal->setProperty("answered", true);
    ++questions_;
    if (auto* panel = qobject_cast<QFileDialog*>(modal)) {
        answers_.push_back("save panel: " + folder_.path().toStdString() + "/Saved");
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        panel->setDirectory(folder_.path());
        if (!name) {
            panel->reject();
            return;
        }
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Saved");
        // The answer runs after this call: a question that it raises in turn (whether to replace
        // the file) is then answered by the next round, which would not come while this one runs.
        later(name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
        answers_.push_back("a window that was closed with Escape");
        later(modal, [modal] { QTest::keyClick(modal, Qt::Key_Escape); });
        return;
    }
    std::vector<QAbstractButton*> buttons;
    for (const char* name : {"defaultButton", "alternateButton", "otherButton"})
        if (auto* b = box->findChild<QAbstractButton*>(QString::fromLatin1(name))) buttons.push_back(b);
    QAbstractButton* chosen = nullptr;
    if (!buttons.empty())
        chosen = buttons[static_cast<std::size_t>(answerIndex_) % buttons.size()];
    else
        chosen = box->button(QMessageBox::Yes);
    if (!chosen) chosen = box->defaultButton();
    // A question that comes back again and again is answered the default way at last.
    if (questions_ > 8 && !buttons.empty()) chosen = buttons.front();
    QString question = box->text().simplified();
    if (const QString more = box->informativeText().simplified(); !more.isEmpty())
        question += " (" + (more.size() > 160 ? more.left(160) + "…" : more) + ")";
    answers_.push_back("“" + question.toStdString() + "” → " + (chosen ? chosen->text().toStdString() : "Escape"));
    if (chosen)
        later(chosen, [chosen] { QTest::mouseClick(chosen, Qt::LeftButton); });
    else
        later(box, [box] { QTest::keyClick(box, Qt::Key_Escape); });
}

bool WindowRun::settle() {
    QCoreApplication::processEvents();
    for (int i = 0; i < 2000; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            // A menu, pop-up or panel that closed leaves the window active again, as on a desktop.
            if (QWidget* popUp = QApplication::activePopupWidget()) popUp->close();
            if (QApplication::activeWindow() != window_) {
                window_->activateWindow();
                (void)QTest::qWaitForWindowActive(window_, 1000);
            }
            QCoreApplication::processEvents();
            return true;
        }
        QTest::qWait(1);
    }
    return false;
}

void WindowRun::pressEditMenu(const char* name) {
    QMenu* menu = window_->menuBar()->findChild<QMenu*>("editMenu");
    QAction* action = window_->menuAction(name);
    if (!menu || !action) return;
    menu->popup(window_->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::processEvents();
    if (action->isEnabled())
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    if (menu->isVisible()) menu->hide();
}

bool WindowRun::act(const Step& step) {
    const std::vector<std::string>& w = step.words;
    const std::string& verb = w[0];
    const auto arg = [&w](std::size_t i) -> const std::string& {
        static const std::string none;
        return i < w.size() ? w[i] : none;
    };
    if (verb == "save") {
        QTest::keyClick(focusOrWindow(), Qt::Key_S, Qt::ControlModifier);
        return true;
    }
    if (verb == "undo" || verb == "redo") {
        if (arg(1) == "menu") {
            pressEditMenu(verb.c_str());
        } else {
            const Qt::KeyboardModifiers keys = verb == "undo" ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
            QTest::keyClick(focusOrWindow(), Qt::Key_Z, keys);
        }
        return true;
    }
    if (verb == "tab") {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window_) return false;
        QTest::keyClick(focused, Qt::Key_Tab);
        return true;
    }
    if (verb == "scroll") {
        QScrollBar* bar = window_->paramCollectionView()->verticalScrollBar();
        QTest::keyClick(bar, arg(1) == "up" ? Qt::Key_PageUp : Qt::Key_PageDown);
        return true;
    }
    if (verb == "pick" || verb == "cell" || verb == "drag") {
        auto* table = qobject_cast<MacroTableView*>(find(arg(1)));
        if (!usable(table)) return false;
        const int row = std::atoi(arg(2).c_str());
        const QModelIndex first = table->model()->index(row, 0);
        if (!first.isValid()) return false;
        if (verb == "drag") {
            // The table's own drag and drop, as a drag within the table delivers it.
            MacroTableModel* model = table->macroModel();
            const int to = std::atoi(arg(3).c_str());
            QMetaObject::invokeMethod(window_, [model, first, to] {
                std::unique_ptr<QMimeData> data(model->mimeData({first}));
                if (model->canDropMimeData(data.get(), Qt::MoveAction, to, 0, QModelIndex()))
                    model->dropMimeData(data.get(), Qt::MoveAction, to, 0, QModelIndex());
            }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
            return true;
        }
        const QModelIndex at = verb == "pick" ? first : table->model()->index(row, std::atoi(arg(3).c_str()));
        if (!at.isValid()) return false;
        table->scrollTo(at);
        const QPoint centre = table->visualRect(at).center();
        if (verb == "pick") {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
            return true;
        }
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        settle();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor || !table->isAncestorOf(editor)) return true;  // a cell that cannot be edited
        if (editor->text().toStdString() == arg(4) && arg(5) != "esc") settingSameValue();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        if (arg(4).empty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, QString::fromStdString(arg(4)));
        QTest::keyClick(editor, arg(5) == "esc" ? Qt::Key_Escape : arg(5) == "tab" ? Qt::Key_Tab : Qt::Key_Return);
        return true;
    }

    QWidget* target = find(arg(1));
    if (!usable(target)) return false;
    if (verb == "type") {
        const QString text = QString::fromStdString(arg(2));
        if (auto* spin = qobject_cast<QSpinBox*>(target)) {
            QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(4, spin->height() / 2));
            settle();
            if (spin->text() == text && arg(3) != "none" && !isTyping()) settingSameValue();
        } else if (auto* field = qobject_cast<QLineEdit*>(target)) {
            QTest::mouseClick(field, Qt::LeftButton);
            settle();
            // (Text typed before and not committed yet is not the field's value. The shutter
            // channel that an answer "Ignore" left in its field is not in effect: typing it again
            // once a parameter sits on it makes that the shutter parameter, which the file shows
            // only through the shutter values.)
            if (field->text() == text && arg(3) != "none" && !isTyping() &&
                !(arg(1) == "shutterDMXField" && !shutterChannelInEffect(text)))
                settingSameValue();
        } else {
            return false;
        }
        if (!target->hasFocus()) return true;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(target, Qt::Key_Delete);
        else
            QTest::keyClicks(target, text);
        // A field whose formatter refuses some of the keys (a home value over the bit depth's
        // highest) ends with another text than the one typed: that is no setting to the same value.
        if (const auto* field = qobject_cast<const QLineEdit*>(target); field && field->text() != text)
            sameValueFrom_.reset();
        if (arg(3) == "ret") QTest::keyClick(target, Qt::Key_Return);
        if (arg(3) == "tab") QTest::keyClick(target, Qt::Key_Tab);
        return true;
    }
    if (verb == "click") {
        auto* button = qobject_cast<QAbstractButton*>(target);
        if (!button) return false;
        // (A click that also ends the typing in a field makes a step of that typing.)
        if (qobject_cast<SegmentedControl*>(button->parentWidget()) && button->isChecked() && !isTyping()) settingSameValue();
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    if (verb == "row") {
        const Qt::KeyboardModifiers keys =
            arg(2) == "ctrl" ? Qt::ControlModifier : arg(2) == "shift" ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mouseClick(target, Qt::LeftButton, keys, QPoint(4, 4));
        return true;
    }
    if (verb == "choose") {
        auto* popUp = qobject_cast<QComboBox*>(target);
        if (!popUp) return false;
        popUp->setFocus(Qt::TabFocusReason);
        settle();
        QTest::keyClick(popUp, Qt::Key_F4);
        QAbstractItemView* list = popUp->view();
        const int index = popUp->findText(QString::fromStdString(arg(2)));
        const auto* items = qobject_cast<const QStandardItemModel*>(popUp->model());
        if (index < 0 || (items && !items->item(index)->isEnabled())) {
            // The entry is not offered (greyed out): the menu closes without a choice.
            QTest::keyClick(list, Qt::Key_Escape);
            if (list->isVisible()) popUp->hidePopup();
            return false;
        }
        if (popUp->currentIndex() == index) settingSameValue();
        list->setCurrentIndex(popUp->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
        if (list->isVisible()) popUp->hidePopup();
        return true;
    }
    if (verb == "key") {
        static const std::map<std::string, Qt::Key> keys = {
            {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
            {"Home", Qt::Key_Home}, {"End", Qt::Key_End},     {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}};
        const auto key = keys.find(arg(2));
        if (key == keys.end()) return false;
        target->setFocus(Qt::TabFocusReason);
        settle();
        QTest::keyClick(target, key->second);
        return true;
    }
    return false;
}

std::optional<Failure> WindowRun::perform(const Step& step, std::string* told) {
    settle();
    const std::string before = profileXML();
    const std::string pathBefore = document().filePath(), fileBefore = fileIdentity(pathBefore);
    seen_.clear();
    answers_.clear();
    questions_ = 0;
    answerIndex_ = step.answer;
    sameValueFrom_.reset();
    const bool acted = act(step);
    const bool answered = settle();
    if (told) {
        *told = describe(step);
        if (!acted) *told += "   (nothing to act on)";
        if (window_->isWindowModified()) *told += "   [marked edited]";
        if (std::find(seen_.begin(), seen_.end(), platform::UndoManager::Change::Done) != seen_.end())
            *told += "   [step: " + undo().undoActionName() + "]";
        for (const std::string& a : answers_) *told += "\n        asked: " + a;
        if (const std::string changes = difference(before, profileXML(), 8, "        "); !changes.empty())
            *told += "\n" + changes.substr(0, changes.size() - 1);
    }
    if (questions_ > 12) return Failure{"questions", "the step's questions came back again and again"};
    if (!answered) return Failure{"question stays", "a question stayed on the screen after it was answered"};
    return check(before, pathBefore, fileBefore);
}

std::optional<Failure> WindowRun::check(const std::string& before, const std::string& pathBefore,
                                        const std::string& fileBefore) {
    using Change = platform::UndoManager::Change;
    const std::string now = profileXML(), rawNow = rawXML();
    const std::size_t depth = undo().undoCount();
    const bool marked = window_->isWindowModified();
    std::vector<Failure> found;

    // A name held twice.
    std::map<std::string, int> names;
    for (const auto& param : document().profile()->mappings()->params()) {
        const platform::Text name = param->param_name();
        if (!name.empty() && !(name == "None") && ++names[name.str()] == 2)
            found.push_back({"name held twice", "the parameter name \"" + name.str() + "\" is held twice"});
    }

    // What the undo stack says of this step.
    const auto last = std::find_if(seen_.rbegin(), seen_.rend(), [](Change c) {
        return c == Change::Done || c == Change::Undone || c == Change::Redone;
    });
    if (last == seen_.rend()) {
        if (now != before)
            found.push_back({"change with no undo step", "the profile changed and no undo step was recorded:\n" + difference(before, now)});
    } else if (*last == Change::Done) {
        if (atDepth_.size() > depth && atDepth_[depth] && *atDepth_[depth] != now)
            found.push_back({"change after the undo step", "the profile changed after the step's undo step was recorded:\n" +
                                                               difference(*atDepth_[depth], now)});
    } else {
        const bool undid = *last == Change::Undone;
        if (atDepth_.size() <= depth) atDepth_.resize(depth + 1);
        if (!atDepth_[depth])
            atDepth_[depth] = now;
        else if (*atDepth_[depth] != now)
            found.push_back({undid ? "undo gives another profile" : "redo gives another profile",
                             std::string(undid ? "the undo did not give back the profile from before the step it took back"
                                               : "the redo did not give the profile that the step made") +
                                 ":\n" + difference(*atDepth_[depth], now)});
    }

    // A save: the file on disk is the profile as it is now, as the file itself tells when it is
    // read back.
    const std::string path = document().filePath();
    if (!path.empty() && (path != pathBefore || fileIdentity(path) != fileBefore)) {
        saved_ = now;
        savedRaw_ = rawNow;
        savedDepth_ = depth;
        const std::string written = savedProfileXML(path);
        if (document().profile()->isBasicProfile()) {
            if (canonicalForm(written) != now)
                found.push_back({"saved file differs", "the file the save wrote is not the profile the window shows:\n" +
                                                           difference(now, canonicalForm(written))});
        } else {
            // A profile made elsewhere is merged onto its file: read back, it holds the profile
            // the window shows but for the marks of the editor's own (see comparedWithItsFile).
            ZoKemProfileLoader loader(written, false);
            const std::string readBack = comparedWithItsFile(canonicalForm(loader.loadProfile()->toXML(0)));
            const std::string shown = comparedWithItsFile(now);
            if (readBack != shown)
                found.push_back({"saved file differs", "the file the save wrote does not read back as the profile the "
                                                       "window shows:\n" + difference(shown, readBack)});
        }
    }

    // The edited mark.
    if (!marked && now != saved_)
        found.push_back({"unmarked while it differs",
                         "the window is not marked edited, but the profile differs from the file:\n" + difference(saved_, now)});
    if (marked && rawNow == savedRaw_ && savedDepth_ == depth)
        found.push_back({"marked with nothing changed",
                         "the window is marked edited at the saved state, with nothing changed since the save"});

    // A control set to the value it has.
    if (const std::optional<State>& from = sameValueFrom_; from && rawNow == from->xml) {
        if (undo().undoCount() != from->undoCount || undo().redoCount() != from->redoCount)
            found.push_back({"no change recorded as a step",
                             "setting a control to the value it has recorded an undo step (or dropped the redo steps)"});
        if (marked != from->marked)
            found.push_back({"no change marked", "setting a control to the value it has changed the edited mark"});
    }
    for (const Failure& failure : found)
        if (!ignored_.count(failure.kind)) return failure;
    return std::nullopt;
}

std::optional<Failure> WindowRun::finish(std::string* told) {
    // One step of the end, told as such.
    const auto endStep = [this, told](const Step& step) {
        std::string line;
        std::optional<Failure> failure = perform(step, told ? &line : nullptr);
        if (told) *told += "  end: " + line + "\n";
        return failure;
    };
    const auto every3rdByMenu = [](const char* verb, std::size_t n) { return Step{{verb, n % 3 == 0 ? "menu" : "key"}}; };
    // Typing not committed yet is committed first, as its own step.
    if (isTyping())
        if (std::optional<Failure> failure = endStep(Step{{"tab"}})) return failure;
    settle();
    const std::string before = profileXML();
    const std::size_t limit = undo().undoCount() + undo().redoCount() + 10;
    // Undo while Undo is enabled, then redo as many steps.
    QAction* undoItem = window_->menuAction("undo");
    std::size_t undone = 0;
    for (window_->refreshEditState(); undoItem->isEnabled(); window_->refreshEditState()) {
        if (++undone > limit) return Failure{"undo never ends", "Undo stays enabled"};
        if (std::optional<Failure> failure = endStep(every3rdByMenu("undo", undone))) return failure;
    }
    if (const std::string now = profileXML(); now != opened_ && !ignored_.count("undo-all gives another profile"))
        return Failure{"undo-all gives another profile",
                       "undoing every step did not give the profile as opened:\n" + difference(opened_, now)};
    for (std::size_t redone = 1; redone <= undone; ++redone)
        if (std::optional<Failure> failure = endStep(every3rdByMenu("redo", redone))) return failure;
    if (const std::string now = profileXML(); now != before && !ignored_.count("redo-all gives another profile"))
        return Failure{"redo-all gives another profile",
                       "redoing every step did not give the profile before the undos:\n" + difference(before, now)};
    return std::nullopt;
}

Step WindowRun::generate(Dice& dice, const std::set<std::string>& without) {
    int total = 0;
    for (const auto& [kind, weight] : kKinds)
        if (!without.count(kind)) total += weight;
    const std::vector<int> rows = rowsInSight();
    const auto row = [&] { return "paramItem" + std::to_string(dice.pick(rows)); };
    for (int attempt = 0; attempt < 200; ++attempt) {
        int roll = static_cast<int>(dice.below(static_cast<std::size_t>(std::max(total, 1))));
        std::string kind;
        for (const auto& [k, weight] : kKinds) {
            if (without.count(k)) continue;
            if (roll < weight) {
                kind = k;
                break;
            }
            roll -= weight;
        }
        Step step;
        step.answer = static_cast<int>(dice.below(3));
        if (kind == "type" || kind == "typing") {
            std::string field;
            if (!rows.empty() && dice.chance(55)) {
                field = row() + "/" + (dice.chance(12) ? std::string("sensitivityStepper") : dice.pick(kRowFields));
            } else {
                field = dice.pick(kOtherFields);
            }
            QWidget* w = find(field);
            if (!usable(w)) continue;
            std::string text = valueFor(field, dice);
            if (dice.chance(10)) {
                if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text().toStdString();
                if (auto* spin = qobject_cast<QSpinBox*>(w)) text = spin->text().toStdString();
            }
            step.words = {"type", field, text, kind == "typing" ? "none" : dice.chance(50) ? "ret" : "tab"};
        } else if (kind == "tab") {
            step.words = {"tab"};
        } else if (kind == "segment") {
            const std::string control = dice.pick<std::string>(
                {"intensityTypeControl", "intensityTypeControl", "intensityAllControl", "intensityLEDControl", "intensityBitsControl"});
            auto* segments = qobject_cast<SegmentedControl*>(find(control));
            if (!usable(segments)) continue;
            step.words = {"click", control + "/segment" + std::to_string(dice.below(std::size_t(segments->segmentCount())))};
        } else if (kind == "bits") {
            if (rows.empty()) continue;
            step.words = {"click", row() + "/bitsSelector/segment" + std::to_string(dice.below(2))};
        } else if (kind == "popup") {
            if (rows.empty()) continue;
            static const std::vector<MenuItem> menu = ParamItem::createParamsMenu();
            std::vector<std::string> entries;
            for (const MenuItem& item : menu)
                if (item.kind == MenuItem::Kind::Entry) entries.push_back(item.title);
            step.words = {"choose", row() + "/paramPopUp", dice.pick(entries)};
        } else if (kind == "sidepopup") {
            const std::string name = dice.chance(50) ? "iconPopUp" : "modelPopUp";
            auto* popUp = qobject_cast<QComboBox*>(find(name));
            if (!usable(popUp) || popUp->count() == 0) continue;
            step.words = {"choose", name, popUp->itemText(static_cast<int>(dice.below(std::size_t(popUp->count())))).toStdString()};
        } else if (kind == "slider") {
            if (rows.empty()) continue;
            if (dice.chance(60))
                step.words = {"key", row() + "/sensitivitySlider",
                              dice.pick<std::string>({"Left", "Right", "Right", "Home", "End", "PageUp", "PageDown"})};
            else
                step.words = {"key", row() + "/sensitivityStepper", dice.pick<std::string>({"Up", "Up", "Down", "PageUp"})};
        } else if (kind == "add") {
            step.words = {"click", "addParam"};
        } else if (kind == "remove") {
            step.words = {"click", "removeParam"};
        } else if (kind == "row") {
            if (rows.empty()) continue;
            step.words = {"row", row()};
            if (dice.chance(25)) step.words.push_back(dice.chance(60) ? "ctrl" : "shift");
        } else if (kind == "macro") {
            const std::string macro = dice.pick(kMacros);
            const std::string table = macro == "Start" ? "startTable" : macro == "Douse" ? "douseTable" : "resetTable";
            auto* view = qobject_cast<QTableView*>(find(table));
            if (!usable(view)) continue;
            const std::size_t count = std::size_t(view->model()->rowCount());
            const std::size_t what = dice.below(count > 0 ? 4 : 2);
            if (what == 0) step.words = {"click", "add" + macro + "Action"};
            if (what == 1) step.words = {"click", "add" + macro + "Delay"};
            if (what == 2) step.words = {"click", "remove" + macro + "Object"};
            if (what == 3) step.words = {"pick", table, std::to_string(dice.below(count))};
        } else if (kind == "cell" || kind == "drag") {
            const std::string table = dice.pick<std::string>({"startTable", "douseTable", "resetTable"});
            auto* view = qobject_cast<QTableView*>(find(table));
            const int count = usable(view) ? view->model()->rowCount() : 0;
            if (count == 0) continue;
            const std::string r = std::to_string(dice.below(std::size_t(count)));
            if (kind == "drag") {
                step.words = {"drag", table, r, std::to_string(dice.below(std::size_t(count) + 1))};
            } else {
                const std::size_t column = dice.below(3);
                const std::string text = column == 1   ? std::to_string(1 + dice.below(10))
                                         : column == 2 ? dice.pick<std::string>({"0", "5", "255", "1", ""})
                                                       : dice.pick<std::string>({"event", "lamp", "1", ""});
                step.words = {"cell", table, r, std::to_string(column), text, dice.pick<std::string>({"ret", "ret", "tab", "esc"})};
            }
        } else if (kind == "override") {
            step.words = {"click", "dmxFootPrintOverride"};
        } else if (kind == "save") {
            step.words = {"save"};
        } else if (kind == "undo" || kind == "redo") {
            step.words = {kind, dice.chance(70) ? "key" : "menu"};
        } else if (kind == "scroll") {
            step.words = {"scroll", dice.chance(50) ? "up" : "down"};
        } else {
            continue;
        }
        return step;
    }
    return Step{{"tab"}};
}

// --- the test ------------------------------------------------------------------------------------

class RandomWindowTest : public AppTest {
protected:
    // A fresh application delegate and document controller, with no window open.
    void freshController() {
        controller.reset();
        delegate.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delegate = std::make_unique<TindraAppDelegate>();
        controller = std::make_unique<DocumentController>(delegate.get());
        delegate->awakeFromNib();
    }

    // Runs the steps from the start and then undoes and redoes them all; the failure, if any, and
    // the number of steps done before it (*reached). A narration goes to *told.
    std::optional<Failure> run(Start start, const std::vector<Step>& steps, std::size_t* reached = nullptr,
                               std::string* told = nullptr) {
        freshController();
        std::optional<Failure> failure;
        {
            WindowRun window(*controller, start, ignored_);
            std::string why;
            if (!window.open(&why)) {
                failure = Failure{"open", why};
            } else {
                std::size_t i = 0;
                for (; i < steps.size() && !failure; ++i) {
                    std::string line;
                    failure = window.perform(steps[i], told ? &line : nullptr);
                    if (told) *told += "  " + std::to_string(i + 1) + ". " + line + "\n";
                }
                if (reached) *reached = i;
                if (!failure) failure = window.finish(told);
            }
        }
        freshController();
        return failure;
    }

    // Shortens the steps while the run still fails the same way: delta debugging over the list,
    // then one step at a time.
    std::vector<Step> shrink(Start start, std::vector<Step> steps, const std::string& kind, int budget) {
        int trials = 0;
        const auto fails = [&](const std::vector<Step>& candidate, std::size_t* reached) {
            ++trials;
            const std::optional<Failure> f = run(start, candidate, reached);
            return f && f->kind == kind;
        };
        const auto tryCandidate = [&](std::vector<Step> candidate) {
            std::size_t reached = candidate.size();
            if (!fails(candidate, &reached)) return false;
            // What comes after the step that failed is not needed.
            if (reached < candidate.size()) candidate.resize(reached);
            steps = std::move(candidate);
            return true;
        };
        std::size_t parts = 2;
        while (steps.size() >= 2 && trials < budget) {
            const std::size_t size = steps.size(), chunk = (size + parts - 1) / parts;
            bool reduced = false;
            for (std::size_t begin = 0; begin < size && !reduced && trials < budget; begin += chunk) {
                std::vector<Step> part(steps.begin() + long(begin), steps.begin() + long(std::min(size, begin + chunk)));
                if (parts > 2 && tryCandidate(part)) {
                    parts = 2;
                    reduced = true;
                }
            }
            for (std::size_t begin = 0; begin < size && !reduced && trials < budget; begin += chunk) {
                std::vector<Step> rest(steps.begin(), steps.begin() + long(begin));
                rest.insert(rest.end(), steps.begin() + long(std::min(size, begin + chunk)), steps.end());
                if (tryCandidate(rest)) {
                    parts = std::max<std::size_t>(parts - 1, 2);
                    reduced = true;
                }
            }
            if (!reduced) {
                if (parts >= size) break;
                parts = std::min(parts * 2, size);
            }
        }
        for (std::size_t i = steps.size(); i-- > 0 && trials < budget;) {
            std::vector<Step> rest = steps;
            rest.erase(rest.begin() + long(i));
            tryCandidate(rest);
            i = std::min(i, steps.size());
        }
        return steps;
    }

    // The kinds of failure to pass over (TINDRA_RANDOM_IGNORE).
    std::set<std::string> ignored_;

    void report(Start start, const std::vector<Step>& steps, const Failure& failure, const std::string& origin) {
        std::string told;
        const std::optional<Failure> again = run(start, steps, nullptr, &told);
        std::ostringstream out;
        out << origin << ": " << failure.kind << "\n    " << (again ? again->detail : failure.detail) << "\n"
            << "  Steps (" << startName(start) << "):\n"
            << told << "  Replay with:\n    TINDRA_RANDOM_REPLAY='" << describe(start, steps) << "'\n";
        ADD_FAILURE() << out.str();
    }
};

} // namespace

TEST_F(RandomWindowTest, UndoRedoAndTheEditedMarkHoldOverRandomSteps) {
    for (const std::string& kind : split(environment("TINDRA_RANDOM_IGNORE"), ',')) ignored_.insert(kind);
    const std::string replay = environment("TINDRA_RANDOM_REPLAY");
    if (!replay.empty()) {
        const std::vector<std::string> parts = split(replay, ';');
        ASSERT_FALSE(parts.empty());
        const std::optional<Start> start = startNamed(parts[0]);
        ASSERT_TRUE(start) << "the replay starts with one of Untitled, StudioSpot, AuraWash-Edit, AuraWash-New";
        std::vector<Step> steps;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const std::optional<Step> step = parseStep(parts[i]);
            ASSERT_TRUE(step) << "not a step: " << parts[i];
            steps.push_back(*step);
        }
        std::string told;
        const std::optional<Failure> failure = run(*start, steps, nullptr, &told);
        std::cout << "Replay (" << parts[0] << "):\n" << told;
        if (failure) ADD_FAILURE() << failure->kind << "\n    " << failure->detail;
        return;
    }

    std::set<std::string> without;
    for (const std::string& kind : split(environment("TINDRA_RANDOM_WITHOUT"), ',')) without.insert(kind);
    const int stepCount = environmentNumber("TINDRA_RANDOM_STEPS", 60);
    const int budget = environmentNumber("TINDRA_RANDOM_SHRINK", 300);
    const bool keepGoing = environmentNumber("TINDRA_RANDOM_KEEP_GOING", 0) != 0;
    std::vector<unsigned> seeds;
    if (const std::string one = environment("TINDRA_RANDOM_SEED"); !one.empty())
        seeds.push_back(unsigned(std::strtoul(one.c_str(), nullptr, 10)));
    else
        for (int s = 1; s <= environmentNumber("TINDRA_RANDOM_SEEDS", 4); ++s) seeds.push_back(unsigned(s));

    for (const unsigned seed : seeds) {
        const Start start = kStarts[seed % kStarts.size()].first;
        Dice dice(seed);
        std::vector<Step> steps;
        std::optional<Failure> failure;
        freshController();
        {
            WindowRun window(*controller, start, ignored_);
            std::string why;
            ASSERT_TRUE(window.open(&why)) << why;
            for (int i = 0; i < stepCount && !failure; ++i) {
                steps.push_back(window.generate(dice, without));
                failure = window.perform(steps.back());
            }
            if (!failure) failure = window.finish();
        }
        if (!failure) continue;
        const std::string origin = "seed " + std::to_string(seed) + ", " + std::to_string(steps.size()) + " steps";
        report(start, budget > 0 ? shrink(start, steps, failure->kind, budget) : steps, *failure, origin);
        if (!keepGoing) break;
    }
}
