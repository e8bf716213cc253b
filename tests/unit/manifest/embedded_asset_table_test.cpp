#include "manifest/asset_provider.h"
#include "manifest/embedded_asset_table.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace quilmare::manifest;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes placeholder_page_source() {
    std::ifstream in(QUILMARE_PLACEHOLDER_PAGE_PATH, std::ios::binary);
    EXPECT_TRUE(in) << QUILMARE_PLACEHOLDER_PAGE_PATH;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bits least significant first, as Brotli reads them.
class BitWriter {
  public:
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (m_used == 0)
                m_bytes.push_back(0);
            m_bytes.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    void align() { m_used = 0; }
    void append(const Bytes& bytes) {
        align();
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    }
    Bytes take() { return std::move(m_bytes); }

  private:
    Bytes m_bytes;
    int m_used = 0;
};

// A valid Brotli stream that holds `content` in uncompressed meta-blocks of at
// most 65536 bytes each, then an empty last meta-block. It lets the tests feed
// the decoder streams longer than one read step without an encoder.
Bytes uncompressed_stream(const Bytes& content) {
    BitWriter out;
    out.put(0, 1); // window of 16 bits
    for (std::size_t at = 0; at < content.size(); at += 65536) {
        std::size_t length = std::min<std::size_t>(65536, content.size() - at);
        out.put(0, 1);                                       // not the last meta-block
        out.put(0, 2);                                       // four length nibbles
        out.put(static_cast<std::uint32_t>(length - 1), 16); // length minus one
        out.put(1, 1);                                       // uncompressed
        out.append(Bytes(content.begin() + at, content.begin() + at + length));
    }
    out.put(1, 1); // last meta-block
    out.put(1, 1); // and empty
    return out.take();
}

// The window size that a Brotli stream header declares, read with the
// variable-length code of the format.
int declared_window_bits(std::span<const std::uint8_t> stream) {
    std::uint32_t bits = stream[0] | std::uint32_t(stream[1]) << 8;
    if ((bits & 1) == 0)
        return 16;
    std::uint32_t n = (bits >> 1) & 7;
    if (n != 0)
        return 17 + static_cast<int>(n);
    std::uint32_t m = (bits >> 4) & 7;
    return m == 0 ? 17 : 8 + static_cast<int>(m);
}

} // namespace

TEST(EmbeddedAssetTable, DecodesThePlaceholderPageAnewOnEveryLookup) {
    const Bytes expected = placeholder_page_source();
    ASSERT_FALSE(expected.empty());
    EmbeddedAssetTable table = EmbeddedAssetTable::compiled();
    EXPECT_EQ(table.size(), 1u);

    const std::uint8_t* previous = nullptr;
    for (int i = 0; i < 500; ++i) {
        auto page = table.lookup("/index.html");
        ASSERT_TRUE(page.has_value()) << "call " << i;
        ASSERT_EQ(*page, expected) << "call " << i;
        // Each call hands out a buffer of its own, even while an earlier one is
        // still alive.
        auto second = table.lookup("/index.html");
        ASSERT_TRUE(second.has_value());
        EXPECT_NE(second->data(), page->data());
        previous = page->data();
    }
    EXPECT_NE(previous, nullptr);
}

