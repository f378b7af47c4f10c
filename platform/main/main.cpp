// The process's main() for a program on the layer (it defines none): starts Qt and runs the
// global application object (afx.h, CWinApp). Linked as the static vimbra-platform-main.
#include "afx.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv);
}
