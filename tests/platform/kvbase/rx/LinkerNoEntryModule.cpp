// A library that is no runtime extension module: it exports no entry point.
extern "C" __declspec(dllexport) int linkerNoEntryValue() { return 7; }
