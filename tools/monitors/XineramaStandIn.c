/*
 * A stand-in for libXinerama.so.1 that reports the monitors named in the environment variable
 * ZEPHIROL_MONITORS, so that Wine's X11 driver (which takes its monitors from Xinerama when
 * XRandR is off) sees several monitors on one plain Xvfb screen.
 *
 * ZEPHIROL_MONITORS is a comma-separated list of heads in X root coordinates, each
 * WIDTHxHEIGHT+X+Y, for example "1920x1080+0+0,1280x1024+1920+0". A missing or malformed list
 * reports Xinerama as inactive with no heads, which Wine takes as one monitor over the whole
 * screen; tools/monitors-run.sh checks the list before it starts anything.
 *
 * Built with the host's C compiler against libc only: the few Xlib types are declared here, so no
 * X development package is needed. The layout follows the Xinerama API.
 */
#include <stdlib.h>

typedef int Bool;
typedef struct _XDisplay Display; /* never looked into */

typedef struct {
    int screen_number;
    short x_org;
    short y_org;
    short width;
    short height;
} XineramaScreenInfo;

#define STANDIN_MAX_HEADS 16

/* Reads a decimal number of 0..32767 (Xinerama's fields are shorts) and moves past it. */
static int ReadNumber(const char** text, short* value) {
    char* end = NULL;
    long number = strtol(*text, &end, 10);
    if (end == *text || number < 0 || number > 32767) {
        return 0;
    }
    *value = (short)number;
    *text = end;
    return 1;
}

static int ReadSeparator(const char** text, char separator) {
    if (**text != separator) {
        return 0;
    }
    ++*text;
    return 1;
}

/* Fills `heads` from the environment; returns how many, 0 when the list is missing or malformed. */
static int ReadHeads(XineramaScreenInfo* heads) {
    const char* text = getenv("ZEPHIROL_MONITORS");
    int count = 0;
    if (text == NULL || *text == '\0') {
        return 0;
    }
    for (;;) {
        XineramaScreenInfo* head = &heads[count];
        if (count == STANDIN_MAX_HEADS || !ReadNumber(&text, &head->width) ||
            !ReadSeparator(&text, 'x') || !ReadNumber(&text, &head->height) ||
            !ReadSeparator(&text, '+') || !ReadNumber(&text, &head->x_org) ||
            !ReadSeparator(&text, '+') || !ReadNumber(&text, &head->y_org) || head->width == 0 ||
            head->height == 0) {
            return 0;
        }
        head->screen_number = count++;
        if (*text == '\0') {
            return count;
        }
        if (!ReadSeparator(&text, ',')) {
            return 0;
        }
    }
}

Bool XineramaQueryExtension(Display* display, int* eventBase, int* errorBase) {
    XineramaScreenInfo heads[STANDIN_MAX_HEADS];
    (void)display;
    if (eventBase != NULL) {
        *eventBase = 0;
    }
    if (errorBase != NULL) {
        *errorBase = 0;
    }
    return ReadHeads(heads) > 0;
}

int XineramaQueryVersion(Display* display, int* major, int* minor) {
    (void)display;
    *major = 1;
    *minor = 1;
    return 1;
}

Bool XineramaIsActive(Display* display) {
    XineramaScreenInfo heads[STANDIN_MAX_HEADS];
    (void)display;
    return ReadHeads(heads) > 0;
}

/* The caller frees the list with XFree, which is free(). */
XineramaScreenInfo* XineramaQueryScreens(Display* display, int* number) {
    XineramaScreenInfo heads[STANDIN_MAX_HEADS];
    XineramaScreenInfo* list;
    int count = ReadHeads(heads);
    int i;
    (void)display;
    *number = 0;
    if (count == 0 || (list = malloc(sizeof *list * (size_t)count)) == NULL) {
        return NULL;
    }
    for (i = 0; i < count; ++i) {
        list[i] = heads[i];
    }
    *number = count;
    return list;
}
