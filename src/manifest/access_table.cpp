#include "manifest/access_table.h"

#include <fnmatch.h>

namespace quilmare::manifest {

GlobPattern::GlobPattern(std::string source) : m_source(std::move(source)) {}

bool GlobPattern::matches(const std::string& label) const {
    // No FNM_PATHNAME: '*' crosses slashes in labels.
    return fnmatch(m_source.c_str(), label.c_str(), 0) == 0;
}

} // namespace quilmare::manifest
