/*
 * Picks out of the native events the X11 property change that reports a window's frame: the type
 * name is checked before the pointer is cast, then the event's kind, then the property's atom.
 */
#include "FrameExtents.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>

bool isFrameExtentsEvent(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent with SendEvent; masked off, both sorts compare alike.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    // Asked of the server once; a failed lookup stays NONE, so the answer stays false.
    static const xcb_atom_t frameExtents = [] {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return xcb_atom_t(XCB_ATOM_NONE);
        static constexpr char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            x11->connection(), xcb_intern_atom(x11->connection(), 0, sizeof name - 1, name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }();
    return frameExtents != XCB_ATOM_NONE &&
           reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == frameExtents;
}
