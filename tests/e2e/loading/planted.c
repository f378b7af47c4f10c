/* A library planted where the program is started from. If the loader or the program ever
 * takes it, its constructor leaves a mark beside itself. */
#include <stdio.h>
#include <unistd.h>

__attribute__((constructor)) static void PlantedLoaded(void) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == NULL)
        return;
    char mark[4200];
    snprintf(mark, sizeof mark, "%s/planted-library-loaded", cwd);
    FILE* f = fopen(mark, "w");
    if (f != NULL)
        fclose(f);
}

int FileOpen(void* block) {
    (void)block;
    return 0;
}
