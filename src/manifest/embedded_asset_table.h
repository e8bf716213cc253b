#pragma once

#include "manifest/asset_provider.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilmare::manifest {

// A content-security hash: its kind and the hash source text that would go into
// the matching policy directive.
struct ContentSecurityHash {
    enum class Kind { Script, Style };
    Kind kind = Kind::Script;
    std::string source;
    bool operator==(const ContentSecurityHash&) const = default;
};

// The content of the application's own origin: one Brotli stream per asset key.
// Every lookup decodes the stream anew into a buffer of its own; nothing decoded
// is kept.
class EmbeddedAssetTable final : public AssetProvider {
  public:
    // The table of the program image; the streams are not copied.
    static EmbeddedAssetTable compiled();

    // A table over streams that it holds itself.
    explicit EmbeddedAssetTable(std::map<std::string, std::vector<std::uint8_t>> stored);

    // The spans of m_entries point into the streams of m_owned, whose buffers a
    // move keeps in place but a copy would not.
    EmbeddedAssetTable(EmbeddedAssetTable&&) = default;
    EmbeddedAssetTable& operator=(EmbeddedAssetTable&&) = default;
    EmbeddedAssetTable(const EmbeddedAssetTable&) = delete;
    EmbeddedAssetTable& operator=(const EmbeddedAssetTable&) = delete;

    // The decoded bytes of the entry whose key equals `key` byte for byte; absent
    // for any other key and for a stream that does not decode.
    std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const override;

    // The stream stored under `key` exactly as the table keeps it.
    std::optional<std::span<const std::uint8_t>> stored(std::string_view key) const;

    std::size_t size() const { return m_entries.size(); }

    // Consulted only under a configured content security policy; the program
    // configures none and records no hashes.
    const std::vector<ContentSecurityHash>& global_hashes() const { return m_global_hashes; }
    const std::map<std::string, std::vector<ContentSecurityHash>>& page_hashes() const {
        return m_page_hashes;
    }

  private:
    EmbeddedAssetTable() = default;

    std::map<std::string, std::vector<std::uint8_t>, std::less<>> m_owned;
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> m_entries;
    std::vector<ContentSecurityHash> m_global_hashes;
    std::map<std::string, std::vector<ContentSecurityHash>> m_page_hashes;
};

// Decodes one complete Brotli stream, or nothing when it is corrupt or ends
// early.
std::optional<std::vector<std::uint8_t>> decode_brotli(std::span<const std::uint8_t> stream);

} // namespace quilmare::manifest
