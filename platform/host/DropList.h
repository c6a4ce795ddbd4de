#pragma once
// The file list of a drop on the window as the dropping program wrote it (the X11 window
// system's text/uri-list), read from the window system's own event ahead of SDL's reading of
// it: SDL keeps only the URIs it takes for this machine's files (neither "localhost" nor a
// bare path among them) and leaves out the rest without a word. Xlib stays in DropList.cpp.

#include <cstddef>
#include <optional>
#include <string>

namespace platform::host::droplist {

// Has SDL hand over the window system's own events as well (once its video system runs).
void watch();
// For the window-system event (an SDL_Event) that delivers a drop's file list: its text, of
// at most `limit` bytes (`tooLong` tells when it held more). nullopt for any other event.
std::optional<std::string> uriList(const void* sdlEvent, std::size_t limit, bool* tooLong = nullptr);

} // namespace platform::host::droplist
