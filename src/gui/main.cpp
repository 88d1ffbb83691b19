// tn3: the desktop chat companion. Takes no command line options.
#include "chat_app.h"

int main(int argc, char** argv) {
    tn3::gui::CChatApp app(argc, argv);
    return app.Run();
}
