/*
 * Turns script source into the bytes of one data block in two passes. The first lexes each line,
 * records labels at the running offset, parses the operands and works out the item's size; the
 * second writes the kept items and looks up label values, so a label may be used before the line
 * that defines it. This rests on one rule: the size CheckItem returns must equal the bytes Emit
 * writes, or later labels would be off. Faults are collected instead of ending the run, and a
 * result with errors carries no bytes.
 */
#include "tools/lib/assembler.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>

#include "tools/lib/script_text.h"
#include "vm/command_table.h"

namespace {

// Opcode names, directives, labels and variables all lex as Ident; the parser tells them apart by
// a leading dot, by LooksLikeVariable and by their place in the line.
enum class Tok { Ident, Number, String, Comma, Colon, Plus, Minus };

// value and hex are set for Number tokens alone. A string's body still has its escapes here;
// ParseOperand passes it to DecodeQuoted.
struct Token {
    Tok kind;
    std::string text;  // identifier, number as written, or a string's body
    int64_t value = 0;
    bool hex = false;
};

// The dot counts as a letter so that a directive such as .byte lexes as one identifier. ParseLine
// and ParseOperand then keep dotted names apart from opcodes and labels.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Splits one source line into tokens; a ';' or '#' outside a string ends it.
bool Lex(std::string_view line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == ';' || c == '#') {
            break;
        } else if (c == ',') {
            out.push_back({Tok::Comma, ","});
            ++i;
        } else if (c == ':') {
            out.push_back({Tok::Colon, ":"});
            ++i;
        } else if (c == '+') {
            out.push_back({Tok::Plus, "+"});
            ++i;
        } else if (c == '-') {
            // A sign is a token of its own, so "-5" arrives as Minus and Number, and ParseOperand
            // puts the two together.
            out.push_back({Tok::Minus, "-"});
            ++i;
        } else if (c == '"') {
            // j walks to the closing quote. A backslash skips the character after it, so an
            // escaped quote does not end the string; a backslash at the very end of the line
            // pushes j past the end, which the test below also takes as unterminated.
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            if (j >= line.size()) {
                error = "unterminated string";
                return false;
            }
            out.push_back({Tok::String, std::string(line.substr(i + 1, j - i - 1))});
            i = j + 1;
        } else if (IsDigit(c)) {
            // Letters are taken along with the digits, so "12ab" is refused as one bad number
            // instead of splitting into 12 and ab.
            size_t j = i;
            while (j < line.size() && IsIdentChar(line[j])) ++j;
            std::string text(line.substr(i, j - i));
            // A bare "0x" does not count as hex; it goes through the loop as decimal and fails at
            // the x.
            bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
            uint64_t v = 0;
            bool bad = text.size() == 2 && hex;
            for (size_t k = hex ? 2 : 0; k < text.size() && !bad; ++k) {
                char d = text[k];
                int digit = -1;
                if (IsDigit(d)) digit = d - '0';
                if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
                if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
                if (digit < 0) bad = true;
                v = v * (hex ? 16 : 10) + uint64_t(digit);
                // Testing after each digit stops a long number before the 64-bit v can wrap:
                // 0xFFFFFFFF passes, 0x100000000 fails at its ninth digit.
                if (v > 0xFFFFFFFFull) bad = true;
            }
            if (bad) {
                error = "bad number \"" + text + "\"";
                return false;
            }
            out.push_back({Tok::Number, text, int64_t(v), hex});
            i = j;
        } else if (IsIdentStart(c)) {
            size_t j = i;
            while (j < line.size() && IsIdentChar(line[j])) ++j;
            out.push_back({Tok::Ident, std::string(line.substr(i, j - i))});
            i = j;
        } else {
            error = "unexpected character '" + std::string(1, c) + "'";
            // A byte from 0x80 up may be just one part of a multi-byte character, so the message
            // does not quote it.
            if (static_cast<unsigned char>(c) >= 0x80)
                error = "unexpected character outside a string";
            return false;
        }
    }
    return true;
}

