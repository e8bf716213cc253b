#pragma once

#include "manifest/access_table.h"
#include "manifest/permission_catalogue.h"
#include "platform/result.h"

#include <span>
#include <string>

namespace quilmare::manifest {

// Resolves the permissions a capability refers to ("core:default",
// "core:window:allow-title", ...) against the catalogue: every command that a
// reached rule allows gets one copy of `grant` under its command key in
// `allowed`, every command it denies one copy in `denied`. A permission that
// names no default set, rule or group of the catalogue, or a set that contains
// itself, is an error.
Result<AccessTable> resolve_capability(const PermissionCatalogue& catalogue,
                                       std::span<const std::string> permissions,
                                       const CommandGrant& grant);

// The command key of a plugin command: "plugin:", the catalogue key without its
// "core:" prefix, "|" and the command ("core:window" and "title" give
// "plugin:window|title").
std::string plugin_command_key(std::string_view catalogue_key, std::string_view command);

// The program's access table: the "core" default set granted to content the
// host serves itself in the window labelled "main".
Result<AccessTable> program_access_table(const PermissionCatalogue& catalogue);

} // namespace quilmare::manifest
