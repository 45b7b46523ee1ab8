// The fake runtime's utility library: it only has to load.
extern "C" __attribute__((visibility("default"))) int fakeTsuPresent() { return 1; }