// g3, t5, s2: the operand word of that variable.
std::optional<uint32_t> VariableWord(std::string_view name) {
    if (name.size() < 2) return std::nullopt;
    // Each kind has its own block of 65536 words: g3 is 0x10000003, t5 is 0x10010005 and s2 is
    // 0x10020002. FormatWord in the decoder does the reverse, so the two must agree on the bases.
    uint32_t base;
    switch (name[0]) {
        case 'g':
            base = 0x10000000;
            break;
        case 't':
            base = 0x10010000;
            break;
        case 's':
            base = 0x10020000;
            break;
        default:
            return std::nullopt;
    }
    uint32_t index = 0;
    for (char c : name.substr(1)) {
        if (!IsDigit(c)) return std::nullopt;
        index = index * 10 + uint32_t(c - '0');
        // Tested inside the loop so that a long run of digits cannot overflow index. Without the
        // limit g65536 would run into the next block and become the word of t0.
        if (index > 0xFFFF) return std::nullopt;
    }
    return base + index;
}

// Tests the shape only, with no limit on the index: g70000 still looks like a variable, so
// ParseOperand can report its index as too large instead of treating it as a label. A lone g, t or
// s does not match and may name a label.
bool LooksLikeVariable(std::string_view name) {
    if (name.size() < 2 || (name[0] != 'g' && name[0] != 't' && name[0] != 's')) return false;
    for (char c : name.substr(1))
        if (!IsDigit(c)) return false;
    return true;
}

// One signed part of an expression; "end - start + 4" becomes three terms. value and hex belong to
// numbers, while a label is kept by name until Evaluate, when all offsets are known.
struct Term {
    int sign = 1;
    bool isLabel = false;
    std::string label;
    std::string scope;  // the other entry of `entry3:label`; empty for a label of this file
    int64_t value = 0;
    bool hex = false;
};

// kind says which of the fields below counts. Variables and strings are final once parsed;
// expressions stay as terms until the second pass.
struct SourceOperand {
    enum Kind { kExpr, kVariable, kString } kind = kExpr;
    std::vector<Term> terms;  // kExpr
    uint32_t word = 0;        // kVariable
    std::string bytes;        // kString, in the code page
    // A single hex number: the raw word form that var positions accept.
    bool RawHex() const {
        return kind == kExpr && terms.size() == 1 && !terms[0].isLabel && terms[0].hex;
    }
};

enum class ItemKind { Command, Byte, Word, Dword, Bytes };

// One parsed command or directive. Those that pass CheckItem wait in items_ for Emit, which takes
// them in source order, the same order in which their offsets were counted, so no offset is stored
// here.
struct Item {
    int line = 0;
    ItemKind kind = ItemKind::Command;
    uint16_t opcode = 0;
    const CommandInfo* info = nullptr;  // null for a number outside the table
    std::vector<SourceOperand> operands;
    bool nul = false;  // .string
};

// Good for a single Run, which moves result_ out and does not reset the labels or items. The
// options are held by reference and must outlive the object.
class Assembler {
public:
    explicit Assembler(const AssembleOptions& options) : options_(options) {}

    AssembleResult Run(std::string_view source) {
        // A UTF-8 byte order mark would otherwise reach Lex and be refused as a character outside
        // a string.
        if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
        int lineNo = 0;
        uint32_t offset = 0;
        // The lineNo test lets an empty source through once. A newline at the very end starts no
        // further line, because the loop stops when nothing is left.
        while (!source.empty() || lineNo == 0) {
            size_t end = source.find('\n');
            std::string_view line = source.substr(0, end);
            source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
            // Lex has no case for a carriage return, so the one left by a CRLF line end has to go
            // first.
            if (line.ends_with('\r')) line.remove_suffix(1);
            ++lineNo;
            ParseLine(line, lineNo, offset);
            if (source.empty()) break;
        }
        // Starts only after the last line is parsed, since an operand may name a label defined
        // further down. It also runs when parsing found faults, so that unknown labels and values
        // out of range are reported in the same run.
        for (const Item& item : items_) Emit(item);
        for (const auto& [name, label] : labels_) result_.labels[name] = label.offset;
        // A faulty line takes no space, so after one the bytes are incomplete and later offsets
        // are shifted. Labels, lines and errors are still handed back.
        if (!result_.ok()) result_.bytes.clear();
        // result_ is a member, so a plain return would copy it.
        return std::move(result_);
    }

private:
    void Error(int line, const std::string& message) {
        result_.errors.push_back(options_.fileName + ":" + std::to_string(line) + ": " + message);
    }

