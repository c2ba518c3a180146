// The web build's interactive backend: the page's canvas, input and sound.
#include "app/backend.h"

std::unique_ptr<Backend> CreateDesktopBackend(const Options&, const GameLocation&,
                                              std::string& error) {
    error = "the interactive player runs in the page (./run-web.sh); here only --headless runs";
    return nullptr;
}
