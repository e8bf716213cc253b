# Turns one page script into a C++ source that holds its text as a byte array,
# so that no character of the script can end a literal early.
#
# Inputs: SOURCE (the .js file), OUTPUT (the .cpp to write), FUNCTION (the name
# of the accessor in quilmare::host::script_sources).
file(READ "${SOURCE}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "page script ${SOURCE} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(name "${SOURCE}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${name} at build time; edit the script, not this file.
#include \"host/scripts/script_sources.h\"

namespace quilmare::host::script_sources {
namespace {
constexpr unsigned char k_text[] = {
    ${bytes}
};
} // namespace

std::string_view ${FUNCTION}() {
    return {reinterpret_cast<const char*>(k_text), sizeof k_text};
}

} // namespace quilmare::host::script_sources
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
