#pragma once
// A line the host shows over the view's top left corner (a plug-in
// reloaded under --watch, or why it was not): a line that reports a
// success for a few seconds, a problem until the next line takes its place,
// as the plug-in running is still the one before it.

#include <chrono>
#include <string>

class NoticeView {
public:
    static constexpr std::chrono::seconds kShown{4};

    void show(const std::string& line, bool problem);
    // Over the view, whose top left corner is at (`left`, 0) GUI units and
    // which is `width` wide; nothing once the line's time is over.
    void draw(float left, float width);
    // The line shown, once, the first time it is drawn: for --list-controls
    // in a window. Empty otherwise.
    std::string takeUnlisted();

private:
    std::string line_;
    bool problem_ = false;
    bool drawn_ = false;
    bool listed_ = true;
    std::chrono::steady_clock::time_point shownAt_;
};
