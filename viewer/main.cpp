// ZOLTAVU: the group's NFO and ANSi viewer.
#include "platform/pc/pc.h"
#include "viewer/main_loop.h"

int main()
{
    StartPlatform();
    RunViewer();
}
