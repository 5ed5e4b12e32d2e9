#include "patch/patch_syntax.h"

#include <algorithm>
#include <cstring>

#include "core/escaped_text.h"
#include "core/number_text.h"

namespace tonvale::patch_syntax {
namespace {

constexpr int kEnd = -1;
constexpr std::int64_t kMaxAddress = 0xFFFFFFFF;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The piece of text ends inside a statement: it is read again once more text has come.
struct NeedMore {};

constexpr std::array<std::int8_t, 256> kHexValue = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return values;
}();

// The Windows Cyrillic code page from 0x80 to 0xBF; from 0xC0 on its letters run from U+0410 in order.
constexpr std::array<std::uint16_t, 64> kCyrillicLow = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

std::uint16_t Unicode(std::uint8_t byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xC0) return kCyrillicLow[byte - 0x80];
    return static_cast<std::uint16_t>(0x0410 + (byte - 0xC0));
}

int HexValue(int c) {
    return c < 0 ? -1 : kHexValue[static_cast<std::size_t>(c)];
}
bool IsHex(int c) {
    return HexValue(c) >= 0;
}
bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}
bool IsWord(int c) {  // a letter, digit or "_" of ASCII
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(int c) {
    return c == '\n' || c == '\r';
}

std::string_view Between(const char* begin, const char* end) {
    return {begin, static_cast<std::size_t>(end - begin)};
}

std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// A whole number of hex digits, or more than limit when it is larger.
std::int64_t HexNumber(std::string_view digits, std::int64_t limit) {
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 16 + HexValue(static_cast<unsigned char>(c));
        if (value > limit) return limit + 1;
    }
    return value;
}

// The pragmas in the order outside patchers name them, and their defaults.
constexpr std::array<std::string_view, 5> kPragmaNames = {
    "warn_no_old_on_apply", "warn_if_new_exist_on_apply", "warn_if_old_exist_on_undo", "undo", "old_equal_ff"};
constexpr std::array<bool, 5> kPragmaDefaults = {true, true, true, true, false};
constexpr std::size_t kUndo = 3;
constexpr std::size_t kOldEqualFF = 4;

// The widths of "0i" decimal numbers: a number of up to digits[k] digits takes k + 1 bytes, and beyond one byte
// it must have exactly that many digits.
constexpr std::array<std::size_t, 8> kDecimalDigits = {3, 5, 8, 10, 13, 15, 17, 20};

}  // namespace

int Parser::Peek(const char* at) const {
    if (at < end_) return static_cast<unsigned char>(*at);
    if (!last_) throw NeedMore{};
    return kEnd;
}

bool Parser::StartsWith(const char* at, std::string_view text) const {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Peek(at + i) != static_cast<unsigned char>(text[i])) return false;
    return true;
}

const char* Parser::LineEnd(const char* at) const {
    for (int c = Peek(at); c != kEnd && !IsLineEnd(c); c = Peek(++at)) {
    }
    return at;
}

const char* Parser::WordEnd(const char* at) const {
    for (int c = Peek(at); c != kEnd && !IsLineEnd(c) && !IsBlank(c); c = Peek(++at)) {
    }
    return at;
}