    // Takes leading labels, then at most one command or directive. offset moves on only when the
    // item has passed its checks. Labels are defined before the rest is parsed, so a faulty
    // command does not make the label in front of it unknown as well.
    void ParseLine(std::string_view line, int lineNo, uint32_t& offset) {
        std::vector<Token> tokens;
        std::string error;
        if (!Lex(line, tokens, error)) return Error(lineNo, error);
        size_t at = 0;
        // Several labels may share a line, and one may stand alone, marking whatever comes next.
        // The loop ends at the opcode, so the colon of an operand such as entry3:loop is left for
        // ParseOperand.
        while (at + 1 < tokens.size() && tokens[at].kind == Tok::Ident &&
               tokens[at + 1].kind == Tok::Colon) {
            DefineLabel(tokens[at].text, lineNo, offset);
            at += 2;
        }
        if (at == tokens.size()) return;

        Item item;
        item.line = lineNo;
        const Token& head = tokens[at];
        std::string name = head.text;
        if (head.kind == Tok::Number) {
            if (head.value > 0xFFFF) return Error(lineNo, "opcode " + name + " is above 0xFFFF");
            item.opcode = uint16_t(head.value);
            // Null for an opcode outside the table, which then takes operands of any number and
            // kind. A number the table does know is held to the same layout as its name.
            item.info = FindCommand(item.opcode);
        } else if (head.kind == Tok::Ident && name[0] == '.') {
            if (name == ".byte")
                item.kind = ItemKind::Byte;
            else if (name == ".word")
                item.kind = ItemKind::Word;
            else if (name == ".dword")
                item.kind = ItemKind::Dword;
            else if (name == ".string")
                item.kind = ItemKind::Bytes, item.nul = true;
            else if (name == ".bytes")
                item.kind = ItemKind::Bytes;
            else
                return Error(lineNo, "unknown directive " + name);
        } else if (head.kind == Tok::Ident) {
            item.info = FindCommand(std::string_view(name));
            if (!item.info) return Error(lineNo, UnknownOpcode(name));
            item.opcode = item.info->opcode;
        } else {
            return Error(lineNo,
                         "expected an opcode, a directive or a label, found '" + head.text + "'");
        }

        // at is below tokens.size() here, so the subspan is valid and simply empty for a command
        // without operands.
        if (!ParseOperands(std::span(tokens).subspan(at + 1), lineNo, item.operands)) return;
        std::optional<uint32_t> size = CheckItem(item, name);
        if (!size) return;
        // offset still points at the item's first byte here, so this has to come before the size
        // is added.
        result_.lines.push_back({lineNo, offset, item.kind == ItemKind::Command});
        offset += *size;
        items_.push_back(std::move(item));
    }

    // Looks for a table name that differs only in ASCII case and offers the first one found as a
    // hint.
    std::string UnknownOpcode(const std::string& name) {
        std::string message = "unknown opcode \"" + name + "\"";
        auto lower = [](std::string_view s) {
            std::string r(s);
            for (char& c : r)
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            return r;
        };
        for (const CommandInfo& c : AllCommands())
            if (lower(c.name) == lower(name))
                return message + " (names are case-sensitive: did you mean " + std::string(c.name) +
                       "?)";
        return message;
    }

    // Names with a leading dot or the shape of a variable are refused, because ParseOperand would
    // never read them as labels. For a duplicate the first definition stands: try_emplace leaves
    // it alone and returns it, which gives the line for the message.
    void DefineLabel(const std::string& name, int lineNo, uint32_t offset) {
        if (name[0] == '.' || LooksLikeVariable(name))
            return Error(lineNo, "\"" + name + "\" cannot be a label name");
        auto [it, inserted] = labels_.try_emplace(name, Label{offset, lineNo});
        if (!inserted)
            Error(lineNo, "duplicate label " + name + " (first defined on line " +
                              std::to_string(it->second.line) + ")");
    }

