// The bytes of a screen update: the rows that changed, their colours and glyphs, the cursor.
#include "devices/terminal/screen_update.h"

#include <algorithm>

#include "devices/terminal/terminal_codes.h"

namespace vm {

namespace {

bool isBlank(const Look& look) { return look.glyph == U' ' && !look.pen.reverse; }

// Whether a blank can be written with the pen in use: it shows the black background only.
bool blankFitsPen(const Look& look, const TerminalState& state) {
    return isBlank(look) && state.penKnown && !state.pen.reverse;
}

std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// The bytes that switch the terminal to pen `to`. Bold and reverse video can only be turned off
// by turning everything off, which takes the black background with it.
std::string penChange(TerminalState& state, const Pen& to, const ScreenCodes& codes) {
    if (state.penKnown && state.pen == to) return "";
    std::string out;
    Pen now = state.pen;
    bool reset = !state.penKnown || (now.bold && !to.bold) || (now.reverse && !to.reverse) ||
                 (to.foreground < 0 && now.foreground >= 0);
    if (reset) {
        out = codes.reset + codes.background;
        now = Pen{};
    }
    if (to.bold && !now.bold) out += codes.bold;
    if (to.reverse && !now.reverse) out += codes.reverse;
    if (to.foreground >= 0 && to.foreground != now.foreground) {
        out += codes.foreground[static_cast<std::size_t>(to.foreground & 15)];
    }
    state.penKnown = true;
    state.pen = to;
    return out;
}

// The cursor's place after a glyph written where it stood.
void advance(TerminalState& state, const Picture& picture, const ScreenCodes& codes) {
    if (state.column + 1 < picture.columns) {
        ++state.column;
    } else if (!codes.autoMargins) {
        // It stays in the last column.
    } else if (codes.newlineGlitch) {
        // It waits in the last column for the next character; terminals disagree on where a
        // move counts from then.
        state.row = state.column = -1;
    } else {
        ++state.row;
        state.column = 0;
    }
}

// Appends the glyphs of the cells [from, to) of `row`, when the pen in use draws all of them as
// they are; those cells already show what they should, so writing them again only moves the
// cursor.
bool rewrite(const Picture& after, int row, int from, int to, const TerminalState& state,
             const GlyphEncoding& encoding, std::string& out) {
    if (!state.penKnown) return false;
    for (int column = from; column < to; ++column) {
        const Look look = after.at(row, column);
        if (look.pen != state.pen && !blankFitsPen(look, state)) return false;
        out += glyphBytes(look.glyph, encoding);
    }
    return true;
}

// The shortest bytes that take the cursor to (row, column). Every cell of `row` before
// `column` already shows `after`, as do those after the cursor on its own row.
std::string moveTo(const TerminalState& state, int row, int column, const Picture& after,
                   const ScreenCodes& codes) {
    if (state.row == row && state.column == column) return "";
    std::string best = codes.cursorTo(row, column);
    auto consider = [&best](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (row == 0 && column == 0 && !codes.home.empty()) consider(codes.home);
    if (state.row < 0) return best;

    // Along `row` from column `from`, after `prefix`.
    auto along = [&](const std::string& prefix, int from) {
        if (from == column) {
            consider(prefix);
            return;
        }
        int count = column > from ? column - from : from - column;
        const auto& stepBy = column > from ? codes.right : codes.left;
        const std::string& step = column > from ? codes.right1 : codes.left1;
        if (stepBy) {
            std::string text = stepBy(count);
            if (!text.empty()) consider(prefix + text);
        }
        if (!step.empty() &&
            prefix.size() + step.size() * static_cast<std::size_t>(count) < best.size()) {
            consider(prefix + repeated(step, count));
        }
        std::string text = prefix;
        if (column > from && rewrite(after, row, from, column, state, codes.glyphs, text))
            consider(text);
    };
    if (state.row == row) {
        if (codes.toColumn) {
            std::string text = codes.toColumn(column);
            if (!text.empty()) consider(text);
        }
        along("", state.column);
        if (!codes.carriageReturn.empty()) along(codes.carriageReturn, 0);
    } else if (codes.toRow) {
        std::string vertical = codes.toRow(row);
        if (!vertical.empty()) {
            along(vertical, state.column);
            if (!codes.carriageReturn.empty()) along(vertical + codes.carriageReturn, 0);
        }
    }
    return best;
}

// Blanks the rest of `row` from `column` with one erase, when every cell there is to be blank
// and the erase is shorter than writing up to the last changed cell.
bool eraseRest(const Picture& before, const Picture& after, int row, int column,
               const ScreenCodes& codes, TerminalState& state, std::string& out) {
    if (!codes.erasesToBlack || codes.clearToEnd.empty()) return false;
    int last = column;
    // Beyond the kept columns every cell is blank before and after.
    for (int c = column; c < after.keptColumns; ++c) {
        if (!isBlank(after.at(row, c))) return false;
        if (!sameLook(before.at(row, c), after.at(row, c))) last = c;
    }
    if (codes.clearToEnd.size() >= static_cast<std::size_t>(last - column + 1)) return false;
    out += moveTo(state, row, column, after, codes);
    state.row = row;
    state.column = column;
    if (!state.penKnown || state.pen.reverse)
        out += penChange(state, after.at(row, column).pen, codes);
    out += codes.clearToEnd;
    return true;
}

// Whether a cell that shows more than a blank lies outside a terminal of rows x columns.
bool hidesText(const Grid& grid, int rows, int columns, const GlyphEncoding& encoding) {
    for (int row = 0; row < kRows; ++row) {
        for (int column = row < rows ? columns : 0; column < kColumns; ++column) {
            if (shownGlyph(grid[row][column].character, encoding) != U' ') return true;
        }
    }
    return false;
}

}  // namespace

Picture pictureOf(const Grid& grid, int rows, int columns, int colours,
                  const GlyphEncoding& encoding) {
    Picture picture;
    picture.rows = std::max(rows, 0);
    picture.columns = std::max(columns, 0);
    Pen blank{static_cast<short>(colours > 0 ? cellStyle(7, colours).foreground : -1), false,
              false};
    picture.beyond = Look{U' ', blank};
    if (picture.rows == 0 || picture.columns == 0) return picture;
    for (int row = 0; row < std::min(kRows, picture.rows); ++row) picture.keptRows.push_back(row);
    if (picture.rows > kRows) picture.keptRows.push_back(picture.rows - 1);
    picture.keptColumns = std::min(kColumns, picture.columns);
    picture.cells.assign(picture.keptRows.size() * static_cast<std::size_t>(picture.keptColumns),
                         picture.beyond);
    auto cell = [&picture](std::size_t index, int column) -> Look& {
        return picture.cells[index * static_cast<std::size_t>(picture.keptColumns) +
                             static_cast<std::size_t>(column)];
    };
    for (int row = 0; row < std::min(kRows, picture.rows); ++row) {
        for (int column = 0; column < picture.keptColumns; ++column) {
            const Cell& source = grid[row][column];
            CellStyle style = cellStyle(source.colour, colours > 0 ? colours : 8);
            cell(static_cast<std::size_t>(row), column) = Look{
                shownGlyph(source.character, encoding),
                Pen{static_cast<short>(colours > 0 ? style.foreground : -1), style.bold, false}};
        }
    }
    if (hidesText(grid, picture.rows, picture.columns, encoding)) {
        // The notice is the reverse of white on black: with 8 colours, not bold. It spans the
        // last row up to the grid's width.
        Pen notice{static_cast<short>(colours > 0 ? cellStyle(15, colours).foreground : -1), false,
                   true};
        constexpr int kNoticeLength = sizeof kTooSmallNotice - 1;
        for (int column = 0; column < picture.keptColumns; ++column) {
            char32_t glyph =
                column < kNoticeLength ? static_cast<char32_t>(kTooSmallNotice[column]) : U' ';
            cell(picture.keptRows.size() - 1, column) = Look{glyph, notice};
        }
    }
    return picture;
}

bool sameLook(const Look& a, const Look& b) {
    return a.glyph == b.glyph && (a.pen == b.pen || (isBlank(a) && isBlank(b)));
}

std::string updateBytes(const Picture& before, const Picture& after, const ScreenCodes& codes,
                        TerminalState& state) {
    std::string out;
    // Every other cell shows the same in both.
    for (const int row : after.keptRows) {
        for (int column = 0; column < after.keptColumns; ++column) {
            const Look wanted = after.at(row, column);
            if (sameLook(before.at(row, column), wanted)) continue;
            if (eraseRest(before, after, row, column, codes, state, out)) break;
            // The last cell of a terminal that wraps at once would scroll the whole screen up;
            // with the margins off it is written in place, without that capability not at all.
            bool scrolls = row == after.rows - 1 && column == after.columns - 1 &&
                           codes.autoMargins && !codes.newlineGlitch;
            if (scrolls && (codes.marginsOff.empty() || codes.marginsOn.empty())) continue;
            out += moveTo(state, row, column, after, codes);
            state.row = row;
            state.column = column;
            if (!blankFitsPen(wanted, state)) out += penChange(state, wanted.pen, codes);
            if (scrolls) {
                out += codes.marginsOff + glyphBytes(wanted.glyph, codes.glyphs) + codes.marginsOn;
                state.row = state.column = -1;
            } else {
                out += glyphBytes(wanted.glyph, codes.glyphs);
                advance(state, after, codes);
            }
        }
    }
    return out;
}

std::string repaintBytes(const Picture& after, const ScreenCodes& codes, TerminalState& state) {
    state.penKnown = false;
    std::string out = penChange(state, Pen{}, codes);
    out += codes.clear;
    state.row = 0;
    state.column = 0;
    // What the cleared terminal shows: blanks on black, or, when clearing may leave another
    // background, a glyph no cell has, so that every cell is drawn.
    Picture cleared = after;
    cleared.beyond = Look{codes.erasesToBlack ? U' ' : U'\0', Pen{}};
    std::fill(cleared.cells.begin(), cleared.cells.end(), cleared.beyond);
    out += updateBytes(cleared, after, codes, state);
    return out;
}

}  // namespace vm
