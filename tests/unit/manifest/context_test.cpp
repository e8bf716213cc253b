/*
 * Checks that a Context built from a service origin carries its compiled-in pieces (the embedded
 * asset table, the shared default window icon, the permission catalogue and the access list) and
 * still holds them after a move. It also checks that every security setting in its configuration
 * sits at its least intrusive value. A separate test moves an EmbeddedAssetTable on its own, since
 * its entries refer into the streams it owns.
 */
#include "manifest/capability_resolution.h"
#include "manifest/context.h"

#include <gtest/gtest.h>
#include <utility>
#include <variant>

using namespace quilmare::manifest;

TEST(Context, CarriesTheCompiledInDataAndSurvivesAMove) {
    Context built = build_context("https://app.quilmare.eu/");
    // Moving before any check means every later assertion reads the moved-to object, so a member
    // still tied to the moved-from one would show up here.
    Context context = std::move(built);

    ASSERT_NE(context.assets, nullptr);
    EXPECT_TRUE(context.assets->lookup("/index.html").has_value());
    // Compared by address, not by content: the context must refer to the one shared icon object.
    EXPECT_EQ(context.window_icon, &default_window_icon());
    EXPECT_EQ(context.permissions, program_permission_catalogue());
    EXPECT_EQ(context.access.allowed.size(), 92u);
    EXPECT_FALSE(context.access.gate_app_commands);
}

TEST(Context, AssetTableStaysValidAfterItsOwnerIsMoved) {
    // The table's entries point into the streams it holds; moving the table
    // must keep them valid.
    EmbeddedAssetTable table = EmbeddedAssetTable::compiled();
    // Taken before the move so the bytes the moved table decodes can be compared with it.
    auto before = table.lookup("/index.html");
    EmbeddedAssetTable moved = std::move(table);
    EXPECT_EQ(moved.lookup("/index.html"), before);
}

TEST(SecuritySettings, AreAtTheirLeastIntrusiveValues) {
    const SecuritySettings& security =
        build_context("https://app.quilmare.eu/").config.app.security;
    EXPECT_FALSE(security.content_security_policy.has_value());
    EXPECT_FALSE(security.development_content_security_policy.has_value());
    EXPECT_FALSE(security.freeze_prototype);
    ASSERT_TRUE(std::holds_alternative<bool>(security.asset_policy_opt_out));
    EXPECT_FALSE(std::get<bool>(security.asset_policy_opt_out));
    EXPECT_FALSE(security.asset_scheme.enabled);
    EXPECT_TRUE(security.asset_scheme.scope.empty());
    EXPECT_EQ(security.message_pattern.kind, MessagePattern::Kind::Direct);
    EXPECT_TRUE(security.inline_capabilities.empty());
    EXPECT_FALSE(security.extra_headers.has_value());
    // Even with every setting off, the pattern object is not empty: the Direct kind still yields
    // this one-key object.
    EXPECT_EQ(security.pattern_object(), nlohmann::json::parse(R"({"pattern":"brownfield"})"));
}
