#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/AlertPresenter.h"

// Answers the question how to open a profile made elsewhere with "Edit"; no other alert is
// expected in a benchmark, and one ends the program.
class EditAnswers : public platform::AlertPresenter {
public:
    void beginSheet(const platform::Alert& alert, std::function<void(int)>) override { unexpected(alert); }
    int runModal(const platform::Alert& alert) override {
        if (alert.title != "Open As..") unexpected(alert);
        return 0;
    }

private:
    static void unexpected(const platform::Alert& alert) {
        std::fprintf(stderr, "unexpected alert: %s\n", alert.message.c_str());
        std::exit(1);
    }
};
