/*
 * Writes and compares state hash traces. FormatTraceLine renders a stage state summary as one
 * line: a head and an optional step, the full hash, plain name=value fields, then a '|' followed
 * by an eight-digit digest of each state part. CompareTraces keeps only the hash, frames, steps
 * and final lines of two traces and matches them line by line. It explains the first difference by
 * parsing both lines back into head, values and parts and naming what changed.
 */
#include "sim_trace.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// A digest shown in eight hex digits: both halves folded together.
uint32_t Short(uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 32)); }

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The lines a trace is judged by.
std::vector<std::string> Compared(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // A trailing CR is dropped, so a trace saved with CRLF line ends still matches; the fps
        // and realtime lines are not kept, since they depend on wall time.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string head = line.substr(0, line.find(' '));
        if (head == "hash" || head == "frames" || head == "steps" || head == "final") out.push_back(line);
    }
    return out;
}

// A trace line taken apart: its head columns, its plain values and its parts'
// digests, each as (name, value) in the line's order.
struct Parsed {
    std::vector<std::string> head;
    std::vector<std::pair<std::string, std::string>> values, parts;
};

Parsed Parse(const std::string& line) {
    Parsed p;
    bool inParts = false;
    for (const std::string& w : Words(line)) {
        const size_t eq = w.find('=');
        // Words after the '|' marker are part digests; before it, words with '=' are values and
        // words without are head columns such as the kind, the step and the full hash.
        if (w == "|") inParts = true;
        else if (eq == std::string::npos) p.head.push_back(w);
        else (inParts ? p.parts : p.values).emplace_back(w.substr(0, eq), w.substr(eq + 1));
    }
    return p;
}

std::string Lookup(const std::vector<std::pair<std::string, std::string>>& list, const std::string& name) {
    for (const auto& [k, v] : list)
        if (k == name) return v;
    return "<none>";
}

// Splits "a:1,b:2" into its entries.
std::vector<std::pair<std::string, std::string>> Entries(const std::string& list) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(list);
    std::string e;
    while (std::getline(in, e, ',')) {
        const size_t colon = e.find(':');
        // An entry with no colon gets an empty value.
        out.emplace_back(e.substr(0, colon), colon == std::string::npos ? "" : e.substr(colon + 1));
    }
    return out;
}

// What tells two lines of the same kind apart, for a person.
std::string Explain(const std::string& expected, const std::string& actual) {
    const Parsed e = Parse(expected), a = Parse(actual);
    // Lines of different kinds, or hash lines for different steps, are not compared field by
    // field; both are shown whole.
    if (e.head.empty() || a.head.empty() || e.head[0] != a.head[0] ||
        (e.head[0] == "hash" && (e.head.size() < 2 || a.head.size() < 2 || e.head[1] != a.head[1])))
        return "expected \"" + expected + "\", got \"" + actual + "\"";
    std::string where = e.head[0] == "hash" ? "step " + e.head[1] : e.head[0];
    if (e.head[0] == "frames" || e.head[0] == "steps")
        return where + ": expected " + (e.head.size() > 1 ? e.head[1] : "") + ", got " +
               (a.head.size() > 1 ? a.head[1] : "");
    // Names the parts whose digest differs or that the actual line lacks, then the parts only the
    // actual line has.
    std::string parts;
    for (const auto& [name, value] : e.parts)
        if (Lookup(a.parts, name) != value) parts += (parts.empty() ? "" : ", ") + name;
    for (const auto& [name, value] : a.parts)
        if (Lookup(e.parts, name) == "<none>") parts += (parts.empty() ? "" : ", ") + name;
    std::string out = where + (parts.empty() ? ": the state hash differs" : " differs in " + parts);
    std::string values;
    for (const auto& [name, value] : e.values) {
        const std::string other = Lookup(a.values, name);
        if (other == value) continue;
        if (name == "pools") {
            // Only the pools whose counts moved.
            const auto was = Entries(value), now = Entries(other);
            for (const auto& [pool, count] : was) {
                const std::string n = Lookup(now, pool);
                if (n != count) values += "; " + pool + " " + count + " -> " + n;
            }
            continue;
        }
        values += "; " + name + " " + value + " -> " + other;
    }
    // substr(2) drops the "; " in front of the first entry.
    if (!values.empty()) out += " (" + values.substr(2) + ")";
    return out;
}

}  // namespace

std::string FormatTraceLine(const char* head, int step, const StageStateSummary& s) {
    std::string out = head;
    char buf[96];
    // A negative step leaves the step column out, as for the final line.
    if (step >= 0) out += " " + std::to_string(step);
    std::snprintf(buf, sizeof buf, " %016" PRIx64 " draws=%" PRIu64 " score=%" PRId64 " lives=%d", s.total, s.draws,
                  s.score, s.lives);
    out += buf;
    // %.9g keeps nine significant digits of the ship's position.
    if (s.hasShip) std::snprintf(buf, sizeof buf, " ship=%.9g,%.9g", s.shipX, s.shipY);
    else std::snprintf(buf, sizeof buf, " ship=-");
    out += buf;
    if (s.hasBoss) std::snprintf(buf, sizeof buf, " boss=%d:%d", s.bossPhase, s.bossHp);
    else std::snprintf(buf, sizeof buf, " boss=-");
    out += buf;
    // The pools that hold something.
    std::string pools;
    for (const auto& p : s.pools)
        if (p.count != 0) pools += std::string(pools.empty() ? "" : ",") + p.name + ":" + std::to_string(p.count);
    // An empty pool list prints as '-', so the field always has a value.
    out += " pools=" + (pools.empty() ? std::string("-") : pools) + " |";
    for (int i = 0; i < StatePart::Count; ++i) {
        std::snprintf(buf, sizeof buf, " %s=%08" PRIx32, StatePartName(i), Short(s.parts[i]));
        out += buf;
    }
    return out + "\n";
}

std::string CompareTraces(const std::string& expectedText, const std::string& actualText) {
    const std::vector<std::string> e = Compared(expectedText), a = Compared(actualText);
    // n is the longer length; a line past the end of either trace reads as <end> and counts as
    // differing.
    const size_t n = e.size() > a.size() ? e.size() : a.size();
    std::string first;
    size_t differing = 0;
    for (size_t i = 0; i < n; ++i) {
        const std::string want = i < e.size() ? e[i] : "<end>", got = i < a.size() ? a[i] : "<end>";
        if (want == got) continue;
        ++differing;
        if (first.empty()) {
            first = i < e.size() && i < a.size() ? Explain(want, got)
                                                 : "line " + std::to_string(i + 1) + ": expected \"" + want +
                                                       "\", got \"" + got + "\"";
        }
    }
    if (differing == 0) return "";
    // The count reads, for example, "[3 of 120 lines differ]"; an empty result means the traces
    // match.
    return first + " [" + std::to_string(differing) + " of " + std::to_string(n) + " lines differ]";
}