// The token at at, as outside patchers split a patch: the first kind, in the order of Tok, that can begin there.
Parser::Token Parser::Lex(const char* at) const {
    const int c = Peek(at);
    const auto token = [at](Tok kind, const char* end, int lineEnds = 0) { return Token{kind, at, end, lineEnds}; };
    const auto error = [&] { return token(Tok::Error, LineEnd(at)); };
    const auto isPragmaChar = [](int d) { return IsBlank(d) || IsWord(d); };
    switch (c) {
    case kEnd:
        return token(Tok::End, at);
    case ' ':
    case '\t': {
        const char* end = at;
        while (IsBlank(Peek(end))) ++end;
        return token(Tok::Whitespace, end);
    }
    case '#':
        if (StartsWith(at, "#pragma") && isPragmaChar(Peek(at + 7))) {
            const char* end = at + 7;
            while (isPragmaChar(Peek(end))) ++end;
            return token(Tok::Pragma, end);
        }
        return token(Tok::Comment, LineEnd(at));
    case ';':
        return token(Tok::Comment, LineEnd(at));
    case '/':
        if (Peek(at + 1) == '/') return token(Tok::Comment, LineEnd(at));
        if (Peek(at + 1) == '*') return LexBlockComment(at);
        return error();
    case '+':
    case '-': {
        const char* digits = at + 1;
        if (Peek(digits) == '0' && (Peek(digits + 1) | 0x20) == 'x' && IsHex(Peek(digits + 2))) digits += 2;
        const char* end = digits;
        while (IsHex(Peek(end))) ++end;
        return end == digits ? error() : token(Tok::Offset, end);
    }
    case '"':
    case '\'':
        return LexString(at);
    case ',':
        return token(Tok::Comma, at + 1);
    case '\\':
        if (Peek(at + 1) == '\n') return token(Tok::LineEscape, at + 2, 1);
        if (Peek(at + 1) == '\r') return token(Tok::LineEscape, at + (Peek(at + 2) == '\n' ? 3 : 2), 1);
        return error();
    case '*':
        return Peek(at + 1) == '/' ? token(Tok::CommentEnd, at + 2) : error();
    case '\n':
        return token(Tok::Newline, at + 1, 1);
    case '\r':
        return token(Tok::Newline, at + (Peek(at + 1) == '\n' ? 2 : 1), 1);
    default:
        return IsHex(c) ? LexHex(at) : error();
    }
}

// An address ("0x" allowed) before ":", a "0x", "0n" or "0i" number, or hex data.
Parser::Token Parser::LexHex(const char* at) const {
    const auto token = [at](Tok kind, const char* end) { return Token{kind, at, end, 0}; };
    const auto run = [this](const char* from, auto isPart) {
        while (isPart(Peek(from))) ++from;
        return from;
    };
    const auto isBinary = [](int c) { return c == '0' || c == '1'; };
    const int second = Peek(at + 1);
    if (Peek(at) == '0' && (second | 0x20) == 'x' && IsHex(Peek(at + 2))) {
        const char* end = run(at + 2, IsHex);
        if (Peek(end) == ':') return token(Tok::Address, end + 1);
    }
    const char* hexEnd = run(at, IsHex);
    if (Peek(hexEnd) == ':') return token(Tok::Address, hexEnd + 1);
    if (Peek(at) == '0') {
        const char* digits = at + 2;
        const char* end = nullptr;
        if (second == 'x') end = run(digits, IsHex);
        if (second == 'n') end = run(digits, isBinary);
        if (second == 'i') {
            if (Peek(digits) == '+' || Peek(digits) == '-') ++digits;
            end = run(digits, IsDigit);
        }
        if (end != nullptr && end > digits && !IsWord(Peek(end))) return token(Tok::Number, end);
    }
    if (!IsWord(Peek(hexEnd))) return token(Tok::Data, hexEnd);
    return token(Tok::Error, LineEnd(at));
}

Parser::Token Parser::LexBlockComment(const char* at) const {
    int lineEnds = 0;
    for (const char* p = at + 2;; ++p) {
        const int c = Peek(p);
        if (c == kEnd) return {Tok::UnclosedComment, at, p, lineEnds};
        if (c == '*' && Peek(p + 1) == '/') return {Tok::BlockComment, at, p + 2, lineEnds};
        if (c == '\n' || (c == '\r' && Peek(p + 1) != '\n')) ++lineEnds;
    }
}

// A string up to its closing quote, a backslash taking the byte after it whatever it is. A '...' string cannot
// hold a '"' that no backslash escapes. A string that a line end breaks is a String token that ends there.
Parser::Token Parser::LexString(const char* at) const {
    const int quote = Peek(at);
    for (const char* p = at + 1;; ++p) {
        int c = Peek(p);
        if (c == '\\') c = Peek(++p);
        else if (c == quote) return {Tok::String, at, p + 1, 0};
        else if (c == '"') return {Tok::Error, at, LineEnd(at), 0};
        if (c == kEnd || IsLineEnd(c)) return {Tok::String, at, p, 1};
    }
}

std::size_t Parser::Feed(std::string_view text, bool last) {
    text_ = text.data();
    end_ = text_ + text.size();
    last_ = last;
    const char* at = text_;
    try {
        if (!started_ && StartsWith(at, kByteOrderMark)) at += kByteOrderMark.size();
        started_ = true;
        while (const char* next = Statement(at)) at = next;
        at = end_;
    } catch (const NeedMore&) {
    }
    const auto read = static_cast<std::size_t>(at - text_);
    base_ += static_cast<std::int64_t>(read);
    return read;
}

