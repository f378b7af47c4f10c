// The layer's data-file calls as the program makes them, for datafiles.sh to run from a folder
// it lays out as an installed program folder or a plain one.
//   datafile_probe write NAME TEXT   CFile::WriteWhole
//   datafile_probe create NAME TEXT  CFile::Open(modeCreate | modeWrite) and Write
//   datafile_probe read NAME         CFile::Open(modeRead): prints the text, or "missing"
// Exits 0 when the call succeeded, 1 when it failed.
#include "afx.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const char* op = argv[1];
    const char* name = argv[2];
    const char* text = argc > 3 ? argv[3] : "";
    const UINT n = static_cast<UINT>(strlen(text));
    if (strcmp(op, "write") == 0)
        return CFile::WriteWhole(name, text, n) ? 0 : 1;
    CFile file;
    if (strcmp(op, "create") == 0) {
        if (!file.Open(name, CFile::modeCreate | CFile::modeWrite))
            return 1;
        return file.Write(text, n) == n ? 0 : 1;
    }
    if (strcmp(op, "read") == 0) {
        if (!file.Open(name, CFile::modeRead)) {
            puts("missing");
            return 1;
        }
        char buf[256] = {};
        const UINT got = file.Read(buf, sizeof buf - 1);
        fwrite(buf, 1, got, stdout);
        putchar('\n');
        return 0;
    }
    return 2;
}
