#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/SaveFile.h"

// Another program that acts on the file a save replaces, at the stages of every commit made while
// the object lives (once the temporary is whole, and right after the rename): it is called with
// the stage and the target's path. Deterministic stand-in for a change made while a save runs.
class SaveStageHook {
public:
    explicit SaveStageHook(std::function<void(platform::SaveStage, const std::string&)> hook) {
        platform::SaveFile::setStageHookForTesting(std::move(hook));
    }
    ~SaveStageHook() { platform::SaveFile::setStageHookForTesting({}); }
    SaveStageHook(const SaveStageHook&) = delete;
    SaveStageHook& operator=(const SaveStageHook&) = delete;
};
