// Every client library carries its name, so the host can tell which file it loaded.
extern "C" __attribute__((visibility("default"))) const char* tarvo_library_name() { return TARVO_LIBRARY_NAME; }