void Parser::Finish() {
    for (std::size_t k = 0; k < kPragmas; ++k) {
        if (pragmas_[k] == kPragmaDefaults[k]) continue;
        sink_.Warning({PatchWarning::Kind::PragmaLeftSet, pragmaLines_[k],
                       "\"#pragma " + std::string(pragmas_[k] ? "enable " : "disable ") +
                           std::string(kPragmaNames[k]) + "\" is still in force at the end of the patch"});
    }
    if (offset_ != 0)
        sink_.Warning({PatchWarning::Kind::OffsetLeftSet, offsetLine_,
                       "the offset " + QuotedExcerpt(offsetText_) +
                           " is still in force at the end of the patch (a line \"+0\" ends it)"});
}

void Parser::Warn(PatchWarning::Kind kind, int line, std::string why) {
    pending_.push_back({kind, line, std::move(why)});
}

// Reads one statement and hands on what it gives; nullptr at the end of the patch.
const char* Parser::Statement(const char* at) {
    pending_.clear();
    const Token t = Lex(at);
    const char* next = nullptr;
    switch (t.kind) {
    case Tok::End:
        return nullptr;
    case Tok::Newline:
        ++line_;
        return t.end;
    case Tok::Whitespace:
        return t.end;
    case Tok::CommentEnd:
        sink_.Warning({PatchWarning::Kind::StrayCommentEnd, line_, "\"*/\" closes no comment"});
        return t.end;
    case Tok::Address:
        next = Record(t);
        break;
    case Tok::Pragma:
        next = PragmaStatement(t);
        break;
    case Tok::Offset:
        next = OffsetStatement(t);
        break;
    case Tok::Comment:
    case Tok::BlockComment:
    case Tok::UnclosedComment:
        next = Comments({at, line_});
        break;
    default:
        throw PatchError(line_, QuotedExcerpt(TrimmedBlanks(Between(at, LineEnd(at)))) + " is not a data line");
    }
    for (PatchWarning& w : pending_) sink_.Warning(std::move(w));
    return next;
}

// Comments and blanks up to the end of the line, or up to the first other thing on the line after a comment.
const char* Parser::Comments(Cursor c) {
    for (;;) {
        const Token t = Lex(c.p);
        if (t.kind == Tok::Newline) {
            line_ = c.line + 1;
            return t.end;
        }
        if (t.kind == Tok::UnclosedComment)
            Warn(PatchWarning::Kind::UnclosedComment, c.line, "\"/*\" is never closed: the rest of the patch is comment");
        if (t.kind != Tok::Whitespace && t.kind != Tok::Comment && t.kind != Tok::BlockComment &&
            t.kind != Tok::UnclosedComment) {
            line_ = c.line;
            return c.p;
        }
        c = {t.end, c.line + t.lineEnds};
    }
}

// Blanks and comments up to and with the end of the line; anything else there is an error.
const char* Parser::CommentsAfter(Cursor& c, const char* what) {
    for (;;) {
        const Token t = Lex(c.p);
        switch (t.kind) {
        case Tok::Newline:
            ++c.line;
            return t.end;
        case Tok::End:
            return c.p;
        case Tok::UnclosedComment:
            Warn(PatchWarning::Kind::UnclosedComment, c.line, "\"/*\" is never closed: the rest of the patch is comment");
            [[fallthrough]];
        case Tok::Whitespace:
        case Tok::Comment:
        case Tok::BlockComment:
            c = {t.end, c.line + t.lineEnds};
            continue;
        default:
            throw PatchError(c.line, QuotedExcerpt(TrimmedBlanks(Between(c.p, LineEnd(c.p)))) + " may not follow " + what);
        }
    }
}

void Parser::NotHex(const char* groupStart, int line) const {
    throw PatchError(line, QuotedExcerpt(Between(groupStart, WordEnd(groupStart))) + " is not hexadecimal");
}

