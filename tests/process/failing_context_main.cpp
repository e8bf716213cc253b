#include <stdexcept>

#include "app/run.h"

// Start-up of the real program whose context factory fails.
int main(int, char**) {
    return quilmare::app::run(
        []() -> quilmare::manifest::Context { throw std::runtime_error("injected context failure"); });
}
