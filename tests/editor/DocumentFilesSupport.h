#pragma once

// Helpers of the opening and saving tests: a scripted profile chooser and save panel, sample and
// fixture paths, and files written for a test.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FakeDocument.h"
#include "PythonOracle.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/MyDocument.h"
#include "editor/DocumentFiles.h"
#include "platform/ArchiveValue.h"

// Answers the profile selection as scripted and records what it was shown.
class ScriptedChooser : public ProfileChooserInterface {
public:
    explicit ScriptedChooser(std::optional<std::size_t> answer = 0) : answer(answer) {}
    std::optional<std::size_t> chooseProfile(const std::vector<ProfileInfo>& profiles) override {
        shown.push_back(profiles);
        return answer;
    }
    std::optional<std::size_t> answer;
    std::vector<std::vector<ProfileInfo>> shown;
};

class FakeSavePanel : public SavePanelInterface {
public:
    explicit FakeSavePanel(std::string name = "") : name(std::move(name)) {}
    std::string nameFieldStringValue() const override { return name; }
    void setNameFieldStringValue(const std::string& n) override {
        name = n;
        ++sets;
    }
    std::string name;
    int sets = 0;
};

inline std::string samplePath(const std::string& name) { return std::string(TINDRA_SOURCE_DIR "/resources/samples/") + name; }
inline std::string resourcePath(const std::string& name) { return std::string(TINDRA_SOURCE_DIR "/resources/") + name; }
inline std::string dataPath(const std::string& name) { return std::string(TINDRA_TEST_DATA "/") + name; }

using oracle::readText;

inline platform::ArchiveValue bytesValue(const std::string& text) {
    return platform::ArchiveValue(platform::ArchiveBytes(text.begin(), text.end()));
}

inline std::string textOf(const platform::ArchiveValue* v) {
    return v && v->data() ? std::string(v->data()->begin(), v->data()->end()) : std::string("<none>");
}

// Writes a bundle of the given files (in order) with our bundle writer.
inline bool writeBundle(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
    platform::ArchiveDictionary resources;
    for (const auto& [name, bytes] : files) resources.set(name, bytesValue(bytes));
    const auto bundle = ZoZazuduzUzovoru::bundleResourceDictionary(resources, "test");
    return bundle && oracle::writeFile(path, *bundle);
}

// The keys of a dictionary, in order.
inline std::vector<std::string> keysOf(const platform::ArchiveDictionary& d) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : d) keys.push_back(k);
    return keys;
}

// A small profile XML that the bundle's peek accepts; `basic` marks it as this editor's own.
inline std::string smallProfile(const std::string& manufacturer, const std::string& name, const std::string& option,
                                bool basic, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.7\" manufacturer=\"" + manufacturer +
           "\" name=\"" + name + "\"" + (option.empty() ? std::string() : " option=\"" + option + "\"") + ">\n" +
           (basic ? "\t<profile_editor profile_type=\"Basic Profile\"/>\n" : "") +
           "\t<chronicle mod_date=\"2010-01-02T03:04:05+00:00\"/>\n" + extra + "</profile>\n";
}

// Opens a file in a document with the given answers; the error and alerts are kept for the test.
struct OpenedDocument {
    MyDocument doc;
    FakeAlertPresenter alerts;
    ScriptedChooser chooser;
    std::shared_ptr<EditorError> error;
    bool opened = false;

    explicit OpenedDocument(const std::string& path, int openAsAnswer = 0, std::optional<std::size_t> choice = 0)
        : chooser(choice) {
        alerts.modalAnswer = openAsAnswer;
        opened = doc.readFromPath(path, chooser, alerts, &error);
    }
};
