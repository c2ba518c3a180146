/*
 * Turns the engine's command table into two reference pages, one in Markdown and one in manual
 * page markup. Both builders start from a fixed introduction, walk AllCommands() once in table
 * order, open a new section whenever the opcode's high byte changes, and add one entry per
 * command. They share the helpers that spell opcodes, operands and flow, so the two pages differ
 * only in their markup and escaping. No state is kept between calls; each returns its whole page
 * as a string.
 */
#include "tools/lib/command_reference.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "vm/command_table.h"

namespace {

// Indexed by the high byte of the opcode, so the order matters: opcode 0x0312 has high byte 3 and
// falls under "graphics". Both builders test g < 10 before indexing, so that bound has to change
// along with the number of names here.
constexpr const char* kGroups[] = {
    "control flow",
    "variables and strings",
    "text and messages",
    "graphics",
    "menus and waits",
    "system and window",
    "input and event traps",
    "data blocks and files",
    "audio",
    "registry, display and timing",
};

// The widest result, such as "0xFFFF", takes six characters and a NUL, which fits the eight-byte
// buffer because the argument is 16 bits wide.
std::string Hex(uint16_t op) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", op);
    return buf;
}

// Splits at single spaces. The views point into the caller's text, so that text must outlive the
// result.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!s.empty()) {
        size_t space = s.find(' ');
        // A space at position 0 means a leading or doubled space, which adds no empty word: "ms
        // target" still gives two words. Without a space, npos makes substr take all the rest.
        if (space != 0) out.push_back(s.substr(0, space));
        if (space == std::string_view::npos) break;
        s.remove_prefix(space + 1);
    }
    return out;
}

// "ms: value, target: value"
std::string Operands(const CommandInfo& c, bool man) {
    std::vector<std::string_view> names = Words(c.operandNames);
    std::string out;
    for (size_t i = 0; i < c.operands.size(); ++i) {
        if (i) out += ", ";
        // Names pair with operands by position. The operand list decides the count: an operand
        // without a name shows as "?", and surplus names are ignored.
        std::string name = i < names.size() ? std::string(names[i]) : "?";
        out += man ? "\\fI" + name + "\\fR" : "`" + name + "`";
        out += " (" + std::string(LayoutName(c.operands[i])) + ")";
    }
    return out.empty() ? "none" : out;
}

// Where the command sends its task, as the flow column says.
const char* FlowText(CommandFlow flow) {
    // Without a default label, compilers that check enum switches can report a flow kind added
    // later; until it has a case, its text is empty.
    switch (flow) {
        case CommandFlow::NEXT:
            return "goes on past its operands";
        case CommandFlow::ENDS:
            return "nothing after it runs";
        case CommandFlow::JUMPS:
            return "goes to its target, never to the next command";
        case CommandFlow::BRANCHES:
            return "goes to its target or on past its operands";
        case CommandFlow::CALLS:
            return "goes to its target, and a return comes back past its operands";
        case CommandFlow::RETURNS:
            return "goes where the top frame says";
        case CommandFlow::REPEATS:
            return "goes back to the loop's body, or on after its last round";
        case CommandFlow::LOADS:
            return "goes on past its operands, or restarts the task when it loads the running "
                   "block";
        case CommandFlow::CHAINS:
            return "goes on at its offset in the script it loads";
        case CommandFlow::STARTS_TASK:
            return "starts the task at its block and offset, and goes on past its operands";
        case CommandFlow::MOVES_TASK:
            return "moves the task to its block and offset, and goes on past its operands";
    }
    return "";
}

