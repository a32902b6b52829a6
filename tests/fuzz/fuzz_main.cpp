// One libFuzzer entry per target; SCALEPAD_FUZZ_TARGET names the reader.
#include "tests/fuzz/targets.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_targets::SCALEPAD_FUZZ_TARGET(data, size);
}
