/*
 * Turns a trace's CSV text back into data at three levels. readTrace() checks the header and
 * parses each line strictly into a TraceRow. readEyeTrace() builds on it, grouping neighbouring
 * rows of one frame and letting eyesOf() reduce each group to what the eyes look like.
 * rowsByFrame() stands apart: it keeps the rows as text and does not check the header.
 */
#include "tests/host/support/trace_reading.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

const char kHeader[] = "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z";

// The whole text must be a number, so "1.5x" fails. Empty text needs its own test, since strtod
// stops at once on the terminator there.
bool number(const std::string& text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

std::vector<std::string> fields(const std::string& line)
{
    // Starting with one empty field keeps empty columns, even at the end: "a,," gives three
    // fields.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

bool parseRow(const std::string& line, TraceRow* row)
{
    const std::vector<std::string> f = fields(line);
    double value = 0;
    if (f.size() != 11 || !number(f[0], &value) || !number(f[1], &row->time) ||
        (f[2] != "playing" && f[2] != "editing")) {
        return false;
    }
    row->frame = static_cast<int>(value);
    row->mode = f[2];
    row->kind = f[4];
    // An empty call column marks a frame that drew nothing; the row keeps call -1 and a zero
    // position.
    if (f[3].empty()) {
        // A frame without calls: nothing else may be given.
        for (std::size_t k = 4; k < f.size(); ++k) {
            if (!f[k].empty()) {
                return false;
            }
        }
        return true;
    }
    if (!number(f[3], &value) || row->kind.empty()) {
        return false;
    }
    row->call = static_cast<int>(value);
    // Arguments fill their three columns from the left and the first empty one ends them, so
    // "0.08,," gives a single argument.
    for (std::size_t k = 5; k < 8 && !f[k].empty(); ++k) {
        if (!number(f[k], &value)) {
            return false;
        }
        row->args.push_back(value);
    }
    for (int k = 0; k < 3; ++k) {
        if (!number(f[8 + k], &row->at[k])) {
            return false;
        }
    }
    return true;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

bool isEyeWhite(const TraceRow& row)
{
    return row.kind == "cylinder" && row.args.size() == 3 && near(row.args[0], 0.05) && near(row.args[1], 0.2) &&
           near(row.args[2], 0.2);
}

// The eyes of one frame's rows.
EyeFrame eyesOf(const std::vector<TraceRow>& rows)
{
    // `rows` must hold at least one row, as the frame's number, time and mode come from the first.
    EyeFrame seen;
    seen.frame = rows.front().frame;
    seen.time = rows.front().time;
    seen.playing = rows.front().mode == "playing";
    // Spheres of other radii are no pupils of the creature's.
    int small = 0, large = 0;
    for (const TraceRow& row : rows) {
        if (isEyeWhite(row)) {
            // A third white or later one is counted, but its position is not kept.
            double* place = seen.eyes == 0 ? seen.left : seen.eyes == 1 ? seen.right : nullptr;
            for (int k = 0; place != nullptr && k < 3; ++k) {
                place[k] = row.at[k];
            }
            // Counting the white also opens the way for pupils: spheres drawn before the first
            // white are ignored.
            ++seen.eyes;
        } else if (row.kind == "sphere" && seen.eyes > 0 && row.args.size() == 1) {
            small += near(row.args[0], 0.08);
            large += near(row.args[0], 0.15);
        }
    }
    if (small > 0 && large > 0) {
        seen.pupils = "mixed";
    } else if (small > 0) {
        seen.pupils = "normal";
    } else if (large > 0) {
        // With two whites, two large spheres are "wide", four "stunned" and three "mixed".
        seen.pupils = large == seen.eyes ? "wide" : large == 2 * seen.eyes ? "stunned" : "mixed";
    }
    return seen;
}

}  // namespace

bool readTrace(const std::string& csv, std::vector<TraceRow>* rows, std::string* error)
{
    rows->clear();
    std::istringstream in(csv);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        *error = "the trace does not start with the header " + std::string(kHeader);
        return false;
    }
    for (int number = 2; std::getline(in, line); ++number) {
        TraceRow row;
        if (!parseRow(line, &row)) {
            *error = "trace line " + std::to_string(number) + " is unreadable: " + line;
            return false;
        }
        // Rows read before a bad line stay in `rows` when the call fails.
        rows->push_back(row);
    }
    return true;
}

bool readEyeTrace(const std::string& csv, std::vector<EyeFrame>* frames, std::string* error)
{
    frames->clear();
    std::vector<TraceRow> rows;
    if (!readTrace(csv, &rows, error)) {
        return false;
    }
    std::size_t first = 0;
    while (first < rows.size()) {
        std::size_t end = first;
        // Only neighbouring rows are joined, so a frame number that comes back later starts a new
        // group and fails the check below.
        while (end < rows.size() && rows[end].frame == rows[first].frame) {
            ++end;
        }
        // The count of frames so far is the number due next: groups numbered 0, 1, 3 fail at the
        // third, where 2 was due.
        const int expected = static_cast<int>(frames->size());
        if (rows[first].frame != expected) {
            *error = "frame " + std::to_string(rows[first].frame) + " where frame " + std::to_string(expected) +
                     " was due";
            return false;
        }
        // The range holds at least the row at `first`, as eyesOf() requires.
        frames->push_back(eyesOf({rows.begin() + first, rows.begin() + end}));
        first = end;
    }
    return true;
}

std::vector<std::vector<std::string>> rowsByFrame(const std::string& csv)
{
    std::vector<std::vector<std::string>> frames;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        const std::size_t frame = std::stoul(line.substr(0, comma));
        // The list grows but never shrinks, so rows may come in any order, and a frame number that
        // is skipped leaves an empty entry.
        frames.resize(std::max(frames.size(), frame + 1));
        // The text is kept from the first comma on: "2,0.1,playing" is stored in frames[2] as
        // ",0.1,playing".
        frames[frame].push_back(line.substr(comma));
    }
    return frames;
}
