// Nothing runs here: each library of the platform is linked whole into a program of its own with
// only what it links (CMakeLists.txt), so a call into a folder it does not link fails the build.
int main() { return 0; }
