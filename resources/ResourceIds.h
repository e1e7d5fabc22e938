/* The numbers of the saver's resources, shared by the resource script (Zephirol.rc) and the
   code that loads them. Plain #define lines, so that the resource compiler reads them too. */
#ifndef ZEPHIROL_RESOURCE_IDS_H
#define ZEPHIROL_RESOURCE_IDS_H

/* The icons: the main icon has the lowest number, so the shell shows it for the program. */
#define MAIN_ICON_ID 1
#define RED_BALL_ICON_ID 2

/* The ball pictures: 342 x 342, 24 bits, a shaded ball on pure black. */
#define ORANGE_PICTURE_ID 101
#define BLUE_PICTURE_ID 102
#define GREEN_PICTURE_ID 103
#define RED_PICTURE_ID 104

/* The string under which the platform lists the saver. */
#define DESCRIPTION_STRING_ID 1

#endif