    // Cuts the tokens at commas and parses each slice, stopping at the first bad one. No tokens at
    // all is a valid empty list, but "1,,2" and "1," each pass an empty slice to ParseOperand,
    // which reports it as missing.
    bool ParseOperands(std::span<const Token> tokens, int lineNo, std::vector<SourceOperand>& out) {
        if (tokens.empty()) return true;
        size_t start = 0;
        // i runs one past the last token so that the final operand, which has no comma after it,
        // is closed too.
        for (size_t i = 0; i <= tokens.size(); ++i) {
            if (i < tokens.size() && tokens[i].kind != Tok::Comma) continue;
            SourceOperand op;
            if (!ParseOperand(tokens.subspan(start, i - start), lineNo, op, out.size() + 1))
                return false;
            out.push_back(std::move(op));
            start = i + 1;
        }
        return true;
    }

    // Reads one operand as a string, a lone variable or an expression, tried in that order. When
    // it returns false the error is already recorded, so callers just stop.
    bool ParseOperand(std::span<const Token> t, int lineNo, SourceOperand& op, size_t number) {
        std::string where = "operand " + std::to_string(number) + ": ";
        if (t.empty()) {
            Error(lineNo, where + "missing (two commas in a row, or a trailing comma)");
            return false;
        }
        if (t[0].kind == Tok::String) {
            if (t.size() > 1) {
                Error(lineNo, where + "expected ',' after the string");
                return false;
            }
            std::string error;
            // Decoding has to happen in the first pass, because CheckItem sizes the item by the
            // length of the encoded bytes, not of the source text.
            std::optional<std::string> bytes = DecodeQuoted(t[0].text, options_.codepage, error);
            if (!bytes) {
                Error(lineNo, where + error);
                return false;
            }
            op.kind = SourceOperand::kString;
            op.bytes = std::move(*bytes);
            return true;
        }
        // Only a variable standing alone is taken here; "g3 + 1" goes on to the expression loop,
        // which refuses it.
        if (t.size() == 1 && t[0].kind == Tok::Ident && LooksLikeVariable(t[0].text)) {
            std::optional<uint32_t> word = VariableWord(t[0].text);
            if (!word) {
                Error(lineNo, where + "variable index of " + t[0].text + " is above 65535");
                return false;
            }
            op.kind = SourceOperand::kVariable;
            op.word = *word;
            return true;
        }
        // Catches a missing comma as in "g3 5", which the loop below would report as a variable in
        // arithmetic. A colon is let through because entry:label is one operand.
        if (t.size() > 1 && t[0].kind != Tok::Plus && t[0].kind != Tok::Minus &&
            t[1].kind != Tok::Plus && t[1].kind != Tok::Minus && t[1].kind != Tok::Colon) {
            Error(lineNo, where + "expected ',' before '" + t[1].text + "'");
            return false;
        }
        // An expression: [sign] term { (+|-) term }.
        size_t i = 0;
        // "-4 + end" becomes the terms -4 and +end. Only the first term may go without a sign. A
        // second sign in a row, as in "1 - -2", is no term and ends in the last branch as
        // unexpected.
        int sign = 1;
        bool first = true;
        while (i < t.size()) {
            if (t[i].kind == Tok::Plus || t[i].kind == Tok::Minus) {
                sign = t[i].kind == Tok::Minus ? -1 : 1;
                ++i;
            } else if (!first) {
                Error(lineNo, where + "expected ',' before '" + t[i].text + "'");
                return false;
            }
            if (i >= t.size()) {
                Error(lineNo, where + "a number or label must follow the sign");
                return false;
            }
            const Token& tok = t[i];
            Term term;
            term.sign = sign;
            if (tok.kind == Tok::Number) {
                term.value = tok.value;
                term.hex = tok.hex;
            } else if (tok.kind == Tok::Ident && tok.text[0] != '.' &&
                       !LooksLikeVariable(tok.text)) {
                term.isLabel = true;
                term.label = tok.text;
                // entry3:loop spans three tokens: i moves on by two here and by one more at the
                // end of the loop.
                if (i + 2 < t.size() && t[i + 1].kind == Tok::Colon &&
                    t[i + 2].kind == Tok::Ident && t[i + 2].text[0] != '.' &&
                    !LooksLikeVariable(t[i + 2].text)) {
                    term.scope = tok.text;
                    term.label = t[i + 2].text;
                    i += 2;
                } else if (i + 1 < t.size() && t[i + 1].kind == Tok::Colon) {
                    Error(lineNo, where + "a label of another entry is written entry:label");
                    return false;
                }
            } else if (tok.kind == Tok::Ident && LooksLikeVariable(tok.text)) {
                Error(lineNo, where + "a variable cannot take part in arithmetic");
                return false;
            } else {
                Error(lineNo, where + "unexpected '" + tok.text + "'");
                return false;
            }
            op.terms.push_back(term);
            ++i;
            first = false;
            sign = 1;
        }
        return true;
    }

