// The fuzz targets' check of the code's own promises: a broken one is a fault like
// a crash, so the input is kept.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

inline void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "velmora fuzz: %s\n", what);
    std::abort();
}

}  // namespace fuzzcheck
