/* SPDX-License-Identifier: MIT */
/* bench_floor LIST OUTPUT: the floor of tessarom-cli build, as a whole process: the image
 * prepared (data area 0xFF), every picture decoded once straight into place, the used part
 * written. LIST holds one picture path a line, in icon order (bench_corpus's pictures.txt). */
#include "floorcore.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: bench_floor LIST OUTPUT\n");
        return 2;
    }
    FILE* list = fopen(argv[1], "r");
    if (!list) {
        perror(argv[1]);
        return 1;
    }
    char** paths = NULL;
    int count = 0;
    char line[4096];
    while (fgets(line, sizeof line, list)) {
        line[strcspn(line, "\r\n")] = 0;
        paths = realloc(paths, (size_t)(count + 1) * sizeof *paths);
        paths[count++] = strdup(line);
    }
    fclose(list);
    /* The image as the build prepares it: the data area filled with 0xFF. */
    uint8_t* image = malloc(kFloorImageSize);
    if (!image)
        return 1;
    memset(image + kFloorTableSize, 0xFF, kFloorImageSize - kFloorTableSize);
    const uint32_t end = FloorBuild((const char* const*)paths, count, image);
    FILE* out = fopen(argv[2], "wb");
    const size_t used = kFloorTableSize + (size_t)end;
    if (!out || fwrite(image, 1, used, out) != used || fclose(out) != 0) {
        perror(argv[2]);
        return 1;
    }
    printf("Final Addr:%X\n", end);
    return 0;
}