    // Checks the operands against the command's layout; the item's byte size.
    std::optional<uint32_t> CheckItem(const Item& item, const std::string& name) {
        const int line = item.line;
        const auto& ops = item.operands;
        auto where = [&](size_t i) {
            return "operand " + std::to_string(i + 1) + " of " + name + " ";
        };
        switch (item.kind) {
            case ItemKind::Byte:
            case ItemKind::Word:
            case ItemKind::Dword: {
                if (ops.empty()) {
                    Error(line, name + " needs at least one value");
                    return std::nullopt;
                }
                uint32_t width = item.kind == ItemKind::Byte   ? 1
                                 : item.kind == ItemKind::Word ? 2
                                                               : 4;
                for (size_t i = 0; i < ops.size(); ++i) {
                    // A variable is a full 32-bit word, so only .dword has room for one. Whether a
                    // number fits its field is left to Evaluate, as labels have no final value
                    // yet.
                    if (ops[i].kind == SourceOperand::kString ||
                        (ops[i].kind == SourceOperand::kVariable && width != 4)) {
                        Error(line, where(i) + "must be a number or label");
                        return std::nullopt;
                    }
                }
                return width * uint32_t(ops.size());
            }
            case ItemKind::Bytes:
                if (ops.size() != 1 || ops[0].kind != SourceOperand::kString) {
                    Error(line, name + " takes one quoted string");
                    return std::nullopt;
                }
                return uint32_t(ops[0].bytes.size() + (item.nul ? 1 : 0));
            case ItemKind::Command:
                break;
        }

        if (!item.info) {
            // A number outside the table: the operands as written, words and
            // NUL-terminated strings, so a test can build any command at all.
            uint32_t size = 2;
            // An unlisted opcode with the operands 5 and "ab" takes 2 + 4 + 3 = 9 bytes.
            for (const SourceOperand& op : ops)
                size += op.kind == SourceOperand::kString ? uint32_t(op.bytes.size() + 1) : 4;
            return size;
        }

        std::span<const OperandLayout> layout = item.info->operands;
        // The counts must match before anything else is checked, since the loop below and Emit
        // both index layout by operand number.
        if (ops.size() != layout.size()) {
            std::string expected;
            for (OperandLayout l : layout)
                expected += (expected.empty() ? "" : ", ") + std::string(LayoutName(l));
            Error(line, name + " takes " + std::to_string(layout.size()) + " operand" +
                            (layout.size() == 1 ? "" : "s") +
                            (layout.empty() ? "" : " (" + expected + ")") + ", found " +
                            std::to_string(ops.size()));
            return std::nullopt;
        }
        uint32_t size = 2;
        for (size_t i = 0; i < ops.size(); ++i) {
            const SourceOperand& op = ops[i];
            bool isString = op.kind == SourceOperand::kString;
            switch (layout[i]) {
                // These layouts are stored as one 32-bit word, whether it comes from a number, a
                // variable or an expression with labels.
                case OperandLayout::VALUE:
                case OperandLayout::OPERAND:
                case OperandLayout::WORD:
                case OperandLayout::CODE:
                case OperandLayout::BLOCK:
                case OperandLayout::AT:
                case OperandLayout::TABLE:
                case OperandLayout::NAME:
                    if (isString) {
                        Error(line, where(i) + "takes a number, variable or label, not a string");
                        return std::nullopt;
                    }
                    size += 4;
                    break;
                case OperandLayout::VAR:
                    // The hex form lets a word outside the g, t and s blocks be written as it is,
                    // for example 0x10030000. Decimal numbers, labels and sums are refused here.
                    if (op.kind != SourceOperand::kVariable && !op.RawHex()) {
                        Error(line, where(i) +
                                        "must be a variable (g/t/s), or a raw operand word in hex");
                        return std::nullopt;
                    }
                    size += 4;
                    break;
                case OperandLayout::STR:
                case OperandLayout::SHOWN:
                case OperandLayout::PUT:
                    if (!isString) {
                        Error(line, where(i) + "must be a quoted string");
                        return std::nullopt;
                    }
                    if (op.bytes.find('\0') != std::string::npos) {
                        Error(line, where(i) + "holds a NUL, which would end the string early");
                        return std::nullopt;
                    }
                    size += uint32_t(op.bytes.size() + 1);
                    break;
                case OperandLayout::TEXT:
                    if (isString) {
                        // The engine tells inline text from an operand word by its
                        // first byte, so text must start with a byte 0x20-0xEA.
                        auto first = op.bytes.empty() ? 0 : static_cast<unsigned char>(op.bytes[0]);
                        if (first < 0x20 || first > 0xEA) {
                            Error(line, where(i) +
                                            "inline text must start with a byte 0x20-0xEA "
                                            "(it would read as an operand word)");
                            return std::nullopt;
                        }
                        if (op.bytes.find('\0') != std::string::npos) {
                            Error(line, where(i) + "holds a NUL, which would end the text early");
                            return std::nullopt;
                        }
                        size += uint32_t(op.bytes.size() + 1);
                    } else {
                        // The size is settled now, but the first byte of the word can only be
                        // tested in Emit, once labels have their values.
                        size += 4;
                    }
                    break;
                case OperandLayout::MARK: {
                    if (!isString) {
                        Error(line, where(i) + "must be a quoted string of two characters");
                        return std::nullopt;
                    }
                    auto first = op.bytes.empty() ? 0 : static_cast<unsigned char>(op.bytes[0]);
                    // A mark is stored without a NUL, so its bytes must be exactly the two
                    // characters that MarkLength measures; anything after them would be read as
                    // the next operand.
                    std::optional<size_t> length = MarkLength(op.bytes);
                    if (!length || *length != op.bytes.size()) {
                        Error(line, where(i) + "must be exactly two characters");
                        return std::nullopt;
                    }
                    // DecodeCommand demands the same range for the first byte, so a mark accepted
                    // here can be read back.
                    if (first < 0x20 || first == 0xFF) {
                        Error(line, where(i) + "must start with a byte 0x20-0xFE");
                        return std::nullopt;
                    }
                    size += uint32_t(op.bytes.size());
                    break;
                }
            }
        }
        return size;
    }

