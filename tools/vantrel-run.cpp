// tools/vantrel-run.cpp: runs a workflow file headless and prints its run events as JSON lines.
#include <cstdio>

int main() {
    std::fputs("vantrel-run: not built yet\n", stderr);
    return 3;
}
