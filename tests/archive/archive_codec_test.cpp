// The archive's key, name keys and compression.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/archive_codec.h"
#include "archive/archive_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A block from hand-made tokens: header, then the token bytes.
Bytes Block(uint32_t unpacked, uint8_t escape, const Bytes& tokens) {
    Bytes b(qzp::kBlockHeaderSize, 0);
    qzp::Put32(b.data(), unpacked);
    qzp::Put32(b.data() + 4, static_cast<uint32_t>(qzp::kBlockHeaderSize + tokens.size()));
    b[8] = escape;
    b.insert(b.end(), tokens.begin(), tokens.end());
    return b;
}

Bytes Decode(const Bytes& block, size_t outSize, int64_t* result) {
    Bytes out(outSize, 0xEE);
    *result = DecompressArchiveData(block.data(), block.size(), out.data(), out.size());
    EXPECT_EQ(CheckArchiveData(block.data(), block.size(), outSize), *result)
        << "checking a block gives what decoding it gives";
    return out;
}

TEST(ArchiveKey, KeyBytesStayFixed) {
    // Archives already written depend on these bytes.
    uint8_t key[qzp::kKeySize];
    qzp::BuildArchiveKey(nullptr, key);
    const uint8_t expected[] = {0xA9, 0x56, 0x63, 0x37, 0x09, 0xE4, 0xA2, 0xAE, 0x9B, 0x0E, 0xD2, 0xEF};
    EXPECT_EQ(Bytes(key, key + 12), Bytes(expected, expected + 12));
    qzp::BuildSecondArchiveKey(key);
    EXPECT_EQ(Bytes(key, key + 12), Bytes(12, 0));

    // Byte i is XORed with key[(position + i) mod 12], also across calls that split
    // a run anywhere.
    qzp::BuildArchiveKey(nullptr, key);
    Bytes reference(300);
    for (size_t i = 0; i < reference.size(); ++i) reference[i] = static_cast<uint8_t>(i * 7) ^ key[(i + 7) % 12];
    Bytes a(300), b(300);
    for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(i * 7);
    qzp::XorArchiveBytes(a.size(), a.data(), 7, key);
    EXPECT_EQ(a, reference);
    uint64_t next = qzp::XorArchiveBytes(11, b.data(), 7, key);
    EXPECT_EQ(next, 18u);
    qzp::XorArchiveBytes(b.size() - 11, b.data() + 11, next, key);
    EXPECT_EQ(b, reference);
}

TEST(ArchiveNames, SearchKeysUpperCaseAndPad) {
    struct Case {
        const char* component;
        size_t length;
        uint16_t units;
        std::string form;   // without padding
    } cases[] = {
        {"abc", 3, 1, "ABC"},
        {"abcd", 4, 2, "ABCD"},          // four bytes need a unit of zeros after them
        {"", 0, 1, ""},
        {"Se\\x.ogg", 2, 1, "SE"},       // stops at a separator
        {"a/b", 1, 1, "A"},
        {"\x95\x5C" "a", 3, 1, "\x95\x5C" "A"},   // a trail byte "\" does not end the name
        {"\x83" "a", 2, 1, "\x83" "a"},  // a trail byte "a" is not upper-cased
    };
    for (const Case& c : cases) {
        qzp::ArchiveSearchKey key;
        EXPECT_EQ(qzp::BuildSearchKey(c.component, key, 1), c.length) << c.component;
        EXPECT_EQ(key.units, c.units) << c.component;
        ASSERT_EQ(key.form.size(), key.units * 4u);
        EXPECT_EQ(std::string(key.form.begin(), key.form.begin() + c.form.size()), c.form);
        EXPECT_EQ(key.form.back(), 0) << "at least one zero byte";
        uint32_t sum = 0;
        for (unsigned char ch : c.form) sum += ch;
        EXPECT_EQ(key.check, static_cast<uint16_t>(sum)) << c.component;
    }
    // Code pages 949/950/936 take every byte from 0x80 as a lead byte.
    qzp::ArchiveSearchKey key;
    EXPECT_EQ(qzp::BuildSearchKey("\xA0" "a", key, 2), 2u);
    EXPECT_EQ(key.form[1], 'a');
    qzp::BuildSearchKey("\xA0" "a", key, 1);
    EXPECT_EQ(key.form[1], 'A');
}

