// Fuzz target: the DirectX text model reader behind the background and object
// models ("model_base\", "model_object\"). See fuzz_model.h for what a parsed
// model holds; nothing may read outside the file's bytes.
#include "fuzz_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzmodel::Run(ParseXFile, "model_object\\fuzz.x", data, size);
}
