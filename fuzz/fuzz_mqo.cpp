// Fuzz target: the Metasequoia reader behind the background and object models
// ("model_base\", "model_object\"). See fuzz_model.h for what a parsed model holds;
// nothing may read outside the file's bytes.
#include "fuzz_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzmodel::Run(ParseMqo, "model_base\\fuzz.mqo", data, size);
}
