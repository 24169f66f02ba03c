// A library that is not the updater: it exports no DoUpdate.
#if defined(_WIN32)
extern "C" __declspec(dllexport) int Something() { return 0; }
#else
extern "C" __attribute__((visibility("default"))) int Something() { return 0; }
#endif
