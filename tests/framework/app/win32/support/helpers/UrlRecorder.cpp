// Stands in for the browser that "-host=" names: writes the arguments it was
// started with, one per line, to the file named by VELM_URL_RECORD (first the
// argument count), and ends. It never opens anything.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* path = getenv("VELM_URL_RECORD");
    if (path == nullptr) return 1;
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return 1;
    fprintf(file, "%d\n", argc);
    for (int i = 1; i < argc; ++i) fprintf(file, "%s\n", argv[i]);
    fclose(file);
    return 0;
}