    // The value of an operand, checked against the range of a field `width`
    // bytes wide (signed or unsigned numbers both fit); none, with the error
    // shown, for an unknown label or a value that does not fit.
    std::optional<uint32_t> Evaluate(const SourceOperand& op, int line, int width = 4) {
        // The word is complete and needs no range check: CheckItem has kept variables out of
        // fields narrower than four bytes.
        if (op.kind == SourceOperand::kVariable) return op.word;
        // Summed in 64 bits, and only the total is tested, so "0xFFFFFFFF + 1 - 1" is accepted
        // although it passes through a value too large for the field.
        int64_t sum = 0;
        for (const Term& term : op.terms) {
            int64_t v = term.value;
            if (term.isLabel && !term.scope.empty()) {
                std::optional<uint32_t> external = External(term, line);
                if (!external) return std::nullopt;
                v = *external;
            } else if (term.isLabel) {
                auto it = labels_.find(term.label);
                if (it == labels_.end()) {
                    Error(line, "unknown label " + term.label);
                    return std::nullopt;
                }
                v = it->second.offset;
            }
            sum += term.sign * v;
        }
        int bits = 8 * width;
        // Width 1 allows -128 to 255, width 4 allows -2147483648 to 4294967295. The shifts need 64
        // bits because 1 << 32 does not fit an int.
        int64_t lo = -(int64_t(1) << (bits - 1));
        int64_t hi = (int64_t(1) << bits) - 1;
        if (sum < lo || sum > hi) {
            Error(line, "value " + std::to_string(sum) + " does not fit in " +
                            std::to_string(bits) + " bits");
            return std::nullopt;
        }
        // A negative total becomes its two's complement, -1 giving 0xFFFFFFFF; Put then writes as
        // many low bytes as the field is wide.
        return uint32_t(sum);
    }

