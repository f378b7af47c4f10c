// A module for the LoadLibraryA tests.
int ProbeAnswer(void) {
    return 42;
}

#ifdef PROBE_ORDER_ANSWER
int OrderAnswer(void) {
    return PROBE_ORDER_ANSWER;
}
#endif
