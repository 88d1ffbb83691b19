// tn3: the desktop chat companion. Takes no command line options.
#include "chat_app.h"

#if defined(__SANITIZE_ADDRESS__)
// In a checked build: libdbus, which Qt loads on a desktop session, keeps one
// buffer until the process ends. The leak checker is told so, so that a
// session on a real display ends without a report that is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
    tn3::gui::CChatApp app(argc, argv);
    return app.Run();
}