// A bare backslash would start a formatter escape, and a bare hyphen may be set as a typographic
// one, which breaks copying and searching. "\e" prints the backslash and "\-" a plain minus.
std::string ManEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A line may not start with a control character of the formatter.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// A bare pipe would end the table cell early and shift the columns after it.
std::string MarkdownEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string CommandReferenceMarkdown() {
    std::string out =
        "# Script commands\n\n"
        "Every command the engine runs, from its command table. A command is its\n"
        "16-bit opcode (little-endian) followed by its operands in the order given.\n"
        "Operand kinds: `value` a number or a variable read as a number, `var` a\n"
        "variable, `operand` a number, variable or text used as it is, `word` a raw\n"
        "32-bit field, `str` inline text ending in a NUL, `text` inline text when its\n"
        "first byte is 0x20-0xEA (else one operand), `mark` two inline characters;\n"
        "and numbers the tools follow as code: `code` an offset in the running\n"
        "block, `block` a block slot and `at` an offset in that block, `table` a\n"
        "word whose low 16 bits are the offset of a table of code offsets; and\n"
        "texts: `shown` a `str` the player reads, `put` a `str` put into the\n"
        "variable before it, `name` an `operand` whose text names something.\n"
        "Colours are given as three bytes c0, c1, c2 in pixel byte order: blue,\n"
        "green, red. The assembler (sciasm) takes the command names as written here.\n";
    // No opcode has group -1, so the first command opens a section even when its group is 0.
    int group = -1;
    for (const CommandInfo& c : AllCommands()) {
        // Only a change from the previous row is noticed, so the table must keep the rows of a
        // group together; a group that came back later would get a second heading.
        int g = c.opcode >> 8;
        if (g != group) {
            group = g;
            out +=
                "\n## Group " + std::to_string(g) + ": " + (g < 10 ? kGroups[g] : "other") + "\n\n";
            // The heading ends the table before it, so each group needs its own header rows.
            out += "| opcode | command | operands | description |\n|---|---|---|---|\n";
        }
        out += "| " + Hex(c.opcode) + " | `" + std::string(c.name) + "` | " + Operands(c, false) +
               " | " + MarkdownEscape(c.description) + "; " + FlowText(c.flow) + " |\n";
    }
    return out;
}

std::string CommandReferenceManPage() {
    std::string out =
        ".TH VOMARIN-COMMANDS 7 \"\" \"Vomarin\" \"Miscellaneous\"\n"
        ".SH NAME\n"
        "vomarin-commands \\- the script commands of vomarin games\n"
        ".SH DESCRIPTION\n"
        "Every command the engine runs, from its command table. A command is its\n"
        "16\\-bit opcode (little\\-endian) followed by its operands in the order given.\n"
        "Operand kinds: \\fBvalue\\fR a number or a variable read as a number, \\fBvar\\fR a\n"
        "variable, \\fBoperand\\fR a number, variable or text used as it is, \\fBword\\fR a\n"
        "raw 32\\-bit field, \\fBstr\\fR inline text ending in a NUL, \\fBtext\\fR inline\n"
        "text when its first byte is 0x20\\-0xEA (else one operand), \\fBmark\\fR two\n"
        "inline characters; and numbers the tools follow as code: \\fBcode\\fR an offset\n"
        "in the running block, \\fBblock\\fR a block slot and \\fBat\\fR an offset in that\n"
        "block, \\fBtable\\fR a word whose low 16 bits are the offset of a table of code\n"
        "offsets; and texts: \\fBshown\\fR a \\fBstr\\fR the player reads, \\fBput\\fR a\n"
        "\\fBstr\\fR put into the variable before it, \\fBname\\fR an \\fBoperand\\fR whose\n"
        "text names something. Colours are three bytes c0, c1, c2 in pixel byte order:\n"
        "blue, green, red. \\fBsciasm\\fR(1) takes the command names as written here.\n";
    int group = -1;
    for (const CommandInfo& c : AllCommands()) {
        int g = c.opcode >> 8;
        if (g != group) {
            group = g;
            out += ".SH GROUP " + std::to_string(g) + ": " +
                   ManEscape(g < 10 ? kGroups[g] : "other") + "\n";
        }
        // .TP takes the next line as the hanging tag and indents what follows it. The .br after
        // the operands keeps the description from being filled into the same line.
        out += ".TP\n\\fB" + std::string(c.name) + "\\fR (" + Hex(c.opcode) + ")\n";
        out += "Operands: " + Operands(c, true) + ".\n.br\n";
        // The description starts an output line, where a leading period or quote would be read as
        // a request, so it goes through ManEscape. The flow text comes after "; " and holds no
        // backslash or hyphen, so it is added as it is.
        out += ManEscape(c.description) + "; " + FlowText(c.flow) + ".\n";
    }
    out += ".SH SEE ALSO\n.BR vomarin (1),\n.BR vomarin-tools (1)\n";
    return out;
}
