/*
 * Holds the Brotli streams of the application's own origin by key and decodes one on each lookup.
 * compiled() wraps the program image's streams without copying them. The map constructor moves the
 * streams into m_owned and points m_entries at them, and lookups only ever read m_entries.
 * decode_brotli feeds the decoder and drains its output in fixed steps until the stream reports
 * its end.
 */
#include "manifest/embedded_asset_table.h"

#include "manifest/compiled_assets.h"

#include <algorithm>
#include <brotli/decode.h>
#include <memory>

namespace quilmare::manifest {
namespace {

// The stream is read, and the decoded bytes written, this many bytes at a time.
constexpr std::size_t k_step = 4096;

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

std::optional<std::vector<std::uint8_t>> decode_brotli(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    std::vector<std::uint8_t> decoded;
    decoded.reserve(stream.size());
    std::uint8_t chunk[k_step];

    std::size_t offset = 0;
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = 0;
    // Input is handed over one step at a time and refilled only once the decoder has consumed the
    // previous piece. For example, a 10000-byte stream goes in as 4096, 4096 and 1808 bytes.
    for (;;) {
        if (available_in == 0 && offset < stream.size()) {
            next_in = stream.data() + offset;
            available_in = std::min(k_step, stream.size() - offset);
            offset += available_in;
        }
        std::uint8_t* next_out = chunk;
        std::size_t available_out = sizeof chunk;
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Whatever the decoder wrote this round is appended before the result is examined, so the
        // last round of output is kept on success.
        decoded.insert(decoded.end(), chunk, next_out);

        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            return decoded;
        // The output chunk was full, so the loop runs again with the remaining input untouched to
        // drain more.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // A stream that ends before its last meta-block is corrupt.
            if (offset == stream.size() && available_in == 0)
                return std::nullopt;
            break;
        case BROTLI_DECODER_RESULT_ERROR:
        default:
            return std::nullopt;
        }
    }
}

EmbeddedAssetTable EmbeddedAssetTable::compiled() {
    EmbeddedAssetTable table;
    for (const CompiledAsset& asset : compiled_assets())
        table.m_entries.emplace(std::string(asset.key), asset.stored);
    return table;
}

EmbeddedAssetTable::EmbeddedAssetTable(std::map<std::string, std::vector<std::uint8_t>> stored) {
    for (auto& [key, bytes] : stored) {
        // The nodes of m_owned never move, so the span built over each vector's buffer stays valid
        // while the map grows and when the table is moved.
        auto owned = m_owned.emplace(key, std::move(bytes)).first;
        m_entries.emplace(key, std::span<const std::uint8_t>(owned->second));
    }
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::lookup(std::string_view key) const {
    // m_entries uses std::less<>, so the string_view key is compared without building a
    // std::string.
    auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return std::nullopt;
    return decode_brotli(entry->second);
}

std::optional<std::span<const std::uint8_t>>
EmbeddedAssetTable::stored(std::string_view key) const {
    auto entry = m_entries.find(key);
    if (entry == m_entries.end())
        return std::nullopt;
    return entry->second;
}

} // namespace quilmare::manifest
