#include "platform/host/DropList.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

namespace platform::host::droplist {

void watch() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<std::string> uriList(const void* sdlEvent, std::size_t limit, bool* tooLong) {
    if (tooLong) *tooLong = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != SelectionNotify || x.xselection.property == None) return std::nullopt;
    Display* display = x.xselection.display;
    // Only the drag-and-drop selection's file list: the clipboard's answers come this way too.
    if (x.xselection.selection != XInternAtom(display, "XdndSelection", True) ||
        x.xselection.target != XInternAtom(display, "text/uri-list", True))
        return std::nullopt;
    // SDL reads the same property after this event and leaves it in place.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const long longs = static_cast<long>((limit + 3) / 4);
    const bool read =
        XGetWindowProperty(display, x.xselection.requestor, x.xselection.property, 0, longs, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success;
    // Anything but bytes SDL passes over as well, without a word of the drop's end.
    std::optional<std::string> text;
    if (read && data && format == 8) {
        text.emplace(reinterpret_cast<const char*>(data), items);
        if (text->size() > limit || after > 0) {
            text->resize(std::min(text->size(), limit));
            if (tooLong) *tooLong = true;
        }
    }
    if (data) XFree(data);
    return text;
#else
    (void)sdlEvent;
    (void)limit;
    return std::nullopt;
#endif
}

} // namespace platform::host::droplist
