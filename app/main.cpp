// NewTintora: picks the window or the headless host from the command line and runs the app.

#include "app/AppDelegateFactory.h"
#include "platform/host/HostMain.h"

int main(int argc, char** argv) {
    return platform::host::HostMain::run(argc, argv, tintora::makeAppDelegate);
}
