/*
 * Builds a golden run's options from the words of its .args file and checks a run against its
 * stored .hashes trace. Options appends the game folder, parses the words with ParseSimArgs and
 * roots any input or replay path in the sources folder. Verdict calls Options again only to learn
 * the run's hash interval, keeps the matching steps, formats them and hands both texts to
 * CompareTraces.
 */
#include "golden_runs.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "sim_trace.h"

namespace golden {

std::string Folder() { return std::string(VELMORA_SOURCE_DIR) + "/tests/golden"; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Options(const std::string& name, SimOptions& options, std::string& error) {
    std::istringstream words(ReadAll(Folder() + "/" + name + ".args"));
    std::vector<std::string> list;
    std::string w;
    while (words >> w) list.push_back(w);
    list.push_back("--game");
    list.push_back(VELMORA_GAME_DIR);
    options = SimOptions();
    bool help = false;
    // The help flag is ignored here; a refused line returns false with error filled.
    if (!ParseSimArgs(list, options, help, error)) return false;
    const std::string sources = VELMORA_SOURCE_DIR;
    if (!options.input.empty()) options.input = sources + "/" + options.input;
    if (!options.replay.empty()) options.replay = sources + "/" + options.replay;
    return true;
}

std::string Verdict(const std::string& name, const SimResult& run) {
    SimOptions traced;
    std::string error;
    if (!Options(name, traced, error)) return error;
    // The lines the golden run itself prints: its steps alone.
    SimResult kept = run;
    kept.hashes.clear();
    kept.states.clear();
    for (size_t i = 0; i < run.states.size(); ++i) {
        // A step survives only when its number is a multiple of the traced run's hashEvery: with
        // hashEvery 10, a run hashed every step keeps steps 0, 10, 20 and so on. With hashEvery 0
        // nothing is kept. hashes[i] is read alongside states[i], so the run needs at least as
        // many hashes as states.
        if (traced.hashEvery > 0 && run.hashes[i].first % traced.hashEvery == 0) {
            kept.hashes.push_back(run.hashes[i]);
            kept.states.push_back(run.states[i]);
        }
    }
    return CompareTraces(ReadAll(Folder() + "/" + name + ".hashes"), FormatSimResult(kept, false));
}

}  // namespace golden
