#pragma once

#include <QByteArray>

// Whether a native event says that the window manager has told the frame it put around the
// window. An X11 window manager sets _NET_FRAME_EXTENTS only after the window is mapped, and as
// the window keeps its place no event of Qt's follows. False where there is no X11.
bool isFrameExtentsEvent(const QByteArray &eventType, const void *message);
