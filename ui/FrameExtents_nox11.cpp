#include "FrameExtents.h"

// Only an X11 window manager tells the frame after the window is shown; elsewhere no event of
// the kind comes.
bool isFrameExtentsEvent(const QByteArray &, const void *)
{
    return false;
}
