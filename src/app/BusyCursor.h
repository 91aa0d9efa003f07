#pragma once

// The wait cursor over every window of the application while the editor opens or saves a file, so
// that a long open or save (a large or damaged file) never looks like a window that hangs. Scopes
// nest; each takes its cursor back when it ends, however it ends (an exception included).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // A question asked while the editor is busy (how to open a profile, which one of a bundle) waits
    // for the user: it shows the ordinary pointer until it is answered, and the wait cursor comes
    // back after it. Outside any busy scope it changes nothing.
    class Question {
    public:
        Question();
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

    private:
        bool pointer_ = false;
    };

private:
    bool shown_ = false;
};
