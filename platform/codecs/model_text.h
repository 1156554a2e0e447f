// Shared pieces of the two text model readers: a tokenizer that never reads
// past its bytes, small vector maths, and the mesh builder that groups
// triangles by material.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codecs/model.h"

namespace modeltext {

struct Token {
    enum Kind { Word, Number, String, Punct } kind;
    std::string_view text;   // a string's text without its quotes
    double number = 0;       // Number only
    int line = 0;
    char punct() const { return kind == Punct ? text[0] : 0; }
    bool Is(char c) const { return kind == Punct && text[0] == c; }
    bool IsWord(std::string_view w) const { return kind == Word && text == w; }
};

// Splits text into words, numbers, quoted strings and the punctuation
// { } ( ) < >. With xStyle, ';' and ',' separate values and are dropped, and
// "//" and "#" start comments. False for an unterminated string.
bool Tokenize(const uint8_t* data, size_t size, bool xStyle, std::vector<Token>& out);

// A read cursor over the tokens: every access is checked against the end.
class Cursor {
public:
    explicit Cursor(const std::vector<Token>& t) : t_(t) {}
    bool AtEnd() const { return i_ >= t_.size(); }
    const Token* Peek(size_t ahead = 0) const { return i_ + ahead < t_.size() ? &t_[i_ + ahead] : nullptr; }
    const Token* Next() { return i_ < t_.size() ? &t_[i_++] : nullptr; }
    size_t Remaining() const { return t_.size() - i_; }
    bool Accept(char c) {
        if (const Token* t = Peek(); t && t->Is(c)) return ++i_, true;
        return false;
    }
    bool Number(double& v) {
        const Token* t = Peek();
        if (!t || t->kind != Token::Number) return false;
        v = t->number;
        ++i_;
        return true;
    }
    bool Float(float& v) {
        double d;
        if (!Number(d) || !std::isfinite(d)) return false;
        v = static_cast<float>(d);
        return true;
    }
    // A whole number in [lo, hi].
    bool Int(long long& v, long long lo, long long hi) {
        double d;
        if (!Number(d) || d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return false;
        v = static_cast<long long>(d);
        return true;
    }
    // After an opening '{': skips to just past its matching '}'.
    bool SkipBlock() {
        int depth = 1;
        while (const Token* t = Next()) {
            if (t->Is('{')) ++depth;
            if (t->Is('}') && --depth == 0) return true;
        }
        return false;
    }
    size_t Index() const { return i_; }

private:
    const std::vector<Token>& t_;
    size_t i_ = 0;
};

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Unit length, or the fallback for a zero vector.
inline V3 Normalized(V3 a, V3 fallback = {0, 1, 0}) {
    const double l = std::sqrt(Dot(a, a));
    if (!(l > 1e-12) || !std::isfinite(l)) return fallback;
    return {a.x / l, a.y / l, a.z / l};
}

// The normal of a polygon given in drawing order (front faces clockwise on
// screen in the left-handed world): the area-weighted sum over its fan.
V3 PolygonNormal(const std::vector<V3>& corners);

// Collects triangles into ModelMesh groups, one group per material.
class MeshBuilder {
public:
    explicit MeshBuilder(ModelMesh& mesh) : mesh_(mesh) {}
    void AddTriangle(int material, const ModelVertex& a, const ModelVertex& b, const ModelVertex& c);

private:
    ModelMesh& mesh_;
    std::vector<int> groupOf_;   // material -> group index, -1 none
};

inline ModelVertex MakeVertex(V3 p, V3 n, float u, float v) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z),
            static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z), u, v};
}

// The game path of a texture named in a model file: the model's folder plus
// the name (an absolute name keeps only its file name).
std::string ResolveTexture(const char* modelPath, std::string_view name);

inline bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace modeltext
