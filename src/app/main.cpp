#include "app/run.h"

// The program reads no command line: arguments are ignored.
int main(int, char**) {
    return quilmare::app::run([] { return quilmare::manifest::build_context(QUILMARE_SERVICE_URL); });
}
