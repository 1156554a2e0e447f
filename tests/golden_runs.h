// The golden runs of tests/golden as the tests play them: a run's options from its
// .args line and the check of a run against its .hashes trace. A test that plays
// a golden run anyway (with every step hashed, to compare it with another play)
// checks its trace on the way.
#pragma once

#include <string>

#include "sim_runner.h"

namespace golden {

// The folder of the golden runs in the sources.
std::string Folder();

// A whole file's bytes ("" when it cannot be read).
std::string ReadAll(const std::string& path);

// The options of golden run `name`: its .args line with the game folder added and
// the paths in it under the sources. False with `error` set for a line the runner
// refuses.
bool Options(const std::string& name, SimOptions& options, std::string& error);

// Where a run parts from golden run `name`'s trace, "" when it holds. The run may
// have hashed more steps than the trace keeps (every one, say): the trace's own
// steps are the ones compared.
std::string Verdict(const std::string& name, const SimResult& run);

}  // namespace golden