// "ADDRESS: [OLD] NEW": up to two groups of bytes, then comments to the line's end.
const char* Parser::Record(const Token& address) {
    Cursor c{address.end, line_};
    const std::string_view text = Between(address.begin, address.end - 1);
    const std::string_view digits = text.size() > 1 && (text[1] | 0x20) == 'x' ? text.substr(2) : text;
    const std::int64_t value = HexNumber(digits, kMaxAddress);
    if (value > kMaxAddress) throw PatchError(c.line, "address " + QuotedExcerpt(text) + " is past FFFFFFFF");

    bytes_.clear();
    std::array<std::size_t, 3> bounds{};  // where the groups begin and end in bytes_
    std::array<std::int64_t, 2> groupAt{};
    std::size_t groups = 0;
    while (groups < 2) {
        Token t = Lex(c.p);
        while (t.kind == Tok::Whitespace || t.kind == Tok::LineEscape) {
            c = {t.end, c.line + t.lineEnds};
            t = Lex(c.p);
        }
        if (t.kind == Tok::Newline || t.kind == Tok::End || t.kind == Tok::Comment || t.kind == Tok::BlockComment ||
            t.kind == Tok::UnclosedComment)
            break;
        if (t.kind != Tok::Data && t.kind != Tok::Number && t.kind != Tok::String) NotHex(t.begin, c.line);
        groupAt[groups] = Offset(t.begin);
        c.p = Group(t, c);
        bounds[++groups] = bytes_.size();
    }
    if (groups == 0) throw PatchError(c.line, "no bytes after the address");
    if (groups == 2) {
        Token t = Lex(c.p);
        while (t.kind == Tok::Whitespace) t = Lex(t.end);
        if (t.kind == Tok::Data || t.kind == Tok::Number || t.kind == Tok::String)
            throw PatchError(c.line, "more than old and new bytes after the address");
    }
    const char* next = CommentsAfter(c, groups == 2 ? "the old and new bytes" : "the bytes");

    PatchLine line;
    line.line = line_;
    line.address = offset_ + value;
    line.newBytesAt = groupAt[groups - 1];
    line.undoable = pragmas_[kUndo];
    const std::size_t newSize = bounds[groups] - bounds[groups - 1];
    std::size_t oldSize = groups == 2 ? bounds[1] : 0;
    if (groups == 1 && pragmas_[kOldEqualFF]) {
        bytes_.insert(bytes_.end(), newSize, 0xFF);
        oldSize = newSize;
        line.oldFromPragma = true;
    }
    if (groups == 2 && oldSize < newSize)
        throw PatchError(line_, "fewer old bytes than new bytes (" + std::to_string(oldSize) + " and " +
                                    std::to_string(newSize) + ")");
    line.newBytes = std::span(bytes_).subspan(bounds[groups - 1], newSize);
    line.oldBytes = std::span(bytes_).subspan(groups == 2 ? 0 : bounds[1], oldSize);
    line_ = c.line;
    sink_.Line(line);
    return next;
}

// One group of bytes: hex data, numbers and strings, joined by commas and continued past line ends by "\".
const char* Parser::Group(Token t, Cursor& c) {
    const char* const start = t.begin;
    for (Tok previous = Tok::End;; previous = t.kind, t = Lex(c.p)) {
        switch (t.kind) {
        case Tok::Comma:
            break;
        case Tok::Data: {
            const std::size_t count = static_cast<std::size_t>(t.end - t.begin);
            if (count % 2 != 0)
                throw PatchError(c.line, "odd number of hex digits in " + QuotedExcerpt(Between(t.begin, t.end)));
            const std::size_t at = bytes_.size();
            bytes_.resize(at + count / 2);
            const auto* hex = reinterpret_cast<const unsigned char*>(t.begin);
            for (std::size_t i = 0; i < count / 2; ++i)
                bytes_[at + i] = static_cast<std::uint8_t>(kHexValue[hex[2 * i]] << 4 | kHexValue[hex[2 * i + 1]]);
            break;
        }
        case Tok::Number:
            DecodeNumber(t, c.line);
            break;
        case Tok::String:
            DecodeString(t, c.line);
            break;
        case Tok::LineEscape:
            ++c.line;
            break;
        case Tok::Whitespace:
        case Tok::Newline:
        case Tok::End:
            return t.begin;
        case Tok::Comment:
        case Tok::BlockComment:
        case Tok::UnclosedComment:
            if (previous == Tok::Number)
                throw PatchError(c.line, "a comment follows the number " + QuotedExcerpt(Between(start, t.begin)) +
                                             " without a blank");
            return t.begin;
        default:
            NotHex(start, c.line);
        }
        c.p = t.end;
    }
}