    std::optional<uint32_t> External(const Term& term, int line) {
        // Tested ahead of externals, so the pass that only collects labels may leave that pointer
        // null.
        if (options_.externalsUnknown) return 0;
        const std::string name = term.scope + ":" + term.label;
        if (!options_.externals) {
            Error(line, "the label " + name +
                            " of another entry can only be used in a project (sciasm --project)");
            return std::nullopt;
        }
        // Entry and label are looked up one after the other so that the message can say which of
        // them is unknown.
        auto entry = options_.externals->find(term.scope);
        if (entry == options_.externals->end()) {
            Error(line, "unknown entry " + term.scope + " in " + name);
            return std::nullopt;
        }
        auto label = entry->second.find(term.label);
        if (label == entry->second.end()) {
            Error(line, "unknown label " + name);
            return std::nullopt;
        }
        return label->second;
    }

    // Little-endian, as the decoder reads it: 0x1234 with width 2 is written as 34 12.
    void Put(uint32_t v, int width) {
        for (int k = 0; k < width; ++k) result_.bytes.push_back(uint8_t(v >> (8 * k)));
    }
    void PutBytes(const std::string& s, bool nul) {
        result_.bytes.insert(result_.bytes.end(), s.begin(), s.end());
        if (nul) result_.bytes.push_back(0);
    }

    void Emit(const Item& item) {
        switch (item.kind) {
            case ItemKind::Bytes:
                PutBytes(item.operands[0].bytes, item.nul);
                return;
            case ItemKind::Byte:
            case ItemKind::Word:
            case ItemKind::Dword: {
                int width = item.kind == ItemKind::Byte ? 1 : item.kind == ItemKind::Word ? 2 : 4;
                // Evaluate has already recorded the error when it gives none; writing 0 and going
                // on lets the remaining operands be checked too.
                for (const SourceOperand& op : item.operands)
                    Put(Evaluate(op, item.line, width).value_or(0), width);
                return;
            }
            case ItemKind::Command:
                break;
        }

        Put(item.opcode, 2);
        std::span<const OperandLayout> layout;
        // For an opcode outside the table the span stays empty, so layout[i] may be read only
        // behind a test of item.info, as below.
        if (item.info) layout = item.info->operands;
        for (size_t i = 0; i < item.operands.size(); ++i) {
            const SourceOperand& op = item.operands[i];
            if (op.kind == SourceOperand::kString) {
                // A mark ends by its own length; other string operands, those of unlisted opcodes
                // included, get a closing NUL.
                bool mark = item.info && layout[i] == OperandLayout::MARK;
                PutBytes(op.bytes, !mark);
                continue;
            }
            std::optional<uint32_t> v = Evaluate(op, item.line);
            // Words are stored low byte first, and that byte decides how a TEXT operand is read.
            // 32 is stored as 20 00 00 00 and g65 as 41 00 00 10, so both would be taken for text.
            if (v && item.info && layout[i] == OperandLayout::TEXT && (*v & 0xFF) >= 0x20 &&
                (*v & 0xFF) <= 0xEA)
                Error(item.line, "operand " + std::to_string(i + 1) + " of " +
                                     std::string(item.info->name) +
                                     ": an operand word whose first byte is 0x20-0xEA would "
                                     "read as inline text");
            Put(v.value_or(0), 4);
        }
    }

    // line serves the duplicate-label message, which names the first definition.
    struct Label {
        uint32_t offset;
        int line;
    };

    const AssembleOptions& options_;
    AssembleResult result_;
    std::vector<Item> items_;
    std::map<std::string, Label, std::less<>> labels_;
};

}  // namespace

// Each call gets a fresh Assembler, so no labels carry over from one source to the next.
AssembleResult Assemble(std::string_view source, const AssembleOptions& options) {
    return Assembler(options).Run(source);
}

std::vector<uint8_t> AssembleOrDie(std::string_view source, int codepage) {
    AssembleOptions options;
    options.codepage = codepage;
    options.fileName = "<test script>";
    AssembleResult result = Assemble(source, options);
    if (!result.ok()) {
        for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
        std::abort();
    }
    // Reached only without errors, so bytes holds the whole block.
    return std::move(result.bytes);
}
