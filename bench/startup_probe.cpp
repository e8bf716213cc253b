// The program's own start-up path, ending as soon as the main web view has
// loaded its first document: `startup_probe URL` (URL: the service page).
#include <cstdio>
#include <unistd.h>

#include "app/run.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    std::string url = argv[1];
    return quilmare::app::run([url] { return quilmare::manifest::build_context(url); },
                              [](quilmare::host::ApplicationBuilder& builder) {
                                  builder.set_page_load_hook([](const std::string&, auto event) {
                                      if (event == quilmare::host::PageLoadEvent::Finished)
                                          _exit(0);
                                  });
                              });
}