TEST(ArchiveDecoder, DecodesTokenVectors) {
    const uint8_t E = 0x80;
    struct Case {
        const char* what;
        Bytes tokens;
        Bytes expected;
    };
    Bytes longRun(8195 + 1, 'z');
    Bytes mid(1 + 36, 'q');
    Bytes far;   // a two-byte distance of 300
    for (int i = 0; i < 300; ++i) far.push_back(static_cast<uint8_t>(i));
    Bytes farEscaped;
    for (uint8_t b : far) {
        farEscaped.push_back(b);
        if (b == E) farEscaped.push_back(E);
    }
    farEscaped.insert(farEscaped.end(), {E, 0x01, 0x2B, 0x01});   // length 4, distance 300
    Bytes farExpected = far;
    farExpected.insert(farExpected.end(), far.begin(), far.begin() + 4);

    Case cases[] = {
        {"distance 1 repeats one byte", {'a', E, (6 << 3) | 0, 0x00}, Bytes(11, 'a')},
        {"escaped escape", {'x', E, E, 'y'}, {'x', E, 'y'}},
        // length 36 = 4 + 32: c has bit 2 set and a high byte of 1.
        {"length with a high byte", {'q', E, 0x04, 0x01, 0x00}, mid},
        // the longest match: l = 8191 -> c = (31 << 3) | 4, written one higher, h = 255.
        {"longest match", {'z', E, static_cast<uint8_t>(((31 << 3) | 4) + 1), 0xFF, 0x00}, longRun},
        {"two-byte distance", farEscaped, farExpected},
    };
    for (const Case& c : cases) {
        int64_t r;
        Bytes out = Decode(Block(static_cast<uint32_t>(c.expected.size()), E, c.tokens), c.expected.size(), &r);
        EXPECT_EQ(r, static_cast<int64_t>(c.expected.size())) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
    // Codes at or above the escape are written one higher: with escape 0 every code
    // byte is shifted. Length 5, distance 1 is code 8, written 9.
    int64_t r;
    Bytes out = Decode(Block(6, 0x00, {'k', 0x00, 0x09, 0x00}), 6, &r);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(out, Bytes(6, 'k'));
    // Without an output buffer only the size is reported.
    Bytes block = Block(11, E, {'a', E, 6 << 3, 0x00});
    EXPECT_EQ(DecompressArchiveData(block.data(), block.size(), nullptr, 0), 11);
}

TEST(ArchiveDecoder, RejectsDamagedBlocks) {
    const uint8_t E = 0xF0;
    struct Case {
        const char* what;
        Bytes block;
        size_t outSize;
    };
    Bytes badStored = Block(2, E, {'a', 'b'});
    qzp::Put32(badStored.data() + 4, 99);
    Case cases[] = {
        {"undefined distance code", Block(5, E, {'a', E, 0x03, 0x00}), 5},
        {"match before the start", Block(5, E, {'a', E, 0x00, 0x01}), 5},
        {"match with no output yet", Block(4, E, {E, 0x00, 0x00}), 4},
        {"escape at the very end", Block(2, E, {'a', E}), 2},
        {"high length byte missing", Block(40, E, {'a', E, 0x04}), 40},
        {"distance bytes missing", Block(300, E, {'a', E, 0x02, 0x00, 0x00}), 300},
        {"too little output", Block(3, E, {'a', 'b'}), 3},
        {"too much output", Block(1, E, {'a', 'b'}), 1},
        {"match past the output's end", Block(4, E, {'a', E, 0x00, 0x00}), 4},
        {"stored size disagrees", badStored, 2},
        {"block shorter than its header", Bytes{1, 0, 0, 0, 9, 0, 0}, 1},
        {"unpacked size beyond any expansion", Block(100000, E, {'a'}), 100000},
    };
    for (const Case& c : cases) {
        int64_t r;
        Bytes out = Decode(c.block, c.outSize, &r);
        EXPECT_EQ(r, -1) << c.what;
    }
    // An output buffer of another size than the block says is refused.
    Bytes ok = Block(2, E, {'a', 'b'});
    Bytes out(3);
    EXPECT_EQ(DecompressArchiveData(ok.data(), ok.size(), out.data(), 3), -1);
}

TEST(ArchiveEncoder, RoundTripsAndShrinksRepeats) {
    std::mt19937 rng(7);
    Bytes random(70000);
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    Bytes text;
    for (int i = 0; i < 3000; ++i) {
        std::string line = "Vertex " + std::to_string(i % 97) + " 0.5 -1.25\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    Bytes allValues;   // every byte value equally often: the escape appears as data
    for (int r = 0; r < 40; ++r)
        for (int v = 0; v < 256; ++v) allValues.push_back(static_cast<uint8_t>(v));
    Bytes farRepeat = random;   // a match 70000 bytes back needs a three-byte distance
    farRepeat.insert(farRepeat.end(), random.begin(), random.begin() + 5000);
    const Bytes inputs[] = {{}, {'a'}, Bytes(20000, 0), random, text, allValues, farRepeat};
    for (const Bytes& in : inputs) {
        Bytes block = CompressArchiveData(in.data(), in.size());
        Bytes out(in.size());
        ASSERT_EQ(DecompressArchiveData(block.data(), block.size(), out.data(), out.size()),
                  static_cast<int64_t>(in.size()));
        EXPECT_EQ(out, in);
    }
    EXPECT_LT(CompressArchiveData(text.data(), text.size()).size(), text.size() / 4);
    EXPECT_LT(CompressArchiveData(farRepeat.data(), farRepeat.size()).size(), random.size() + 2000);
    // The same input gives the same bytes.
    EXPECT_EQ(CompressArchiveData(text.data(), text.size()), CompressArchiveData(text.data(), text.size()));
}

}  // namespace
