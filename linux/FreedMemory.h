// Gives the pages of freed heap memory back to the system. A scene laid out anew frees and makes
// megabytes of ball pictures; glibc keeps what lies below a chunk still in use, so without this a
// program whose outputs come and go all night grows though it holds no more.
#pragma once

void ReturnFreedMemory();
