// Velmora: the program's entry point. Everything it does lives in the game library.
#include <cstdio>

int main() {
    std::puts("Velmora: start-up is not built yet.");
    return 0;
}