TEST(EmbeddedAssetTable, PlaceholderPageIsTheFrenchPage) {
    auto page = EmbeddedAssetTable::compiled().lookup("/index.html");
    ASSERT_TRUE(page.has_value());
    std::string text(page->begin(), page->end());
    EXPECT_TRUE(text.starts_with("<!DOCTYPE html>\n"));
    EXPECT_NE(text.find("lang=\"fr\""), std::string::npos);
    EXPECT_NE(text.find("<title>Quilmare</title>"), std::string::npos);
    EXPECT_NE(text.find("html,body{margin:0;height:100%;background:#1a1c1f;color:#e8ebf2;"
                        "font-family:system-ui,sans-serif;display:flex;align-items:center;"
                        "justify-content:center}"),
              std::string::npos);
    EXPECT_NE(text.find("<p>Chargement de Quilmare\u2026</p>"), std::string::npos);
    EXPECT_EQ(text.find("<script"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(EmbeddedAssetTable, FindsOnlyTheExactKey) {
    EmbeddedAssetTable table = EmbeddedAssetTable::compiled();
    const std::string_view misses[] = {
        "index.html",
        "/INDEX.html",
        "/Index.html",
        "/index.HTML",
        "/index.html/",
        "//index.html",
        "/index.htm",
        "/",
        "",
        std::string_view("/index.html\0", 12),
    };
    for (std::string_view key : misses) {
        EXPECT_FALSE(table.lookup(key).has_value()) << '"' << key << '"';
        EXPECT_FALSE(table.stored(key).has_value()) << '"' << key << '"';
    }
}

TEST(EmbeddedAssetTable, StoredStreamDeclaresATwentyTwoBitWindow) {
    auto stored = EmbeddedAssetTable::compiled().stored("/index.html");
    ASSERT_TRUE(stored.has_value());
    ASSERT_GE(stored->size(), 2u);
    EXPECT_EQ(declared_window_bits(*stored), 22);
    // Stored compressed, not as the page itself.
    EXPECT_LT(stored->size(), placeholder_page_source().size());
}

TEST(EmbeddedAssetTable, AnswersAbsentForAStreamThatDoesNotDecode) {
    const Bytes good = uncompressed_stream(Bytes{'o', 'k'});
    Bytes truncated = good;
    truncated.pop_back();
    Bytes bad_padding = good;
    bad_padding[2] |= 0x80; // a padding bit before the raw bytes must be zero

    EmbeddedAssetTable table(std::map<std::string, Bytes>{
        {"/good", good},
        {"/garbage", Bytes{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"/truncated", truncated},
        {"/bad-padding", bad_padding},
        {"/empty", Bytes{}},
    });
    EXPECT_EQ(table.lookup("/good"), (Bytes{'o', 'k'}));
    for (const char* key : {"/garbage", "/truncated", "/bad-padding", "/empty"})
        EXPECT_FALSE(table.lookup(key).has_value()) << key;
}

TEST(EmbeddedAssetTable, DecodesStreamsLongerThanOneStep) {
    // Both the stream and the decoded bytes span several 4096-byte steps, and
    // the content is not a multiple of a step.
    Bytes content(3 * 4096 + 1234);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>((i * 131 + i / 7) & 0xff);
    Bytes big(70000, 'x');
    EmbeddedAssetTable table(std::map<std::string, Bytes>{
        {"/content", uncompressed_stream(content)},
        {"/big", uncompressed_stream(big)},
        {"/nothing", uncompressed_stream({})},
    });
    EXPECT_EQ(table.lookup("/content"), content);
    EXPECT_EQ(table.lookup("/big"), big);
    EXPECT_EQ(table.lookup("/nothing"), Bytes{});
}

TEST(EmbeddedAssetTable, RecordsNoContentSecurityHashes) {
    EmbeddedAssetTable table = EmbeddedAssetTable::compiled();
    EXPECT_TRUE(table.global_hashes().empty());
    EXPECT_TRUE(table.page_hashes().empty());
}

TEST(AssetKey, PutsASlashInFrontAndChangesNothingElse) {
    struct Case {
        std::string_view path;
        std::string key;
    };
    const Case cases[] = {
        {"index.html", "/index.html"},
        {"/index.html", "/index.html"},
        {"/x", "/x"},
        {"//a/../b", "//a/../b"},
        {"./a", "/./a"},
        {"a//b/", "/a//b/"},
        {"", "/"},
        {"/", "/"},
        {"caf\xc3\xa9", "/caf\xc3\xa9"},
        {"/a\xff"
         "b",
         "/a\xef\xbf\xbd"
         "b"},
        {"\xc3", "/\xef\xbf\xbd"},
        // A NUL byte is valid UTF-8 and stays.
        {std::string_view("a\0b", 3), std::string("/a\0b", 4)},
        {std::string_view("\xff\0\xff", 3), std::string("/\xef\xbf\xbd\0\xef\xbf\xbd", 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asset_key(c.path), c.key) << '"' << c.path << '"';
}
