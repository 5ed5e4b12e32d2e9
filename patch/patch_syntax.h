#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/patch_reader.h"

namespace tonvale::patch_syntax {

// Where the statements of a patch go as they are read.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Line(const PatchLine& line) = 0;
    virtual void Warning(PatchWarning warning) = 0;
};

// Reads a patch text fed in consecutive pieces, one statement at a time: a statement that the piece ends inside
// is read again from its start once more text has come, so nothing reaches the sink twice.
class Parser {
public:
    explicit Parser(Sink& sink) : sink_(sink) {}

    // Reads the complete statements at the front of text, which continues what was fed before; last says that
    // the patch ends with it. Returns how many bytes were read: the rest must come again, followed by more.
    // Throws PatchError for a statement the format does not allow.
    std::size_t Feed(std::string_view text, bool last);

    // Gives the warnings that the end of the patch brings (an offset or a pragma still set).
    void Finish();

private:
    enum class Tok {
        End, Whitespace, Pragma, Comment, Offset, Address, Number, Data, String, Comma, LineEscape,
        BlockComment, UnclosedComment, CommentEnd, Newline, Error,
    };
    struct Token {
        Tok kind = Tok::End;
        const char* begin = nullptr;
        const char* end = nullptr;
        int lineEnds = 0;  // line ends inside the token
    };
    struct Cursor {
        const char* p;
        int line;
    };

    [[nodiscard]] int Peek(const char* at) const;
    [[nodiscard]] bool StartsWith(const char* at, std::string_view text) const;
    [[nodiscard]] const char* LineEnd(const char* at) const;
    [[nodiscard]] const char* WordEnd(const char* at) const;
    [[nodiscard]] Token Lex(const char* at) const;
    [[nodiscard]] Token LexHex(const char* at) const;
    [[nodiscard]] Token LexBlockComment(const char* at) const;
    [[nodiscard]] Token LexString(const char* at) const;
    [[nodiscard]] std::int64_t Offset(const char* at) const { return base_ + (at - text_); }

    const char* Statement(const char* at);
    const char* Record(const Token& address);
    const char* Group(Token first, Cursor& c);
    const char* CommentsAfter(Cursor& c, const char* what);
    const char* Comments(Cursor c);
    const char* PragmaStatement(const Token& pragma);
    const char* OffsetStatement(const Token& offset);
    void DecodeNumber(const Token& t, int line);
    void DecodeString(const Token& t, int line);
    [[noreturn]] void NotHex(const char* groupStart, int line) const;
    void Warn(PatchWarning::Kind kind, int line, std::string why);

    Sink& sink_;
    const char* text_ = nullptr;
    const char* end_ = nullptr;
    bool last_ = false;
    bool started_ = false;   // the byte-order mark is behind
    std::int64_t base_ = 0;  // where text_ lies in the whole patch
    int line_ = 1;           // the line of the next statement

    static constexpr std::size_t kPragmas = 5;
    std::array<bool, kPragmas> pragmas_ = {true, true, true, true, false};
    std::array<int, kPragmas> pragmaLines_ = {};
    std::int64_t offset_ = 0;
    std::string offsetText_;
    int offsetLine_ = 0;

    std::vector<std::uint8_t> bytes_;  // the bytes of the record being read
    std::vector<PatchWarning> pending_;
};

// Feeds a patch to a parser for sink in pieces of about piece bytes that read(into, room) gives, fewer than room
// bytes only at the end; a statement longer than a piece makes the piece grow to hold it. Throws as the parser.
void ParseInPieces(Sink& sink, std::size_t piece, const std::function<std::size_t(char*, std::size_t)>& read);

}  // namespace tonvale::patch_syntax
