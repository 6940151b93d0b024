// Linked into the programs that show a window, in sanitizer builds: the leak sanitizer reads
// these hooks at start.
#if defined(__SANITIZE_ADDRESS__)
// What the session bus library keeps for the whole process is its own, not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