// "0x" hex (little endian, up to 8 digits), "0n" binary (up to 32 digits), "0i" decimal with or without a sign.
void Parser::DecodeNumber(const Token& t, int line) {
    const std::string_view text = Between(t.begin, t.end);
    const std::string_view digits = text.substr(2);
    const auto fail = [&](const std::string& why) { throw PatchError(line, "the number " + QuotedExcerpt(text) + why); };
    const auto put = [this](std::uint64_t value, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, value >>= 8) bytes_.push_back(static_cast<std::uint8_t>(value));
    };
    if (text[1] == 'x') {
        if (digits.size() > 8) fail(" is past 0xFFFFFFFF");
        put(static_cast<std::uint64_t>(HexNumber(digits, kMaxAddress)), (digits.size() + 1) / 2);
        return;
    }
    if (text[1] == 'n') {
        if (digits.size() > 32) fail(" has more than 32 binary digits");
        std::uint64_t value = 0;
        for (const char d : digits) value = value * 2 + static_cast<std::uint64_t>(d - '0');
        put(value, (digits.size() + 7) / 8);
        return;
    }
    const bool negative = digits.front() == '-';
    const bool sign = negative || digits.front() == '+';
    const std::string_view decimal = digits.substr(sign ? 1 : 0);
    const auto width = std::ranges::find_if(kDecimalDigits, [&](std::size_t d) { return decimal.size() <= d; });
    if (width == kDecimalDigits.end()) fail(" has more than 20 digits");
    const auto bytes = static_cast<std::size_t>(width - kDecimalDigits.begin()) + 1;
    if (bytes > 1 && decimal.size() < *width)
        fail(" must have " + std::to_string(*width) + " digits for " + std::to_string(bytes) + " bytes");
    const int bits = static_cast<int>(8 * bytes - (sign ? 1 : 0));
    const std::uint64_t largest = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    std::uint64_t value = 0;
    for (const char d : decimal) {
        const auto digit = static_cast<std::uint64_t>(d - '0');
        if (value > (largest - digit) / 10) fail(" is out of the range of " + std::to_string(bytes) + " bytes");
        value = value * 10 + digit;
    }
    put(negative ? ~value + 1 : value, bytes);
}

// "..." gives the code page's bytes, '...' two bytes (little endian UTF-16) a character; escapes as in C, "\x"
// below 0x7F in "...".
void Parser::DecodeString(const Token& t, int line) {
    const std::string_view text = Between(t.begin, t.end);
    const auto fail = [&](const std::string& why) { throw PatchError(line, "the string " + QuotedExcerpt(text) + why); };
    if (t.lineEnds > 0) fail(" does not end on its line");
    for (const std::string_view banned : {"/*", "*/", "//"})
        if (text.find(banned) != std::string_view::npos) fail(" holds \"" + std::string(banned) + "\" without a backslash");
    const bool wide = text.front() == '\'';
    const auto put = [&](std::uint32_t unit, bool raw) {
        if (!wide) {
            bytes_.push_back(static_cast<std::uint8_t>(unit));
            return;
        }
        const std::uint32_t code = raw ? unit : Unicode(static_cast<std::uint8_t>(unit));
        bytes_.push_back(static_cast<std::uint8_t>(code));
        bytes_.push_back(static_cast<std::uint8_t>(code >> 8));
    };
    const std::string_view body = text.substr(1, text.size() - 2);
    constexpr std::string_view kPlain = "\\/*\"'` ";
    constexpr std::string_view kLetters = "abtrnvfe";
    constexpr std::string_view kLetterBytes = "\a\b\t\r\n\v\f\x1B";
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c != '\\') {
            put(c, false);
            continue;
        }
        const char e = body[++i];
        const auto hex = [&](std::size_t count) {
            const std::string_view digits = body.substr(i + 1, count);
            if (digits.size() != count || !std::ranges::all_of(digits, [](char d) { return IsHex(static_cast<unsigned char>(d)); }))
                fail(" has an escape \"\\" + std::string(1, e) + "\" without " + std::to_string(count) + " hex digits");
            i += count;
            return static_cast<std::uint32_t>(HexNumber(digits, 0xFFFF));
        };
        if (e == 'x') {
            const std::uint32_t value = hex(2);
            if (!wide && value >= 0x7F) fail(" has \"\\x" + Hex2(value) + "\", past \"\\x7E\"");
            put(value, true);
        } else if (e == 'u') {
            if (!wide) fail(" has \"\\u\", which only a '...' string may hold");
            put(hex(4), true);
        } else if (e >= '0' && e <= '7') {
            std::uint32_t value = 0;
            std::size_t count = 0;
            while (count < 3 && i + count < body.size() && body[i + count] >= '0' && body[i + count] <= '7')
                value = value * 8 + static_cast<std::uint32_t>(body[i + count++] - '0');
            if (value > 0xFF) fail(" has an octal escape past \\377");
            i += count - 1;
            put(value, true);
        } else if (const std::size_t letter = kLetters.find(e); letter != std::string_view::npos) {
            put(static_cast<unsigned char>(kLetterBytes[letter]), true);
        } else if (kPlain.find(e) != std::string_view::npos) {
            put(static_cast<unsigned char>(e), true);
        } else {
            fail(" has an unknown escape \"\\" + EscapeUnprintable(std::string(1, e)) + "\"");
        }
    }
}

