#pragma once
// The view layer belongs to the main thread (the thread that runs the main run loop):
// views, controllers and windows are changed there only, and work on other threads hands
// its results over through dispatch::main(). Debug builds check this at the view layer's
// entry points and stop at the first call from another thread, naming the entry point;
// release builds (NDEBUG) compile the check away.

namespace platform::ui {

#ifdef NDEBUG
inline constexpr bool kChecksMainThread = false;
#else
inline constexpr bool kChecksMainThread = true;
#endif

// Logs `entryPoint` and aborts when the calling thread is not the main thread.
void checkMainThread(const char* entryPoint);

} // namespace platform::ui

#ifdef NDEBUG
#define TINTORA_ASSERT_MAIN_THREAD() ((void)0)
#else
#define TINTORA_ASSERT_MAIN_THREAD() ::platform::ui::checkMainThread(__func__)
#endif
