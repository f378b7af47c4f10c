// A module for the LoadLibraryA tests.
int ProbeAnswer(void) {
    return 42;
}