const char* Parser::PragmaStatement(const Token& pragma) {
    Cursor c{pragma.end, line_};
    const std::string_view text = TrimmedBlanks(Between(pragma.begin, pragma.end));
    const auto word = [](std::string_view& rest) {
        rest = TrimmedBlanks(rest);
        const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
        const std::string_view w = rest.substr(0, end);
        rest.remove_prefix(end);
        return w;
    };
    std::string_view rest = text.substr(7);
    const bool blankFirst = !rest.empty() && IsBlank(rest.front());
    const std::string_view action = word(rest);
    const bool blankBetween = !rest.empty() && IsBlank(rest.front());
    const std::string_view name = word(rest);
    const auto known = std::ranges::find(kPragmaNames, name);
    if (!blankFirst || !blankBetween || !rest.empty() || (action != "enable" && action != "disable") ||
        known == kPragmaNames.end())
        throw PatchError(line_, "unknown pragma " + QuotedExcerpt(text));
    const char* next = CommentsAfter(c, "the pragma");

    const auto k = static_cast<std::size_t>(known - kPragmaNames.begin());
    const bool enable = action == "enable";
    if (pragmas_[k] == enable) {
        Warn(PatchWarning::Kind::PragmaWithoutEffect, line_,
             "\"" + std::string(text) + "\" changes nothing: it is already so");
    } else {
        pragmas_[k] = enable;
        pragmaLines_[k] = line_;
    }
    line_ = c.line;
    return next;
}

const char* Parser::OffsetStatement(const Token& offset) {
    Cursor c{offset.end, line_};
    const std::string_view text = Between(offset.begin, offset.end);
    const std::string_view digits = text.size() > 2 && (text[2] | 0x20) == 'x' ? text.substr(3) : text.substr(1);
    constexpr std::int64_t kFar = std::int64_t{1} << 40;  // farther than any address can be corrected
    const std::int64_t value = HexNumber(digits, kFar);
    if (text[0] == '+' && value > kMaxAddress)
        throw PatchError(line_, "offset " + QuotedExcerpt(text) + " is past FFFFFFFF");
    const char* next = CommentsAfter(c, "the offset");
    offset_ = text[0] == '-' ? -value : value;
    offsetText_ = text;
    offsetLine_ = line_;
    line_ = c.line;
    return next;
}

void ParseInPieces(Sink& sink, std::size_t piece, const std::function<std::size_t(char*, std::size_t)>& read) {
    Parser parser(sink);
    std::vector<char> buffer(std::max<std::size_t>(piece, 1));
    std::size_t held = 0;
    for (;;) {
        if (held == buffer.size()) buffer.resize(2 * buffer.size());
        const std::size_t room = buffer.size() - held;
        const std::size_t got = read(buffer.data() + held, room);
        held += got;
        const bool last = got < room;
        const std::size_t used = parser.Feed({buffer.data(), held}, last);
        if (last) break;
        std::memmove(buffer.data(), buffer.data() + used, held - used);
        held -= used;
    }
    parser.Finish();
}

}  // namespace tonvale::patch_syntax
